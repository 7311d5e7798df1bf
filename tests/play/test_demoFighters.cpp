// The fighters' yard as a player sees it: at the start the turret beside the hero is manned and its sight shows, the
// water counter holds six drops, and the dummy ahead sways; the arrows pressed in turn ring the bell, the strafe key
// turns the stick into a sidestep, the shoot button held shows the power arrow, the shots soak a target and empty
// the counter until the right mouse button reloads, and walking ahead takes the charm on the way to the dummy, whom
// a punch makes reel in slow motion and whose bug finder then checks its post, and who says on which of its sides
// the hero stands; the level's misc.ini makes the dummy the hero's sparring partner. All the while the sparring
// post throws gloves that land on its bag. The reacher's arm holds its goal, and follows it when the limb demo's
// keys move it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <thread>
#include <utility>

#include "SceneDump.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_fighters";
constexpr auto SHORT_PRESS = std::chrono::milliseconds(120);
constexpr const char* HERO = "$hero";
// Ahead of the hero's start: the pedestal with the charm, then the dummy; beside the dummy, a place clearly to one
// of its sides.
constexpr double PEDESTAL_AT[2] = {0, -170};
constexpr double DUMMY_AT[2] = {0, -380};
constexpr double BESIDE_DUMMY[2] = {150, -380};
constexpr double NEAR = 25;
// The few steps ahead that turn the hero after the strafe: short, so that they seldom overshoot and end clear of
// the pedestal.
constexpr double STEPS_AHEAD = 30;
// Within this of the dummy's middle the hero stands against it, where the fist reaches it.
constexpr double PUNCH_RANGE = 80;
// Each arrow and the one opposite it.
constexpr std::pair<KeySym, KeySym> OPPOSITE_ARROWS[] = {
    {XK_Left, XK_Right}, {XK_Right, XK_Left}, {XK_Up, XK_Down}, {XK_Down, XK_Up}};
constexpr auto SIDESTEP_ANSWER = std::chrono::seconds(3);
// The post throws a glove every four seconds of game time, which a busy machine's slow frames stretch.
constexpr auto GLOVES_LIMIT = std::chrono::seconds(240);
constexpr int SHOTS = 6;
// The reel lasts two thirds of a second of game time; slowed to a fifth beside the hero it takes over three seconds.
constexpr auto SLOW_REEL = std::chrono::seconds(2);
// The sight in the middle of the 640 x 480 window, the water counter along its bottom.
constexpr int SIGHT_HALF = 40;
constexpr int COUNTER_TOP = 380;
constexpr size_t MIN_SIGHT_PIXELS = 20;
constexpr size_t MIN_DROP_PIXELS = 200;
constexpr size_t MIN_ARROW_PIXELS = 100;

// The energy text of the debug overlay: yellow letters on a black box 20 pixels below the top of an 800 x 600
// window, at its left.
constexpr int ENERGY_TEXT_LEFT = 0, ENERGY_TEXT_RIGHT = 160, ENERGY_TEXT_TOP = 5, ENERGY_TEXT_BOTTOM = 30;
constexpr size_t MIN_TEXT_PIXELS = 40;

size_t energyTextPixels(const Picture& p) {
  size_t n = 0;
  for (int y = ENERGY_TEXT_TOP; y < ENERGY_TEXT_BOTTOM; ++y)
    for (int x = ENERGY_TEXT_LEFT; x < ENERGY_TEXT_RIGHT; ++x) {
      const uint8_t* c = p.at(x, y);
      n += c[0] > 200 && c[1] > 200 && c[2] < 60;
    }
  return n;
}

// The fighter's second skin, green: no other thing of the yard is green.
constexpr size_t MIN_SKIN_PIXELS = 100;

size_t greenSkinPixels(const Picture& p) {
  return p.count([](const uint8_t* c) { return c[1] > 140 && c[1] > c[0] + 80 && c[1] > c[2] + 60; });
}

// The gun's lock sight: a glowing cyan tile over the locked target.
constexpr size_t MIN_LOCK_SIGHT_PIXELS = 100;

size_t lockSightPixels(const Picture& p) {
  return p.count([](const uint8_t* c) { return c[0] < 90 && c[1] > 190 && c[2] > 190; });
}

