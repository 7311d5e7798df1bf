/*
 * Drives heroes, enemies and pickups in a small combat scene by sending them messages, then checks
 * two things: the text that CombatScene::send returns, which holds the lines the scripts print,
 * and the state read back from the life manager, the gadgets and the UI counters. Actors made from
 * inline class text are started before they are touched. The scene is local to a test, but cheats,
 * counters and the number of players are reached through global accessors, so a test that sets a
 * cheat flag or the player count puts it back at its end.
 */
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "core/lang/Message.h"
#include "engine/gadgets/PushableObject.h"
#include "engine/input/FrameState.h"
#include "game/GameTestUtil.h"
#include "hero/PowerUp.h"
#include "session/LevelList.h"

namespace {
std::string message(eObject* from, eObject* to, const char* name) {
  eMsg m(name);
  return CombatScene::send(from, to, m);
}
std::string floatMessage(eObject* from, eObject* to, const char* name, float v) {
  eFloatMsg m(name, v);
  return CombatScene::send(from, to, m);
}
std::string stringMessage(eObject* from, eObject* to, const char* name, const char* v) {
  eStringMsg m(name, eString(v));
  return CombatScene::send(from, to, m);
}

// A pickup raising counter 3 by 2, printing its events.
std::string pickupClass(const char* properties) {
  // The properties are pasted directly behind the gadget name, so they must bring their own
  // parentheses. An empty string leaves the gadget with its defaults, among them a type of -1.
  return std::string("?actor Pickup {\n  gadget ePowerUp item") + properties +
         "\n  when item.eaten() {\n    println(\"eaten\")\n  }\n  when item.forbidden() {\n    println(\"forbidden\")\n  }\n}\n";
}
}  // namespace

TEST(PowerUps, ThreeTouchesKillAndReincarnationRestoresOnce) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  // Each touch takes 40 of the 100 energy: 100, 60, 20. The third touch would reach -20, so the
  // energy stops at 0 and the hero prints "die" in place of "hurt". The enemy stands at negative
  // y, which counts as behind the hero.
  Actor* enemy = s.addEnemy({0, -50, 0}, "(energyDecrease = 40)");
  eRefMsg touch("touch", hero);
  EXPECT_EQ(CombatScene::send(hero, enemy, touch), "hurt\nhit\n");
  EXPECT_EQ(CombatScene::life(hero)->energy(), 60);
  EXPECT_EQ(CombatScene::send(hero, enemy, touch), "hurt\nhit\n");
  EXPECT_EQ(CombatScene::life(hero)->energy(), 20);
  EXPECT_EQ(CombatScene::send(hero, enemy, touch), "die\nhit\n");
  EXPECT_EQ(CombatScene::life(hero)->energy(), 0);
  EXPECT_TRUE(CombatScene::life(hero)->status("isNormalDeath", nullptr));
  EXPECT_TRUE(CombatScene::life(hero)->status("isBackAttack", nullptr));

  // Reincarnation prints nothing, asks the host for one restart and fills the energy up again.
  EXPECT_EQ(message(hero, CombatScene::life(hero), "reincarnateMe"), "");
  EXPECT_EQ(s.host.restarts, 1);
  EXPECT_EQ(CombatScene::life(hero)->energy(), 100);
  EXPECT_TRUE(CombatScene::life(hero)->status("wasReincarnate", nullptr));
}

TEST(PowerUps, EnergyIsCappedAndTruncated) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  ePowerUpManager* life = CombatScene::life(hero);
  life->setEnergy(90);
  // 90 + 30 would be 120, so the cap of 100 applies.
  floatMessage(hero, hero, "giveEnergy", 30);
  EXPECT_EQ(life->energy(), 100);
  // The amount is cut to a whole number, so 0.9 takes 0 energy, yet the hurt event is still
  // raised.
  EXPECT_EQ(floatMessage(hero, hero, "takeEnergy", 0.9f), "hurt\n");
  EXPECT_EQ(life->energy(), 100);
  life->sendHurtButDoNotDecreaseEnergy = true;
  EXPECT_EQ(floatMessage(hero, hero, "takeEnergy", 50), "hurt\n");
  EXPECT_EQ(life->energy(), 100);
  life->sendHurtButDoNotDecreaseEnergy = false;
  theGame().cheats().setFlag(CHEAT_UNLIMITED_ENERGY, true);
  life->setEnergy(40);
  // The cheat acts in the tick, not in setEnergy: the 40 stands until the next tick refills it to
  // 100.
  life->tick(1);
  EXPECT_EQ(life->energy(), 100);
  theGame().cheats().setFlag(CHEAT_UNLIMITED_ENERGY, false);
  EXPECT_EQ(message(hero, life, "kill"), "die\n");
  EXPECT_EQ(life->energy(), 0);
}

