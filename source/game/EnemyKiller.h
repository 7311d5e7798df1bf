#pragma once
// eEnemyKiller: the combat gadget of the hero and the enemies; the movement and collision code read its attack
// state and hand it the actors the hero touched.
#include "core/lang/Array.h"
#include "engine/script/runtime/Gadget.h"

class Actor;

class eEnemyKiller : public Gadget {
  E_DECLARE_CLASS(eEnemyKiller)
 public:
  // The attack code of the running attack, 0 when none.
  int attackType() const { return m_attackType; }
  bool isAttacking() const { return m_attackType != 0; }

  void clearTouchedActors() { m_touchedActors.clear(); }
  void addTouchedActor(Actor* actor) {
    if (m_touchedActors.indexOf(actor) < 0) m_touchedActors.append(actor);
  }
  const eArray<Actor*>& touchedActors() const { return m_touchedActors; }
  // The enemies the combat gadget knows, for the targeting of attack lunges.
  const eArray<Actor*>& enemies() const { return m_enemies; }

 protected:
  int m_attackType = 0;
  eArray<Actor*> m_touchedActors;  // not counted: actors of the scene, cleared by every hero query
  eArray<Actor*> m_enemies;        // not counted
};
