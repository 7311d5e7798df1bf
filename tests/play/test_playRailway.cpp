// The railway ride as a player rides it on the demo's railway level: the up arrow drives the mine cart round the
// main line and over its crest while the kestle cart races it, left Alt speeds it past its normal top speed, the
// jump key lifts it off the rails, the right arrow held at the switch takes the spur to its buffer stop, where the
// cart comes off the rails and is put back at its checkpoint; a hand car (no mining truck) that runs into the police
// locomotive on the spur is thrown off the rails, and one that leans over the gap under its left rail falls on its
// side; the frobsel rolls when the arrows are pressed in turn; a level maker's railway without its track or its carts' body transforms stops the game; the rides are
// chosen on the world map as levels of the first world.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "PlayGame.h"
#include "TitleScreens.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_railway";
constexpr auto RIDE_LIMIT = std::chrono::seconds(150);
// The jump key held until the cart answers; a cart tilted on a curve may refuse a press.
constexpr int JUMP_ATTEMPTS = 10;
constexpr auto JUMP_ANSWER = std::chrono::seconds(3);
// The level's ground plane lies this far below the track.
constexpr float GROUND_Z = -40;

// Pixels of the hint arrows' amber in the square about the hint list's place, (300, 80) of the 448-unit-high overlay.
size_t hintPixels(const Picture& p) {
  const int cx = p.width * 300 * 3 / (448 * 4), cy = p.height * 80 / 448, reach = p.height * 40 / 448;
  size_t n = 0;
  for (int y = std::max(0, cy - reach); y < std::min(p.height, cy + reach); ++y)
    for (int x = std::max(0, cx - reach); x < std::min(p.width, cx + reach); ++x) {
      const uint8_t* c = p.at(x, y);
      n += c[0] > 220 && c[1] > 170 && c[1] < 240 && c[2] < 90;
    }
  return n;
}

// The mean brightness of the picture's rows in the band, for seeing that the view moves.
double bandMean(const Picture& p) {
  double mean[3];
  p.mean(mean, 0, p.height / 3, p.width, 2 * p.height / 3);
  return mean[0] + mean[1] + mean[2];
}
}  // namespace

TEST(PlayRailway, TheUpArrowDrivesTheCartRoundTheMainLineOverTheCrestRacingTheKestleCart) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(startReady(game, {LEVEL}, "Wagonik: ready"));
  const Picture before = game.capture();
  EXPECT_GE(before.distinctColours(), 16u);
  {
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor("Wagonik: rolling")) << game.output();
    EXPECT_TRUE(game.waitFor("Kestle: racing")) << game.output();
    ASSERT_TRUE(game.waitFor("Wagonik: over the crest", 1, RIDE_LIMIT)) << game.output();
    EXPECT_TRUE(game.waitFor("Wagonik: over a manhole", 1, RIDE_LIMIT)) << game.output();
    EXPECT_TRUE(game.waitFor("Wagonik: lap done", 1, RIDE_LIMIT)) << game.output();
    EXPECT_TRUE(game.waitFor("Wagonik: ready", 2, RIDE_LIMIT)) << "the level starts again after a lap\n"
                                                                 << game.output();
  }
  EXPECT_FALSE(game.says("Wagonik: on the spur")) << game.output();
  EXPECT_FALSE(game.says("back at the checkpoint")) << game.output();
  // Each take-off over the crest's drop falls back onto the bed a sub-step later: the cart keeps to its rails.
  EXPECT_FALSE(game.says("Wagonik: in the air")) << game.output();
  EXPECT_FALSE(game.says("Wagonik: past its normal top speed")) << game.output();
  EXPECT_NE(bandMean(game.capture()), bandMean(before)) << "the ride camera follows the cart";
  EXPECT_TRUE(game.running());
}

