// The garden's fights and looks as a player meets them: the cannon's eggs, each throw of its small pool flying until
// it hits; the look button's binoculars, the view from the hero's head behind a black mask with two round holes; and
// the split-screen duel's heroes, each in the skin of its player, the electricity pick-up's shafts, which strike
// the other hero, and the magnet pick-up's magnet, which draws the other hero's energy; the brawler's touch, which
// throws the hero back; the pit, whose mouth tells the falling hero of the precipice below it before the spikes at its
// bottom end the fall; the snow, which falls only near the snow slope.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "SceneDump.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_garden";
// More throws than the cannon's pool holds eggs, so that reused eggs fly too.
constexpr size_t THROWS = 5;
constexpr auto THROWS_LIMIT = std::chrono::seconds(120);

// The corners of the window, which the binocular mask covers and the open garden does not.
constexpr int CORNER = 40;
constexpr double MOST = 0.9;

double blackCornerShare(const Picture& p) {
  size_t black = 0, all = 0;
  for (int y : {0, p.height - CORNER})
    for (int x : {0, p.width - CORNER})
      for (int j = y; j < y + CORNER; ++j)
        for (int i = x; i < x + CORNER; ++i) {
          const uint8_t* c = p.at(i, j);
          black += c[0] < 20 && c[1] < 20 && c[2] < 20;
          ++all;
        }
  return all ? double(black) / double(all) : 0;
}

// The lit green of the third skin, which neither the lawn nor the orange first skin comes near.
size_t greenSkinPixels(const Picture& p) {
  size_t n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int r = p.at(x, y)[0], g = p.at(x, y)[1], b = p.at(x, y)[2];
      n += g > 2 * r && g > 2 * b && std::abs(r - b) < 25 && g > 60 && g < 170;
    }
  return n;
}
constexpr size_t MIN_SKIN_PIXELS = 5000;

// A point of the line the brawler paces along: a hero standing there is met by it within one round.
constexpr double BRAWLER_PATH[2] = {-560, -450};
constexpr const char* HERO = "$hero";
// The middle of the garden's pit, far west of the start.
constexpr double PIT[2] = {-1250, -350};
// The way there: south of the start, past the row of gems and the egg targets north of it and the brawler's beat
// (x -760 to -440, up to y -410), stopping short of the level's goal flag (at (-200, -600)), then west below the beat.
constexpr double TO_THE_PIT[][2] = {{-200, -550}, {-1000, -580}};
// The mouth's precipice surface lies this far below the ground: the hero is told once it lies within 100 below it.
constexpr double PIT_MOUTH_DEPTH = 50;
constexpr double TOLD_BELOW = PIT_MOUTH_DEPTH + 100;
// The way to the snow slope and back, past the east side of the film post, north of the camera zone (x 100 to 400,
// y -350 to -50), well north of the pacer's lift (a box at (600, -150)) and west of the snow camera's line (x 900);
// the snow falls within 450 of the slope's middle (1150, 0).
constexpr double NORTH_OF_THE_ZONE[2] = {50, -20};
constexpr double NORTH_OF_THE_PACER[2] = {500, 100};
constexpr double BY_THE_SLOPE[2] = {800, 100};
constexpr double WAYPOINT_NEAR = 60;
// The blow's speed fades by a tenth a tick from 10: the hero slides about 100 before it stands, and about half of
// that by its landing ten ticks on, a few units more or less as the frames fall.
constexpr double KNOCKED_AT_LEAST = 35;
// Thrown straight away from the brawler: nearly all of the slide takes the hero farther from it.
constexpr double AWAY_SHARE = 0.9;

// The lines of the output that begin with the prefix, in order.
std::vector<std::string> linesOf(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1))
    if (at == 0 || out[at - 1] == '\n') lines.push_back(out.substr(at, out.find('\n', at) - at));
  return lines;
}
}  // namespace

using GardenFights = PlayTest;

TEST_F(GardenFights, EveryEggOfTheCannonFliesBeforeItHits) {
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitFor("Egg: hit", THROWS, THROWS_LIMIT)) << game.output();
  const std::vector<std::string> flight = linesOf(game.output(), "Egg: ");
  // A reused egg that kept its last hit would be hidden before it left the cannon: two hits without a flight between.
  for (size_t i = 0; i + 1 < flight.size(); i += 2) {
    EXPECT_EQ(flight[i], "Egg: flying") << "line " << i << "\n" << game.output();
    EXPECT_EQ(flight[i + 1], "Egg: hit") << "line " << i + 1 << "\n" << game.output();
  }
}

TEST_F(GardenFights, HoldingTheLookButtonRaisesTheBinocularsAndLettingGoLowersThem) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "Orvalind: ready"));
  EXPECT_LT(blackCornerShare(game.capture()), MOST);
  {
    HeldKeys look(display, game.window(), {XK_Control_R});
    ASSERT_TRUE(waitUntil([&] { return blackCornerShare(game.capture()) > MOST; })) << game.output();
    EXPECT_TRUE(game.waitFor("Orvalind: looking through the binoculars")) << game.output();
  }
  EXPECT_TRUE(waitUntil([&] { return blackCornerShare(game.capture()) < MOST; })) << game.output();
  EXPECT_TRUE(game.waitFor("Orvalind: binoculars lowered")) << game.output();
}

