// The duel level in split screen, as the game's level start loads it: both heroes start with full energy; a hero that
// walks into the stone pick-up takes three stones and selects them, the pick-up goes, and each use of the weapon
// throws one stone out of the hero's hand. Thrown at the other hero, each stone costs it 34 energy; the third kills
// it, it comes back with full energy, the thrower's frag counts, and the frag limit ends the match. Each hero throws
// from stone and dynamite pools of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DuelLevel.h"
#include "HeroLevelApplication.h"
#include "combat/EggsFactory.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "engine/app/theLang.h"
#include "engine/script/runtime/Actor.h"
#include "framework/LevelStart.h"
#include "input/VirtualPadWindow.h"
#include "main/ModuleLink.h"
#include "match/PowerUpMP.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr float FRAME_SECONDS = 1.0f / 30;
constexpr int STONE = ePowerUpManagerMP::FIRST_FACTORY_WEAPON + 1;
constexpr int STONES_PER_PICKUP = 3;
// Where the level's stone pick-up lies (data-src/build/writeDemoMatch.cpp).
constexpr ePoint3 STONE_PICKUP{-60, -520, 0};
constexpr int FLIGHT_FRAMES = 10;
constexpr float MIN_FLIGHT = 200;
constexpr int FRAG_LIMIT = 2;
constexpr int32_t HIT_COST = 34;
constexpr int HITS_TO_KILL = 3;
// Where hero 2 waits while hero 1 throws its stones: behind and beside hero 1, clear of the throws.
constexpr ePoint3 ASIDE{400, -150, 0};
// Hero 2 stands this far ahead of hero 1 (the heroes face -y); a stone thrown at it hits within HIT_FRAMES.
constexpr float DUEL_DISTANCE = 400;
constexpr int HIT_FRAMES = 150;
// A shot that hits nothing drops back into its pool after 60 frames of flight.
constexpr int SHOT_RETURN_FRAMES = 70;
// The respawned hero's collision with the ground may nudge it a little from "quib02".
constexpr float START_POINT_REACH = 10;

ePowerUpManagerMP* managerOf(Actor* hero) {
  return hero ? static_cast<ePowerUpManagerMP*>(hero->findGadget(ePowerUpManagerMP::staticTypeInfo())) : nullptr;
}

// The farthest shown stone of the hero's pool from the point.
float farthestStone(eEggsFactory* stones, const ePoint3& from) {
  float farthest = 0;
  for (int e = 0; e < stones->eggCount(); ++e)
    if (stones->egg(e)->hasFlags(eNode::SHOWN))
      farthest = std::max(farthest, (stones->egg(e)->world().pos - from).length());
  return farthest;
}
}  // namespace

TEST(Duel, AHeroTakesTheStonePickUpAndThrowsEachStone) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  prepareDuelLevel("duel_tests");
  HeroLevelApplication app;
  startDuelLevel(app);
  useFakeKeyboardAndMouse();
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) app.tick(FRAME_SECONDS);
  };
  Actor* hero = theMPGame().entry(0).actor.get();
  ePowerUpManagerMP* manager = managerOf(hero);
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->panel(), nullptr) << "the duel hero carries its power-up panel";
  eEggsFactory* stones = manager->subFactory(STONE);
  ASSERT_NE(stones, nullptr);
  run(10);
  EXPECT_EQ(manager->ammo[STONE], 0);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(managerOf(theMPGame().entry(i).actor.get())->energy(), int32_t(manager->initialEnergyCount))
        << "each duel hero starts with full energy";

  Actor* other = theMPGame().entry(1).actor.get();
  other->setPosition(ASIDE);
  hero->setPosition(STONE_PICKUP);
  run(10);
  EXPECT_EQ(manager->ammo[STONE], STONES_PER_PICKUP);
  EXPECT_EQ(manager->cursor, STONE) << "a weapon taken while the cursor's weapon is empty is selected";
  hero->setPosition(ePoint3{STONE_PICKUP.x, STONE_PICKUP.y + 300, 0});
  run(10);
  hero->setPosition(STONE_PICKUP);
  run(10);
  EXPECT_EQ(manager->ammo[STONE], STONES_PER_PICKUP) << "the pick-up is gone for a while";

  const ePoint3 from = hero->world().pos;
  for (int left = STONES_PER_PICKUP - 1; left >= 0; --left) {
    manager->useWeapon(true);
    run(2);
    manager->useWeapon(false);
    run(FLIGHT_FRAMES);
    EXPECT_EQ(manager->ammo[STONE], left);
    EXPECT_GT(farthestStone(stones, from), MIN_FLIGHT) << "the stone flies from the hand";
  }
  // Both heroes extend the one duel class; each throws from a pool of its own, whole while the first's stones fly.
  eEggsFactory* otherStones = managerOf(other)->subFactory(STONE);
  ASSERT_NE(otherStones, nullptr);
  EXPECT_NE(otherStones, stones);
  EXPECT_LT(stones->countFreeEggs(), stones->maxEggs);
  EXPECT_EQ(otherStones->countFreeEggs(), otherStones->maxEggs);
  manager->useWeapon(true);
  manager->useWeapon(false);
  run(FLIGHT_FRAMES);
  EXPECT_EQ(manager->ammo[STONE], 0) << "nothing is thrown without ammunition";

  theNetMgr().setMatchSettings(0, FRAG_LIMIT, 0, 0);
  ePowerUpManagerMP* victim = managerOf(other);
  eNode* start = app.findStartPoint("quib02");
  ASSERT_NE(start, nullptr);
  const eTransform* otherStart = start->isKindOf<eTransform>() ? static_cast<eTransform*>(start) : start->getParentTransform();
  ASSERT_NE(otherStart, nullptr);
  for (int frag = 1; frag <= FRAG_LIMIT; ++frag) {
    hero->setPosition(from);
    other->setPosition(ePoint3{from.x, from.y - DUEL_DISTANCE, 0});
    run(SHOT_RETURN_FRAMES);
    manager->ammo[STONE] = HITS_TO_KILL;
    manager->selectWeapon(STONE, true);
    for (int hit = 1; hit <= HITS_TO_KILL; ++hit) {
      ASSERT_EQ(manager->fragCount, frag - 1);
      manager->useWeapon(true);
      run(2);
      manager->useWeapon(false);
      const int32_t before = victim->energy();
      for (int f = 0; f < HIT_FRAMES && victim->energy() == before; ++f) run(1);
      if (hit < HITS_TO_KILL) ASSERT_EQ(victim->energy(), int32_t(victim->initialEnergyCount) - hit * HIT_COST);
    }
    EXPECT_EQ(manager->fragCount, frag) << "the thrower's frag counts";
    EXPECT_EQ(victim->fragCount, 0);
    EXPECT_EQ(victim->energy(), int32_t(victim->initialEnergyCount)) << "the hit hero respawns";
    run(1);
    EXPECT_LT((other->world().pos - otherStart->world().pos).length(), START_POINT_REACH) << "at its start point";
    EXPECT_EQ(manager->energy(), int32_t(manager->initialEnergyCount)) << "a throw never hits its thrower";
    EXPECT_EQ(theNetMgr().hostInfo().mode == eNetMgr::MODE_FINISHED, frag == FRAG_LIMIT);
  }
  app.endLevel();
  theGame().setMPMode(false);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output.find("Error["), std::string::npos) << output;
  EXPECT_NE(output.find("stone_pickup: taken"), std::string::npos) << output;
  EXPECT_EQ(output.find("dynamite_pickup: taken"), std::string::npos) << output;
  EXPECT_NE(output.find("frag limit 2 reached"), std::string::npos) << output;
}
