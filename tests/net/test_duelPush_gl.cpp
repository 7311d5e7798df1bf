// The duel level's crate, as the game's level start loads it: the second player's hero, alone by the crate and
// driven by its own keys, takes hold of it and pushes it, while the first player's hero, far off but facing the
// crate, never takes hold of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DuelLevel.h"
#include "HeroLevelApplication.h"
#include "engine/app/theLang.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "framework/LevelStart.h"
#include "input/VirtualPadWindow.h"
#include "main/ModuleLink.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr float FRAME_SECONDS = 1.0f / 30;
// The second player's forward key.
constexpr int SC_W = 17;
// Where the crate stands on the physics slab (data-src/build/writeDemoPhysics.cpp); the slab's top is at 20 and it
// reaches to y = -400 north of the crate.
constexpr ePoint3 CRATE{720, -470, 20};
// A hero this far north of the crate, facing it (the heroes face -y), touches it once it walks.
constexpr float BESIDE = 65;
// Where the first hero waits: north of the crate and facing it, beyond its reach and out of the crate's offer to it.
constexpr ePoint3 FAR_NORTH{720, -150, 0};
constexpr int SETTLE_FRAMES = 30;
constexpr int PUSH_FRAMES = 60;
constexpr float MIN_PUSH = 50;
}  // namespace

TEST(DuelPush, TheSecondHeroAloneTakesHoldOfTheCrateAndPushesIt) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  prepareDuelLevel("duel_push_tests");
  HeroLevelApplication app;
  startDuelLevel(app);
  eInputDevices devices;
  auto owned = std::make_unique<portFakeKeyboard>();
  portFakeKeyboard* keyboard = owned.get();
  devices.keyboard = std::move(owned);
  devices.mouse = std::make_unique<portFakeMouse>();
  initInputDevices(std::move(devices));
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) app.tick(FRAME_SECONDS);
  };
  Actor* first = theMPGame().entry(0).actor.get();
  Actor* second = theMPGame().entry(1).actor.get();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  eNode* crateNode = findNode(eScene::current(), "pushcrate");
  ASSERT_NE(crateNode, nullptr);
  ASSERT_TRUE(crateNode->isKindOf<Actor>());
  Actor* crate = static_cast<Actor*>(crateNode);
  run(10);

  first->setPosition(FAR_NORTH);
  second->setPosition(ePoint3{CRATE.x, CRATE.y + BESIDE, CRATE.z});
  run(SETTLE_FRAMES);
  const ePoint3 start = crate->world().pos;
  keyboard->press(SC_W);
  run(PUSH_FRAMES);
  keyboard->releaseAll();
  const bool secondHolds = second->isInState("push"), firstHolds = first->isInState("push");
  const ePoint3 end = crate->world().pos;
  const std::string holds = std::string(second->name().c_str()) + ": holds the crate";
  app.endLevel();
  theGame().setMPMode(false);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(secondHolds) << output;
  EXPECT_FALSE(firstHolds) << "a hero beyond reach never takes hold of the crate";
  EXPECT_LT(end.y, start.y - MIN_PUSH) << "the second hero alone pushes the crate";
  EXPECT_EQ(output.find("Error["), std::string::npos) << output;
  EXPECT_NE(output.find(holds), std::string::npos);
  EXPECT_NE(output.find("PushCrate: pushed"), std::string::npos);
}
