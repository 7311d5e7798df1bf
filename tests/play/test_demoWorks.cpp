// The works as a player sees it: beside the start the areas that run on their own show their effects (the ferry
// with its bird, the stork carrying the parcel about, the pots the ball and the roller smash, the lamps the bell lights),
// the lawn is drawn with its checks although the invisible floor shares its material, and walking south from the
// start reaches the areas that answer the hero in turn: the banner's flag, the lift (and the chime over it, which the
// rider meets at the top), the raft, the painted track,
// the slanting wall, the enemies' square and the crate.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "PlayGame.h"
#include "SceneDump.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_works";
constexpr auto STAGE = std::chrono::seconds(60);
// The lawn's two greens, in the lower half of the 640 x 480 window where the ground lies.
constexpr int GROUND_TOP = 300;
constexpr size_t MIN_LAWN_PIXELS = 2000;
// The banner's red flag.
constexpr size_t MIN_FLAG_PIXELS = 150;
// Waypoints south of the track: beside the slanting wall's east end, past its face to the west, and the crate.
constexpr double EAST_OF_WALL[2] = {60, -1950}, BEHIND_WALL[2] = {-140, -1950}, CRATE[2] = {40, -2450};
constexpr double NEAR = 30;

size_t countPixels(const Picture& p, int top, bool (*match)(const uint8_t*)) {
  size_t n = 0;
  for (int y = top; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += match(p.at(x, y));
  return n;
}

bool lawnGreen(const uint8_t* c) { return c[1] > 100 && c[1] > c[0] + 40 && c[1] > c[2] + 30; }
bool flagRed(const uint8_t* c) { return c[0] > 150 && c[1] < 60 && c[2] < 60; }

// Holds the key until the text comes (or the stage's time is up), then lets it go.
bool walkUntil(Game& game, KeySym key, const std::string& text) {
  game.hold(key, true);
  const bool seen = game.waitFor(text, 1, STAGE);
  game.hold(key, false);
  return seen;
}
}  // namespace

using DemoWorks = PlayTest;

TEST_F(DemoWorks, TheAreasBesideTheStartRunAndTheCorridorAnswersTheHero) {
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "Worker: ready"));
  EXPECT_TRUE(waitUntil([&] { return countPixels(game.capture(), GROUND_TOP, lawnGreen) > MIN_LAWN_PIXELS; },
                        std::chrono::seconds(10)))
      << "the lawn is drawn";

  for (const char* running : {"Bird: riding the ferry", "Ferry: at the far end", "Parcel: carried by the stork",
                              "Parcel: put down", "Pot: smashed by the ball", "Pot: crushed by the roller",
                              "Lamp: lit"})
    EXPECT_TRUE(game.waitFor(running, 1, STAGE)) << running << "\n" << game.output();

  ASSERT_TRUE(walkUntil(game, XK_Up, "Banner: flag raised")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return countPixels(game.capture(), 0, flagRed) > MIN_FLAG_PIXELS; },
                        std::chrono::seconds(5)))
      << "the flag stands on the post";
  for (const char* stage : {"Lift: hero aboard", "Worker: riding the lift"})
    ASSERT_TRUE(walkUntil(game, XK_Up, stage)) << stage << "\n" << game.output();
  // Held still aboard, the rider's contact check meets the chime at the top and leaves it on the way down.
  const size_t aboard = game.mark();
  EXPECT_TRUE(game.waitForAfter(aboard, "LiftChime: struck by the rider", STAGE)) << game.output();
  EXPECT_TRUE(game.waitForAfter(aboard, "LiftChime: left behind", STAGE)) << game.output();
  EXPECT_TRUE(game.waitFor("Lift: hero off", 1, STAGE)) << game.output();
  const std::string ride = game.output().substr(aboard);
  EXPECT_LT(ride.find("LiftChime: left behind"), ride.find("Lift: hero off")) << "the chime is left during the ride";
  EXPECT_FALSE(game.says("Inconsistent anim") || game.says("no animation ")) << "the rider has the lift's tracks";
  for (const char* stage : {"Raft: sinking", "Raft: floating up", "Worker: on the track", "Worker: off the track"})
    ASSERT_TRUE(walkUntil(game, XK_Up, stage)) << stage << "\n" << game.output();
  // Off the track the heading depends on how the camera swung, so the rest is walked to points: round the wall's
  // east end, west into its south-east face, then south past the enemies' square into the crate.
  EXPECT_TRUE(walkTo(game, "$hero", EAST_OF_WALL, NEAR)) << game.output();
  EXPECT_TRUE(walkTo(game, "$hero", BEHIND_WALL, NEAR, "Worker: wall on the")) << game.output();
  EXPECT_TRUE(walkTo(game, "$hero", CRATE, NEAR, "PushCrate: pushed")) << game.output();
  EXPECT_TRUE(game.waitFor("attacking", 1, STAGE)) << game.output();
  EXPECT_TRUE(game.running());
}

// North-east of the start the hero walks through the gate whose collision is off and is stopped by the wall that
// only its collision mesh gadget makes solid.
TEST_F(DemoWorks, TheHeroWalksThroughTheCollisionlessGateAndStopsAtTheMeshWall) {
  constexpr double BEFORE_GATE[2] = {60, 150}, PAST_GATE[2] = {300, 150}, BEYOND_WALL[2] = {650, 150};
  constexpr double NEAR_GATE = 40, WALL_FACE = 410;
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "MeshWall: standing"));
  ASSERT_TRUE(game.waitFor("GhostGate: open to walk through")) << game.output();
  ASSERT_TRUE(walkTo(game, "$hero", BEFORE_GATE, NEAR_GATE)) << game.output();
  ASSERT_TRUE(walkTo(game, "$hero", PAST_GATE, NEAR_GATE)) << "the gate let the hero through\n" << game.output();
  ASSERT_TRUE(walkTo(game, "$hero", BEYOND_WALL, NEAR_GATE, "MeshWall: the hero is stopped")) << game.output();
  auto now = dumpPlacements(game);
  ASSERT_TRUE(now.count("$hero"));
  EXPECT_LT(now["$hero"].pos[0], WALL_FACE) << "the hero stays before the wall";
}
