// The duel level's crate, as the game's level start loads it: the second player's hero, alone by the crate and
// driven by its own keys, takes hold of it and pushes it, while the first player's hero, far off but facing the
// crate, never takes hold of it.
#include <gtest/gtest.h>

#include <string>

#include "DuelPushLevel.h"

eApplication* createGameApplication() { return nullptr; }

using namespace duelpush;

TEST(DuelPush, TheSecondHeroAloneTakesHoldOfTheCrateAndPushesIt) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  prepareDuelLevel("duel_push_tests");
  Level level;
  ASSERT_TRUE(level.ready());
  level.run(10);
  level.secondBesideTheCrate();
  const ePoint3 start = level.crate->world().pos;
  level.keyboard->press(SC_W);
  level.run(PUSH_FRAMES);
  level.keyboard->releaseAll();
  const bool secondHolds = level.second->isInState("push"), firstHolds = level.first->isInState("push");
  const ePoint3 end = level.crate->world().pos;
  // Taken before the level ends, which frees the hero.
  const std::string holds = std::string(level.second->name().c_str()) + ": holds the crate";
  const std::string output = level.finish();
  EXPECT_TRUE(secondHolds) << output;
  EXPECT_FALSE(firstHolds) << "a hero beyond reach never takes hold of the crate";
  EXPECT_LT(end.y, start.y - MIN_PUSH) << "the second hero alone pushes the crate";
  EXPECT_EQ(output.find("Error["), std::string::npos) << output;
  EXPECT_NE(output.find(holds), std::string::npos);
  EXPECT_NE(output.find("PushCrate: pushed"), std::string::npos);
}
