/*
 * Copies a target transform's pose to the owning actor step by step while a link exists. "linkTo"
 * arrives either at the gadget or through the handler registered on the actor, and both ways lead
 * through receiveLinkTo() to linkTo(), which records the starting rotations that follow() works
 * from. follow() is driven by postUpdate() or by update(), as m_useUpdate decides.
 */
#include "engine/gadgets/LinkToObject.h"

#include <algorithm>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eLinkToObject, eLinkToObject, &eLinkToObject::classHandler)

namespace {
// Gives null when the message carries no reference, an empty one or an object of another kind.
eTransform* transformOf(eMsg* msg) {
  auto* ref = dynamic_cast<eRefMsg*>(msg);
  eRefCounter* v = ref ? ref->value.get() : nullptr;
  return v && v->isKindOf<eTransform>() ? static_cast<eTransform*>(v) : nullptr;
}
}  // namespace

void eLinkToObject::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_target = nullptr;
  if (!actor) return;
  if (m_disableSRPInheritance) {
    actor->clearFlags(ePivot::SRP_INHERITANCE);
    // With inheritance off, the actor's own SRP is no longer combined with its parent's, so the
    // world pose is written into it to keep the actor in place.
    actor->setSRP(actor->world());
    actor->setInitialSRP(actor->world());
  }
  if (!m_useUpdate && eScene::current()) eScene::current()->addUpdateListener(this);
  actor->registerMsgHandler(this, &eLinkToObject::receiveLinkTo, "linkTo", eTransform::staticTypeInfo());
}

void eLinkToObject::end() {
  // Mirrors the registration in begin(), so m_useUpdate must not change between the two.
  if (!m_useUpdate && eScene::current()) eScene::current()->removeUpdateListener(this);
  m_target = nullptr;
  Gadget::end();
}

void eLinkToObject::restart() {
  m_target = nullptr;
  unlink();
}

void eLinkToObject::unlink() {
  // An actor detached from its parent for good by begin() must not get the inheritance back.
  if (owner() && !m_disableSRPInheritance) owner()->setFlags(ePivot::SRP_INHERITANCE);
  m_target = nullptr;
}

void eLinkToObject::linkTo(eTransform* target) {
  Actor* o = owner();
  if (!o || !target) return;
  // A plain pointer: the target has to outlive the link, which ends with unlink(), restart() or
  // end().
  m_target = target;
  m_ownerWorldRotation = o->world().rot;
  o->clearFlags(ePivot::SRP_INHERITANCE);
  m_sinceLink = 0;
  m_targetWorldRotation = target->world().rot;
  m_ownerLocalRotation = o->local().rot;
  // This mode jumps to the target at once; the others move at the next follow().
  if (m_ignoreRotation) {
    eSRP local = o->local();
    local.pos = target->world().pos;
    o->setSRP(local);
  }
}

void eLinkToObject::follow(float dt) {
  Actor* o = owner();
  if (!m_target || !o) return;
  m_sinceLink += dt;
  eSRP p = m_target->world();
  if (m_ignoreRotation) {
    eSRP local = o->local();
    local.pos = p.pos;
    local.rot = m_ownerWorldRotation;
    o->setSRP(local);
  } else {
    // The actor keeps its own scale; only position and rotation come from the target.
    p.scale = o->world().scale;
    p.pos += m_posOffset;
    // Keeping the start rotation applies just the target's turn since the link, so an unturned
    // target leaves the actor as it was. Otherwise a positive time eases the rotation in: with 10,
    // four ticks after linking the blend is 0.4, and from ten on it stays 1. With the default -1
    // the target's rotation is taken at once.
    if (m_keepStartRotation)
      p.rot = m_target->world().rot.multiplyConjugate(m_targetWorldRotation) * m_ownerLocalRotation;
    else if (m_rotationMaxInterpTime > 0)
      p.rot = eQuat::slerp(m_ownerWorldRotation, p.rot, std::clamp(m_sinceLink / m_rotationMaxInterpTime, 0.0f, 1.0f));
    // A world pose can be set directly because linkTo() switched the inheritance off.
    o->setSRP(p);
  }
  o->invalidateBound();
}

void eLinkToObject::postUpdate() {
  if (eScene* scene = eScene::current()) follow(scene->lastStep());
}

void eLinkToObject::update(eAnimate* anim) {
  Gadget::update(anim);
  // The flag test keeps an actor from being moved twice in one frame.
  if (m_useUpdate && eScene::current()) follow(eScene::current()->lastStep());
}

int eLinkToObject::receiveLinkTo(eObject* receiver, eMsg* msg) {
  eTransform* target = transformOf(msg);
  if (!target) return -1;
  static_cast<eLinkToObject*>(receiver)->linkTo(target);
  return 1;
}

int eLinkToObject::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("linkTo", eTransform::staticTypeInfo());
    e->enumMessage("unlink", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("posOffset.x", offsetof(eLinkToObject, m_posOffset.x), 0);
    e->enumFloatProp("posOffset.y", offsetof(eLinkToObject, m_posOffset.y), 0);
    e->enumFloatProp("posOffset.z", offsetof(eLinkToObject, m_posOffset.z), 0);
    e->enumFloatProp("rotationMaxInterpTime", offsetof(eLinkToObject, m_rotationMaxInterpTime), -1);
    e->enumBoolProp("disableSRPInheritance", offsetof(eLinkToObject, m_disableSRPInheritance), false);
    e->enumBoolProp("ignoreRotation", offsetof(eLinkToObject, m_ignoreRotation), false);
    e->enumBoolProp("keepStartRotation", offsetof(eLinkToObject, m_keepStartRotation), false);
    e->enumBoolProp("useUpdate", offsetof(eLinkToObject, m_useUpdate), false);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eLinkToObject>() && msg) {
    auto* link = static_cast<eLinkToObject*>(object);
    if (msg->is("linkTo")) return receiveLinkTo(link, msg);
    if (msg->is("unlink")) {
      link->unlink();
      return 1;
    }
  }
  return defaultClassHandler(object, msg);
}