TEST_F(GardenFights, TheSplitScreenDuelsHeroesWearTheirPlayersSkins) {
  ASSERT_TRUE(startDuel(game));
  size_t seen = 0;
  EXPECT_TRUE(waitUntil([&] { return (seen = greenSkinPixels(game.capture())) > MIN_SKIN_PIXELS; })) << seen;
  EXPECT_FALSE(game.says("skin texture not found")) << game.output();
}


// The duel's electricity pick-up lies ahead of the first player's start: its hero walks over it, the shoot button
// sets its electric shafts crackling round it, and they strike the second player's hero within their reach.
TEST_F(GardenFights, TheElectricityPickupsShaftsStrikeTheOtherHeroInReach) {
  constexpr double PAST_THE_PICKUP[2] = {-200, -600};
  constexpr double NEAR = 30;
  ASSERT_TRUE(startDuel(game));
  ASSERT_TRUE(walkTo(game, HERO, PAST_THE_PICKUP, NEAR, "shaft_pickup: taken")) << game.output();
  ASSERT_TRUE(game.waitFor("shaft_pickup: taken")) << game.output();
  EXPECT_FALSE(game.says(": electricity")) << game.output();
  game.click(1);
  ASSERT_TRUE(game.waitFor(": electricity")) << game.output();
  EXPECT_TRUE(game.waitFor(": electricity strikes")) << game.output();
  EXPECT_TRUE(game.running());
}

// The duel's magnet pick-up lies west of the first player's start: its hero walks over it and holds the magnet, then
// walks at the second player's hero, whose energy the magnet draws while it stands ahead within the chain's reach.
TEST_F(GardenFights, TheMagnetPickupsMagnetDrawsEnergyFromTheOtherHeroAhead) {
  constexpr double ON_THE_PICKUP[2] = {-350, -500};
  constexpr double IN_REACH = 250;
  ASSERT_TRUE(startDuel(game));
  auto start = dumpPlacements(game);
  ASSERT_TRUE(start.count("$hero-2")) << game.output();
  ASSERT_TRUE(steerTo(game, ON_THE_PICKUP, "magnet_pickup: taken")) << game.output();
  ASSERT_TRUE(game.waitFor("$hero: holds the magnet")) << game.output();
  const std::string out = game.output();
  EXPECT_GT(out.find("drained by the magnet"), out.find("$hero: holds the magnet")) << "drained before it was held";
  const double other[2] = {start["$hero-2"].pos[0], start["$hero-2"].pos[1]};
  steerTo(game, other, ": drained by the magnet", IN_REACH);
  EXPECT_TRUE(game.waitFor("$hero-2: drained by the magnet")) << game.output();
  EXPECT_TRUE(game.waitFor("$hero: the magnet draws energy")) << game.output();
  EXPECT_TRUE(game.waitFor("$hero: lets the magnet go")) << game.output();
  EXPECT_TRUE(game.running());
}

namespace {
// The masking grass of a camouflaged duel shot is drawn unlit in this colour, which nothing else in the arena has.
bool maskingGrass(const uint8_t* c) { return std::abs(c[0] - 170) < 20 && c[1] > 230 && c[2] < 30; }
size_t maskingGrassPixels(const Picture& p, int top, int bottom) {
  size_t n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < p.width; ++x) n += maskingGrass(p.at(x, y));
  return n;
}
constexpr double STONE_PICKUP[2] = {-60, -520};
constexpr size_t MIN_GRASS_PIXELS = 30;
constexpr auto FLIGHT = std::chrono::seconds(30);
}  // namespace

// The first player's stone flies at the second player's hero camouflaged: its own view shows the stone, the other
// view a tuft of masking grass in its place.
TEST_F(GardenFights, ADuelShotLooksLikeGrassInTheOtherPlayersView) {
  ASSERT_TRUE(startDuel(game));
  ASSERT_TRUE(steerTo(game, STONE_PICKUP, "stone_pickup: taken")) << game.output();
  Picture before = game.capture();
  const int middle = before.height / 2;
  EXPECT_EQ(maskingGrassPixels(before, 0, before.height), 0u);
  game.click(1);
  ASSERT_TRUE(game.waitFor("DuelShot 0: thrown")) << game.output();
  size_t own = 0, other = 0;
  waitUntil([&] {
    const Picture p = game.capture();
    if (p.empty()) return false;
    own = std::max(own, maskingGrassPixels(p, 0, middle));
    other = std::max(other, maskingGrassPixels(p, middle, p.height));
    return other > MIN_GRASS_PIXELS;
  }, FLIGHT);
  EXPECT_GT(other, MIN_GRASS_PIXELS) << "the second player's view shows the grass";
  EXPECT_EQ(own, 0u) << "the thrower's view shows the stone itself";
  EXPECT_FALSE(game.says("Error[")) << game.output();
  EXPECT_TRUE(game.running()) << game.output();
}

