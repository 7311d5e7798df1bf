#pragma once
// eEnemyKiller: the hero's combat gadget: the attack the script declares, its clock and hurting window, the
// announcement of a started attack to the enemies around the hero, and the feedback of the enemies it hit.
#include "core/lang/Array.h"
#include "engine/script/runtime/Gadget.h"

class Actor;
class eParentListener;
class ePadGadget;
class ePowerUpManager;
class eQuibKiller;

// The attack codes shared by the hero's killer, its messages and the enemies' events.
enum eAttackCode : int32_t {
  ATTACK_NONE = 0,
  ATTACK_PUNCH = 1,
  ATTACK_LEFT_HAND = 2,
  ATTACK_RIGHT_HAND = 3,
  ATTACK_LEFT_LEG = 4,
  ATTACK_RIGHT_LEG = 5,
  ATTACK_TAIL = 6,
  ATTACK_LEG = 7,
  ATTACK_JUMP = 8,
  ATTACK_ROLL = 9,
  ATTACK_INFINITY_ROLL = 10,
  ATTACK_STEALTH = 11,
  ATTACK_MONUMENT = 12,
  ATTACK_BLOCK = 13,
  ATTACK_CODE_COUNT = 14
};

// Codes 1 to 10 are attacks; 11 and 12 are modes; 0 and 13 neither.
inline bool isAttackCode(int code) { return code >= ATTACK_PUNCH && code <= ATTACK_INFINITY_ROLL; }

class eEnemyKiller : public Gadget {
  E_DECLARE_CLASS(eEnemyKiller)
 public:
  // Values of the last hurt type.
  static constexpr int32_t HURT_FALLBACK = 1;
  static constexpr int32_t HURT_SPLASH = 2;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate* anim) override;
  void restart() override { lastEnemy = nullptr; }

  // Clock 0; an attack (not 0, not 13) clears the hit flags and is announced at the next update.
  int32_t startAttack();
  // The announcement and the clock; dt is the update's time step.
  void tick(float dt);
  // The hurting window, with half the scene's last animation step of tolerance at both ends.
  bool isInAttackWindow() const;
  bool isAnticipating() const;
  bool isSteeringEnabled() const;
  bool isLastEnemyBlocking() const;
  // Forgets an enemy that ends.
  void dropEnemy(const eQuibKiller* enemy) {
    if (lastEnemy == enemy) lastEnemy = nullptr;
  }

  int attackType() const { return m_attackType; }
  bool isAttacking() const { return isAttackCode(m_attackType); }

  void clearTouchedActors() { m_touchedActors.clear(); }
  void addTouchedActor(Actor* actor) {
    if (m_touchedActors.indexOf(actor) < 0) m_touchedActors.append(actor);
  }
  const eArray<Actor*>& touchedActors() const { return m_touchedActors; }
  // The actors around the hero that attack lunges may turn to.
  const eArray<Actor*>& enemies() const { return m_touchedActors; }

  int32_t m_attackType = ATTACK_NONE;
  int32_t attackStrength = 0;
  int32_t lastHurtType = 0;
  float startFrame = 0;
  float endFrame = -1;
  float attackClock = 0;
  eQuibKiller* lastEnemy = nullptr;  // not counted; dropped when that enemy ends
  bool attackStarted = false;
  bool hitLanded = false;
  bool notifyLeader = false;
  ePowerUpManager* powerUpManager = nullptr;  // not counted: sibling gadgets
  eParentListener* parentListener = nullptr;
  ePadGadget* pad = nullptr;
  bool canAttackLeader = false;

 protected:
  eArray<Actor*> m_touchedActors;  // not counted: actors of the scene, cleared by every hero query
};
