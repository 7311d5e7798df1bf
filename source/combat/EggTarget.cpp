/*
 * Keeps the list of targets that can be aimed at and the state of each one. begin enters a target
 * in the shared registry and resolves its bone and offset; end or the destructor takes it out and
 * tells the watchers to drop it. Being the current target is a timed state that update lets run
 * out unless setCurrent renews it.
 */
#include "combat/EggTarget.h"

#include <cstddef>
#include <iostream>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(eEggTarget, eEggTarget, &eEggTarget::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(eWaterTarget, eWaterTarget, &eEggTarget::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(eGloveTarget, eGloveTarget, &eEggTarget::handleClassMsg)

eEggTarget::~eEggTarget() { leaveRegistry(); }

int eEggTarget::handleClassMsg(eObject* object, eMsg* msg) {
  using T = eEggTarget;
  if (eEnumMsg* e = enumRequest(msg)) {
    // These three have no field offset here; begin reads their values from the state.
    e->enumStringProp("maxCurrentTime", Property::APPLY_POLL, "5");
    e->enumBoolProp("offsetInLocal", Property::APPLY_POLL, false);
    e->enumFloatProp("priority", Property::APPLY_POLL, 1);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("xOffset", offsetof(T, xOffset), 0);
    e->enumFloatProp("yOffset", offsetof(T, yOffset), 0);
    e->enumFloatProp("zOffset", offsetof(T, zOffset), 0);
    e->enumBoolProp("targetHorizontaly", offsetof(T, targetHorizontaly), true);
    e->enumStringProp("boneName", offsetof(T, boneName), "");
#pragma GCC diagnostic pop
    for (const char* m : {"setEnabled", "setDisabled", "setInvisible"}) e->enumMessage(m, nullptr);
    e->enumStatus("isEggTarget", nullptr);
    e->enumStatus("isCurrentTarget", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eEggTarget>()) return defaultClassHandler(object, msg);
  T* t = static_cast<T*>(object);
  if (msg->is("setEnabled")) return t->enabled = true, 1;
  if (msg->is("setDisabled")) return t->setDisabled(), 1;
  if (msg->is("setInvisible")) {
    if (Actor* a = t->owner()) {
      // Hides the actor and stops its collisions but leaves the target's enabled flag alone.
      // restart reverses both.
      a->clearFlags(eNode::SHOWN);
      a->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
    }
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eEggTarget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The check keeps a target from being listed twice if begin runs again without end.
  if (s_registry.indexOf(this) < 0) s_registry.append(this);
  if (boneName.isEmpty()) {
    bone = actor;
  } else {
    eNode* n = actor->findByName(boneName);
    if (!n || !n->isKindOf<eTransform>()) {
      actor->print(std::clog, 0);
      error("no bone was found : '%s'. actor was dumped to log.", boneName.c_str());
    }
    bone = static_cast<eTransform*>(n);
  }
  maxCurrentTime = state ? state->getGadgetFloatProp(this, "maxCurrentTime", DEFAULT_MAX_CURRENT_TIME)
                         : DEFAULT_MAX_CURRENT_TIME;
  // Combined once here, so a later change to xOffset, yOffset or zOffset has no effect until the
  // next begin.
  offset = ePoint3{xOffset, yOffset, zOffset};
  offsetInLocal = state && state->getGadgetBoolProp(this, "offsetInLocal", false);
  priority = state ? state->getGadgetFloatProp(this, "priority", 1) : 1;
}

void eEggTarget::leaveRegistry() {
  const int i = s_registry.indexOf(this);
  // end and the destructor both come here; the second call finds nothing and returns, so watchers
  // are told once.
  if (i < 0) return;
  s_registry.removeSwap(i);
  if (s_registry.isEmpty()) s_registry.freeStorage();
  // Runs backwards so that a watcher may remove itself inside forgetTarget: the entry swapped into
  // its place has already been told. During destruction the derived parts are gone, so a watcher
  // should do no more than compare the pointer.
  for (int k = s_watchers.count() - 1; k >= 0; --k) s_watchers[k]->forgetTarget(this);
}

void eEggTarget::end() {
  leaveRegistry();
  bone = nullptr;
  Gadget::end();
}

void eEggTarget::addWatcher(eTargetWatcher* watcher) {
  if (s_watchers.indexOf(watcher) < 0) s_watchers.append(watcher);
}

void eEggTarget::removeWatcher(eTargetWatcher* watcher) {
  const int i = s_watchers.indexOf(watcher);
  if (i >= 0) s_watchers.removeSwap(i);
  if (s_watchers.isEmpty()) s_watchers.freeStorage();
}

void eEggTarget::setCurrent(bool on) {
  current = on;
  // Calling this again with true restarts the clock and so prolongs the state.
  if (on) currentTime = 0;
}

void eEggTarget::update(eAnimate* anim) { tick(anim ? anim->lastStep() : 0); }

void eEggTarget::tick(float dt) {
  currentTime += dt;
  // With the default limit of 5 and steps of 0.5, the tenth tick ends the current state.
  if (current && currentTime >= maxCurrentTime) current = false;
}

void eEggTarget::setDisabled() {
  enabled = false;
  current = false;
  eggTarget = false;
}

ePoint3 eEggTarget::aimPoint() const {
  // Without a bone, before begin or after end, the bare offset is returned.
  if (!bone) return offset;
  const eSRP& w = bone->world();
  // For a bone at (10, 0, 0) turned half round about z, an offset of (1, 0, 0) gives (9, 0, 0) if
  // local and (11, 0, 0) if not.
  return w.pos + (offsetInLocal ? w.rot.rotateVector(offset) : offset);
}

bool eEggTarget::isUsable() const { return enabled && owner() && owner()->hasFlags(eNode::ENABLED); }

bool eEggTarget::isVisible() const {
  for (const eNode* n = bone ? static_cast<const eNode*>(bone) : owner(); n; n = n->parent())
    if (!n->hasFlags(eNode::SHOWN | eNode::ENABLED)) return false;
  // With neither bone nor owner the loop has nothing to check, and the answer must still be no.
  return owner() != nullptr;
}

void eEggTarget::restart() {
  // A restarted target stays disabled until it gets "setEnabled" again.
  setDisabled();
  currentTime = 0;
  if (Actor* a = owner()) {
    a->setFlags(eNode::SHOWN);
    a->setCollisionMask(0);
  }
}

bool eEggTarget::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isEggTarget")) return eggTarget;
  if (name.equals("isCurrentTarget")) return current;
  return Gadget::status(name, argument);
}

void eGloveTarget::restart() {
  eEggTarget::restart();
  // The pointer is not counted, so it must not outlive the restart that takes the eggs back.
  m_lastThrown = nullptr;
}
