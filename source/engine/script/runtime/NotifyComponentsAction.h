#pragma once
// NotifyComponentsAction: the walk over a class's state tree that begins, ends, restarts or launches an
// actor's gadgets and node references.
#include "engine/script/vm/State.h"

class Actor;

class NotifyComponentsAction : public StateAction {
 public:
  enum Mode : int { BEGIN = 0, END = 1, RESTART = 2, LAUNCH = 3 };

  NotifyComponentsAction(Actor* actor, Mode mode) : m_actor(actor), m_mode(mode) {}

  void beginState(State* state) override;
  void visitState(State* state) override;
  void endState(State* state) override;

 private:
  void notifyGadgets(State* state);

  Actor* m_actor;
  Mode m_mode;
};
