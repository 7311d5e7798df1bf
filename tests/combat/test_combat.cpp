/*
 * Plays fights between compiled heroes and enemies, and checks the script events they print along
 * with the state their gadgets keep. A message goes from hero to enemy; the enemy's eQuibKiller
 * decides whether it counts, raises events in its class and updates the hero's eEnemyKiller and
 * ePowerUpManager. Each test builds its own CombatScene, whose destructor empties the player list
 * of the shared theMPGame(). Heroes are added before enemies, since an enemy that begins looks for
 * a killer in the hero.
 */
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "core/lang/Message.h"
#include "engine/gadgets/DirectionCtrl.h"
#include "engine/physics/ThrowableObject.h"
#include "game/GameTestUtil.h"
#include "hero/History.h"
#include "session/LevelList.h"

namespace {
// The hero stands unrotated at the origin and faces along negative y, so these positions are also
// offsets from the hero.
const ePoint3 IN_FRONT{0, -100, 0};
const ePoint3 BEHIND{0, 100, 0};
const ePoint3 BESIDE{100, 0, 0};

std::string attack(Actor* hero, Actor* enemy, int code) {
  eIntMsg m("attacked_by_corbo", code);
  return CombatScene::send(hero, enemy, m);
}
}  // namespace

// A punch lands only on an enemy in front unless skipSideCheck is set, while tail and jump attacks
// reach one behind.
TEST(Combat, TheSideCheckDecidesWhichHitsLand) {
  struct Case {
    ePoint3 enemyAt;
    int code;
    const char* properties;
    const char* events;
  } cases[] = {
      {IN_FRONT, ATTACK_PUNCH, "", "anyAttack\npunchAttack\n"},
      {BEHIND, ATTACK_PUNCH, "", ""},
      {BESIDE, ATTACK_PUNCH, "", ""},
      {BEHIND, ATTACK_TAIL, "", "anyAttack\ntailAttack\n"},
      {BEHIND, ATTACK_JUMP, "", "anyAttack\njumpAttack\n"},
      {BEHIND, ATTACK_PUNCH, "(skipSideCheck = true)", "anyAttack\npunchAttack\n"},
      {IN_FRONT, ATTACK_STEALTH, "", "stealthMode\n"},
      {IN_FRONT, ATTACK_BLOCK, "", "anyAttack\n"},
      {IN_FRONT, ATTACK_NONE, "", "anyAttack\n"},
  };
  for (const Case& c : cases) {
    CombatScene s;
    Actor* hero = s.addHero({0, 0, 0});
    Actor* enemy = s.addEnemy(c.enemyAt, c.properties);
    // Seeded so that both outcomes show: a hit that lands leaves the 7, a miss sets it to 0.
    CombatScene::quib(enemy)->recordedStrength = 7;
    EXPECT_EQ(attack(hero, enemy, c.code), c.events) << c.code << " " << c.properties;
    const bool landed = *c.events != 0;
    EXPECT_EQ(CombatScene::quib(enemy)->recordedStrength, landed ? 7 : 0) << c.code;
    EXPECT_EQ(CombatScene::killer(hero)->hitLanded, landed) << c.code;
    EXPECT_EQ(CombatScene::killer(hero)->lastEnemy, landed ? CombatScene::quib(enemy) : nullptr);
    // The attacker is recorded even when the hit misses.
    EXPECT_EQ(CombatScene::quib(enemy)->lastAttacker, hero);
  }
}

// The sender is not recorded as the attacker and the hero's killer stays untouched, yet the
// message is still answered with 1.
TEST(Combat, AHitFromAnActorThatIsNoHeroIsOnlyWarnedAbout) {
  CombatScene s;
  s.addHero({0, 0, 0});
  Actor* enemy = s.addEnemy(IN_FRONT);
  Actor* other = s.addEnemy(BEHIND);
  eIntMsg m("attacked_by_corbo", ATTACK_PUNCH);
  int result = 0;
  const std::string out = CombatScene::send(other, enemy, m, &result);
  EXPECT_NE(out.find("msg 'attacked_by_corbo' was sent by non-hero object"), std::string::npos) << out;
  EXPECT_NE(CombatScene::quib(enemy)->lastAttacker, other);
  EXPECT_FALSE(CombatScene::killer(s.host.hero)->hitLanded);
  EXPECT_EQ(result, 1);
}

