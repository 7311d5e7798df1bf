// The start level as the game's level start loads it, with the player's hero: a pad attached through SDL's
// virtual joystick walks the hero from the first start point over the ground, which holds it up, jumps it, and
// the follow camera stays behind it; walked at the crate, the hero takes hold of it and pushes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoFlow.h"
#include "HeroLevelApplication.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "engine/app/theLang.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "framework/LevelStart.h"
#include "game/GameApplication.h"
#include "input/VirtualPadWindow.h"
#include "main/ModuleLink.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr float FRAME_SECONDS = 1.0f / 30;
constexpr int SETTLE_FRAMES = 20;
constexpr int WALK_FRAMES = 45;
constexpr int PRESS_FRAMES = 3;
constexpr int JUMP_FRAMES = 10;
constexpr int LAND_FRAMES = 60;
constexpr float MIN_WALK = 100;
constexpr float GROUND_TOLERANCE = 2;
constexpr float MIN_RISE = 40;
constexpr float PUSH_START_DISTANCE = 110;
constexpr int PUSH_FRAMES = 90;
constexpr float MIN_PUSH = 20;
}  // namespace

TEST(PlayerHero, APadWalksTheLoadedHeroOverTheGroundJumpsItAndPushesTheCrateWithTheFollowCameraBehind) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  openTestWindow("input_hero_tests");
  useGameMedia(PAMMARO_MEDIA_DIR, true);
  testing::internal::CaptureStdout();
  HeroLevelApplication app;
  app.startGameLevel(DEMO_START_LEVEL);
  useFakeKeyboardAndMouse();

  const int index = attachVirtualPad();
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);

  eNode* node = app.getScene()->findChild("$hero");
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  auto* hero = static_cast<Actor*>(node);
  auto* environment = static_cast<eGroup*>(app.getScene()->findChild("global_env"));
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(environment->findChild("hero"), nullptr) << "the level's own hero is gone";
  auto run = [&](int frames, float* highest = nullptr) {
    for (int i = 0; i < frames; ++i) {
      app.tick(FRAME_SECONDS);
      if (highest && hero->local().pos.z > *highest) *highest = hero->local().pos.z;
    }
  };
  // Where the game's level flow places it: the first start point.
  hero->setPosition(DEMO_START_POINTS[1].position);
  run(SETTLE_FRAMES);
  const ePoint3 start = hero->local().pos;
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  run(WALK_FRAMES);
  const ePoint3 walked = hero->local().pos;
  ASSERT_NE(app.getObserver(), nullptr);
  const ePoint3 camera = app.getObserver()->world().pos;
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  float highest = walked.z;
  run(PRESS_FRAMES, &highest);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  run(JUMP_FRAMES, &highest);
  run(LAND_FRAMES);
  const ePoint3 landed = hero->local().pos;
  // In front of the crate, facing it (a hero faces its local -y), with the camera behind: walking on takes hold of
  // the crate and pushes it.
  auto* crate = static_cast<Actor*>(findNodeByNameAndType(app.getScene(), eString("pushcrate"), Actor::staticTypeInfo()));
  EXPECT_NE(crate, nullptr);
  const ePoint3 cratePlace = crate ? crate->world().pos : ePoint3{0, 0, 0};
  hero->setPosition(ePoint3{cratePlace.x, cratePlace.y + PUSH_START_DISTANCE, 0});
  run(SETTLE_FRAMES);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  run(PUSH_FRAMES);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  const ePoint3 pushed = crate ? crate->world().pos : cratePlace;
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  app.endLevel();
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_NE(output.find("Orvalind: ready"), std::string::npos) << output;
  const ePoint3 walk{walked.x - start.x, walked.y - start.y, 0};
  const ePoint3 back{camera.x - walked.x, camera.y - walked.y, 0};
  EXPECT_GT(walk.length(), MIN_WALK) << "the stick walks the hero";
  EXPECT_NEAR(start.z, 0, GROUND_TOLERANCE) << "the ground holds the hero up";
  EXPECT_NEAR(walked.z, 0, GROUND_TOLERANCE);
  EXPECT_GT(highest - walked.z, MIN_RISE) << "the jump button lifts it";
  EXPECT_NEAR(landed.z, 0, GROUND_TOLERANCE) << "and it lands on the ground again";
  EXPECT_LT(walk.x * back.x + walk.y * back.y, 0) << "the follow camera is behind the walking hero";
  EXPECT_GT(camera.z, walked.z) << "and above it";
  EXPECT_NE(output.find("PushCrate: pushed"), std::string::npos) << "the hero took hold of the crate";
  EXPECT_GT(cratePlace.y - pushed.y, MIN_PUSH) << "and pushed it away";
}

