// The gadget garden as a player sees it: the areas by the start show their effects on their own (the hopping post,
// the camera shake, the full-screen red wash over the picture, the countdown on the HUD, which the wash leaves in
// its own colours), and walking forward from the start reaches the areas that answer the hero (the rumble pad, the
// cinema curtains' black bars, the two switches that open a door, the lookout's camera turn and bell, a flying gem);
// walking east from the start passes the crossbow's pad, where the hero takes the crossbow up and its weapon is
// drawn over the scene; a restart takes the values post's committable float back to what it held at the post's
// commit; the target range's posts rise in stages, the next stage once every post of the last is knocked down;
// beside the beacon north-west of the start the camera looks past it, along the tangent to its circle; the post north of the start, whose arm reaches out across the way at the start and later
// folds away, stops a hero walking north only while the arm is out.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "PlayGame.h"
#include "SceneDump.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_gadgets";
constexpr auto WALK = std::chrono::seconds(12);
// The countdown's alarm clock in the top right corner of the 640 x 480 window.
constexpr int CLOCK_LEFT = 480, CLOCK_BOTTOM = 80;
constexpr size_t MIN_CLOCK_PIXELS = 200;
// The cinema bars cover the rows next to the top and bottom edges.
constexpr int BAR_ROWS = 16;
constexpr double MOST = 0.9;

bool isClockFace(const uint8_t* c) { return c[0] > 220 && c[1] > 200 && c[2] > 160 && c[2] < 215; }

size_t clockFacePixels(const Picture& p) {
  size_t n = 0;
  for (int y = 0; y < CLOCK_BOTTOM; ++y)
    for (int x = CLOCK_LEFT; x < p.width; ++x) n += isClockFace(p.at(x, y));
  return n;
}

// The highest row of the corner that shows the clock's face, -1 for none.
int clockTop(const Picture& p) {
  for (int y = 0; y < CLOCK_BOTTOM; ++y)
    for (int x = CLOCK_LEFT; x < p.width; ++x)
      if (isClockFace(p.at(x, y))) return y;
  return -1;
}
// The share of the pixels in the rows whose colour passes the test.
template <typename Test>
double shareOfRows(const Picture& p, int firstRow, int rows, Test test) {
  size_t n = 0;
  for (int y = firstRow; y < firstRow + rows; ++y)
    for (int x = 0; x < p.width; ++x) n += test(p.at(x, y));
  return double(n) / double(size_t(rows) * size_t(p.width));
}

// Black, or black under the red wash.
bool isBar(const uint8_t* c) { return c[1] < 40 && c[2] < 40; }
// The red wash turns sky and lawn alike red.
bool isWashedRed(const uint8_t* c) { return c[0] > c[1] + 60 && c[0] > c[2] + 60; }

bool showsCinemaBars(const Picture& p) {
  return shareOfRows(p, 0, BAR_ROWS, isBar) > MOST && shareOfRows(p, p.height - BAR_ROWS, BAR_ROWS, isBar) > MOST;
}
bool isWashed(const Picture& p) { return shareOfRows(p, 0, p.height, isWashedRed) > MOST; }
// The crossbow before the camera, which the level's lights do not reach, is dark; nothing else of the lawn is.
bool isCrossbow(const uint8_t* c) { return c[0] < 24 && c[1] < 24 && c[2] < 24; }
constexpr double WEAPON_SHARE = 0.02;

constexpr const char* HERO = "$hero";
constexpr const char* VIEW = "$observer";
// The beacon and the circle round it that the camera's line of sight grazes; the way there passes east of the
// values post and ends within the beacon's reach of 180.
constexpr double BEACON_AT[2] = {-500, 450};
constexpr double BEACON_RADIUS = 100;
constexpr double BEACON_REACH = 180;
constexpr double BAND_MARGIN = 15;
constexpr double BEACON_WAY[][2] = {{-150, 350}, {-390, 360}};
constexpr double NEAR = 25;
constexpr int WALK_TRIES = 3;
// How far the settled camera's heading may stray from the tangent, in degrees.
constexpr double HEADING_SLACK = 10;