// The garden's enemies walk up to the hero and stand round it, so a blow may throw it against one of them: the hero
// walks back into the brawler's beat for another blow, until one lands it in the open.
TEST_F(GardenFights, TheBrawlersTouchThrowsTheHeroBackFromItUntilItLands) {
  constexpr int BLOWS = 4;
  constexpr const char* HIT = "Brawler: hit the hero at ";
  constexpr const char* KNOCKED = "$hero: knocked back from ";
  constexpr const char* LANDED = "$hero: landed at ";
  ASSERT_TRUE(game.start({"-edx", LEVEL}));
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("Starter: run ")) << game.output();
  const auto apart = [](const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); };
  std::string blows;
  bool clear = false;
  for (int blow = 0; blow < BLOWS && !clear; ++blow) {
    const size_t mark = game.mark();
    ASSERT_TRUE(steerTo(game, BRAWLER_PATH, KNOCKED, 0, HERO, "$observer", mark)) << blows << game.output();
    ASSERT_TRUE(game.waitForAfter(mark, LANDED)) << game.output();
    // A blow that comes while the hero flies throws it again: the landing ends the last throw, which the last hit
    // before it dealt.
    const std::string out = game.output();
    const size_t landing = out.find(LANDED, mark), knock = out.rfind(KNOCKED, landing), hit = out.rfind(HIT, knock);
    ASSERT_NE(hit, std::string::npos) << out;
    double brawler[2], from[2], landed[2];
    ASSERT_EQ(sscanf(out.c_str() + hit + strlen(HIT), "%lf %lf", &brawler[0], &brawler[1]), 2) << out;
    ASSERT_EQ(sscanf(out.c_str() + knock + strlen(KNOCKED), "%lf %lf", &from[0], &from[1]), 2) << out;
    ASSERT_EQ(sscanf(out.c_str() + landing + strlen(LANDED), "%lf %lf", &landed[0], &landed[1]), 2) << out;
    blows += "hit at " + std::to_string(brawler[0]) + " " + std::to_string(brawler[1]) + ", thrown " +
             std::to_string(apart(landed, from)) + "\n";
    clear = apart(landed, from) > KNOCKED_AT_LEAST;
    if (clear) {
      EXPECT_GT(apart(landed, brawler) - apart(from, brawler), AWAY_SHARE * apart(landed, from))
          << "thrown away from the brawler\n" << blows << out;
    }
  }
  EXPECT_TRUE(clear) << "no blow threw the hero farther than " << KNOCKED_AT_LEAST << "\n" << blows << game.output();
  EXPECT_FALSE(game.says("getAlignActorFromBackSender")) << game.output();
}

TEST_F(GardenFights, AHeroSteppingIntoThePitIsToldOfThePrecipiceThenDiesOnItsSpikes) {
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "Orvalind: ready"));
  const size_t mark = game.mark();
  for (const double* waypoint : TO_THE_PIT)
    ASSERT_TRUE(steerTo(game, waypoint, "precipice at ", WAYPOINT_NEAR) || game.says("precipice at "))
        << game.output();
  ASSERT_TRUE(steerTo(game, PIT, "precipice at ")) << game.output();
  double z = 1;
  const std::string out = game.output();
  ASSERT_EQ(sscanf(out.c_str() + out.find("precipice at ", mark), "precipice at %lf", &z), 1);
  EXPECT_LT(z, TOLD_BELOW) << out;
  EXPECT_GT(z, -PIT_MOUTH_DEPTH) << "told before the hero passed the mouth\n" << out;
  EXPECT_TRUE(game.waitForAfter(mark, "PitSpikes: the hero fell in")) << game.output();
  EXPECT_TRUE(game.waitForAfter(mark, "$hero: died")) << game.output();
}

TEST_F(GardenFights, TheSnowFallsOnlyNearTheSnowSlope) {
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "Starter: run "));
  EXPECT_FALSE(game.says("Snowfall: snow falls")) << "no snow at the start";
  for (const double* to : {NORTH_OF_THE_ZONE, NORTH_OF_THE_PACER, BY_THE_SLOPE})
    if (!game.says("Snowfall: snow falls")) steerTo(game, to, "Snowfall: snow falls", WAYPOINT_NEAR);
  ASSERT_TRUE(game.waitFor("Snowfall: snow falls")) << game.output();
  for (const double* to : {NORTH_OF_THE_PACER, NORTH_OF_THE_ZONE})
    if (!game.says("Snowfall: snow stops")) steerTo(game, to, "Snowfall: snow stops", WAYPOINT_NEAR);
  EXPECT_TRUE(game.waitFor("Snowfall: snow stops")) << game.output();
}