TEST(PlayRailway, TheJumpKeyLiftsTheRollingCartOffTheRailsBeforeTheCrest) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(startReady(game, {LEVEL}, "Wagonik: ready"));
  HeldKeys up(display, game.window(), {XK_Up});
  ASSERT_TRUE(game.waitFor("Wagonik: rolling")) << game.output();
  const size_t mark = game.mark();
  bool jumped = false;
  for (int attempt = 0; attempt < JUMP_ATTEMPTS && !jumped && game.running(); ++attempt) {
    display.hold(XK_Shift_R, true);
    jumped = game.waitForAfter(mark, "Wagonik: jumps", JUMP_ANSWER);
    display.hold(XK_Shift_R, false);
  }
  ASSERT_TRUE(jumped) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "Wagonik: in the air")) << game.output().substr(mark);
  EXPECT_TRUE(game.waitForAfter(mark, "Wagonik: back on the rails")) << game.output().substr(mark);
  const std::string out = game.output().substr(mark);
  EXPECT_LT(out.find("Wagonik: in the air"), out.find("Wagonik: takes off over the crest"))
      << "the jump comes before the crest\n" << out;
}

// Held, left Alt lifts the cart's top speed: the rolling cart goes past it and, once the key is let go, slows back.
TEST(PlayRailway, LeftAltHeldSpeedsTheRollingCartPastItsNormalTopSpeed) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(startReady(game, {LEVEL}, "Wagonik: ready"));
  HeldKeys up(display, game.window(), {XK_Up});
  ASSERT_TRUE(game.waitFor("Wagonik: rolling")) << game.output();
  {
    HeldKeys boost(display, game.window(), {XK_Alt_L});
    ASSERT_TRUE(game.waitFor("Wagonik: speeds up in a curve of ")) << game.output();
    EXPECT_TRUE(game.waitFor("Wagonik: past its normal top speed", 1, RIDE_LIMIT)) << game.output();
  }
  EXPECT_TRUE(game.waitFor("Wagonik: back to its normal speed")) << game.output();
  EXPECT_TRUE(game.running());
}

TEST(PlayRailway, TheRightArrowAtTheSwitchTakesTheSpurToItsBufferWhereTheCartIsPutBackOnTheRails) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(startReady(game, {LEVEL}, "Wagonik: ready"));
  const size_t before = hintPixels(game.capture());
  {
    HeldKeys upRight(display, game.window(), {XK_Up, XK_Right});
    EXPECT_TRUE(waitUntil([&] { return hintPixels(game.capture()) > before + 50; }, std::chrono::seconds(30)))
        << "the hint arrow before the switch";
    ASSERT_TRUE(game.waitFor("Wagonik: on the spur", 1, RIDE_LIMIT)) << game.output();
    ASSERT_TRUE(game.waitFor("Wagonik: crashed", 1, RIDE_LIMIT)) << game.output();
    ASSERT_TRUE(game.waitFor("Wagonik: off the rails, back at the checkpoint", 1, RIDE_LIMIT)) << game.output();
  }
  // Put back on the spur's rails, the cart backs off it onto the main line and, straight on at the switch this time,
  // rides on to the crest.
  const size_t putBack = game.mark();
  {
    HeldKeys down(display, game.window(), {XK_Down});
    ASSERT_TRUE(game.waitForAfter(putBack, "Wagonik: rolling back", RIDE_LIMIT)) << game.output();
    ASSERT_TRUE(game.waitForAfter(putBack, "Wagonik: back on the main line", RIDE_LIMIT)) << game.output();
  }
  {
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor("Wagonik: over the crest", 1, RIDE_LIMIT)) << game.output();
  }
  EXPECT_EQ(game.count("Wagonik: on the spur"), 1u) << game.output();
  EXPECT_EQ(game.count("back at the checkpoint"), 1u) << game.output();
  EXPECT_TRUE(game.running());
}

// The hand car is no mining truck: the police locomotive on the spur is the cart it collides with, and the collision
// throws it off the rails, where the probes hold it out of the ground (it comes to rest on the locomotive) until it is
// put back.
TEST(PlayRailway, AHandCarThatRunsIntoThePoliceLocomotiveOnTheSpurIsThrownOffTheRails) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(startReady(game, {"-miscini", "demo_handcar"}, "Drezyna: ready"));
  const char* putBack = "Drezyna: off the rails at a height of ";
  {
    HeldKeys upRight(display, game.window(), {XK_Up, XK_Right});
    ASSERT_TRUE(game.waitFor("Drezyna: meets the police locomotive", 1, RIDE_LIMIT)) << game.output();
    ASSERT_TRUE(game.waitFor(putBack, 1, RIDE_LIMIT)) << game.output();
  }
  const std::string out = game.output();
  EXPECT_LT(out.find("Drezyna: meets the police locomotive"), out.find(putBack)) << out;
  const float height = std::stof(out.substr(out.find(putBack) + strlen(putBack)));
  EXPECT_GT(height, GROUND_Z) << "the cart sank into the ground\n" << out;
  EXPECT_TRUE(game.running());
}

