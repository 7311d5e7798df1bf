// The duel level's crate pushed, let go of the stick and pushed again: the hero takes the crate along at its holding
// distance all the way, also where the hero's own way is blocked (by the ball resting on the slab, which the crate
// passes over), and never walks off from the crate it still holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DuelPushLevel.h"

eApplication* createGameApplication() { return nullptr; }

using namespace duelpush;

namespace {
// The first push runs until the crate has gone this far, which leaves the hero just north of the resting ball.
constexpr float FIRST_PUSH = 100;
constexpr int MAX_PUSH_FRAMES = 200;
constexpr int STOP_FRAMES = 60;
// The second push: long enough to meet the ball, short enough to stay on the slab.
constexpr int SECOND_PUSH_FRAMES = 30;
constexpr float HOLD_TOLERANCE = 3;
constexpr float STILL = 1;
}  // namespace

TEST(DuelPushAgain, AHeroThatStopsAndPushesAgainTakesTheCrateAlongAtItsHoldingDistance) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  prepareDuelLevel("duel_push_again_tests");
  Level level;
  ASSERT_TRUE(level.ready());
  level.run(10);
  level.secondBesideTheCrate();
  Actor* hero = level.second;
  Actor* crate = level.crate;
  const ePoint3 start = crate->world().pos;
  // The widest gap between the holding distance and the hero's distance from the crate, once the hero holds it.
  float worstGap = 0;
  int heldFrames = 0;
  auto step = [&] {
    level.run(1);
    if (!hero->isInState("push")) return;
    // The attach frame snaps the hero to the crate; measured from the next one.
    if (++heldFrames > 1)
      worstGap = std::max(worstGap, std::fabs(planarDistance(hero->world().pos, crate->world().pos) - HOLD_DISTANCE));
  };
  level.keyboard->press(SC_W);
  for (int i = 0; i < MAX_PUSH_FRAMES && crate->world().pos.y > start.y - FIRST_PUSH; ++i) step();
  level.keyboard->releaseAll();
  const float firstPush = start.y - crate->world().pos.y;
  for (int i = 0; i < STOP_FRAMES; ++i) step();
  const ePoint3 stopped = crate->world().pos;
  for (int i = 0; i < STOP_FRAMES; ++i) step();
  const float crept = planarDistance(crate->world().pos, stopped);
  level.keyboard->press(SC_W);
  for (int i = 0; i < SECOND_PUSH_FRAMES; ++i) step();
  level.keyboard->releaseAll();
  const ePoint3 end = crate->world().pos;
  const bool holds = hero->isInState("push");
  const std::string output = level.finish();
  EXPECT_GE(firstPush, FIRST_PUSH) << output;
  EXPECT_LT(crept, STILL) << "a crate let alone stays where it is";
  EXPECT_TRUE(holds) << "the hero still holds the crate";
  EXPECT_EQ(output.find("PushCrate: let go"), std::string::npos);
  EXPECT_LT(end.y, stopped.y - MIN_PUSH / 2) << "pushing again moves the crate";
  EXPECT_GT(end.y, SLAB_SOUTH_EDGE);
  EXPECT_LT(worstGap, HOLD_TOLERANCE) << "the hero keeps its holding distance from the crate";
  EXPECT_EQ(output.find("Error["), std::string::npos) << output;
}
