// The garden's throwables: the stone cannon's thrower aims each stone of its pool at an egg target and the stone
// flies there as a rigid body and lands; the stone thrown across the slab spins as it flies (seen turned in flight
// or at rest). The strider on the loop of spline beside them turns its head toward the way ahead before its body
// follows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "PlayGame.h"
#include "SceneDump.h"

using namespace play;

namespace {
constexpr int STONES = 2;
// The w of a rotation closer to none than a turn of about 1.6 degrees.
constexpr double UNTURNED = 0.9999;
// A stone aimed at a target comes to rest within this of it, across the XY plane, after its bounces and its roll
// (up to 251 seen); the egg targets lie more than 500 from the hero's ground.
constexpr double NEAR_TARGET = 300;
// The thrower aims at the nearest egg target in front of it: the two white targets or the hero's mark.
// The enemies shove the hero about, so a stone thrown at the hero is measured from where the hero stood when it flew.
constexpr const char* TARGETS[] = {"egg_target1", "egg_target2"};
constexpr const char* HERO = "$hero";

// The loop the strider walks, its centre in the XY plane; a head turned toward the way ahead points this much further
// toward the centre than the body, which faces along the loop.
constexpr double LOOP_CENTRE[2] = {600, -550};
constexpr double HEAD_LEADS = 0.2;

// The facing (the -y axis) of a rotation as the engine turns vectors, in the XY plane.
void facing(const Placement& p, double out[2]) {
  const double x = p.rot[0], y = p.rot[1], z = p.rot[2], w = p.rot[3];
  out[0] = -2 * (x * y + w * z);
  out[1] = -(1 - 2 * (x * x + z * z));
}

double planarDistance(const Placement& a, const Placement& b) {
  return std::hypot(a.pos[0] - b.pos[0], a.pos[1] - b.pos[1]);
}
}  // namespace

using Throwables = PlayTest;

TEST_F(Throwables, TheStoneCannonsStonesFlyAtTheTargetsTheThrowerAimedThemAt) {
  ASSERT_TRUE(game.start({"-edx", "demo_garden"}));
  ASSERT_TRUE(game.waitForWindow());
  std::vector<Placement> heroAtThrows;
  // The garden's stone, seen before it lands: at rest it may by chance lie within a small turn of its first pose.
  double leastUnturned = 1;
  const auto noteStone = [&](const std::map<std::string, Placement>& at) {
    if (at.count("stone")) leastUnturned = std::min(leastUnturned, std::fabs(at.at("stone").rot[3]));
  };
  waitUntil([&] {
    if (game.says("Stone: landed") || !game.running()) return true;
    noteStone(dumpPlacements(game));
    return false;
  });
  for (int stone = 1; stone <= STONES; ++stone) {
    ASSERT_TRUE(game.waitFor("ThrownStone: thrown", stone)) << game.output();
    auto atThrow = dumpPlacements(game);
    if (atThrow.count(HERO)) heroAtThrows.push_back(atThrow[HERO]);
  }
  ASSERT_TRUE(game.waitFor("ThrownStone: landed", STONES)) << game.output();
  auto placements = dumpPlacements(game);
  int landed = 0;
  for (const auto& [name, placement] : placements) {
    if (name.find("ThrownStone") == std::string::npos) continue;
    double nearest = 1e9;
    for (const char* target : TARGETS)
      if (placements.count(target)) nearest = std::min(nearest, planarDistance(placement, placements[target]));
    for (const Placement& hero : heroAtThrows) nearest = std::min(nearest, planarDistance(placement, hero));
    EXPECT_LT(nearest, NEAR_TARGET) << name << " at " << placement.pos[0] << " " << placement.pos[1] << " " << placement.pos[2];
    ++landed;
  }
  EXPECT_EQ(landed, STONES) << game.output();
  // The garden's own stone spins as it flies: it is seen turned from the way it was thrown.
  ASSERT_TRUE(game.says("Stone: landed")) << game.output();
  ASSERT_TRUE(placements.count("stone"));
  noteStone(placements);
  EXPECT_LT(leastUnturned, UNTURNED) << "the stone spun in flight";
  EXPECT_FALSE(game.says("Error[")) << game.output();
}

TEST_F(Throwables, TheStridersHeadTurnsTowardTheWayAheadBeforeItsBody) {
  ASSERT_TRUE(startReady(game, {"-edx", "demo_garden"}, "Starter: ready"));
  auto before = dumpPlacements(game);
  ASSERT_TRUE(before.count("strider")) << game.output();
  auto placements = dumpPlacements(game);
  ASSERT_TRUE(placements.count("strider") && placements.count("+kon")) << game.output();
  const Placement& body = placements["strider"];
  const double moved[2] = {body.pos[0] - before["strider"].pos[0], body.pos[1] - before["strider"].pos[1]};
  ASSERT_GT(std::hypot(moved[0], moved[1]), 1) << "the strider walks";
  double inward[2] = {LOOP_CENTRE[0] - body.pos[0], LOOP_CENTRE[1] - body.pos[1]};
  const double length = std::hypot(inward[0], inward[1]);
  inward[0] /= length;
  inward[1] /= length;
  double bodyFacing[2], headFacing[2];
  facing(body, bodyFacing);
  facing(placements["+kon"], headFacing);
  // The axis that the body walks along, either way.
  const double way = bodyFacing[0] * moved[0] + bodyFacing[1] * moved[1] < 0 ? -1 : 1;
  const double bodyIn = way * (bodyFacing[0] * inward[0] + bodyFacing[1] * inward[1]);
  const double headIn = way * (headFacing[0] * inward[0] + headFacing[1] * inward[1]);
  EXPECT_GT(headIn, bodyIn + HEAD_LEADS) << "body " << bodyIn << ", head " << headIn;
  EXPECT_FALSE(game.says("Error[")) << game.output();
}