// The lookout south of the start, which turns the camera toward itself, and the gem beyond it.
constexpr double LOOKOUT_AT[2] = {-150, -460};
constexpr const char* LOOKOUT_SEEN = "Lookout: camera turned, bell rung";
constexpr double LOOKOUT_SLACK = 25;
constexpr double GEM_SOUTH_AT[2] = {0, -800};

double headingDegrees(double x, double y) { return std::atan2(y, x) * 180 / M_PI; }
}  // namespace

using GadgetGarden = PlayTest;

TEST_F(GadgetGarden, TheAreasShowTheirGadgetsAndThePadsAnswerTheHero) {
  ASSERT_TRUE(game.start({"-edx", LEVEL}));
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("Stopwatch: counting down")) << game.output();
  // Both twins hang the charm's cube, loaded once by the mesh instance manager.
  EXPECT_TRUE(game.waitFor("Twin: the shared cube hangs over the marker", 2)) << game.output();
  // The lookout's property dumper lists its camera target's settings, the script's range among them.
  EXPECT_TRUE(game.says("dumping props for eSecondCameraTarget look\n")) << game.output();
  EXPECT_TRUE(game.says(" float maxRange = 600\n")) << game.output();
  // The countdown's clock is on the HUD.
  Picture clock;
  EXPECT_TRUE(waitUntil([&] {
    clock = game.capture();
    return clockFacePixels(clock) > MIN_CLOCK_PIXELS;
  }, std::chrono::seconds(10)));
  EXPECT_GT(clockTop(clock), 0) << "the whole clock lies inside the screen" << clock.save(game.home() / "clock.ppm");

  // The values post hops, counted by its gadgets.
  EXPECT_TRUE(game.waitFor("Values: hop 3 height")) << game.output();
  // The earthquake stone shakes the camera.
  EXPECT_TRUE(game.waitFor("Shaker: shake")) << game.output();
  // The red lamp fades the full-screen sprite and the motion blur in and out.
  EXPECT_TRUE(game.waitFor("Wash: red")) << game.output();
  Picture washed;
  EXPECT_TRUE(waitUntil([&] {
    washed = game.capture();
    return isWashed(washed);
  }, std::chrono::seconds(3)));
  // The HUD is drawn over the wash: the clock keeps its own face.
  EXPECT_GT(clockFacePixels(washed), MIN_CLOCK_PIXELS) << washed.save(game.home() / "washed.ppm");
  EXPECT_TRUE(game.waitFor("Wash: clear")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return !isWashed(game.capture()); }, std::chrono::seconds(3)));

  // Forward from the start: the cinema gate lowers the curtains; further on the lookout turns the camera toward
  // itself, and the gem beyond it flies to the hero.
  game.hold(XK_Up, true);
  const bool curtains = game.waitFor("Curtains: down", 1, WALK);
  game.hold(XK_Up, false);
  ASSERT_TRUE(curtains) << game.output();
  // The two switches beside the way signal the door, which opens on the second.
  EXPECT_TRUE(game.says("/door/0: 1 of 2")) << game.output();
  EXPECT_TRUE(game.says("/door/0: 2 of 2")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return showsCinemaBars(game.capture()); }, std::chrono::seconds(3)));
  EXPECT_TRUE(game.waitFor("Curtains: up")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return !showsCinemaBars(game.capture()); }, std::chrono::seconds(3)));
  game.hold(XK_Up, true);
  const bool seen = game.waitFor(LOOKOUT_SEEN, 1, WALK);
  game.hold(XK_Up, false);
  ASSERT_TRUE(seen) << game.output();
  // The camera turns to look past the hero at the lookout, away from the way south the walk went.
  {
    auto now = settledPlacements(game);
    ASSERT_TRUE(now.count(HERO) && now.count(VIEW)) << game.output();
    double look[3];
    lookOf(now[VIEW], look);
    const double toLookout = headingDegrees(LOOKOUT_AT[0] - now[HERO].pos[0], LOOKOUT_AT[1] - now[HERO].pos[1]);
    const double off = wrapAngle((headingDegrees(look[0], look[1]) - toLookout) * M_PI / 180) * 180 / M_PI;
    EXPECT_LT(std::fabs(off), LOOKOUT_SLACK) << "the view is " << off << " degrees off the way to the lookout";
    EXPECT_FALSE(game.says("Lookout: camera back")) << game.output();
  }
  const bool gem = steerTo(game, GEM_SOUTH_AT, "MagnetGem: flying to the hero");
  EXPECT_TRUE(gem || game.says("MagnetGem: flying to the hero")) << game.output();
  EXPECT_TRUE(game.says("Rumble: vibrating")) << game.output();
  EXPECT_TRUE(game.waitFor("MagnetGem: reached the hero")) << game.output();
  // The gem flew to its pick-up's target, the hero, who takes it.
  EXPECT_TRUE(game.waitFor("MagnetGem: taken")) << game.output();
  EXPECT_TRUE(game.says("Door: open")) << game.output();
  // The door tells the lookout, whose reply gadget reads the caller's height and answers it.
  EXPECT_TRUE(game.says("Lookout: the door at height 40")) << game.output();
  EXPECT_TRUE(game.says("Door: the lookout answered")) << game.output();
  EXPECT_TRUE(game.running());
}