TEST(PowerUps, DeathTypesByNameAndStatus) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  ePowerUpManager* life = CombatScene::life(hero);
  struct Case {
    const char* name;
    int32_t code;
    // A name that is not recognised falls back to code 1, and so does DEATH_HURTGROUND, which
    // lacks the second underscore. "nonsense" follows a case with code 0, so its 1 must come from
    // the message and cannot be left over from the case before.
    const char* status;
  } cases[] = {{"DEATH_HURT_GROUND", 2, "isHurtGround"}, {"DEATH_HURTGROUND", 1, "isNormalDeath"},
               {"DEATH_LAVA", 3, "isLava"},               {"DEATH_WATER", 4, "isUnderKillWater"},
               {"DEATH_PRECIPICE", 5, "isPrecipice"},     {"DEATH_ENEMY", 0, "isEnemyDeath"},
               {"nonsense", 1, "isNormalDeath"}};
  for (const Case& c : cases) {
    stringMessage(hero, life, "setDieType", c.name);
    EXPECT_EQ(life->deathType, c.code) << c.name;
    EXPECT_TRUE(life->status(c.status, nullptr)) << c.name;
  }
}

TEST(PowerUps, ImmortalityStopsTouchesButNotLavaAndRunsOut) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  Actor* enemy = s.addEnemy({0, -50, 0}, "(energyDecrease = 10)");
  ePowerUpManager* life = CombatScene::life(hero);
  floatMessage(hero, life, "setImmortal", 3);
  EXPECT_TRUE(life->status("isImmortal", nullptr));
  eRefMsg touch("touch", hero);
  // The enemy still reports its hit, but the immortal hero prints no "hurt" and keeps the full
  // 100.
  EXPECT_EQ(CombatScene::send(hero, enemy, touch), "hit\n");
  EXPECT_EQ(life->energy(), 100);
  eIntMsg lava("death_type", ePowerUpManager::DEATH_LAVA);
  // The death type has to arrive before the energy loss, because it decides whether immortality
  // blocks that loss. Lava gets through: 100 - 25 = 75.
  CombatScene::send(hero, hero, lava);
  eIntMsg burn("decrease_energy", 25);
  EXPECT_EQ(CombatScene::send(hero, hero, burn), "hurt\n");
  EXPECT_EQ(life->energy(), 75);
  // Four ticks of 1 clearly outlast the 3 given above, so the check does not depend on what
  // happens exactly at the boundary.
  for (int i = 0; i < 4; ++i) life->tick(1);
  EXPECT_FALSE(life->status("isImmortal", nullptr));
  life->enemyHurtDisabled = true;
  eIntMsg byEnemy("death_type", ePowerUpManager::DEATH_ENEMY);
  // Immortality is over here, so only enemyHurtDisabled can hold back the loss. The same burn
  // message that took 25 before now leaves 75.
  CombatScene::send(hero, hero, byEnemy);
  CombatScene::send(hero, hero, burn);
  EXPECT_EQ(life->energy(), 75);
}

TEST(PowerUps, TheHitSideIsTheHalfSpaceOfTheHerosFacing) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  struct Case {
    ePoint3 at;
    // The sign of y decides, as the hero stands at the origin. The last point has y = 0, on the
    // dividing plane itself, and counts as not in front.
    bool front;
  } cases[] = {{{0, -10, 0}, false}, {{0, 10, 0}, true}, {{10, 0, 0}, false}};
  for (const Case& c : cases) {
    ePoint3Msg m("decrease_energy_position", c.at);
    CombatScene::send(hero, hero, m);
    EXPECT_EQ(CombatScene::life(hero)->status("isFrontAttack", nullptr), c.front) << c.at.x << " " << c.at.y;
  }
}

