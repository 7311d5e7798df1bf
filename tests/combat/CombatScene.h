#pragma once
// A scene of compiled heroes and enemies for the combat tests: the heroes are the players of the session, and each
// class prints the events its gadgets raise.
#include <string>

#include "../gadgets/ScriptedGadgets.h"
#include "hero/EnemyKiller.h"
#include "hero/PowerUpManager.h"
#include "hero/QuibKiller.h"
#include "net/splitscreen/theMPGame.h"
#include "ui/UIManager.h"

// The hero's class: a power-up manager and a killer, and a line for each event they raise.
inline constexpr char HERO_CLASS[] =
    "?actor Hero {\n"
    "  gadget ePowerUpManager life\n"
    "  gadget eEnemyKiller killer\n"
    "  when life.hurt() {\n    println(\"hurt\")\n  }\n"
    "  when life.die() {\n    println(\"die\")\n  }\n"
    "  when killer.breakAttack() {\n    println(\"breakAttack\")\n  }\n"
    "}\n";

// An enemy with its combat gadget (properties appended), printing its events.
inline std::string enemyClass(const char* properties = "") {
  std::string text = std::string("?actor Enemy {\n  gadget eQuibKiller q") + properties + "\n";
  for (const char* e : {"anyAttack", "punchAttack", "tailAttack", "jumpAttack", "stealthMode", "startingAnyAttack",
                        "startingRightLegAttack", "startingStealthMode", "hit"})
    text += std::string("  when q.") + e + "() {\n    println(\"" + e + "\")\n  }\n";
  return text + "}\n";
}

// The test host, counting the restarts asked of the application.
struct CombatHost : TestHost {
  void scheduleRestart() override { ++restarts; }
  int restarts = 0;
};

struct CombatScene : ScriptedScene {
  CombatHost host;

  ~CombatScene() { theMPGame().removeAllPlayers(); }

  // A begun hero, registered as the next player; the first is also the leading hero.
  Actor* addHero(const ePoint3& position, const eQuat& rotation = eQuat::identity()) {
    Actor* hero = add(HERO_CLASS);
    place(hero, position, rotation);
    theMPGame().addPlayer(hero, nullptr);
    if (!host.hero) host.hero = hero;
    start(hero);
    life(hero)->setEnergy(int32_t(life(hero)->initialEnergyCount));
    return hero;
  }
  Actor* addEnemy(const ePoint3& position, const char* properties = "") {
    const std::string text = enemyClass(properties);
    Actor* enemy = add(text.c_str());
    place(enemy, position, eQuat::identity());
    start(enemy);
    return enemy;
  }
  static void place(Actor* a, const ePoint3& position, const eQuat& rotation) {
    const eSRP srp{rotation, position, 1};
    a->setSRP(srp);
    a->setWorldSRP(srp);
  }
  static ePowerUpManager* life(Actor* a) {
    return static_cast<ePowerUpManager*>(a->findGadget(ePowerUpManager::staticTypeInfo()));
  }
  static eEnemyKiller* killer(Actor* a) {
    return static_cast<eEnemyKiller*>(a->findGadget(eEnemyKiller::staticTypeInfo()));
  }
  static eQuibKiller* quib(Actor* a) { return static_cast<eQuibKiller*>(a->findGadget(eQuibKiller::staticTypeInfo())); }
  // What the message's handlers print, and through result what they answered.
  static std::string send(eObject* from, eObject* to, eMsg& msg, int* result = nullptr) {
    StdoutCapture out;
    msg.ref();
    const int r = from->sendMsg(to, &msg);
    if (result) *result = r;
    return out.take();
  }
};

// A rotation about z by degrees.
inline eQuat yawDegrees(float degrees) {
  eQuat q;
  q.setAxisAngle(0, 0, 1, degrees / 57.29578f);
  return q;
}
