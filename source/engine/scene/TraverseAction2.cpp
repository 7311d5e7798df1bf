/*
 * Walks an actor's script states through an installed hook and forwards the carried message to the
 * gadgets of each state visited.
 */
#include "engine/scene/TraverseAction2.h"

#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eTraverseMsg, eTraverseMsg, &defaultClassHandler)

bool eTraverseAction2::walkActorStates(eNode* actor) {
  if (!traverseActorStates) return false;
  // Saved so that a nested actor's walk gives the outer actor back.
  eNode* outer = m_actor;
  m_actor = actor;
  bool walked = traverseActorStates(actor, *this);
  m_actor = outer;
  return walked;
}

void eTraverseAction2::visitState(State* state) {
  if (m_actor && sendToStateGadgets) sendToStateGadgets(m_actor, state, &m_msg);
}