TEST(Combat, AStartedAttackIsAnnouncedOnceToTheMarkedActorsAroundTheHero) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  Actor* enemy = s.addEnemy(IN_FRONT);
  Actor* plain = s.add("?actor Plain {\n}\n");
  CombatScene::start(plain);
  Actor* uncollidable = s.addEnemy(BEHIND);
  // This actor is of the enemy class and would print the same two lines, so a single pair in the
  // output shows that it was passed over.
  uncollidable->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  enemy->setCollisionMask(0);
  plain->setCollisionMask(0);
  eEnemyKiller* k = CombatScene::killer(hero);
  k->addTouchedActor(enemy);
  k->addTouchedActor(plain);
  k->addTouchedActor(uncollidable);
  k->m_attackType = ATTACK_RIGHT_LEG;
  k->attackStrength = 3;
  EXPECT_EQ(k->startAttack(), ATTACK_RIGHT_LEG);
  StdoutCapture out;
  // The second tick must not announce the attack again, though it still advances the clock: 1 + 1
  // = 2.
  k->tick(1);
  k->tick(1);
  EXPECT_EQ(out.take(), "startingAnyAttack\nstartingRightLegAttack\n");
  EXPECT_EQ(CombatScene::quib(enemy)->recordedStrength, 3);
  EXPECT_FLOAT_EQ(k->attackClock, 2);

  // No attack and a block are answered with -1 even when the killer sends them. From the hero
  // itself a leg attack is refused too, but stealth is accepted.
  struct Case {
    int code;
    bool fromKiller;
    int answer;
    const char* events;
  } cases[] = {{ATTACK_NONE, true, -1, ""},          {ATTACK_BLOCK, true, -1, ""},
               {ATTACK_RIGHT_LEG, false, -1, ""},    {ATTACK_STEALTH, false, 1, "startingStealthMode\n"}};
  for (const Case& c : cases) {
    eIntMsg m("hero_starts_attack", c.code);
    int result = 0;
    const std::string events = CombatScene::send(c.fromKiller ? static_cast<eObject*>(k) : hero, enemy, m, &result);
    EXPECT_EQ(events, c.events) << c.code;
    EXPECT_EQ(result, c.answer) << c.code;
  }
}

TEST(Combat, ABlockResetsTheClockButKeepsTheHitFlagsAndTheWindowFollowsTheFrames) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  eEnemyKiller* k = CombatScene::killer(hero);
  k->hitLanded = k->notifyLeader = true;
  k->attackClock = 9;
  k->m_attackType = ATTACK_BLOCK;
  // A block takes the clock from 9 back to 0 but does not count as a started attack.
  k->startAttack();
  EXPECT_EQ(k->attackClock, 0);
  EXPECT_TRUE(k->hitLanded && k->notifyLeader);
  EXPECT_FALSE(k->attackStarted);

  k->m_attackType = ATTACK_PUNCH;
  EXPECT_TRUE(k->isInAttackWindow());
  EXPECT_FALSE(k->isAnticipating());
  k->startFrame = 5;
  k->endFrame = 10;
  // Both ends of the window belong to it: 5 and 10 are inside. At 4 the attack is still
  // anticipated, at 11 it is neither.
  struct Case {
    float clock;
    bool window, anticipating;
  } cases[] = {{4, false, true}, {5, true, false}, {10, true, false}, {11, false, false}};
  for (const Case& c : cases) {
    k->attackClock = c.clock;
    EXPECT_EQ(k->isInAttackWindow(), c.window) << c.clock;
    EXPECT_EQ(k->isAnticipating(), c.anticipating) << c.clock;
  }
}

TEST(Combat, ATouchHurtsAHeroThatDoesNotAttackWithTheTruncatedDecrease) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  Actor* enemy = s.addEnemy(IN_FRONT, "(energyDecrease = 2.9 hurtType = 2)");
  eRefMsg touch("touch", hero);
  EXPECT_EQ(CombatScene::send(hero, enemy, touch), "hurt\nhit\n");
  // The decrease of 2.9 is cut to 2, so 100 becomes 98; rounding would give 97.
  EXPECT_EQ(CombatScene::life(hero)->energy(), 98);
  EXPECT_TRUE(CombatScene::killer(hero)->status("splashHurt", nullptr));
  EXPECT_EQ(CombatScene::life(hero)->hitSender(), enemy);

  // While the hero attacks, a touch does nothing unless forceHurt is set. Clearing canHurt wins
  // even over that, since forceHurt is still true for the last send.
  CombatScene::killer(hero)->m_attackType = ATTACK_PUNCH;
  EXPECT_EQ(CombatScene::send(hero, enemy, touch), "");
  CombatScene::quib(enemy)->forceHurt = true;
  EXPECT_EQ(CombatScene::send(hero, enemy, touch), "hurt\nhit\n");
  EXPECT_EQ(CombatScene::life(hero)->energy(), 96);
  CombatScene::quib(enemy)->canHurt = false;
  EXPECT_EQ(CombatScene::send(hero, enemy, touch), "");
}

