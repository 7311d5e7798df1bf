/*
 * Drives eGameApplication without a running game: options, start points, frame requests, the
 * camera dump and the quick save. TestGameApp puts a small scene into the application, and
 * enumStartPoints or onLevelLoaded then reads the proxies attached to that scene, so proxies must
 * be attached first. Tests that create an observer or write files keep a TestFiles object alive,
 * which supplies the directories used. Globals such as the requested player count and the key
 * press counts outlive a test and are put back where they were changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "camera/GameCamera.h"
#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/input/FrameState.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "game/GameApplication.h"
#include "game/GameTestUtil.h"
#include "net/splitscreen/theMPGame.h"

// The tests build their own TestGameApp, so the factory has nothing to give.
eApplication* createGameApplication() { return nullptr; }

namespace {
// Puts a scene in place directly, so that no level has to be loaded.
struct TestGameApp : eGameApplication {
  void setScene(eScene* scene) { m_scene = scene; }
};

// Runs in the child process of a death test. With exceptions off, a fatal option ends the process
// with code 1 and its text; an accepted option reaches exit(0), which lets the caller tell the two
// apart.
void parseInChild(const char* option) {
  eLogf_SetThrowExceptions(false);
  eLogf_SetNoMessageBox();
  TestGameApp app;
  app.parseOption(option);
  exit(0);
}

// The hero category is what makes a proxy a start point. The new proxy is handed to the parent,
// and the returned pointer is for comparing and placing it while the parent holds it.
eProxy* startProxy(eGroup* parent, const char* name) {
  auto* p = new eProxy;
  p->setName(name);
  p->setCategory(eProxy::CATEGORY_HERO);
  parent->attachChild(p, -1);
  return p;
}
}  // namespace

TEST(GameApplicationDeathTest, BadPlayerCountsAndCharacterChoicesEndTheProgram) {
  // In this style the child runs the test program afresh instead of continuing from a fork, so it
  // does not inherit a half-copied threaded state.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(parseInChild("-np=5"), testing::ExitedWithCode(1), "Wrong number of players \\(5\\)\\.");
  EXPECT_EXIT(parseInChild("-np=0"), testing::ExitedWithCode(1), "Wrong number of players \\(0\\)\\.");
  // 2 is already refused, so the limit named in the message is exclusive and the choices are 0 and
  // 1.
  EXPECT_EXIT(parseInChild("-mpc=2"), testing::ExitedWithCode(1), "'-mpc=2' out of range \\(max 2\\)\\.");
  EXPECT_EXIT(parseInChild("-mpc=-1"), testing::ExitedWithCode(1), "'-mpc=-1' out of range \\(max 2\\)\\.");
  EXPECT_EXIT(parseInChild("-np=4"), testing::ExitedWithCode(0), "");
}

TEST(GameApplication, OptionsItTakes) {
  TestGameApp app;
  // The count is a global, so it is kept here and put back at the end for the tests that follow.
  const int players = requestedLocalPlayers;
  EXPECT_TRUE(app.parseOption("-np=3"));
  EXPECT_EQ(requestedLocalPlayers, 3);
  EXPECT_TRUE(app.parseOption("-mpc=1"));
  EXPECT_EQ(eGameApplication::mpCharacterChoice(), 1);
  EXPECT_TRUE(app.parseOption("-start=quib07"));
  EXPECT_STREQ(app.startName().c_str(), "quib07");
  EXPECT_TRUE(app.parseOption("-usesinglempscript"));
  EXPECT_TRUE(eGameApplication::singleMPScript());
  EXPECT_FALSE(app.parseOption("-frobnicate"));
  requestedLocalPlayers = players;
}

TEST(GameApplication, StartPointsSortWithQuib01First) {
  TestGameApp app;
  eRefPtr<eScene> scene(new eScene);
  app.setScene(scene.get());
  eNode* b = startProxy(scene.get(), "b");
  eNode* a1 = startProxy(scene.get(), "a");
  eNode* quib = startProxy(scene.get(), "quib01");
  eNode* a2 = startProxy(scene.get(), "a");
  // By name this one would sort before 'a', so its absence from the list shows that the category
  // filters it out.
  auto* other = new eProxy;
  other->setName("0enemy");
  other->setCategory(eProxy::CATEGORY_ENEMY);
  scene->attachChild(other, -1);
  EXPECT_EQ(capturedStdout([&] { app.enumStartPoints(); }), "startPts: 'quib01' 'a' 'a' 'b' \n");
  // After quib01 the order is by name, and equal names keep their order in the scene: a1 was
  // attached before a2.
  const eNode* expected[] = {quib, a1, a2, b};
  ASSERT_EQ(app.startNodes().count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(app.startNodes()[i], expected[i]) << i;
  EXPECT_EQ(app.findStartPoint("b"), b);
  EXPECT_EQ(app.findStartPoint("c"), nullptr);
  app.clearLevelData();
  EXPECT_EQ(app.startNames().count(), 0);
  app.setScene(nullptr);
}

// A single player's hero goes to the current start point; without one it stays where it was loaded.
TEST(GameApplication, AHeroWithoutAStartPointStaysWhereItIs) {
  TestGameApp app;
  eRefPtr<eScene> scene(new eScene);
  app.setScene(scene.get());
  eRefPtr<Actor> hero(new Actor);
  hero->setPositionXYZ(100, 0, 0);
  app.setHero(hero.get());
  app.enumStartPoints();
  EXPECT_EQ(capturedStdout([&] { app.putHeroAtHeroProxy(); }), "playerStart not found...\n");
  EXPECT_EQ(hero->local().pos.x, 100);
  startProxy(scene.get(), "quib01")->setPosition({30, 40, 0});
  // The list is a snapshot, so it has to be built again before the new proxy can be found.
  app.enumStartPoints();
  EXPECT_EQ(capturedStdout([&] { app.putHeroAtHeroProxy(); }), "");
  EXPECT_EQ(hero->local().pos.x, 30);
  EXPECT_EQ(hero->local().pos.y, 40);
  app.setHero(nullptr);
  app.clearLevelData();
  app.setScene(nullptr);
}

TEST(GameApplication, TheFirstRequestWinsUntilTheNextFrame) {
  TestGameApp app;
  app.scheduleRestart();
  app.scheduleRestart();
  app.requestCommit();
  EXPECT_EQ(app.pendingRequest(), eGameApplication::REQUEST_RESTART);
  // A fresh application with the calls swapped shows that order decides, not a ranking of the
  // requests.
  TestGameApp other;
  other.requestCommit();
  other.scheduleRestart();
  EXPECT_EQ(other.pendingRequest(), eGameApplication::REQUEST_COMMIT);
}

TEST(GameApplication, TheCameraDumpGoesUnderTheWritableRoot) {
  TestFiles files;
  TestGameApp app;
  eRefPtr<eScene> scene(new eScene);
  app.setScene(scene.get());
  // A dump uses up the key presses: the count of 3 must be 0 afterwards.
  setKeyPressCount('9', 3);
  app.createObserver();
  bool written = false;
  const std::string out = capturedStdout([&] { written = app.dumpCameraPosition(); });
  ASSERT_TRUE(written);
  EXPECT_EQ(TestFiles::read(files.gameDirectory() / "camera_pos.ms"), out);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(out.rfind("trg_pos = [", 0), 0u);
  EXPECT_NE(out.find("\neye_pos = ["), std::string::npos);
  EXPECT_EQ(getKeyPressCount('9'), 0);
  app.setScene(nullptr);
}

TEST(GameApplication, AQuickSaveBringsTheHeroAndTheCameraBack) {
  TestFiles files;
  TestGameApp app;
  eRefPtr<eScene> scene(new eScene);
  app.setScene(scene.get());
  eRefPtr<eGroup> shake(new eGroup("shake", nullptr));
  (new eTransform(eGameCamera::SHAKE_DUMMY, shake.get()))
      ->setCtrl(new eSRPCombineCtrl(nullptr, nullptr, new eLeafCtrl<ePoint3Key>(ePoint3{0, 0, 0})));
  // The game camera reads this resource while it is constructed, so it must be on disk before
  // createObserver.
  saveArchive(eGameCamera::SHAKE_RESOURCE, shake.get(), Archive::SCENE_VERSION);
  eRefPtr<Actor> hero(new Actor);
  scene->attachChild(hero.get(), -1);
  app.setHero(hero.get());
  app.createObserver();
  ASSERT_TRUE(app.getObserver()->isKindOf<eGameCamera>()) << "with a hero the observer is the game camera";
  eSRP start = eSRP::identity();
  start.pos = ePoint3{100, 200, 0};
  startProxy(scene.get(), "quib01")->setSRP(start);
  // The quick save lies in the game's data folder, beside the level archives.
  std::filesystem::create_directories(files.remoteDirectory() / "build");
  // The level's name also names the quick save, here garden.qs. Loading puts the hero at quib01.
  capturedStdout([&] { app.onLevelLoaded("garden"); });
  EXPECT_FLOAT_EQ(hero->local().pos.x, 100) << "placed at the start point";
  app.getObserver()->setPosition(ePoint3{5, 6, 7});

  app.saveObserver();
  EXPECT_TRUE(std::filesystem::exists(files.remoteDirectory() / "build" / "garden.qs"));
  EXPECT_FALSE(std::filesystem::exists(files.gameDirectory() / "build"));

  // Hero and camera are both moved away, so the values checked below can only come from the file.
  hero->setPosition(ePoint3{-1, -1, -1});
  app.getObserver()->setPosition(ePoint3{0, 0, 0});
  app.loadObserver();
  EXPECT_FLOAT_EQ(hero->local().pos.y, 200);
  // No scene update runs in between, so loading itself has to refresh the world placement.
  EXPECT_FLOAT_EQ(hero->world().pos.y, 200) << "the loaded placement is the world placement";
  EXPECT_FLOAT_EQ(app.getObserver()->local().pos.z, 7);

  // While the free camera key's count is 3 modulo 4 the base saves the observer alone.
  setKeyPressCount('*', 3);
  // With the first file gone, its existence after the next save tells whether that save wrote one.
  std::filesystem::remove(files.remoteDirectory() / "build" / "garden.qs");
  app.saveObserver();
  EXPECT_FALSE(std::filesystem::exists(files.remoteDirectory() / "build" / "garden.qs"));
  setKeyPressCount('*', 0);
  hero->setPosition(ePoint3{1, 2, 3});
  app.loadObserver();
  EXPECT_FLOAT_EQ(hero->local().pos.x, 1) << "without a quick save nothing changes";
  app.clearLevelData();
  app.setScene(nullptr);
  // The shake resource would otherwise stay loaded for later tests.
  eResourceStorage::instance().clearAll();
}