TEST_F(GadgetGarden, OnItsPadTheHeroTakesUpTheCrossbowWhoseWeaponIsDrawnOverTheScene) {
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "Stopwatch: counting down"));
  // Once the lawn is drawn nothing dark covers it.
  ASSERT_TRUE(waitUntil([&] {
    const Picture p = game.capture();
    return !p.empty() && shareOfRows(p, 0, p.height, isCrossbow) < WEAPON_SHARE;
  }, std::chrono::seconds(10))) << game.capture().save(game.home() / "before.ppm");
  // The crossbow's pad, east of the start.
  constexpr double PAD[2] = {450, 150};
  const char* taken = "Crossbow: ready";
  ASSERT_TRUE(steerTo(game, PAD, taken) || game.waitFor(taken)) << game.output();
  EXPECT_TRUE(waitUntil([&] {
    const Picture p = game.capture();
    return shareOfRows(p, 0, p.height, isCrossbow) > WEAPON_SHARE;
  }, std::chrono::seconds(5))) << game.capture().save(game.home() / "crossbow.ppm");
  EXPECT_FALSE(game.says("Error[")) << game.output();
  EXPECT_TRUE(game.running());
}

TEST_F(GadgetGarden, ARestartTakesTheCommittableFloatBackToItsCommittedValue) {
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitForWindow());
  // A new level start holds nothing committed.
  ASSERT_TRUE(game.waitFor("Values: kept 0\n")) << game.output();
  ASSERT_TRUE(game.waitFor("Values: kept 7 since the commit")) << game.output();
  const size_t mark = game.mark();
  EXPECT_TRUE(game.pressUntil('e', mark, "Values: kept 3\n")) << game.output();
}

// North-east of the start: stepping on the range's pad starts its first stage, whose two posts rise; walking up to a
// post knocks it down, and the second stage's post rises only once both are down.
TEST_F(GadgetGarden, TheTargetRangesPostsRiseInStagesEachOnceTheLastStagesPostsAreDown) {
  constexpr double PAD[2] = {300, 500};
  constexpr double POSTS[3][2] = {{450, 700}, {700, 450}, {250, 350}};
  constexpr double NEAR = 40;
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "Stopwatch: counting down"));
  const char* first = "StageRange: stage 1 started";
  const char* second = "StageRange: stage 2 started";
  ASSERT_TRUE(steerTo(game, PAD, first, NEAR) || game.says(first)) << game.output();
  ASSERT_TRUE(game.waitFor("stage_post1: up")) << game.output();
  ASSERT_TRUE(game.waitFor("stage_post2: up")) << game.output();
  EXPECT_FALSE(game.says("stage_post3: up")) << game.output();
  // A stride may pass the other post of the stage first.
  for (int i = 0; i < 3; ++i) {
    const std::string post = "stage_post" + std::to_string(i + 1);
    if (i == 2) {
      EXPECT_TRUE(game.waitFor(second)) << game.output();
      ASSERT_TRUE(game.waitFor(post + ": up")) << game.output();
    }
    const std::string down = post + ": knocked down";
    ASSERT_TRUE(steerTo(game, POSTS[i], down) || game.says(down)) << game.output();
  }
  const std::string out = game.output();
  EXPECT_GT(out.find(second), out.find("stage_post1: knocked down")) << out;
  EXPECT_GT(out.find(second), out.find("stage_post2: knocked down")) << out;
  EXPECT_TRUE(game.waitFor("StageRange: every stage cleared")) << game.output();
  EXPECT_FALSE(game.says("WARNING: eStageManager")) << game.output();
  EXPECT_TRUE(game.running());
}