TEST(Combat, AnEnemyThatEndsIsForgottenByTheHeroes) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  Actor* enemy = s.addEnemy(IN_FRONT);
  attack(hero, enemy, ATTACK_PUNCH);
  eRefMsg touch("touch", hero);
  // The punch set lastEnemy, and this touch sets hitSender. attack() only sends a message and
  // leaves m_attackType alone, so the hero counts as not attacking and can be hurt.
  CombatScene::send(hero, enemy, touch);
  ASSERT_EQ(CombatScene::life(hero)->hitSender(), enemy);
  // Both heroes' gadgets hold plain links to the enemy, so ending it has to clear them.
  enemy->end();
  EXPECT_EQ(CombatScene::killer(hero)->lastEnemy, nullptr);
  EXPECT_EQ(CombatScene::life(hero)->hitSender(), nullptr);
  EXPECT_FALSE(enemy->hasFlags(Actor::KILLER_ACTIVE));
}

TEST(Combat, StatusesOverTheHeroes) {
  CombatScene s;
  Actor* first = s.addHero({0, 0, 0});
  Actor* enemy = s.addEnemy(IN_FRONT);
  // The enemy's gadget is asked, but the attack and death answers follow the hero's gadgets, which
  // the test sets directly.
  eQuibKiller* q = CombatScene::quib(enemy);
  EXPECT_TRUE(enemy->hasFlags(Actor::KILLER_ACTIVE));
  EXPECT_FALSE(q->status("isImmortal", nullptr));
  EXPECT_FALSE(q->status("isSteeringEnabled", nullptr));
  CombatScene::killer(first)->m_attackType = ATTACK_ROLL;
  EXPECT_TRUE(q->status("isRollAttacking", nullptr));
  EXPECT_FALSE(q->status("isPunching", nullptr));
  EXPECT_TRUE(q->status("isAttacking", nullptr));
  CombatScene::killer(first)->m_attackType = ATTACK_STEALTH;
  EXPECT_TRUE(q->status("isStealthMode", nullptr));
  EXPECT_FALSE(q->status("isAttacking", nullptr));
  EXPECT_FALSE(q->status("isDead", nullptr));
  CombatScene::life(first)->setEnergy(0);
  EXPECT_TRUE(q->status("isDead", nullptr));
  EXPECT_NE(fatalText([&] { q->status("isFlying", nullptr); }).find("Undefined status"), std::string::npos);
}

TEST(Combat, TheUnfinishedBreakMessageIsFatal) {
  CombatScene s;
  s.addHero({0, 0, 0});
  Actor* enemy = s.addEnemy(IN_FRONT);
  eMsg m("breakQuibAttack");
  m.ref();
  EXPECT_NE(fatalText([&] { CombatScene::quib(enemy)->receiveMsg(&m); }).find("< NOT implemented!!! >"),
            std::string::npos);
}

TEST(Combat, AHeroWithoutAKillerIsFatalWhenAnEnemyBegins) {
  CombatScene s;
  // The power-up manager is kept so that only the killer is lacking. This hero begins without
  // complaint; the error comes when the enemy begins.
  Actor* hero = s.add("?actor Bare {\n  gadget ePowerUpManager life\n}\n");
  theMPGame().addPlayer(hero, nullptr);
  CombatScene::start(hero);
  const std::string text = enemyClass();
  Actor* enemy = s.add(text.c_str());
  EXPECT_NE(fatalText([&] { CombatScene::start(enemy); }).find("no eEnemyKiller in hero."), std::string::npos);
}

TEST(Combat, TheEngineHooksSeeTheLastAttackerAndTheMovingHerosVelocity) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  Actor* enemy = s.addEnemy(IN_FRONT);
  ASSERT_TRUE(eDirectionCtrl::killerLastAttacker && eThrowableObject::moverVelocity);
  const Actor* attacker = nullptr;
  // An enemy answers true even before it is hit, with a null attacker; a hero answers false.
  EXPECT_TRUE(eDirectionCtrl::killerLastAttacker(enemy, &attacker));
  EXPECT_EQ(attacker, nullptr);
  attack(hero, enemy, ATTACK_PUNCH);
  EXPECT_TRUE(eDirectionCtrl::killerLastAttacker(enemy, &attacker));
  EXPECT_EQ(attacker, hero);
  EXPECT_FALSE(eDirectionCtrl::killerLastAttacker(hero, &attacker));

  Actor* runner = s.add("?actor Runner {\n  gadget eHistory history\n}\n");
  runner->setALBox(new eALBox(runner, eALBoxCoords{{-30, -30, 0, 30, 30, 100}}));
  CombatScene::start(runner);
  auto* history = static_cast<eHistory*>(runner->findGadget(eHistory::staticTypeInfo()));
  // The hook reads its velocity from here; an actor without an eHistory gadget answers false.
  history->motionV = ePoint3{3, 4, 0};
  ePoint3 v{0, 0, 0};
  EXPECT_TRUE(eThrowableObject::moverVelocity(runner, &v));
  EXPECT_FLOAT_EQ(v.y, 4);
  EXPECT_FALSE(eThrowableObject::moverVelocity(enemy, &v));
}
