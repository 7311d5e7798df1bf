/*
 * Lets an actor carry another object on one of its bones and put it down again. Messages only
 * record what is wanted; update does the work, linking in one call and putting down in a later
 * one, so the scene tree is not rearranged while a message is being handled. The object's mask,
 * scale and parent are saved at the request, because linking overwrites them.
 */
#include "engine/gadgets/ObjectLinker.h"

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(eObjectLinker, eObjectLinker, &eObjectLinker::classHandler)

eObjectLinker::eObjectLinker() = default;
eObjectLinker::~eObjectLinker() = default;

void eObjectLinker::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_linked = false;
  m_unlinkRequested = false;
  m_carried = nullptr;
  m_formerParent = nullptr;
  if (!actor) return;
  const eString boneName = state ? state->getGadgetStringProp(this, "boneName", eString()) : eString();
  // An empty bone name means the object hangs from the actor itself.
  m_bone = boneName.length() == 0 ? static_cast<eNode*>(actor) : actor->findByName(boneName);
  m_env = actor->findByName("env");
  // An object asks the actor to carry it.
  actor->registerMsgHandler(this, &eObjectLinker::classHandler, "attachAndHide", nullptr);
}

void eObjectLinker::end() {
  m_carried = nullptr;
  m_formerParent = nullptr;
  m_bone = nullptr;
  m_env = nullptr;
  Gadget::end();
}

void eObjectLinker::attachAndHide(eTransform* object) {
  m_linked = false;
  m_carried = object;
  // These values must be read before link runs, which replaces the mask and scale and detaches the
  // object from its parent.
  m_formerScale = object->world().scale;
  m_formerMask = object->collisionMask();
  m_formerParent = object->parent();
}

void eObjectLinker::unlinkObject() {
  m_unlinkRequested = true;
  if (m_carried) sendMsgByName(m_carried.get(), "detachFromActor");
}

void eObjectLinker::link() {
  if (m_env) m_env->clearFlags(eNode::SHOWN);
  eTransform* object = m_carried.get();
  object->setCollisionMask(CARRIED_NO_COLLIDE_MASK);
  // The inverse cancels the owner's scale: under an owner scaled by 2 the object gets 0.5 and
  // keeps a combined scale of 1.
  object->setScale(1 / owner()->world().scale);
  object->setPosition(ePoint3{0, 0, 0});
  object->setRotation(eQuat::identity());
  if (object->parent()) object->detach();
  if (m_bone && m_bone->isKindOf<eGroup>()) static_cast<eGroup*>(m_bone.get())->attachChild(object);
  m_linked = true;
  m_unlinkRequested = false;
}

void eObjectLinker::putDown(bool atOwner) {
  // This reference keeps the object alive while it has no parent and after m_carried is cleared.
  eRefPtr<eTransform> object = m_carried;
  if (m_env) m_env->setFlags(eNode::SHOWN);
  m_linked = false;
  object->setCollisionMask(uint16_t(m_formerMask));
  // The world placement is taken before detaching, while it still includes the bone's rotation.
  const eSRP world = object->world();
  if (object->parent()) object->detach();
  if (eGroup* parent = m_formerParent.get()) {
    parent->attachChild(object.get());
    if (atOwner) {
      eSRP placement;
      placement.initFromScaleRotPos(1, world.rot, owner()->world().pos);
      // A parent that is a plain group has no placement of its own, so the nearest transform above
      // it supplies the space.
      eTransform* space = parent->isKindOf<eTransform>() ? static_cast<eTransform*>(parent) : parent->getParentTransform();
      if (space) placement.multiplyInverse(space->world());
      object->setSRP(placement);
    }
  }
  // This follows setSRP because the placement above carries a scale of 1, which would overwrite
  // the saved one.
  if (atOwner) object->setScale(m_formerScale);
  m_carried = nullptr;
  m_unlinkRequested = false;
}

void eObjectLinker::update(eAnimate*) {
  if (!owner() || !m_carried) return;
  if (!m_linked) {
    link();
  } else if (m_unlinkRequested) {
    putDown(true);
  }
}

void eObjectLinker::restart() {
  // On a restart the object goes back to its former parent without being placed at the owner.
  if (m_linked && m_carried && owner()) putDown(false);
}

int eObjectLinker::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStringProp("boneName", Property::APPLY_POLL, "");
    e->enumMessage("unlinkObject", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eObjectLinker>()) return defaultClassHandler(object, msg);
  auto* linker = static_cast<eObjectLinker*>(object);
  if (msg->is("unlinkObject")) {
    linker->unlinkObject();
    return 1;
  }
  // The object to carry is the message's sender, not a payload; it arrives through the handler
  // that begin registered on the actor.
  if (msg->is("attachAndHide") && msg->sender() && msg->sender()->isKindOf<eTransform>()) {
    linker->attachAndHide(static_cast<eTransform*>(msg->sender()));
    return 1;
  }
  return -1;
}
