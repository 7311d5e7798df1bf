#pragma once
// ePhysicable: base of the gadgets that live in the shared rigid-body world. While one is active the world
// exists; the world calls it before every step, after network updates and for debug drawing.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eDrawContext;

class ePhysicable : public Gadget {
  E_DECLARE_CLASS(ePhysicable)
 public:
  ~ePhysicable() override;

  void begin(Actor* actor, State* state) override;
  void end() override;

  virtual void prepareStep() {}
  virtual void syncFromNetwork() {}
  virtual void drawDebug(eDrawContext&) {}
  // The velocity per scene tick that an object thrown from this gadget's actor takes along; false: none.
  virtual bool carriedVelocity(ePoint3&) const { return false; }

  bool inWorld() const { return m_inWorld; }

 private:
  bool m_inWorld = false;
};
