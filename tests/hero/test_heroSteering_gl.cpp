// The demo level in its window: a pad attached through SDL's virtual joystick walks the hero up to a ledge, jumps
// it onto the ledge, lets it coast to a stop, swings it from the whip point and drops it, then jumps it at the high
// ledge's edge, where it hangs until it climbs up; last it jumps up to the ear-walk ceiling, walks along it hand
// over hand and drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoLevel.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "engine/app/Application.h"
#include "engine/app/EngineModule.h"
#include "engine/app/theLang.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "framework/LevelStart.h"
#include "input/VirtualPadWindow.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr float FRAME_SECONDS = 1.0f / 30;
constexpr int FRAMES = 20;
constexpr int WALK_FRAMES = 60;
constexpr int PRESS_FRAMES = 3;
constexpr int JUMP_FRAMES = 45;
constexpr int SWING_FRAMES = 40;
constexpr int DROP_FRAMES = 60;
// The course's whip point, and how far from it a swing may carry the hero.
const ePoint3 WHIP_POINT{0, 1450, 420};
// In front of the high ledge, whose face at y 700 carries a grabbable edge 140 up; the hero hangs 50 back and 100
// below it.
const ePoint3 HIGH_LEDGE_APPROACH{-300, 600, 0};
constexpr int APPROACH_FRAMES = 45;
constexpr int HANG_FRAMES = 20;
constexpr int CLIMB_FRAMES = 20;
constexpr float HANG_Y = 650;
constexpr float HANG_Z = 40;
constexpr float HIGH_LEDGE_TOP = 140;
constexpr float SWING_REACH = 800;
// Under the ear-walk ceiling, whose underside spans x 250 to 450, y 900 to 1300 at height 230; the hero hangs 110
// below its grip.
const ePoint3 EAR_START{350, 950, 0};
constexpr float EAR_HANG_Z = 120;
constexpr float EAR_Y_END = 1300;
constexpr int EAR_WALK_FRAMES = 40;
constexpr int DEVELOPER_SWITCH_KEY = 41;
constexpr int MOVEMENT_DISPLAY_KEY = 88;
// The front ledge of the hero's course: its near side and its top.
constexpr float LEDGE_NEAR_SIDE = 650;
constexpr float LEDGE_FAR_SIDE = 1250;
constexpr float LEDGE_TOP = 70;

// The demo level with the engine's application, as the game starts it.
class DemoApplication : public eApplication {
 public:
  void startLevel() {
    linkEngineModule();  // as the game does first: the demo's scripts reach the engine's static gadgets by name
    theLang.load();
    createObserver();
    eQuib2Level::start(*this, DEMO_LEVEL_NAME, "en");
    m_scene->attachChild(m_observer.get());
    launch();
  }
  void endLevel() { eQuib2Level::end(m_scene); }
};
}  // namespace

