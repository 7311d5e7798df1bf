/*
 * Sends a configured message to nearby actors of a configured script class when
 * "updateAllObjectsAround" arrives. The gadget builds a cylinder query around its owner and walks
 * the colliders of the owner's box; the sending happens inside the query's rejectActor, as a side
 * effect of the filtering.
 */
#include "engine/gadgets/GenericIsectAction.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eGenericIsectAction, eGenericIsectAction, &eGenericIsectAction::classHandler)

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

int eGenericCylinderIA::rejectActor(Actor* actor) {
  if (int r = rejectNode(actor)) return r;
  // An empty kind matches no actor, so an unconfigured gadget sends nothing.
  if (m_actorKind.isEmpty() || !actor->hasScriptClass(m_actorKind)) return FINISHED;
  eMsg message(m_actorMessage);
  // The message lives on the stack; holding a reference keeps a ref and unref pair during the send
  // from bringing its count to zero.
  message.ref();
  actor->sendMsg(actor, &message);
  return GO_ON;
}

int eGenericIsectAction::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStringProp("actorKind", offsetof(eGenericIsectAction, m_actorKind), "");
    e->enumStringProp("actorMessage", offsetof(eGenericIsectAction, m_actorMessage), "");
    e->enumFloatProp("r", offsetof(eGenericIsectAction, m_radius), 80);
    e->enumFloatProp("h", offsetof(eGenericIsectAction, m_height), 120);
    e->enumMessage("updateAllObjectsAround", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eGenericIsectAction>() || !msg->is("updateAllObjectsAround"))
    return defaultClassHandler(object, msg);
  static_cast<eGenericIsectAction*>(object)->updateAllObjectsAround();
  return 1;
}

void eGenericIsectAction::updateAllObjectsAround() {
  Actor* actor = owner();
  // The box supplies the candidates, so without one there is nothing to walk.
  if (!actor || !actor->getALBox()) return;
  eGenericCylinderIA query(m_actorKind, m_actorMessage);
  query.setCylinder(m_radius, m_height, actor->world().pos);
  query.setHitListener(actor);
  query.traverseColliders(*actor->getALBox());
}
