/*
 * Carries a hero along on a bone of another actor. link() records where the hero starts, tick()
 * then puts it on attachNode each frame, blended or at once, and unlink() starts a countdown
 * during which tick() removes the leftover tilt. link() does not set attachNode, and a linked hero
 * stays where it is until that node is set. Animation requests wait in pending for the next linked
 * tick. The history gadget is optional: without it there is no blend, no velocity update and no
 * collision along the path.
 */
#include "hero/ParentListener.h"

#include <algorithm>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/Anim.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "hero/PowerUpManager.h"
#include "hero/msgValues.h"

E_IMPLEMENT_TABLE_CLASS(eParentListener, eParentListener, &eParentListener::handleClassMsg)

namespace {
// The rotation about z by a heading in radians.
eQuat headingRotation(float heading) {
  eQuat q;
  q.setAxisAngle(0, 0, 1, heading);
  return q;
}
}  // namespace

eParentListener::eParentListener() = default;
eParentListener::~eParentListener() = default;

int eParentListener::handleClassMsg(eObject* object, eMsg* msg) {
  using L = eParentListener;
  // Enumeration is answered before the object is checked, so this branch reads nothing from the
  // object itself.
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("attach", nullptr);
    e->enumMessage("detach", nullptr);
    e->enumMessage("playParentAnim", nullptr);
    e->enumMessage("playParentAnim", eFloat::staticTypeInfo());
    for (const char* ev : {"linkToParent", "unlink", "throwBoomerang", "acquireTarget", "unacquireTarget",
                           "getKilled", "jumpToParentNavi", "forcedJump"})
      e->enumEvent(ev, nullptr);
    e->enumStatus("jumpToNavi", nullptr);
    e->enumStatus("isParentKindOf", eString2::staticTypeInfo());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("pressOtoUseEnabled", offsetof(L, pressOtoUseEnabled), false);
    e->enumBoolProp("ignoreParentAnim", offsetof(L, ignoreParentAnim), false);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eParentListener>()) return defaultClassHandler(object, msg);
  L* l = static_cast<L*>(object);
  if (msg->is("enableSteering") || msg->is("disableSteering")) {
    l->steering = msg->is("enableSteering");
    return -1;
  }
  // Unlike unlink(), this raises no event and starts no straightening; the hero keeps the rotation
  // it had.
  if (msg->is("detach")) {
    l->parent = nullptr;
    l->attachNode = nullptr;
    l->linked = false;
    return 1;
  }
  if (msg->is("attach")) return l->link(), 1;
  if (msg->is("playParentAnim")) {
    // An index of -1 means that no animation has been requested since the last restart. The replay
    // goes through playParentAnim(), so it has no effect while unlinked.
    if (l->lastParentAnim.index >= 0) l->playParentAnim(l->lastParentAnim.index, l->lastParentAnim.values);
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eParentListener::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  anim = static_cast<Anim*>(actor->findGadget(Anim::staticTypeInfo()));
  if (!anim) error("confused: no anim gadget found in actor.");
  linked = false;
  parent = nullptr;
  attachNode = nullptr;
  history = static_cast<eHistory*>(actor->findGadget(eHistory::staticTypeInfo()));
  firstFrame = true;
  jumpToNavi = false;
  steering = true;
  powerUpManager = static_cast<ePowerUpManager*>(actor->findGadget(ePowerUpManager::staticTypeInfo()));
  actor->registerMsgHandler(this, &handleClassMsg, "enableSteering", nullptr);
  actor->registerMsgHandler(this, &handleClassMsg, "disableSteering", nullptr);
}

void eParentListener::restart() {
  lastParentAnim = ParentAnim{};
  // A negative timer means that no straightening is running, so a restart also stops one in
  // progress.
  unlinkTimer = -1;
  parent = nullptr;
  attachNode = nullptr;
  linked = false;
  pending.index = -1;
  steering = true;
}

bool eParentListener::status(const eString& name, eRefCounter* argument) {
  if (name.equals("jumpToNavi")) return jumpToNavi;
  if (name.equals("isParentKindOf"))
    return parent && argument && argument->isKindOf<eString2>() &&
           parent->hasScriptClass(static_cast<eString2*>(argument)->getValue());
  return Gadget::status(name, argument);
}

void eParentListener::raiseEvent(const char* name) {
  if (owner()) sendMsgByName(owner(), name);
}

void eParentListener::link() {
  Actor* hero = owner();
  if (!hero) return;
  linked = true;
  startPosition = hero->world().pos;
  startRotation = hero->world().rot;
  elapsed = 0;
  if (history) {
    // The blend starts one step ahead along the current velocity: with motionV.x at 4 and a last
    // step of 0.5, x starts 2 further on. The hero thus doesn't stall on the frame it is linked.
    startPosition += history->motionV * hero->anim().lastStep();
    blendTime = BLEND_TIME;
  } else {
    blendTime = 0;
  }
  raiseEvent("linkToParent");
}

