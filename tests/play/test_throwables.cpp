// The garden's throwables: the stone cannon's thrower aims each stone of its pool at an egg target and the stone
// flies there as a rigid body and lands; the stone thrown across the slab spins as it flies.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayGame.h"
#include "SceneDump.h"

using namespace play;

namespace {
constexpr int STONES = 2;
// The w of a rotation closer to none than a turn of about 1.6 degrees.
constexpr double UNTURNED = 0.9999;
// A stone aimed at a target comes to rest within this of it, across the XY plane, after its bounces.
constexpr double NEAR_TARGET = 250;
// The thrower aims at the nearest egg target in front of it: the two white targets or the hero's mark.
constexpr const char* TARGETS[] = {"egg_target1", "egg_target2", "$hero"};

double planarDistance(const Placement& a, const Placement& b) {
  return std::hypot(a.pos[0] - b.pos[0], a.pos[1] - b.pos[1]);
}
}  // namespace

TEST(Throwables, TheStoneCannonsStonesFlyAtTheTargetsTheThrowerAimedThemAt) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({"-edx", "demo_garden"}));
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("ThrownStone: landed", STONES)) << game.output();
  auto placements = dumpPlacements(game);
  int landed = 0;
  for (const auto& [name, placement] : placements) {
    if (name.find("ThrownStone") == std::string::npos) continue;
    double nearest = 1e9;
    for (const char* target : TARGETS)
      if (placements.count(target)) nearest = std::min(nearest, planarDistance(placement, placements[target]));
    EXPECT_LT(nearest, NEAR_TARGET) << name << " at " << placement.pos[0] << " " << placement.pos[1] << " " << placement.pos[2];
    ++landed;
  }
  EXPECT_EQ(landed, STONES) << game.output();
  // The garden's own stone spins as it flies: it rests turned from the way it was thrown.
  ASSERT_TRUE(game.says("Stone: landed")) << game.output();
  ASSERT_TRUE(placements.count("stone"));
  EXPECT_LT(std::fabs(placements["stone"].rot[3]), UNTURNED) << "the stone spun in flight";
  EXPECT_FALSE(game.says("Error[")) << game.output();
}
