#pragma once
// CreateGadgetsAction: fills an actor's gadget slots with one gadget per declaration of its class's states.
#include "engine/script/vm/State.h"

class Gadget;

class CreateGadgetsAction : public StateAction {
 public:
  explicit CreateGadgetsAction(eArray<eRefPtr<Gadget>>* gadgets) : m_gadgets(gadgets) {}

  void visitState(State* state) override;

 private:
  eArray<eRefPtr<Gadget>>* m_gadgets;
};
