// The debug keys of the application: what each prints and switches, the observer presets and its archive.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "core/TestFiles.h"
#include "engine/app/Application.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Trash.h"

// This test program runs no game.
eApplication* createGameApplication() { return nullptr; }

namespace {
// Catches what the keys write to std::clog in a string stream, so that each test can compare
// messages exactly. It also owns the application whose keys are pressed, with an observer already
// created.
class DebugKeys : public testing::Test {
 protected:
  DebugKeys() {
    m_saved = std::clog.rdbuf(m_log.rdbuf());
    app.createObserver();
  }
  ~DebugKeys() override {
    // The old buffer goes back here in the body, since m_log is destroyed before app and std::clog
    // would otherwise point at a dead buffer.
    std::clog.rdbuf(m_saved);
    // The press counts are globals, so counts left by one test would spoil exact ones such as the
    // 3 for 'F' below.
    for (int key = 0; key < DEBUG_KEY_COUNT; ++key) clearKeyPressCount(key);
  }
  // Emptying the stream on each call makes every expectation see only the text written since the
  // last one.
  std::string log() {
    std::string s = m_log.str();
    m_log.str("");
    return s;
  }

  TestFiles files;
  eApplication app;

 private:
  std::ostringstream m_log;
  std::streambuf* m_saved = nullptr;
};

class DerivedCamera : public eObserver {};
}  // namespace

TEST_F(DebugKeys, EachKeyPrintsItsMessage) {
  testing::internal::CaptureStdout();
  app.onKey(13);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "toggleFreeze()\n");
  EXPECT_EQ(log(), "toggle freeze\n");
  EXPECT_EQ(app.freezeFlags(), eApplication::FREEZE_USER);
  app.onKey(' ');
  EXPECT_EQ(log(), "single step\n");

  app.onKey(eApplication::SPECIAL_KEY_BASE + 3);
  EXPECT_EQ(log(), "archive 'observer.ar' not found.\n");
  app.getObserver()->setAngles(10, 20);
  app.onKey(eApplication::SPECIAL_KEY_BASE + 2);
  EXPECT_EQ(log(), "archive 'observer.ar' saved.\n");
  // 'x' puts the preset pitch back first, so the 10 and 20 found after loading can come only from
  // the archive.
  app.onKey('x');
  EXPECT_EQ(app.getObserver()->pitch(), eApplication::OBSERVER_PITCH);
  app.onKey(eApplication::SPECIAL_KEY_BASE + 3);
  EXPECT_EQ(log(), "archive 'observer.ar' loaded.\n");
  EXPECT_FLOAT_EQ(app.getObserver()->pitch(), 10);
  EXPECT_FLOAT_EQ(app.getObserver()->yaw(), 20);
}

TEST_F(DebugKeys, CountersSwitchesAndAnimationSpeed) {
  app.onKey('F');
  app.onKey('F');
  app.onKey('F');
  EXPECT_EQ(getKeyPressCount('F'), 3);
  EXPECT_TRUE(isKeyToggled('F'));
  // 70 is the character code of 'F': were special keys counted by their bare number, the count
  // would become 4.
  app.onKey(eApplication::SPECIAL_KEY_BASE + 70);  // special keys are not counted
  EXPECT_EQ(getKeyPressCount(70), 3);

  app.onKey('+');
  app.onKey('=');
  EXPECT_FLOAT_EQ(app.animationSpeed(), 2.1f);
  // From 2.1, thirty presses end at 0.1, so the speed stays above zero however often the key is
  // hit.
  for (int i = 0; i < 30; ++i) app.onKey('_');
  EXPECT_NEAR(app.animationSpeed(), 0.1f, 1e-5f);

  // Gives 'z' something to clear: a count of 1 and one enabled category must both be 0 afterwards.
  setKeyPressCount('Z', 1);
  theTrash.enableCategory(3);
  app.onKey('z');
  EXPECT_EQ(getKeyPressCount('Z'), 0);
  EXPECT_EQ(theTrash.enableMask(), 0u);
  app.onKey('4');
  EXPECT_NE(theTrash.enableMask(), 0u);
  theTrash.disableAllCategories();
  app.onKey('Q');
  app.onKey('Q');
  app.onKey('w');
  EXPECT_EQ(debugDepthSelector, 1);
  // The selector is a global that the fixture does not restore, so the test puts it back itself.
  debugDepthSelector = 0;
}

TEST_F(DebugKeys, ViewKeysTurnOnlyAPlainObserver) {
  app.onKey('b');
  EXPECT_FLOAT_EQ(app.getObserver()->pitch(), 270);
  app.onKey('l');
  EXPECT_FLOAT_EQ(app.getObserver()->yaw(), 90);
  app.onKey('o');
  EXPECT_TRUE(app.getObserver()->isOrtho());
  app.onMouseWheel(10);
  EXPECT_FLOAT_EQ(app.getObserver()->orthoWindow()[0], 10);
  app.onKey('p');
  EXPECT_FALSE(app.getObserver()->isOrtho());
}

TEST_F(DebugKeys, TheWheelMovesEveryPlayerViewsFreeObserverInsteadOfTheApplications) {
  // Static because the hook lambdas capture nothing and could not name a local array. The null in
  // the middle stands for a view without a free observer, which the wheel has to pass over.
  static eRefPtr<eObserver> views[3] = {new eObserver, nullptr, new eObserver};
  playerViewCountHook = [] { return 3; };
  playerViewObserverHook = [](int view) { return views[view].get(); };
  const ePoint3 own = app.getObserver()->local().pos;
  const ePoint3 first = views[0]->local().pos, last = views[2]->local().pos;
  app.onMouseWheel(1);
  playerViewCountHook = nullptr;
  playerViewObserverHook = nullptr;
  EXPECT_NEAR((views[0]->local().pos - first).length(), 300, 0.01);
  EXPECT_NEAR((views[2]->local().pos - last).length(), 300, 0.01);
  EXPECT_EQ(app.getObserver()->local().pos, own);
}

TEST_F(DebugKeys, FrameStatisticsSampleEveryFrameUnlessFrozen) {
  for (int i = 0; i < 40; ++i) app.collectFrameStatistics(1.0f / 30);
  EXPECT_EQ(app.statisticsSampleCount(), 40);
  EXPECT_NEAR(app.averageFrameRate(), 30, 1);
  app.onKey(13);
  // This 41st sample comes while frozen, so the count stays at 40.
  app.collectFrameStatistics(1.0f / 30);
  EXPECT_EQ(app.statisticsSampleCount(), 40);
}