TEST(PowerUps, APickupIsEatenOnceWhenItsCountIsStored) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  const std::string text = pickupClass("(type = 3 incrementCount = 2)");
  Actor* pickup = s.add(text.c_str());
  CombatScene::start(pickup);
  // The counter is held by the UI manager and not by the scene, so it is set to 0 first. The 2
  // expected below then comes from this touch alone.
  theUIManager().setCountFor(3, 0, hero);
  eRefMsg touch("touch", hero);
  EXPECT_EQ(CombatScene::send(hero, pickup, touch), "eaten\n");
  EXPECT_FLOAT_EQ(theUIManager().getCountFor(3, hero), 2);
  auto* item = static_cast<ePowerUp*>(pickup->findGadget(ePowerUp::staticTypeInfo()));
  EXPECT_EQ(item->eatenBy, hero);

  // Without a type there is no counter to store into. The error is printed and eatenBy stays null,
  // so the pickup does not count as eaten.
  const std::string unset = pickupClass("");
  Actor* bad = s.add(unset.c_str());
  CombatScene::start(bad);
  const std::string out = CombatScene::send(hero, bad, touch);
  EXPECT_NE(out.find("pickup type -1 out of range"), std::string::npos) << out;
  EXPECT_EQ(static_cast<ePowerUp*>(bad->findGadget(ePowerUp::staticTypeInfo()))->eatenBy, nullptr);
  // A new touch by the same hero adds the count again: 2 + 2 = 4.
  EXPECT_EQ(CombatScene::send(hero, pickup, touch), "eaten\n");
  EXPECT_FLOAT_EQ(theUIManager().getCountFor(3, hero), 4);

  // A script's "forceEat" to the gadget gives the pick-up to the leading hero.
  Actor* forced = s.add(text.c_str());
  CombatScene::start(forced);
  // The message goes to the gadget itself and needs no touch. The count rises from 4 to 6.
  EXPECT_EQ(message(hero, forced->findGadget(ePowerUp::staticTypeInfo()), "forceEat"), "eaten\n");
  EXPECT_FLOAT_EQ(theUIManager().getCountFor(3, hero), 6);
}

TEST(PowerUps, NoCollideMasksAndTheDeniedSecondPlayer) {
  CombatScene s;
  Actor* first = s.addHero({0, 0, 0});
  Actor* second = s.addHero({100, 0, 0});
  theMPGame().setPlayersInGame(2);
  const std::string denied = pickupClass("(type = 3 denyEatToGurdan = true canCollideOthers = true)");
  Actor* pickup = s.add(denied.c_str());
  CombatScene::start(pickup);
  // Only the low byte of the mask is compared. It is 80 (64 + 16) here and 208 (128 + 64 + 16) for
  // the plain pickup below, so the two differ in the bit 128.
  EXPECT_EQ(pickup->collisionMask() & 0xff, 80);
  eRefMsg bySecond("touch", second);
  // The refusal must not use up the pickup, since the first hero eats it right afterwards.
  EXPECT_EQ(CombatScene::send(second, pickup, bySecond), "forbidden\n");
  eRefMsg byFirst("touch", first);
  EXPECT_EQ(CombatScene::send(first, pickup, byFirst), "eaten\n");
  // Hiding the pickup sets all eight low mask bits and clears its SHOWN flag.
  message(first, pickup->findGadget(ePowerUp::staticTypeInfo()), "setInvisible");
  EXPECT_EQ(pickup->collisionMask() & 0xff, 255);
  EXPECT_FALSE(pickup->hasFlags(eNode::SHOWN));
  const std::string plain = pickupClass("(type = 3)");
  Actor* other = s.add(plain.c_str());
  CombatScene::start(other);
  EXPECT_EQ(other->collisionMask() & 0xff, 208);
  theMPGame().setPlayersInGame(0);
}

TEST(PowerUps, AReplicatedEatChecksItsParameter) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  ePowerUpManager* life = CombatScene::life(hero);
  StdoutCapture out;
  // The eat call is answered with 1 although the hero passed in is no pickup; the problem shows
  // only in the captured text. The call number 7 gives -1.
  EXPECT_EQ(life->replicatedCall(ePowerUpManager::CALL_EAT, hero), 1);
  EXPECT_EQ(life->replicatedCall(7, nullptr), -1);
  EXPECT_NE(out.take().find("replicated eat without a pickup"), std::string::npos);
}

TEST(PowerUps, PushableObjectsRegisterWithTheHeroes) {
  CombatScene s;
  Actor* hero = s.addHero({0, 0, 0});
  Actor* crate = s.add("?actor Crate {\n  gadget ePushableObject crate\n}\n");
  crate->setALBox(new eALBox(crate, eALBoxCoords{{-30, -30, 0, 30, 30, 60}}));
  CombatScene::start(crate);
  auto* object = static_cast<ePushableObject*>(crate->findGadget(ePushableObject::staticTypeInfo()));
  EXPECT_EQ(ePushableObject::byPushableId(object->pushableId()), object);
  message(hero, object, "register");
  // Registering twice must leave one entry, so that a single unregister is enough to empty the
  // list.
  message(hero, object, "register");
  EXPECT_EQ(CombatScene::life(hero)->pushableIds().count(), 1);
  message(hero, object, "unregister");
  EXPECT_EQ(CombatScene::life(hero)->pushableIds().count(), 0);
  // Registered once more so that end() has an entry to remove. Without that removal the hero would
  // keep the id of a crate that has ended.
  message(hero, object, "register");
  crate->end();
  EXPECT_EQ(CombatScene::life(hero)->pushableIds().count(), 0);
}
