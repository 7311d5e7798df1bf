#pragma once
// eActorThrower: the base of the gadgets that throw actors; its slot in the thrower table names it to them.
#include "engine/script/runtime/Gadget.h"

class eActorThrower : public Gadget {
  E_DECLARE_CLASS(eActorThrower)
 public:
  int32_t throwerSlot = -1;
};