size_t sightPixels(const Picture& p) {
  size_t n = 0;
  for (int y = p.height / 2 - SIGHT_HALF; y < p.height / 2 + SIGHT_HALF; ++y)
    for (int x = p.width / 2 - SIGHT_HALF; x < p.width / 2 + SIGHT_HALF; ++x) {
      const uint8_t* c = p.at(x, y);
      n += c[0] > 200 && c[1] < 90 && c[2] > 200;
    }
  return n;
}

size_t arrowPixels(const Picture& p) {
  return p.count([](const uint8_t* c) { return c[0] > 230 && c[1] > 190 && c[2] < 80; });
}

size_t dropPixels(const Picture& p) {
  return p.count([](const uint8_t* c) { return c[0] < 80 && c[1] > 100 && c[1] < 170 && c[2] > 220; }, COUNTER_TOP);
}
}  // namespace

using DemoFighters = PlayTest;

TEST_F(DemoFighters, TheHeroShootsRingsTakesTheCharmAndPunchesTheDummy) {
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "Fighter: ready"));
  // The level's misc.ini pairs the dummy with the hero's class: the hero is no enemy of the dummy.
  EXPECT_TRUE(game.waitFor("Dummy: the hero is my sparring partner")) << game.output();
  EXPECT_TRUE(game.waitFor("Turret: manned")) << game.output();
  EXPECT_TRUE(game.waitFor("Dummy: swung left")) << game.output();
  EXPECT_TRUE(game.waitFor("Dummy: swung right")) << game.output();
  // The dummy's debug gadgets: the converter found no ice, the bug finder took the post's rest.
  EXPECT_TRUE(game.says("converting material: ICE")) << game.output();
  EXPECT_TRUE(game.says("[BF]: restart: P: (0, 0, 0)")) << game.output();
  EXPECT_TRUE(game.says("ShakeBell: waiting for a shake")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return sightPixels(game.capture()) > MIN_SIGHT_PIXELS; }, std::chrono::seconds(10)));
  EXPECT_TRUE(waitUntil([&] { return dropPixels(game.capture()) > MIN_DROP_PIXELS; }, std::chrono::seconds(10)));

  // The arrows pressed in turn, fast, stand in for a shaken remote.
  for (int i = 0; i < 10 && !game.says("ShakeBell: rung"); ++i) {
    game.press(XK_Left, SHORT_PRESS);
    game.press(XK_Right, SHORT_PRESS);
  }
  EXPECT_TRUE(game.waitFor("ShakeBell: rung")) << game.output();
  // Held, the strafe key turns the stick's sideways into a sidestep, sideways as the hero faces, which the shake
  // left turned as its last frames fell: each arrow is tried in turn until one sidesteps. A sidestep to the right
  // tells that the opposite arrow steps left, in a strafe begun anew.
  {
    size_t mark = game.mark();
    HeldKeys strafe(display, game.window(), {XK_Alt_L});
    EXPECT_TRUE(game.waitForAfter(mark, "Fighter: strafing")) << game.output();
    KeySym sideways = 0;
    waitUntil([&] {
      for (const auto& [key, opposite] : OPPOSITE_ARROWS) {
        HeldKeys arrow(display, game.window(), {key});
        if (game.waitForAfter(mark, "Fighter: sidestepping ", SIDESTEP_ANSWER)) {
          sideways = game.output().find("Fighter: sidestepping left", mark) != std::string::npos ? key : opposite;
          return true;
        }
      }
      return false;
    });
    ASSERT_NE(sideways, 0u) << game.output();
    if (game.output().find("Fighter: sidestepping left", mark) == std::string::npos) {
      // Let go and held again, until a frame has seen the strafe key up.
      mark = game.mark();
      EXPECT_TRUE(game.repeatUntil([&] {
        display.hold(XK_Alt_L, false);
        std::this_thread::sleep_for(KEY_HOLD);
        display.hold(XK_Alt_L, true);
      }, mark, "Fighter: strafing")) << game.output();
    }
    HeldKeys left(display, game.window(), {sideways});
    EXPECT_TRUE(game.waitForAfter(mark, "Fighter: sidestepping left")) << game.output();
    // The jump button jumps out of the strafe, which takes over again on landing.
    mark = game.mark();
    game.press(XK_Shift_R);
    EXPECT_TRUE(game.waitForAfter(mark, "Fighter: strafe jump")) << game.output();
    EXPECT_TRUE(game.waitForAfter(mark, "Fighter: landed from the strafe jump")) << game.output();
    EXPECT_TRUE(game.waitForAfter(mark, "Fighter: strafing")) << game.output();
  }
  // A few steps ahead turn the hero, and the camera behind it, toward the targets again, whichever arrow the strafe
  // took.
  {
    auto now = dumpPlacements(game);
    ASSERT_TRUE(now.count(HERO)) << game.output();
    const double ahead[2] = {now[HERO].pos[0], now[HERO].pos[1] - STEPS_AHEAD};
    EXPECT_TRUE(walkTo(game, HERO, ahead, NEAR)) << game.output();
  }
  // Each shot takes a drop off the counter; the last one leaves "reload", which the right mouse button answers.
  // Held, the shoot button charges the glowing arrow ahead of the hero, which shows beside it.
  game.pointTo(game.capture().width / 2, game.capture().height / 2);
  const size_t aiming = game.mark();
  game.holdButton(1, true);
  EXPECT_TRUE(waitUntil([&] { return arrowPixels(game.capture()) > MIN_ARROW_PIXELS; }, WAIT_LIMIT));
  game.holdButton(1, false);
  // A release that a busy machine's frames did not see leaves the arrow up: the shot then comes with a click.
  EXPECT_TRUE(game.waitForAfter(aiming, "Fighter: water shot, 5 left", PRESS_ANSWER) ||
              game.clickUntil(1, aiming, "Fighter: water shot, 5 left"))
      << game.output();
  EXPECT_TRUE(waitUntil([&] { return arrowPixels(game.capture()) < MIN_ARROW_PIXELS / 10; }, std::chrono::seconds(10)));
  for (int shot = 2; shot <= SHOTS; ++shot) {
    EXPECT_TRUE(game.clickUntil(1, game.mark(), "Fighter: water shot, " + std::to_string(SHOTS - shot) + " left"))
        << game.output();
  }
  EXPECT_TRUE(game.waitFor("WaterShot: splashed on a target")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return dropPixels(game.capture()) < MIN_DROP_PIXELS / 4; }, std::chrono::seconds(10)));
  EXPECT_TRUE(game.clickUntil(3, game.mark(), "Fighter: reloaded")) << game.output();

  // Ahead: the turret is left behind, the charm on the way is taken, the dummy asks to be looked at. The walk reads
  // the hero's place after each stride, wherever the strafe left it.
  ASSERT_TRUE(walkTo(game, HERO, PEDESTAL_AT, NEAR, "Charm: taken, power up")) << game.output();
  // On to the dummy, facing it.
  EXPECT_TRUE(walkTo(game, HERO, DUMMY_AT, PUNCH_RANGE)) << game.output();
  EXPECT_TRUE(game.says("Turret: left")) << game.output();
  EXPECT_TRUE(game.says("Dummy: look at me")) << game.output();

  // The punch lands on the dummy in front, which reels and steadies.
  // Punched again until it reels, and timed from the moment it does.
  EXPECT_TRUE(game.pressUntil(XK_Alt_R, game.mark(), "Dummy: punched, reeling")) << game.output();
  const auto reeling = Clock::now();
  EXPECT_TRUE(game.waitFor("[BF]: check.")) << "the punched dummy checks its post\n" << game.output();
  EXPECT_TRUE(game.says("Fighter: the punch landed")) << game.output();
  EXPECT_TRUE(game.waitFor("Dummy: steady again")) << game.output();
  EXPECT_GE(Clock::now() - reeling, SLOW_REEL) << "the clock runs slowly while the dummy reels";

  // The dummy tells on which of its sides the hero stands once the hero walks clearly to one.
  EXPECT_TRUE(walkTo(game, HERO, BESIDE_DUMMY, NEAR, "Dummy: hero ")) << game.output();
  EXPECT_TRUE(game.says("Dummy: hero left") || game.says("Dummy: hero right")) << game.output();

  // The sparring post's gloves fly at its glove target, the bag, and land on it, a glove back in the pool too.
  EXPECT_TRUE(game.waitFor("GlovePost: glove thrown")) << game.output();
  EXPECT_TRUE(game.waitFor("glove_bag: punched by a glove", 3, GLOVES_LIMIT)) << game.output();

  EXPECT_TRUE(game.running());
}

