#pragma once
// eQuibKiller: the enemy's combat gadget: turns the heroes' attacks into the enemy's script events after the side
// check, hurts a hero that touches the enemy, and answers the enemy's questions about the heroes.
#include "engine/script/runtime/Gadget.h"
#include "net/splitscreen/theMPGame.h"

class eEnemyKiller;
class eGroupCtrl;
class ePowerUpManager;

// The hero of a player slot, or null.
Actor* playerHero(int slot);
// The player slot of an actor that is some player's hero, -1 otherwise.
int heroSlot(const Actor* actor);

class eQuibKiller : public Gadget {
  E_DECLARE_CLASS(eQuibKiller)
 public:
  static constexpr int MAX_HEROES = eMPGame::MAX_LOCAL_PLAYERS;
  // The persistent float that picks the hero the steering question asks.
  static constexpr int STEERING_HERO_PERSISTENT_FLOAT = 5;
  static constexpr float MOVING_DISTANCE = 0.01f;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override;

  static int onHeroStartsAttack(eObject* receiver, eMsg* msg);
  static int onAttackedByCorbo(eObject* receiver, eMsg* msg);
  static int onTouch(eObject* receiver, eMsg* msg);

  // A landed or missed hit of attack code c by the hero of slot i.
  void resolveHit(int code, int slot);
  void hurtHero(Actor* hero);
  // The side value: the hero's forward direction dotted with the way from the hero to the enemy.
  float sideValue(const Actor* hero) const;
  eEnemyKiller* heroKiller(int slot) const { return slot >= 0 && slot < MAX_HEROES ? heroKillers[slot] : nullptr; }
  Actor* getLastAttacker() const { return lastAttacker; }

  float energyDecrease = 1;
  bool canHurt = true;
  bool forceHurt = false;
  bool skipSideCheck = false;
  int32_t hurtType = 1;
  bool allowLeaderContactsOnly = false;
  bool notifyEnemyContactToLeader = false;
  Actor* lastAttacker = nullptr;  // not counted
  int32_t recordedStrength = 0;
  eEnemyKiller* heroKillers[MAX_HEROES] = {};  // not counted
  eGroupCtrl* groupCtrl = nullptr;             // not counted: a gadget property
  bool isBlocking = false;

 private:
  // The hero whose attack "isAttacking" and "isAnticipating" watch, or null.
  eEnemyKiller* watchedKiller() const;
  int heroCount() const;
};
