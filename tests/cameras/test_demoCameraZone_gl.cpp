// The start level as the game's level start loads it: the garden's camera zone turns the player's follow camera
// to its direction while the hero stands in it, and the camera swings back behind the hero after it left.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../input/VirtualPadWindow.h"
#include "DemoFlow.h"
#include "DemoLevel.h"
#include "HeroLevelApplication.h"
#include "camera/CameraIsectAction.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "engine/app/theLang.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "framework/LevelStart.h"
#include "main/ModuleLink.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr float FRAME_SECONDS = 1.0f / 30;
constexpr int SETTLE_FRAMES = 60;
// Long enough for the zone's blend and turn, and after leaving for the blend-out and the swing behind.
constexpr int ZONE_FRAMES = 90;
constexpr int AFTER_LEAVING_FRAMES = 90;
constexpr int DEBUG_FRAMES = 5;
constexpr ePoint3 OUTSIDE{-200, -350, 0};
constexpr ePoint3 INSIDE{250, -200, 0};
constexpr ePoint3 ZONE_DIRECTION{0, -1, 0};
// cos 10 degrees.
constexpr float SAME_DIRECTION = 0.9848f;


ePoint3 horizontalUnit(const ePoint3& v) { return ePoint3{v.x, v.y, 0}.normalized(); }
}  // namespace

TEST(DemoCameraZone, TurnsTheFollowCameraInsideAndTheCameraSwingsBehindAfterLeaving) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  openTestWindow("camera_zone_tests");
  useGameMedia(PAMMARO_MEDIA_DIR, true);
  testing::internal::CaptureStdout();
  HeroLevelApplication app;
  app.startGameLevel(DEMO_START_LEVEL);
  // The level ends before the application goes, also when an assertion stops the test.
  struct LevelEnd {
    HeroLevelApplication& app;
    ~LevelEnd() { app.endLevel(); }
  } levelEnd{app};
  useFakeKeyboardAndMouse();

  eNode* node = app.getScene()->findChild("$hero");
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  auto* hero = static_cast<Actor*>(node);
  ASSERT_NE(findNode(app.getScene(), DEMO_CAMERA_ZONE), nullptr);
  ASSERT_NE(app.getObserver(), nullptr);
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) app.tick(FRAME_SECONDS);
  };
  // Where the camera stands seen from the hero, and the hero's back.
  auto cameraSide = [&] { return horizontalUnit(app.getObserver()->world().pos - hero->world().pos); };
  auto behind = [&] { return horizontalUnit(hero->world().rot.rotateVector(ePoint3{0, 1, 0})); };

  hero->setPosition(OUTSIDE);
  run(SETTLE_FRAMES);
  const float before = cameraSide().dot(behind());
  hero->setPosition(INSIDE);
  run(ZONE_FRAMES);
  const float inside = cameraSide().dot(ZONE_DIRECTION);
  const float insideBehind = cameraSide().dot(behind());
  hero->setPosition(OUTSIDE);
  run(AFTER_LEAVING_FRAMES);
  const float after = cameraSide().dot(behind());
  // The camera debug keys only add output: the texts, the collision query's graph page and its top view.
  const int hooks = app.postDrawCallbackCount();
  for (int key : {eCameraIsectAction::DEBUG_TEXT_KEY, eCameraIsectAction::TOP_VIEW_KEY}) setKeyPressCount(key, 1);
  setKeyPressCount(DEBUG_GRAPH_KEY, eCameraIsectAction::DEBUG_GRAPH_PAGE);
  run(DEBUG_FRAMES);
  const int hooksWithTopView = app.postDrawCallbackCount();
  const std::string responseLabel = statisticsProbeLabels[2] ? statisticsProbeLabels[2] : "";
  for (int key : {eCameraIsectAction::DEBUG_TEXT_KEY, eCameraIsectAction::TOP_VIEW_KEY, DEBUG_GRAPH_KEY})
    clearKeyPressCount(key);
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_GT(before, SAME_DIRECTION) << "the follow camera starts behind the hero\n" << output;
  EXPECT_GT(inside, SAME_DIRECTION) << "inside the zone it stands on the zone's side of the hero";
  EXPECT_LT(insideBehind, SAME_DIRECTION) << "which is not the hero's back";
  EXPECT_GT(after, SAME_DIRECTION) << "after leaving it swings behind the hero again";
  EXPECT_EQ(hooksWithTopView, hooks + 1) << "the top view draws after the scene";
  EXPECT_EQ(responseLabel.rfind("RT_", 0), 0u) << "the response is plotted under its name: " << responseLabel;
}