// The hand car's main line has a gap under its left rail round its east end: driven there with the stick held
// straight, the car leans over the gap and falls on its side, and the push-out of its body holds it on the ground
// until it is put back.
TEST(PlayRailway, AHandCarOverTheGapUnderItsLeftRailFallsOnItsSideOntoTheGround) {
  // The gap: x from 3870 to 3925, y within 250 of the east knot; the car leans there from one wheel base before it.
  constexpr float GAP_MIN_X = 3600, GAP_HALF_Y = 500;
  // The bed lies 5 below the rails: a car that its body's push-out holds rests within this of it; one left to sink
  // goes some units deeper.
  constexpr float BED_Z = -5, RESTS_WITHIN = 2.5f;
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(startReady(game, {"-miscini", "demo_handcar"}, "Drezyna: ready"));
  const char* left = "Drezyna: left the rails at ";
  const char* putBack = "Drezyna: off the rails at a height of ";
  {
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor(left, 1, RIDE_LIMIT)) << game.output();
  }
  ASSERT_TRUE(game.waitFor(putBack, 1, RIDE_LIMIT)) << game.output();
  const std::string out = game.output();
  float x = 0, y = 0;
  ASSERT_EQ(sscanf(out.c_str() + out.find(left) + strlen(left), "%f %f", &x, &y), 2) << out;
  EXPECT_GT(x, GAP_MIN_X) << out;
  EXPECT_LT(std::fabs(y), GAP_HALF_Y) << out;
  EXPECT_EQ(out.find("Drezyna: meets the police locomotive"), std::string::npos) << out;
  const float height = std::stof(out.substr(out.find(putBack) + strlen(putBack)));
  EXPECT_GT(height, BED_Z - RESTS_WITHIN) << "the cart sank into the bed\n" << out;
  EXPECT_TRUE(game.running());
}

// Without a Wii remote the left and right arrows pressed in turn shake the frobsel along.
TEST(PlayRailway, TheFrobselRollsWhenTheArrowsArePressedInTurn) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(startReady(game, {"-miscini", "demo_frobsel"}, "Frobsel: ready"));
  EXPECT_TRUE(waitUntil(
      [&] {
        for (KeySym key : {XK_Left, XK_Right}) game.press(key, std::chrono::milliseconds(40));
        return game.says("Frobsel: rolling, shaken with a power of ");
      },
      RIDE_LIMIT))
      << game.output();
  EXPECT_TRUE(game.running());
}

TEST(PlayRailway, LevelMakersOptionsPrintTheGraphFinishEarlyAndStartAtAKnot) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  {
    Game game(display, "quickfinish");
    ASSERT_TRUE(game.start({"-z5", "-quickfinish", LEVEL}));
    ASSERT_TRUE(game.waitFor("Wagonik: ready")) << game.output();
    EXPECT_TRUE(game.says("graph:\nseg#0: spl=0: bgn=[knot= 0, ways=(-1,66,-1)], end=[knot= 3, ways=(-1, 2, 1)]\n"))
        << "the main line cut at the switch, the spur its way on the right\n"
        << game.output();
    ASSERT_TRUE(game.waitForWindow());
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor("Wagonik: lap done", 1, RIDE_LIMIT)) << game.output();
    EXPECT_FALSE(game.says("Wagonik: over the crest")) << "finished long before the crest\n" << game.output();
  }
  {
    Game game(display, "knot");
    ASSERT_TRUE(startReady(game, {"-knot=20", LEVEL}, "Wagonik: ready"));
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor("Wagonik: lap done", 1, RIDE_LIMIT)) << game.output();
    EXPECT_FALSE(game.says("Wagonik: over the crest")) << "started past the crest\n" << game.output();
  }
}

