// A hero killed by three touches of an enemy asks the game application for a restart, which the next frame
// carries out once, under the test display.
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "core/lang/Message.h"
#include "game/GameApplication.h"
#include "port/gl/TestContext.h"

// This yields no application, because the test constructs its own on the stack.
eApplication* createGameApplication() { return nullptr; }

namespace {
size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa"
  // occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
constexpr float FRAME_TIME = 1.0f / 30;
}  // namespace

TEST(LifeCycle, ThreeTouchesKillAndTheReincarnationRestartsOnceOnTheNextFrame) {
  ASSERT_TRUE(portGlTestContext()) << "run under xvfb-run";
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  Actor* enemy = s.addEnemy({0, -50, 0}, "(energyDecrease = 40)");
  eGameApplication app;
  // The application becomes the gadget host so that the restart request reaches it. It is
  // destroyed before the scene, so the scene's own host is put back at the end.
  setGadgetHost(&app);
  ePowerUpManager* life = CombatScene::life(hero);
  eRefMsg touch("touch", hero);
  // Each touch takes 40 from 100; the third would give -20 and is held at 0, printing "die"
  // instead of "hurt".
  const int expected[] = {60, 20, 0};
  std::string events;
  for (int energy : expected) {
    events += CombatScene::send(hero, enemy, touch);
    EXPECT_EQ(life->energy(), energy);
  }
  EXPECT_EQ(events, "hurt\nhit\nhurt\nhit\ndie\nhit\n");

  eMsg reincarnate("reincarnateMe");
  CombatScene::send(hero, life, reincarnate);
  EXPECT_EQ(app.pendingRequest(), eGameApplication::REQUEST_RESTART);
  // Energy is refilled at once, before any frame carries out the restart.
  EXPECT_EQ(life->energy(), 100);
  StdoutCapture first;
  app.updateFrame(FRAME_TIME);
  EXPECT_EQ(countOf(first.take(), ".restart."), 1u);
  StdoutCapture second;
  app.updateFrame(FRAME_TIME);
  EXPECT_EQ(countOf(second.take(), ".restart."), 0u);
  EXPECT_EQ(life->energy(), 100);
  setGadgetHost(&s.host);
}