// With the debug overlay on (a shape category key, '1'), the hero's energy shows at the top left while the press
// count of 'X' plus one is a multiple of three: after two presses, not after a third.
TEST_F(DemoFighters, TheDebugOverlayShowsTheHerosEnergyOnEveryThirdCountOfX) {
  ASSERT_TRUE(game.start({LEVEL, "-nopcf", "-w=800", "-h=600", "-x=0", "-y=0", "-nosound", "-nomusic"}, false));
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("Turret: manned")) << game.output();
  ASSERT_TRUE(waitUntil([&] { return sightPixels(game.capture()) > MIN_SIGHT_PIXELS; }));
  const size_t before = energyTextPixels(game.capture());
  game.press(XK_1);
  game.press(XK_X);
  EXPECT_FALSE(waitUntil([&] { return energyTextPixels(game.capture()) > before + MIN_TEXT_PIXELS; },
                         std::chrono::seconds(3)))
      << "one press: no text";
  game.press(XK_X);
  EXPECT_TRUE(waitUntil([&] { return energyTextPixels(game.capture()) > before + MIN_TEXT_PIXELS; }))
      << "two presses: the energy text shows";
  game.press(XK_X);
  EXPECT_TRUE(waitUntil([&] { return energyTextPixels(game.capture()) < before + MIN_TEXT_PIXELS / 4; }))
      << "three presses: the text is gone";
  EXPECT_TRUE(game.running());
}