// A level maker's stream of the railway level, read before the demo's: one name changed throughout, the track
// spline's or the carts' first body transform's, the level stops the game with the ride's text.
TEST(PlayRailway, ALevelWithoutTheTrackSplineOrTheCartsTransformsEndsTheGame) {
  struct Fault {
    const char* name;
    const char* renamed;
    const char* text;
  };
  const Fault faults[] = {{"spline_wagonik", "spline_wagonix", "Spline 'spline_wagonik' not found."},
                          {"rot1", "rox1", "xform 'rot1' not found."}};
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  const std::string stream = readFile(fs::path(PAMMARO_GAME_PROGRAM).parent_path() / "media" / "demo_railway.PAK");
  ASSERT_FALSE(stream.empty());
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    Game game(display, f.renamed);
    std::string own = stream;
    int renamed = 0;
    for (size_t at = own.find(f.name); at != std::string::npos; at = own.find(f.name, at + 1), ++renamed)
      own.replace(at, strlen(f.renamed), f.renamed);
    ASSERT_GT(renamed, 0);
    fs::create_directories(game.writableRoot());
    std::ofstream(game.writableRoot() / "demo_railway.PAK", std::ios::binary) << own;
    ASSERT_TRUE(game.start({"-automatic", LEVEL}));
    EXPECT_EQ(game.waitForExit(), 1) << game.output();
    EXPECT_TRUE(game.says(f.text)) << game.output();
    EXPECT_FALSE(game.says("Wagonik: ready")) << game.output();
  }
}

// A ride on the world map: its level's index, which is its tile in the first world's strip, and the line it starts
// with.
struct RideOnMap {
  int level;
  const char* name;
  const char* ready;
};

class WorldMapRide : public PlayTest, public testing::WithParamInterface<RideOnMap> {};

// The strip shows three tiles; each click of its arrow scrolls it one tile down.
constexpr int STRIP_ROWS = 3;

// Back from the garden's goal the world map leads to each ride as a tile of the first world's strip.
TEST_P(WorldMapRide, TheWorldMapStartsTheRideFromItsTileInTheFirstWorld) {
  const RideOnMap ride = GetParam();
  ASSERT_TRUE(startReady(game, {"-unlockall", "demo_garden"}, "Orvalind: ready"));
  // The garden's goal flag leads to the world map, open at the first world's strip with the garden chosen.
  {
    game.press(XK_Up, std::chrono::milliseconds(50));
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor("LevelGoal: reached")) << game.output();
  }
  ASSERT_TRUE(game.waitFor("WorldMap: shown")) << game.output();
  // Scrolled down until the ride's tile is the lowest row, which is then clicked until the map takes it, then play.
  const MapPointer pointer(display, game);
  for (int top = 1; top <= ride.level - STRIP_ROWS; ++top)
    ASSERT_TRUE(pointer.scrollDownTo(game, top)) << game.output();
  const size_t chosen = game.mark();
  ASSERT_TRUE(pointer.clickTileUntil(game, STRIP_ROWS - 1, chosen,
                                     "eWorldMap::select: level " + std::to_string(ride.level - 1) + "\n"))
      << game.output();
  ASSERT_TRUE(pointer.clickUntil(game, PLAY_X, BUTTON_Y, chosen, "WorldMap: level")) << game.output();
  ASSERT_TRUE(game.waitForAfter(chosen, ("WorldMap: level " + std::to_string(ride.level)).c_str())) << game.output();
  ASSERT_TRUE(game.waitForAfter(chosen, ("loading 'levels/psp/" + std::string(ride.name) + ".ar'").c_str()))
      << game.output();
  EXPECT_TRUE(game.waitForAfter(chosen, ride.ready)) << game.output();
}

INSTANTIATE_TEST_SUITE_P(Rides, WorldMapRide,
                         testing::Values(RideOnMap{4, "demo_railway", "Wagonik: ready"},
                                         RideOnMap{6, "demo_dogcart", "DogCart: ready"},
                                         RideOnMap{7, "demo_horse", "Rumak: ready"},
                                         RideOnMap{8, "demo_chariot", "Chariot: ready"}),
                         [](const testing::TestParamInfo<RideOnMap>& info) { return std::string(info.param.name); });
