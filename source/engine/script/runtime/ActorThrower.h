#pragma once
// eActorThrower: the base of the gadgets that throw actors; its slot in the thrower table names it to them.
#include "engine/script/runtime/Gadget.h"

class eActorThrower : public Gadget {
  E_DECLARE_CLASS(eActorThrower)
 public:
  // Launch an actor of the thrower's pool at once, and give one back to it; the base has no pool.
  virtual void throwActor(Actor*) {}
  virtual void returnActor(Actor*) {}
  // Whether the actor belongs to the thrower's pool, so that it may be thrown and returned.
  virtual bool holdsActor(const Actor*) const { return false; }

  int32_t throwerSlot = -1;
};