TEST_F(GadgetGarden, BesideTheBeaconTheCameraLooksAlongTheTangentToItsCircleNotAtItsCentre) {
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "Stopwatch: counting down"));
  // A busy machine's slow frames make the strides overshoot: the last point is walked to again until the hero
  // stands where the beacon holds the camera.
  const auto reachOf = [&](std::map<std::string, Placement>& at) {
    return at.count(HERO) ? std::hypot(BEACON_AT[0] - at[HERO].pos[0], BEACON_AT[1] - at[HERO].pos[1]) : 0.0;
  };
  const auto inBand = [&](double reach) { return reach > BEACON_RADIUS + BAND_MARGIN && reach < BEACON_REACH; };
  walkTo(game, HERO, BEACON_WAY[0], NEAR);
  for (int i = 0; i < WALK_TRIES; ++i) {
    walkTo(game, HERO, BEACON_WAY[1], NEAR);
    // Judged once the hero stands: a hero still sliding from its last stride may leave the band.
    auto at = settledPlacements(game);
    if (inBand(reachOf(at))) break;
  }
  ASSERT_TRUE(game.waitFor("Beacon: the camera looks past it")) << game.output();
  auto now = settledPlacements(game);
  ASSERT_TRUE(now.count(HERO) && now.count(VIEW)) << game.output();
  const double toCentre[2] = {BEACON_AT[0] - now[HERO].pos[0], BEACON_AT[1] - now[HERO].pos[1]};
  const double reach = reachOf(now);
  ASSERT_TRUE(inBand(reach)) << "the hero stands " << reach << " from the beacon";
  double look[3];
  lookOf(now[VIEW], look);
  const double off = wrapAngle((headingDegrees(look[0], look[1]) - headingDegrees(toCentre[0], toCentre[1])) * M_PI / 180) *
                     180 / M_PI;
  const double tangent = std::asin(BEACON_RADIUS / reach) * 180 / M_PI;
  EXPECT_NEAR(std::fabs(off), tangent, HEADING_SLACK) << "the view grazes the circle, " << off << " degrees off its centre";
  EXPECT_TRUE(game.running());
}

TEST_F(GadgetGarden, ThePostsArmStopsTheHeroWhileItIsOutAndLetsItPassFolded) {
  constexpr const char* HERO = "$hero";
  // North of the start, past the arm's line (y 450, from x -200 to 60).
  constexpr double PAST_THE_ARM[2] = {0, 650};
  constexpr double NEAR = 40;
  // The arm's south face, less the hero's half width.
  constexpr double BEFORE_THE_ARM = 420;
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "Orvalind: ready"));
  ASSERT_TRUE(game.waitFor("Arm: out")) << game.output();
  // The walk ends once the arm folds: until then the arm holds the hero before it.
  walkTo(game, HERO, PAST_THE_ARM, NEAR, "Arm: folded");
  auto held = dumpPlacements(game);
  ASSERT_TRUE(held.count(HERO));
  EXPECT_LT(held[HERO].pos[1], BEFORE_THE_ARM) << "the arm holds the hero";
  ASSERT_TRUE(game.waitFor("Arm: folded", 1, std::chrono::seconds(90))) << game.output();
  EXPECT_TRUE(walkTo(game, HERO, PAST_THE_ARM, NEAR)) << "the folded arm lets it pass";
  EXPECT_FALSE(game.says("Error[")) << game.output();
}