// The reacher's arm holds its goal from the level's start; the limb demo's keys move the goal and the arm follows.
TEST_F(DemoFighters, TheReachersArmFollowsTheGoalThatItsKeysMove) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "Reacher: the hand holds the goal"));
  EXPECT_FALSE(game.says("Reacher: the hand follows the goal")) << "the goal stays put until a key moves it";
  {
    HeldKeys turn(display, game.window(), {XK_Home});
    EXPECT_TRUE(game.waitFor("Reacher: the hand follows the goal")) << game.output();
  }
  EXPECT_TRUE(game.running());
}

// The skin button (Home) puts the fighter's next skin on: the second one is green; after the fourth the first, its
// own orange, is back.
TEST_F(DemoFighters, TheSkinButtonPutsTheFightersNextSkinOn) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "Turret: manned"));
  // The yard is drawn once the manned turret's sight shows.
  ASSERT_TRUE(waitUntil([&] { return sightPixels(game.capture()) > MIN_SIGHT_PIXELS; }));
  // The lit yard itself shows a few green pixels: the skin's are counted above them.
  const size_t yard = greenSkinPixels(game.capture());
  EXPECT_LT(yard, MIN_SKIN_PIXELS) << "the fighter starts in its own skin";
  EXPECT_TRUE(game.pressUntil(XK_Home, game.mark(), "Fighter: skin 2")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return greenSkinPixels(game.capture()) > yard + MIN_SKIN_PIXELS; }))
      << "the fighter wears its green skin";
  for (int skin : {3, 4, 1})
    EXPECT_TRUE(game.pressUntil(XK_Home, game.mark(), "Fighter: skin " + std::to_string(skin))) << game.output();
  EXPECT_TRUE(waitUntil([&] { return greenSkinPixels(game.capture()) < yard + MIN_SKIN_PIXELS / 2; }))
      << "its own skin is back";
  EXPECT_TRUE(game.running());
}

// The lock button (Space) locks the gun on the next target in view: the lock sight hovers over it until the button,
// pressed again, drops the lock.
TEST_F(DemoFighters, TheLockButtonShowsTheSightOverTheNextTargetUntilItIsPressedAgain) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "Turret: manned"));
  ASSERT_TRUE(waitUntil([&] { return sightPixels(game.capture()) > MIN_SIGHT_PIXELS; }));
  EXPECT_LT(lockSightPixels(game.capture()), MIN_LOCK_SIGHT_PIXELS / 10) << "no lock at the start";
  EXPECT_TRUE(game.pressUntil(XK_space, game.mark(), "Fighter: next target")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return lockSightPixels(game.capture()) > MIN_LOCK_SIGHT_PIXELS; }))
      << "the sight hovers over the locked target";
  EXPECT_TRUE(game.pressUntil(XK_space, game.mark(), "Fighter: target dropped")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return lockSightPixels(game.capture()) < MIN_LOCK_SIGHT_PIXELS / 10; }))
      << "the sight is gone with the lock";
  EXPECT_TRUE(game.running());
}
