// The demo level in its window: a pad attached through SDL's virtual joystick walks the hero.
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

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr float FRAME_SECONDS = 1.0f / 30;
constexpr int FRAMES = 20;

// The demo level with the engine's application, as the game starts it.
class DemoApplication : public eApplication {
 public:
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

TEST(HeroSteering, AVirtualPadWalksTheDemoHero) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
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
  devices.keyboard = std::make_unique<portFakeKeyboard>();
  devices.mouse = std::make_unique<portFakeMouse>();
  initInputDevices(std::move(devices));

  SDL_VirtualJoystickDesc d{};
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
  for (int i = 0; i < FRAMES; ++i) app.tick(FRAME_SECONDS);
  const ePoint3 before = hero->local().pos;
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  for (int i = 0; i < FRAMES; ++i) app.tick(FRAME_SECONDS);
  const ePoint3 after = hero->local().pos;
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  for (int i = 0; i < FRAMES; ++i) app.tick(FRAME_SECONDS);
  const ePoint3 resting = hero->local().pos;

  SDL_JoystickClose(pad);
  shutdownInput();
  app.endLevel();
  testing::internal::GetCapturedStdout();
  EXPECT_GT(after.x, before.x) << "pushed right";
  EXPECT_GT(after.y, before.y) << "pushed forward";
  EXPECT_EQ(resting.x, after.x) << "the stick let go";
}