void eParentListener::unlink() {
  linked = false;
  parent = nullptr;
  attachNode = nullptr;
  raiseEvent("unlink");
  unlinkTimer = UNLINK_TIME;
  if (Actor* hero = owner()) {
    const eQuat heading = headingRotation(hero->world().rot.getHeading());
    // Dividing the heading out leaves only the tilt. tick() fades this tilt and multiplies the
    // current heading back in, so the hero becomes upright without turning away.
    straightenRotation = hero->world().rot.multiplyConjugate(heading);
  }
}

void eParentListener::playParentAnim(int index, const float values[4]) {
  // A request made while unlinked is dropped and isn't remembered for a later replay either.
  if (!linked) return;
  pending.index = index;
  std::copy(values, values + 4, pending.values);
  lastParentAnim = pending;
}

void eParentListener::jumpToParentNavi(const ePoint3& position, eNode* node) {
  naviTarget = position;
  naviNode = node;
  jumpToNavi = true;
  raiseEvent("jumpToParentNavi");
}

// A move of 34 takes 3 steps, a move of 3 still takes 1, and a move of 200 is capped at 5 steps of
// 40 each.
int eParentListener::pathStepCount(float distance) { return std::clamp(int(distance / PATH_STEP), 1, MAX_PATH_STEPS); }

void eParentListener::update(eAnimate* a) { tick(a ? a->lastStep() : 0); }

void eParentListener::tick(float step) {
  Actor* hero = owner();
  if (!hero) return;
  if (!linked) {
    if (unlinkTimer < 0) return;
    unlinkTimer -= step;
    // u falls from 1 to 0, so with 7.5 of the 15 left half of the tilt remains. The clamp makes
    // the tick that takes the timer below zero end exactly upright; the next tick returns early.
    const float u = std::max(unlinkTimer / UNLINK_TIME, 0.0f);
    eSRP srp = hero->world();
    srp.rot = eQuat::slerp(eQuat::identity(), straightenRotation, u) * headingRotation(srp.rot.getHeading());
    hero->setWorldSRP(srp);
    hero->setSRP(srp);
    return;
  }
  if (!attachNode) return;
  // The collision query is bound to the hero once, on the first linked tick that has a history,
  // with the skip flags as they are at that moment.
  if (firstFrame && history) {
    heroCollision.linkToActor(hero, history->skipWater, history->skipHurtObject);
    firstFrame = false;
  }
  hero->anim().setRate(1, 0);
  if (pending.index >= 0 && !ignoreParentAnim && anim)
    anim->startTrack(pending.index, pending.values[0], pending.values[1], pending.values[2], pending.values[3]);
  // Cleared even when the animation was ignored, so a request lasts for one linked tick and can't
  // start late.
  pending.index = -1;
  elapsed += step;
  const float t = blendTime > 0 ? elapsed / blendTime : 1;
  const ePoint3 before = hero->world().pos;
  eSRP srp = hero->world();
  const eSRP& target = attachNode->world();
  // The bone's transform is read anew each frame, so the blend homes in on a moving target.
  // Without smoothing, or once elapsed reaches blendTime, the hero sits exactly on the bone.
  if (smoothing && t < 1) {
    const float e = easeInOut(t, 0.5f, 0.5f);
    srp.pos = startPosition + (target.pos - startPosition) * e;
    srp.rot = eQuat::slerp(startRotation, target.rot, e);
  } else {
    srp.pos = target.pos;
    srp.rot = target.rot;
  }
  hero->setWorldSRP(srp);
  hero->setSRP(srp);
  // Velocity is measured to the bone and not to the blended position: a bone 6 units from the
  // hero's previous position with a step of 2 gives 3. A zero step keeps the old velocity.
  if (history && step > 0) history->motionV = (target.pos - hero->previousWorld().pos) / step;
  const ePoint3 d = target.pos - before;
  const int n = pathStepCount(d.length());
  if (!history || !collideAlongPath || !hero->getALBox()) return;
  // Testing points between the old position and the bone catches colliders that a fast move would
  // jump over. The last point is the bone itself, since i / n is then 1. No push-out is applied to
  // the hero here; the bone alone decides its place.
  for (int i = 1; i <= n; ++i) {
    heroCollision.setPosition(before + d * (float(i) / float(n)));
    heroCollision.prepare();
    heroCollision.traverseColliders(*hero->getALBox());
    heroCollision.processContacts(0);
  }
}
