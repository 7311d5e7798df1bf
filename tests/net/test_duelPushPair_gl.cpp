// The duel level's crate held by both heroes at once: the one that pushes moves it, the idle one goes along at its
// holding distance instead of pulling it back, both pushing move it together, and the crate stays on its slab
// between its holders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DuelPushLevel.h"

eApplication* createGameApplication() { return nullptr; }

using namespace duelpush;

namespace {
constexpr float PUSH = 100;
constexpr int MAX_PUSH_FRAMES = 150;
constexpr float HOLD_TOLERANCE = 3;
constexpr float HALF_PI = 1.5707963f;
// The first player's forward key (Up).
constexpr int SC_UP = 200;
// Both pushing: long enough to see both move it, short enough to stay on the slab.
constexpr int BOTH_PUSH_FRAMES = 10;
constexpr float BOTH_PUSH = 25;
// With both pushing, a holder is a step behind until its next update: the other one moved the crate after it.
constexpr float STEP_BEHIND = 12;
}  // namespace

TEST(DuelPushPair, BothHeroesHoldTheCrateTheIdleOneGoesAlongAndBothPushingMoveIt) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  prepareDuelLevel("duel_push_pair_tests");
  Level level;
  ASSERT_TRUE(level.ready());
  level.run(10);
  // The first hero west of the crate and turned to face it (east, +x), near enough for the crate's offer to it.
  eSRP west = level.first->local();
  west.pos = ePoint3{CRATE.x - BESIDE, CRATE.y, CRATE.z};
  west.rot.setAxisAngle(0, 0, 1, -HALF_PI);
  level.first->setSRP(west);
  level.first->setWorldSRP(west);
  level.second->setPosition(ePoint3{CRATE.x, CRATE.y + BESIDE, CRATE.z});
  level.run(SETTLE_FRAMES);
  Actor* crate = level.crate;
  const bool bothHold = level.first->isInState("push") && level.second->isInState("push");
  const ePoint3 start = crate->world().pos;
  float worstGap = 0;
  int frames = 0;
  level.keyboard->press(SC_W);
  for (; frames < MAX_PUSH_FRAMES && crate->world().pos.y > start.y - PUSH; ++frames) {
    level.run(1);
    for (Actor* hero : {level.first, level.second})
      worstGap = std::max(worstGap, std::fabs(planarDistance(hero->world().pos, crate->world().pos) - HOLD_DISTANCE));
  }
  level.keyboard->releaseAll();
  level.run(SETTLE_FRAMES);
  const ePoint3 end = crate->world().pos;
  const bool stillBothHold = level.first->isInState("push") && level.second->isInState("push");
  float worstBothGap = 0;
  level.keyboard->press(SC_W);
  level.keyboard->press(SC_UP);
  for (int i = 0; i < BOTH_PUSH_FRAMES; ++i) {
    level.run(1);
    for (Actor* hero : {level.first, level.second})
      worstBothGap =
          std::max(worstBothGap, std::fabs(planarDistance(hero->world().pos, crate->world().pos) - HOLD_DISTANCE));
  }
  level.keyboard->releaseAll();
  const ePoint3 bothEnd = crate->world().pos;
  const bool holdAfterBoth = level.first->isInState("push") && level.second->isInState("push");
  const std::string output = level.finish();
  ASSERT_TRUE(bothHold) << output;
  EXPECT_TRUE(stillBothHold);
  EXPECT_LT(end.y, start.y - PUSH) << "the pushing holder moves the crate, the idle one does not hold it back";
  EXPECT_GT(end.y, SLAB_SOUTH_EDGE);
  // Held still through the settling frames, it stays on the slab's top rather than sinking into it.
  EXPECT_NEAR(start.z, CRATE.z, HOLD_TOLERANCE);
  EXPECT_NEAR(end.z, CRATE.z, HOLD_TOLERANCE);
  EXPECT_LT(worstGap, HOLD_TOLERANCE) << "both holders keep their holding distance from the crate";
  EXPECT_TRUE(holdAfterBoth);
  EXPECT_GT(planarDistance(bothEnd, end), BOTH_PUSH) << "both pushing move the crate";
  EXPECT_GT(bothEnd.y, SLAB_SOUTH_EDGE);
  EXPECT_LT(worstBothGap, STEP_BEHIND) << "both pushing, each holder stays with the crate";
  // The second holder's start sends nothing.
  const size_t pushed = output.find("PushCrate: pushed");
  ASSERT_NE(pushed, std::string::npos);
  EXPECT_EQ(output.find("PushCrate: pushed", pushed + 1), std::string::npos);
  EXPECT_EQ(output.find("PushCrate: let go"), std::string::npos);
  EXPECT_EQ(output.find("Error["), std::string::npos) << output;
}
