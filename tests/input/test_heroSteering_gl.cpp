// The demo level in its window: a pad attached through SDL's virtual joystick walks the hero up to a ledge, jumps
// it onto the ledge, and lets it coast to a stop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "DemoLevel.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "port/input/Hid.h"
#include "port/input/Keyboard.h"
#include "port/input/Mouse.h"
#include "quib2/LevelStart.h"

// Checks the whole way from a pad to the hero: SDL's virtual stick and button are set, the
// application's ticks read them and move the hero, and his position is noted after each phase. The
// phases build on one another, as the hero must stand at the ledge before he jumps, and the stick
// stays forward until he has landed. Window, level, input devices and pad are set up in that
// order. The positions are copies, so the level can be ended before they are compared.
eApplication* createGameApplication() { return nullptr; }

namespace {
// At 30 frames a second the counts below mean 0.67 s of settling, 2 s of walking, a 0.1 s press
// and 1.5 s of flight.
constexpr float FRAME_SECONDS = 1.0f / 30;
constexpr int FRAMES = 20;
constexpr int WALK_FRAMES = 60;
constexpr int PRESS_FRAMES = 3;
constexpr int JUMP_FRAMES = 45;
// The front ledge of the hero's course: its near side and its top.
constexpr float LEDGE_NEAR_SIDE = 650;
constexpr float LEDGE_FAR_SIDE = 1250;
constexpr float LEDGE_TOP = 70;

// The demo level with the engine's application, as the game starts it.
class DemoApplication : public eApplication {
 public:
  // The observer has to exist and the level has to be started before the two are joined, because
  // the attachment uses both m_observer and m_scene.
  void startLevel() {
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
  // Named strings, because argv holds pointers into their buffers and they must outlive the call.
  std::string program = "input_gl_tests", width = "-w=320", height = "-h=240";
  std::vector<char*> argv = {program.data(), width.data(), height.data()};
  int argc = int(argv.size());
  glutAppInit(argc, argv.data());
  setGameDirectory(PAMMARO_MEDIA_DIR);
  eFS::enableStreams();
  testing::internal::CaptureStdout();
  DemoApplication app;
  app.startLevel();
  eInputDevices devices;
  // Fake devices keep the machine's real keyboard and mouse out of the test, leaving the pad as
  // the only thing that steers.
  devices.keyboard = std::make_unique<portFakeKeyboard>();
  devices.mouse = std::make_unique<portFakeMouse>();
  initInputDevices(std::move(devices));

  SDL_VirtualJoystickDesc d{};
  // SDL refuses a description whose version field does not match.
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int index = SDL_JoystickAttachVirtualEx(&d);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);

  eNode* node = app.getScene()->findByName(DEMO_HERO_NAME);
  ASSERT_TRUE(node && node->isKindOf<eTransform>());
  auto* hero = static_cast<eTransform*>(node);
  // Ticks the game and, if asked, raises *highest to the greatest height seen. It looks after
  // every frame because the top of the jump falls between the noted positions.
  auto run = [&](int frames, float* highest = nullptr) {
    for (int i = 0; i < frames; ++i) {
      app.tick(FRAME_SECONDS);
      if (highest && hero->local().pos.z > *highest) *highest = hero->local().pos.z;
    }
  };
  run(FRAMES);
  const ePoint3 start = hero->local().pos;
  // SDL's Y axis is negative upwards, so the lowest value is the stick fully forward.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  run(WALK_FRAMES);
  const ePoint3 atLedge = hero->local().pos;
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  float highest = atLedge.z;
  run(PRESS_FRAMES, &highest);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  run(JUMP_FRAMES, &highest);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  // One tick lets the released stick reach the game, so the way covered from here on is coasting
  // alone.
  run(1);
  const ePoint3 released = hero->local().pos;
  run(FRAMES);
  const ePoint3 resting = hero->local().pos;
  // A second equal stretch tells rest from slow motion: y may change by no more than 0.05 during
  // it.
  run(FRAMES);
  const ePoint3 stopped = hero->local().pos;
  const ePoint3& landed = stopped;

  SDL_JoystickClose(pad);
  shutdownInput();
  app.endLevel();
  testing::internal::GetCapturedStdout();
  EXPECT_NEAR(start.z, 0, 0.5f) << "stands on the ground";
  EXPECT_GT(atLedge.y, start.y + 50) << "walked forward";
  EXPECT_LT(atLedge.y, LEDGE_NEAR_SIDE) << "stopped by the ledge";
  EXPECT_NEAR(atLedge.z, 0, 0.5f);
  // The peak must reach 90, clear of the ledge's 70, so stepping up onto it would not pass for a
  // jump.
  EXPECT_GT(highest, LEDGE_TOP + 20) << "jumped";
  EXPECT_GT(landed.y, LEDGE_NEAR_SIDE) << "over the ledge";
  EXPECT_LT(landed.y, LEDGE_FAR_SIDE) << "over the ledge";
  EXPECT_NEAR(landed.z, LEDGE_TOP, 1) << "landed on the ledge, at y " << landed.y << " from " << atLedge.y;
  EXPECT_GT(resting.y, released.y) << "walking coasts when the stick is let go";
  EXPECT_NEAR(stopped.y, resting.y, 0.05f) << "and comes to rest";
}
