#include "engine/physics/Physicable.h"

#include "core/lang/ClassTable.h"
#include "engine/physics/OdeWorld.h"

E_IMPLEMENT_TABLE_CLASS(ePhysicable, ePhysicable, &defaultClassHandler)

// A gadget destroyed while begun still leaves the world, so the world never holds a dangling user.
ePhysicable::~ePhysicable() {
  if (m_inWorld) theOdeWorld.release(this);
}

void ePhysicable::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (m_inWorld) return;
  theOdeWorld.acquire(this);
  m_inWorld = true;
}

void ePhysicable::end() {
  if (m_inWorld) {
    theOdeWorld.release(this);
    m_inWorld = false;
  }
  Gadget::end();
}