TEST(HeroSteering, AVirtualPadWalksTheDemoHeroOntoALedge) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  openTestWindow("input_gl_tests");
  setGameDirectory(PAMMARO_MEDIA_DIR);
  eFS::enableStreams();
  testing::internal::CaptureStdout();
  DemoApplication app;
  app.startLevel();
  useFakeKeyboardAndMouse();

  const int index = attachVirtualPad();
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);

  eNode* node = app.getScene()->findByName(DEMO_HERO_NAME);
  ASSERT_TRUE(node && node->isKindOf<eTransform>());
  auto* hero = static_cast<eTransform*>(node);
  auto run = [&](int frames, float* highest = nullptr) {
    for (int i = 0; i < frames; ++i) {
      app.tick(FRAME_SECONDS);
      if (highest && hero->local().pos.z > *highest) *highest = hero->local().pos.z;
    }
  };
  run(FRAMES);
  const ePoint3 start = hero->local().pos;
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  run(WALK_FRAMES);
  const ePoint3 atLedge = hero->local().pos;
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  float highest = atLedge.z;
  run(PRESS_FRAMES, &highest);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  run(JUMP_FRAMES, &highest);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  run(1);
  const ePoint3 released = hero->local().pos;
  run(FRAMES);
  const ePoint3 resting = hero->local().pos;
  run(FRAMES);
  const ePoint3 stopped = hero->local().pos;
  const ePoint3& landed = stopped;
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
  float farthest = 0, lowestSwing = stopped.z, widest = 0;
  for (int i = 0; i < SWING_FRAMES; ++i) {
    run(1);
    const ePoint3 p = hero->local().pos;
    farthest = std::max(farthest, (p - stopped).length());
    widest = std::max(widest, (p - WHIP_POINT).length());
    lowestSwing = std::min(lowestSwing, p.z);
  }
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0);
  run(DROP_FRAMES);
  const ePoint3 dropped = hero->local().pos;
  run(1);
  const ePoint3 settled = hero->local().pos;

  // Set down in front of the high ledge, upright, wherever the swing left it.
  hero->setPosition(HIGH_LEDGE_APPROACH);
  hero->setRotation(eQuat::identity());
  run(FRAMES);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  run(APPROACH_FRAMES);
  const ePoint3 atFace = hero->local().pos;
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  run(PRESS_FRAMES);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  run(HANG_FRAMES);
  const ePoint3 hanging = hero->local().pos;
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  run(PRESS_FRAMES);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  run(CLIMB_FRAMES);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  run(FRAMES);
  const ePoint3 climbed = hero->local().pos;

  // Set down under the ear-walk ceiling facing along it (+y), and jump up to it.
  hero->setPosition(EAR_START);
  eQuat alongCeiling;
  alongCeiling.setAxisAngle16(ePoint3{0, 0, 1}, 32768);
  hero->setRotation(alongCeiling);
  run(FRAMES);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  run(PRESS_FRAMES);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  run(FRAMES);
  const ePoint3 gripped = hero->local().pos;
  run(FRAMES);
  const ePoint3 heldStill = hero->local().pos;
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  // With the developer displays of the movement on: the start position and the collision query's counts.
  setKeyPressCount(DEVELOPER_SWITCH_KEY, 1);
  setKeyPressCount(MOVEMENT_DISPLAY_KEY, 2);
  float lowestEar = heldStill.z, highestEar = heldStill.z;
  for (int i = 0; i < EAR_WALK_FRAMES; ++i) {
    run(1);
    lowestEar = std::min(lowestEar, hero->local().pos.z);
    highestEar = std::max(highestEar, hero->local().pos.z);
  }
  clearKeyPressCount(DEVELOPER_SWITCH_KEY);
  clearKeyPressCount(MOVEMENT_DISPLAY_KEY);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  run(1);
  const ePoint3 earWalked = hero->local().pos;
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  run(PRESS_FRAMES);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  run(DROP_FRAMES);
  const ePoint3 earDropped = hero->local().pos;

  SDL_JoystickClose(pad);
  shutdownInput();
  app.endLevel();
  testing::internal::GetCapturedStdout();
  EXPECT_NEAR(start.z, 0, 0.5f) << "stands on the ground";
  EXPECT_GT(atLedge.y, start.y + 50) << "walked forward";
  EXPECT_LT(atLedge.y, LEDGE_NEAR_SIDE) << "stopped by the ledge";
  EXPECT_NEAR(atLedge.z, 0, 0.5f);
  EXPECT_GT(highest, LEDGE_TOP + 20) << "jumped";
  EXPECT_GT(landed.y, LEDGE_NEAR_SIDE) << "over the ledge";
  EXPECT_LT(landed.y, LEDGE_FAR_SIDE) << "over the ledge";
  EXPECT_NEAR(landed.z, LEDGE_TOP, 1) << "landed on the ledge, at y " << landed.y << " from " << atLedge.y;
  EXPECT_GT(resting.y, released.y) << "walking coasts when the stick is let go";
  EXPECT_GT(farthest, 200) << "the held left hand swings the hero from the whip point";
  EXPECT_LT(widest, SWING_REACH);
  EXPECT_GT(lowestSwing, -1) << "above the ground";
  EXPECT_GT(dropped.z, -1) << "let go, it lands";
  EXPECT_NEAR(settled.z, dropped.z, 0.5f);
  EXPECT_NEAR(atFace.y, HANG_Y + 20, 2) << "against the high ledge";
  EXPECT_NEAR(hanging.y, HANG_Y, 1) << "hangs from the edge";
  EXPECT_NEAR(hanging.z, HANG_Z, 1) << "hangs from the edge";
  EXPECT_NEAR(climbed.z, HIGH_LEDGE_TOP, 1) << "climbed onto the high ledge, at y " << climbed.y;
  EXPECT_NEAR(stopped.y, resting.y, 0.05f) << "and comes to rest";
  EXPECT_NEAR(gripped.z, EAR_HANG_Z, 1) << "hangs from the ear-walk ceiling";
  EXPECT_NEAR((heldStill - gripped).length(), 0, 0.5f) << "and stays while the stick rests";
  EXPECT_GT(earWalked.y, heldStill.y + 60) << "walks along the ceiling";
  EXPECT_LT(earWalked.y, EAR_Y_END);
  EXPECT_NEAR(lowestEar, EAR_HANG_Z, 1) << "hanging all the way";
  EXPECT_NEAR(highestEar, EAR_HANG_Z, 1) << "hanging all the way";
  EXPECT_NEAR(earDropped.z, 0, 0.5f) << "let go, it lands";
}
