/*
 * Hangs an egg from a bone, picks a target and throws the egg at it. begin() finds the bones and
 * the egg factory; linkEgg() borrows an egg and places it under groupNode; a "throw" message
 * starts a wait, after which tick() calls release(), which chooses the target and briefs the egg
 * by messages. Targets come from a lock, a queue filled with a screen cursor, or a search of the
 * registry, and postUpdate() draws the sight and cursor frames for them. The second gadget
 * measures how long its arrow is shown, and release() turns that time into launch power.
 */
#include "combat/MultiTargetThrower.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "combat/EggsFactory.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/input/FrameState.h"
#include "engine/input/PadGadget.h"
#include "engine/material/ResourceStorage.h"
#include "engine/physics/TraceVariants.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/State.h"
#include "hero/ParentListener.h"
#include "hero/msgValues.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eMultiTargetThrower, eMultiTargetThrower, &eMultiTargetThrower::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(ePowerArrowGadget, ePowerArrowGadget, &ePowerArrowGadget::handleClassMsg)

namespace {
constexpr float DEGREES = 57.295776f;
// The searches keep the lowest score, so they start from a value high enough for the first
// ordinary candidate to beat.
constexpr float START_SCORE = 1000000;
constexpr float START_SCORED = 1e11f;
// The gadget's name is appended to both switch names, so gadgets of the same name share one group
// in the scene.
constexpr const char* SIGHT_SWITCH = "#eMultiTargetThrower_staticSwitch";
constexpr const char* ARROW_SWITCH = "#eMultiTargetThrower_PowerArrowStaticSwitch_";
constexpr const char* SIGHT_NAME = "#water_target_sight";
constexpr const char* SIGHT_CLASS = "?actor sight { prop misc.xref = true } ";
constexpr const char* ARROW_CLASS = "?simulated actor powerArrow {} ";
constexpr const char* ARROW_FILE = "pointer.ar";
constexpr const char* CURSOR_FRAME_TEXTURE = "menu\\UserInterface\\cannonCursor_frame.tga";
constexpr float CURSOR_FRAME_SIZE = 64;
constexpr float ARROW_TRACK_END = 30;

// Decides how the sight node is made, which search release() uses and, through isNetworkClient(),
// whether this machine places and aims the eggs.
bool isNetworkGame() { return theMPGame().viewPlayer() >= 0; }

eRefPtr<eRefCounter> loadArchive(const eString& name) { return eRefPtr<eRefCounter>(eScene::loadXref(name.c_str()).get()); }

// The group of that name under the scene, made when missing.
eGroup* sceneGroup(const eString& name) {
  // Returns null without a current scene. A node of that name that is not a group is passed over
  // and a new group is made beside it.
  eScene* scene = eScene::current();
  if (!scene) return nullptr;
  if (eNode* n = scene->findByName(name); n && n->isKindOf<eGroup>()) return static_cast<eGroup*>(n);
  return new eGroup(name, scene);
}

bool targetOnActor(const eEggTarget* t, const Actor* actor) { return t->owner() == actor; }

// Null for an actor that is not a player; callers must be ready for that.
eObserver* playerCamera(const Actor* actor) {
  const int i = theMPGame().findPlayerByActor(actor);
  return i < 0 ? nullptr : theMPGame().entry(i).observer.get();
}

// Rounding can push the quotient slightly past 1, where acos has no result, hence the clamp. A
// zero vector gives 0, so a target exactly at the cone's apex counts as straight ahead.
float angleBetweenDegrees(const ePoint3& a, const ePoint3& b) {
  const float la = a.length(), lb = b.length();
  if (la <= 0 || lb <= 0) return 0;
  return std::acos(std::clamp(a.dot(b) / (la * lb), -1.0f, 1.0f)) * DEGREES;
}

// Drops the height and normalises the rest: (3, 4, 5) becomes (0.6, 0.8, 0). A vertical vector
// comes back as zero, not as a unit vector.
ePoint3 flatUnit(const ePoint3& v) {
  const ePoint3 f{v.x, v.y, 0};
  const float L = f.length();
  return L > 0 ? f / L : f;
}
}  // namespace

// The watcher list must not keep a pointer to a destroyed gadget, even if end() was not called.
eMultiTargetThrower::~eMultiTargetThrower() { eEggTarget::removeWatcher(this); }

int eMultiTargetThrower::handleClassMsg(eObject* object, eMsg* msg) {
  using T = eMultiTargetThrower;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The two bone names have no member to be stored in; begin() reads them from the state by
    // name.
    e->enumStringProp("linkBoneName", Property::APPLY_POLL, "");
    e->enumStringProp("directionBoneName", Property::APPLY_POLL, "");
    e->enumStringProp("gunXformName", offsetof(T, gunXformName), "");
    e->enumStringProp("sightArName", offsetof(T, sightArName), "");
    struct BoolProp {
      const char* name;
      int offset;
      bool value;
    } bools[] = {{"autoTargetSearching", offsetof(T, autoTargetSearching), true},
                 {"multiFactory", offsetof(T, multiFactory), false},
                 {"attachToSceneRoot", offsetof(T, attachToSceneRoot), false},
                 {"sightEnabled", offsetof(T, sightEnabled), true},
                 {"autoShow", offsetof(T, autoShow), false},
                 {"recalcWorldSRPDuringThrow", offsetof(T, recalcWorldSRPDuringThrow), false},
                 {"autoRetarget", offsetof(T, autoRetarget), false},
                 {"useOrientationFromCamera", offsetof(T, useOrientationFromCamera), false},
                 {"usePositionFromActor", offsetof(T, usePositionFromActor), false},
                 {"findTargetUsing2DProjection", offsetof(T, findTargetUsing2DProjection), false},
                 {"enableMultiTargetDisplay", offsetof(T, enableMultiTargetDisplay), false}};
    for (const BoolProp& b : bools) e->enumBoolProp(b.name, b.offset, b.value);
    // The components of linkedBoneLocalOffset are addressed by adding the size of a float, so the
    // member has to stay a run of consecutive floats.
    struct FloatProp {
      const char* name;
      int offset;
      float value;
    } floats[] = {{"coneH", offsetof(T, coneH), 32},
                  {"coneV", offsetof(T, coneV), 40},
                  {"waitToShowTime", offsetof(T, waitToShowTime), 40},
                  {"waitToThrowTime", offsetof(T, waitToThrowTime), 40},
                  {"minAutoTargetDistance", offsetof(T, minAutoTargetDistance), 1000},
                  {"minStrafeTargetDistance", offsetof(T, minStrafeTargetDistance), 2000},
                  {"maxTargetingDist", offsetof(T, maxTargetingDist), 2000},
                  {"linkedBoneLocalOffset.x", int(offsetof(T, linkedBoneLocalOffset)), 0},
                  {"linkedBoneLocalOffset.y", int(offsetof(T, linkedBoneLocalOffset) + sizeof(float)), 0},
                  {"linkedBoneLocalOffset.z", int(offsetof(T, linkedBoneLocalOffset) + 2 * sizeof(float)), 0},
                  {"minThrowDistant", offsetof(T, minThrowDistant), 762},
                  {"maxThrowDistant", offsetof(T, maxThrowDistant), 2500}};
    for (const FloatProp& f : floats) e->enumFloatProp(f.name, f.offset, f.value);
    e->enumGadgetProp("factory", offsetof(T, factoryProperty), eEggsFactory::staticTypeInfo());
    e->enumGadgetProp("parentListenerGadget", offsetof(T, parentListenerGadget), eParentListener::staticTypeInfo());
    e->enumGadgetProp("powerArrowGadget", offsetof(T, powerArrowGadget), ePowerArrowGadget::staticTypeInfo());
#pragma GCC diagnostic pop
    for (const char* s : {"isCarryingEgg", "canShow", "canThrow", "areMyEggsReleased"}) e->enumStatus(s, nullptr);
    e->enumEvent("newTargetAcquired", nullptr);
    e->enumEvent("thereAreStillTargets", nullptr);
    for (const char* m : {"throw", "showAtBone", "reparentAll", "tryToAcquireCannontarget", "getNextTarget",
                          "discardTarget"})
      e->enumMessage(m, nullptr);
    e->enumMessage("setDirectionBone", eNode::staticTypeInfo());
    for (const char* m : {"forward", "forwardToAll", "forwardToThrown"}) e->enumMessage(m, eString2::staticTypeInfo());
    // The parameter may be a node or a gadget, so the message is listed once for each type.
    e->enumMessage("setForwardParam", eNode::staticTypeInfo());
    e->enumMessage("setForwardParam", Gadget::staticTypeInfo());
    e->enumMessage("set2DCursorX", eFloat::staticTypeInfo());
    e->enumMessage("set2DCursorY", eFloat::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eMultiTargetThrower>()) return defaultClassHandler(object, msg);
  T* t = static_cast<T*>(object);
  const eString text = msgString(msg);
  // The message only records a request. tick() releases the egg after waitToThrowTime, and a
  // second "throw" during the wait starts the wait again.
  if (msg->is("throw")) {
    t->throwPending = true;
    t->timeSinceRequest = 0;
    return 1;
  }
  if (msg->is("showAtBone")) return t->showAtBone(), 1;
  if (msg->is("reparentAll")) {
    // Relinks the eggs that are shown. linkEgg() makes each one the attached egg in turn, so the
    // last one linked stays attached.
    if (t->factory)
      for (int i = 0; i < t->factory->eggCount(); ++i)
        if (Actor* egg = t->factory->egg(i); egg->hasFlags(eNode::SHOWN)) t->linkEgg(egg);
    return 1;
  }
  if (msg->is("tryToAcquireCannontarget")) return t->tryToAcquireCannonTarget(), 1;
  if (msg->is("getNextTarget")) return t->getNextTarget(), 1;
  if (msg->is("discardTarget")) return t->discardTarget(), 1;
  if (msg->is("setDirectionBone")) {
    eRefCounter* v = msgRef(msg);
    // Anything but a transform clears the bone; release() then sends no "orientation" and
    // coneSearch() takes the actor's own facing.
    t->directionBone = v && v->isKindOf<eTransform>() ? static_cast<eTransform*>(v) : nullptr;
    return 1;
  }
  if (msg->is("forward")) {
    if (t->attachedEgg)
      t->sendMsgByName(t->attachedEgg.get(), text.c_str());
    else
      t->warning("no object attached.");
    return 1;
  }
  if (msg->is("forwardToAll")) {
    if (!t->factory) return -1;
    t->factory->forwardToAll(text.c_str());
    return 1;
  }
  if (msg->is("forwardToThrown")) {
    // releasedEgg remains the last egg thrown until the next release, a restart or the end of the
    // gadget.
    if (!t->releasedEgg) {
      t->warning("no object was released. msg: '%s'.", text.c_str());
      return -1;
    }
    // The parameter serves one message: "setForwardParam" stores it, the next "forwardToThrown"
    // carries it and clears it. "forward" and "forwardToAll" do not use it.
    if (t->forwardParam) {
      t->sendRefMsg(t->releasedEgg, text.c_str(), t->forwardParam.get());
      t->forwardParam = nullptr;
    } else {
      t->sendMsgByName(t->releasedEgg, text.c_str());
    }
    return 1;
  }
  if (msg->is("setForwardParam")) return t->forwardParam = msgRef(msg), 1;
  if (msg->is("set2DCursorX") || msg->is("set2DCursorY")) {
    // The values are in viewport pixels, since targetUnderCursor() compares them with projected
    // pixel positions.
    t->cursor2D[msg->is("set2DCursorX") ? 0 : 1] = msgFloat(msg);
    return 1;
  }
  return defaultClassHandler(object, msg);
}

// A client still links eggs and sends "startFly", but leaves placing, target choice and aiming to
// the server.
bool eMultiTargetThrower::isNetworkClient() const { return isNetworkGame() && !theMPGame().isServer(); }

void eMultiTargetThrower::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  theActorThrowerTable.add(this);
  eEggTarget::addWatcher(this);
  // Without a state both names are empty, and the missing link bone is reported as an error. The
  // direction bone may be left out; the actor itself then gives the direction.
  const eString linkName = state ? state->getGadgetStringProp(this, "linkBoneName", eString()) : eString();
  const eString directionName = state ? state->getGadgetStringProp(this, "directionBoneName", eString()) : eString();
  if (linkName.isEmpty()) error("property '%s.%s' should be specified", name().c_str(), "linkBoneName");
  auto bone = [&](const eString& n, const char* property) -> eTransform* {
    eNode* node = actor->findByName(n);
    if (!node) error("%s.%s: no bone named '%s'", name().c_str(), property, n.c_str());
    if (!node->isKindOf<eTransform>()) error("%s.%s: bone '%s' in not a eTransform", name().c_str(), property, n.c_str());
    return static_cast<eTransform*>(node);
  };
  linkBone = bone(linkName, "linkBoneName");
  directionBone = directionName.isEmpty() ? actor : bone(directionName, "directionBoneName");
  // Under the environment the eggs do not follow the bone, so linkEgg() has to work out their
  // position itself. With no environment the bone is the parent after all.
  eGroup* parent = attachToSceneRoot ? static_cast<eGroup*>(getGlobalEnvironment()) : linkBone;
  if (!parent) parent = linkBone;
  // An existing group of that name is reused, so repeated begins do not pile up groups under the
  // same parent.
  eNode* g = parent->findByName(eString(GROUP_NAME));
  groupNode = g && g->isKindOf<eGroup>() ? static_cast<eGroup*>(g) : new eGroup(GROUP_NAME, parent);
  if (!sightArName.isEmpty()) {
    eRefPtr<eNode> holder;
    if (isNetworkGame() && theProxyHooks.createActor)
      holder = theProxyHooks.createActor(eString(SIGHT_CLASS));
    else
      holder = new ePivot(SIGHT_NAME, nullptr);
    if (holder && holder->isKindOf<eGroup>()) {
      holder->setName(SIGHT_NAME);
      if (eRefPtr<eNode> scene = eResourceStorage::instance().getObject<eNode>(sightArName, &loadArchive))
        static_cast<eGroup*>(holder.get())->attachChild(scene.get());
      // Hidden and disabled until setSightShown() turns it on for a locked target.
      holder->clearFlags(eNode::SHOWN | eNode::ENABLED);
      if (eGroup* sw = sceneGroup(eString(SIGHT_SWITCH) + name())) sw->attachChild(holder.get());
      holder->setName(actor->name() + "_sight");
      sight = holder;
    }
  }
  // The factory set as a property wins, then one in the same state, then one found on the actor.
  // The later code relies on having one, so finding none is fatal.
  factory = factoryProperty;
  if (!factory && state)
    factory = static_cast<eEggsFactory*>(findSiblingGadget(state, eEggsFactory::staticTypeInfo()));
  if (!factory) factory = static_cast<eEggsFactory*>(actor->findGadget(eEggsFactory::staticTypeInfo()));
  if (!factory) eFatal("gadget eMultiTargetThrower needs eEggsFactory in actor %s", actor->name().c_str());
  locked = false;
  lockedTarget = nullptr;
  throwPending = false;
  releasedEgg = nullptr;
  float box[6];
  // When the factory reports no box, or there is no current scene, no request is queued. The
  // factory adds its eggs to the request before it goes to the collision manager.
  if ((linkBone || insideFactory) && factory->eggBox(box) && eScene::current()) {
    eRefPtr<AxisListEntryRequest> request(new AxisListEntryRequest);
    request->requester = this;
    request->node = insideFactory ? nullptr : linkBone;
    std::copy(box, box + 6, request->box.v);
    factory->collectEggs(request.get());
    eScene::current()->collisionMgr().queueAxisListRequest(request.get());
  }
  if (enableMultiTargetDisplay) {
    eNode* ortho = eScene::current() ? eScene::current()->findByName(eString("OrthoNode")) : nullptr;
    if (!ortho || !ortho->isKindOf<eGroup>()) eFatal("Cannot find ortho node !");
    auto* group = new eGroup("cannonSightGroup", static_cast<eGroup*>(ortho));
    cursorFrames.clear();
    // The frames start in a diagonal row, at (100, 50), (120, 70) and so on, and stay disabled
    // until postUpdate() needs them. A frame is kept even if its icon fails to load, so frame i
    // still belongs to queue slot i.
    for (int k = 50, i = 0; i < CURSOR_FRAMES; ++i, k += 20) {
      eRefPtr<eTransform> frame(new eTransform("cannonSighXform", group));
      frame->setPosition(ePoint3{float(k + 50), float(k), 0});
      if (eRefPtr<eTriMesh> icon = createIconFromFile(eString(CURSOR_FRAME_TEXTURE), CURSOR_FRAME_SIZE, true))
        frame->attachChild(icon.get(), -1);
      frame->clearFlags(eNode::ENABLED);
      cursorFrames.append(eRefPtr<eNode>(frame.get()));
    }
  }
  // The gun hangs under the player's camera, so this property demands an actor that is a player
  // with such a child node, and below also a pad gadget.
  if (!gunXformName.isEmpty()) {
    eObserver* camera = playerCamera(actor);
    eNode* gun = camera ? camera->findByName(gunXformName) : nullptr;
    if (!gun || !gun->isKindOf<eTransform>()) error("Cannot find child under the observer %s", gunXformName.c_str());
    gunNode = static_cast<eTransform*>(gun);
  }
  pad = static_cast<ePadGadget*>(actor->findGadget(&eClassTable::record(eClassRow::ePadGadget)));
  if (!gunXformName.isEmpty() && !pad) error("Need ePadGadget...");
  // The gadget listens only when it has something to draw. The flag prevents a second registration
  // and tells end() whether there is one to undo.
  if ((sight || enableMultiTargetDisplay) && eScene::current() && !m_postUpdateRegistered) {
    eScene::current()->addUpdateListener(this);
    m_postUpdateRegistered = true;
  }
}

// Undoes what begin() registered: the scene listener, the thrower table entry and the target
// watcher. The table and the watcher list would otherwise go on reaching an ended gadget.
void eMultiTargetThrower::end() {
  if (sight) {
    sight->detach();
    sight = nullptr;
  }
  if (m_postUpdateRegistered && eScene::current()) eScene::current()->removeUpdateListener(this);
  m_postUpdateRegistered = false;
  theActorThrowerTable.remove(this);
  eEggTarget::removeWatcher(this);
  attachedEgg = nullptr;
  releasedEgg = nullptr;
  lockedTarget = nullptr;
  targetQueue.clear();
  cursorFrames.clear();
  Gadget::end();
}

// Called for a target that goes away: the lock and the queue hold raw pointers and must let go of
// it. The loop runs backwards so that a removal does not shift entries still to be checked.
void eMultiTargetThrower::forgetTarget(const eEggTarget* target) {
  if (lockedTarget == target) {
    lockedTarget = nullptr;
    locked = false;
  }
  for (int i = targetQueue.count() - 1; i >= 0; --i)
    if (targetQueue[i] == target) targetQueue.removeOrdered(i);
}

void eMultiTargetThrower::restart() {
  // The mark is taken off while the pointer is still known; after the next lines the old target
  // could not be reached.
  if (lockedTarget) lockedTarget->setCurrent(false);
  locked = false;
  lockedTarget = nullptr;
  if (attachedEgg && attachedEgg->parent()) attachedEgg->detach();
  attachedEgg = nullptr;
  // Zero here also means that "canShow" stays false until waitToShowTime has passed again.
  timeSinceRelease = timeSinceRequest = 0;
  throwPending = carrying = false;
  releasedEgg = nullptr;
  cursor2D[0] = cursor2D[1] = cursor2D[2] = 0;
  forwardParam = nullptr;
  targetQueue.clear();
  setSightShown(false);
}

void eMultiTargetThrower::setSightShown(bool on) {
  if (!sight) return;
  if (on)
    sight->setFlags(eNode::SHOWN | eNode::ENABLED);
  else
    sight->clearFlags(eNode::SHOWN | eNode::ENABLED);
}

// A null target tells the owner that there is no longer anything to strafe around.
void eMultiTargetThrower::sendStrafeCenter(eEggTarget* target) {
  if (owner()) sendRefMsg(owner(), "strafe_center", target);
}

// Links the given egg, or borrows one from the factory when given is null. attachedEgg is
// overwritten at once, so with an empty pool it becomes null and a following release() does
// nothing.
bool eMultiTargetThrower::linkEgg(Actor* given) {
  if (!given && autoShow && carrying) return false;
  Actor* egg = given ? given : (factory ? factory->takeFreeEgg() : nullptr);
  attachedEgg = egg;
  if (!egg || !groupNode) return false;
  groupNode->setFlags(eNode::UPDATABLE);
  eALBox* entry = insideFactory ? owner()->getALBox() : linkBone->getALBox();
  // An egg cannot enter the collision lists through a box that is not in them itself, so the link
  // is refused with a warning.
  if (entry && !entry->isRegistered()) {
    warning("attachObject(): Can't attach BULLET to detached ENTRY.");
    return false;
  }
  if (egg->parent() != groupNode) {
    if (egg->parent()) egg->detach();
    // The egg's static box registers as a copy of the entry's box, next to it in the lists.
    eCollisionMgr* mgr = entry && entry->scene() ? &entry->scene()->collisionMgr() : nullptr;
    if (mgr) mgr->setTemplateBox(entry);
    groupNode->attachChild(egg);
    // The template applies to this one attach and is taken back straight afterwards.
    if (mgr) mgr->setTemplateBox(nullptr);
  }
  egg->setThrowerIndex(int16_t(throwerSlot));
  // Besides naming the thrower, the owner is how "areMyEggsReleased" tells this actor's eggs from
  // others in a shared pool.
  egg->setOwner(owner());
  if (!isNetworkClient()) {
    // While carried the egg follows its parent; release() clears this flag again.
    egg->setFlags(ePivot::SRP_INHERITANCE);
    eSRP local = eSRP::identity();
    // Under the scene root the local placement is a world placement: the bone's or the actor's,
    // moved by the offset turned with the actor. Under the bone it is the identity, so the egg
    // sits exactly on the bone.
    if (attachToSceneRoot) {
      local = usePositionFromActor ? owner()->world() : linkBone->world();
      local.pos = local.pos + owner()->world().rot.rotateVector(
                                  ePoint3{linkedBoneLocalOffset[0], linkedBoneLocalOffset[1], linkedBoneLocalOffset[2]});
    }
    egg->setSRP(local);
    const eTransform* parentTransform = groupNode->getParentTransform();
    eSRP world = local;
    // The world placement is worked out here instead of waiting for the next update, so the egg
    // and its box are in the right place immediately.
    if (parentTransform && !attachToSceneRoot) parentTransform->world().multiplyInto(local, world);
    egg->setWorldSRP(world);
    if (eALBox* box = egg->getALBox()) box->setCenter(world.pos);
  }
  return true;
}

void eMultiTargetThrower::showAtBone() {
  // With autoShow nothing is shown in advance; tick() takes the egg at the moment of the throw.
  if (autoShow || !linkEgg(nullptr)) return;
  sendMsgByName(attachedEgg.get(), "beLinked");
  // This clock is shared with "throw", so a throw already pending waits its full time again.
  timeSinceRequest = 0;
  carrying = true;
}

void eMultiTargetThrower::update(eAnimate* anim) { tick(anim ? anim->lastStep() : 0); }

void eMultiTargetThrower::tick(float dt) {
  timeSinceRelease += dt;
  timeSinceRequest += dt;
  // With autoShow the egg is fetched just before it is released. The request is cleared first, so
  // one "throw" gives one release.
  if (throwPending && timeSinceRequest >= waitToThrowTime) {
    throwPending = false;
    if (autoShow) linkEgg(nullptr);
    release();
  }
  // A lock on a target that is no longer usable is dropped, and with autoRetarget a new search
  // follows in the same tick.
  if (locked && lockedTarget && !lockedTarget->isUsable()) {
    discardTarget();
    if (autoRetarget) {
      getNextTarget();
      if (owner()) sendMsgByName(owner(), "newTargetAcquired");
    }
  }
}

// Linear in the charge and without an upper limit. With 762 and 2500, no charge gives 762, half a
// CHARGE_UNIT gives 1631, a full one 2500 and two of them 4238.
float eMultiTargetThrower::launchPower(float chargeTime) const {
  return minThrowDistant + (maxThrowDistant - minThrowDistant) * (chargeTime / CHARGE_UNIT);
}

void eMultiTargetThrower::release() {
  Actor* egg = attachedEgg.get();
  if (!egg || !owner()) return;
  // Handlers of the messages below may clear attachedEgg, so a reference is held until the throw
  // is complete.
  eRefPtr<Actor> keep(egg);
  carrying = false;
  egg->setThrowerIndex(int16_t(throwerSlot));
  egg->setOwner(owner());
  if (!isNetworkClient()) {
    // From here the egg moves on its own. With recalcWorldSRPDuringThrow its local placement
    // becomes its world placement, so it does not jump when it stops inheriting.
    egg->clearFlags(ePivot::SRP_INHERITANCE);
    if (recalcWorldSRPDuringThrow) egg->setSRP(egg->world());
    eEggTarget* target = nullptr;
    // The cursor mode comes first and ignores the lock: it takes the oldest queued target, then
    // whatever is under the cursor. Otherwise a locked target wins, and a search runs only without
    // a lock. A throw without a target is allowed.
    if (findTargetUsing2DProjection) {
      if (!targetQueue.isEmpty()) {
        target = targetQueue[0];
        targetQueue.removeOrdered(0);
        if (!targetQueue.isEmpty()) sendMsgByName(owner(), "thereAreStillTargets");
      } else {
        target = targetUnderCursor();
      }
    } else if (locked && lockedTarget) {
      target = lockedTarget;
    } else if (autoTargetSearching) {
      searchRadius = minAutoTargetDistance;
      strafeSearch = false;
      // The network search also skips partners of the thrower; the cone search does not look at
      // them.
      target = isNetworkGame() ? scoredSearch() : coneSearch();
    }
    // Sent before the rest so that the egg knows whom to ignore in its collision test; "startFly"
    // comes last, when the egg has everything it needs.
    sendRefMsg(egg, "eagle", owner());
    if (directionBone) {
      eTransform* orientation = directionBone;
      if (useOrientationFromCamera && pad && gunNode) {
        if (eObserver* camera = playerCamera(owner())) {
          const eSRP& c = camera->world();
          const ePoint3& forward = camera->look();
          const ePoint3& up = camera->up();
          const ePoint3& right = camera->right();
          // The distance at which the picture is 1 high. With a field of view of 90 degrees it is
          // 0.5 / tan(45) = 0.5, so a cursor at (0.5, 0.5) looks straight ahead and one at (0.5,
          // 0) looks 45 degrees up.
          const float f = 0.5f / std::tan(camera->fov() / DEGREES / 2);
          const float aspect = getViewportAspect() * theMPGame().getViewAspectScale();
          const float* cur = pad->cursor();
          ePoint3 ray = forward * f + up * (0.5f - cur[1]) + right * ((cur[0] - 0.5f) * aspect);
          if (ray.length() > 0) ray = ray / ray.length();
          eClosestDistanceTracer tracer(CAMERA_RAY_EXCLUDE_MASK);
          const ePoint3 end = c.pos + ray * CAMERA_RAY_LENGTH;
          // Without a box to trace from, the aim point is the far end of the ray.
          float hit = CAMERA_RAY_LENGTH;
          if (owner()->getALBox()) hit = tracer.traceDistance(eColliderList(*owner()->getALBox()), c.pos, end);
          const ePoint3 aim = c.pos + ray * hit;
          // The ray starts at the camera but the egg at the gun, so the direction is taken anew
          // from the gun to the point the ray met. The camera's own direction would miss the
          // cursor by the distance between the two. The helper node is made once and reused.
          if (!m_orientationNode) m_orientationNode = new eTransform("#throwOrientation", nullptr);
          const ePoint3 from = gunNode->world().pos;
          m_orientationNode->setWorldSRP(eSRP{eQuat::fromDirection(aim - from), from, 1});
          orientation = m_orientationNode.get();
          eSRP placed = egg->world();
          placed.pos = from;
          egg->setWorldSRP(placed);
          egg->setSRP(placed);
        }
      } else if (parentListenerGadget && parentListenerGadget->linked && parentListenerGadget->parent) {
        orientation = parentListenerGadget->parent;
      }
      sendRefMsg(egg, "orientation", orientation);
    }
    // Skipped with the camera orientation, where the egg is placed at the gun and not at the bone.
    if (linkBone && !useOrientationFromCamera) sendRefMsg(egg, "position", linkBone);
    if (target) target->onThrownAt(egg);
    // Sent even when target is null, so that a pooled egg forgets the target of an earlier throw.
    sendRefMsg(egg, "aim_to", target);
    if (powerArrowGadget) {
      sendFloatMsg(egg, "powerL", launchPower(powerArrowGadget->chargeTime));
      sendFloatMsg(egg, "powerZ", 0);
    }
  }
  // Sent on a client too, though the messages above are not.
  sendMsgByName(egg, "startFly");
  releasedEgg = egg;
  attachedEgg = nullptr;
  timeSinceRelease = 0;
}

// Compares yaw and pitch of each target with the reference direction. Pitch is measured from
// straight up: 0 is up, 90 level, 180 down. The lowest score wins, and dividing by priority
// favours targets with a higher one.
eEggTarget* eMultiTargetThrower::coneSearch() const {
  const Actor* me = owner();
  if (!me) return nullptr;
  const eTransform* reference = directionBone ? directionBone : me;
  const ePoint3 r = reference->world().rot.rotateVector(ePoint3{0, -1, 0});
  const float yaw = std::atan2(r.y, r.x) * DEGREES;
  const float pitch = std::atan2(std::sqrt(r.x * r.x + r.y * r.y), r.z) * DEGREES;
  eEggTarget* best = nullptr;
  float bestScore = START_SCORE;
  for (eEggTarget* t : eEggTarget::registry()) {
    if (!t->isUsable() || targetOnActor(t, me) || !t->isVisible()) continue;
    t->setCurrent(false);
    const ePoint3 v = t->aimPoint() - me->world().pos;
    const float d = v.length();
    // A radius of zero or less gives 1, which the next test rejects, so such a search finds
    // nothing.
    const float f = searchRadius > 0 ? d / searchRadius : 1;
    if (d > maxTargetingDist || f >= 1) continue;
    float dH = std::fabs(std::atan2(v.y, v.x) * DEGREES - yaw);
    float dV = std::fabs(std::atan2(std::sqrt(v.x * v.x + v.y * v.y), v.z) * DEGREES - pitch);
    // The upper bounds catch angles on either side of the seam at 180 degrees: yaws of 175 and
    // -175 differ by 350, and with a coneH of 32 this passes because it is above 328.
    if (!((dH < coneH || dH > 360 - coneH) && (dV < coneV || dV > 360 - coneV))) continue;
    if (dH > 360 - coneH) dH -= 360 - coneH;
    if (dV > 360 - coneV) dV -= 360 - coneV;
    // The larger of the two deviations counts, as a share of its own cone.
    const float coneScore = dV < dH ? dH / coneH : dV / coneV;
    const float score = (1 - f + coneScore) / t->priority;
    if (score < bestScore) {
      bestScore = score;
      best = t;
    }
  }
  return best;
}

// Scores by distance and angle, lowest first. At 500 away, 10 degrees aside and 5 degrees up,
// beyond NEAR_DISTANCE, the score is 50 + 10 + 2 * 5 = 70; a level target straight ahead at 600
// scores 60 and wins.
eEggTarget* eMultiTargetThrower::scoredSearch() const {
  const Actor* me = owner();
  if (!me) return nullptr;
  ePoint3 reference;
  ePoint3 from = me->world().pos;
  float cone = FACING_CONE;
  if (strafeSearch) {
    const eObserver* camera = playerCamera(me);
    if (!camera) return nullptr;
    reference = flatUnit(camera->look());
    // Moving the apex back behind the actor lets the cone take in targets close beside it. An
    // actor without a camera cannot search in this mode.
    from = from - reference * STRAFE_BACK_OFFSET;
    cone = STRAFE_CONE;
  } else {
    reference = flatUnit(me->world().rot.rotateVector(ePoint3{0, -1, 0}));
  }
  const ePoint3 eye = me->world().pos + ePoint3{0, 0, EYE_HEIGHT};
  eEggTarget* best = nullptr;
  float bestScore = START_SCORED;
  for (eEggTarget* t : eEggTarget::registry()) {
    if (!t->isUsable() || targetOnActor(t, me) || !t->isVisible()) continue;
    if (t->owner() && arePartnerActors(me, t->owner())) continue;
    // Candidates are unmarked as they are examined, so a caller has to mark its choice after the
    // search.
    t->setCurrent(false);
    const ePoint3 p = t->aimPoint();
    const float d = (p - eye).length();
    if (d > maxTargetingDist) continue;
    float angle = angleBetweenDegrees(reference, ePoint3{p.x - from.x, p.y - from.y, 0});
    if (angle > cone) continue;
    // At close range a small difference in height makes a steep angle, so elevation is neither
    // limited nor counted there.
    if (d > NEAR_DISTANCE) {
      const ePoint3 v = p - eye;
      const float elevation = std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)) * DEGREES;
      if (std::fabs(elevation) > MAX_ELEVATION) continue;
      angle += 2 * std::fabs(elevation);
    }
    const float score = 0.1f * d + angle;
    if (score < bestScore) {
      bestScore = score;
      best = t;
    }
  }
  return best;
}

// Writes the pixel position, y downwards, and returns whether the point lies within the margin,
// where 1 is the edge of the screen. On 640 by 480, sx = sy = 0.5 gives (480, 120). The position
// is written even when the result is false.
bool eMultiTargetThrower::projectToScreen(const eMatrix4& vp, const ePoint3& point, float width, float height,
                                          float margin, ePoint2* screen) {
  const ePoint4 c = vp.transformVec4(ePoint4{point.x, point.y, point.z, 1});
  // The lower bound keeps the divisions below away from zero and from the negative w of points
  // behind the camera.
  const float w = std::clamp(c.w, 1.0f, 100.0f);
  const float t = (w - 1) / 99;
  const float sx = c.x / 100 + (c.x / w - c.x / 100) * t;
  const float sy = -1 + (c.y / w + 1) * t;
  *screen = ePoint2{width * (sx + 1) / 2, height * (1 - sy) / 2};
  return std::fabs(sx) <= margin && std::fabs(sy) <= margin;
}

// Returns the first target in registry order within CURSOR_PICK_DISTANCE, not the nearest one. The
// tested point is the owner's position raised by TARGET_POINT_LIFT, so a target without an owner
// cannot be picked.
eEggTarget* eMultiTargetThrower::targetUnderCursor() const {
  eMatrix4 vp;
  if (!theGadgetHost().getViewProjection(&vp)) return nullptr;
  const float width = float(getViewportWidth()), height = float(getViewportHeight());
  const ePoint2 cursor{cursor2D[0], cursor2D[1]};
  for (eEggTarget* t : eEggTarget::registry()) {
    if (!t->isUsable() || !t->isVisible() || targetOnActor(t, owner()) || !t->owner()) continue;
    ePoint2 s;
    if (!projectToScreen(vp, t->owner()->world().pos + ePoint3{0, 0, TARGET_POINT_LIFT}, width, height, SCREEN_MARGIN, &s))
      continue;
    if ((s - cursor).length() < CURSOR_PICK_DISTANCE) return t;
  }
  return nullptr;
}

void eMultiTargetThrower::tryToAcquireCannonTarget() {
  eEggTarget* t = targetUnderCursor();
  // A target enters the queue once, at the back, while there is room; release() takes from the
  // front.
  if (t && targetQueue.count() < MAX_QUEUED_TARGETS && targetQueue.indexOf(t) < 0) targetQueue.append(t);
}

void eMultiTargetThrower::getNextTarget() {
  searchRadius = minStrafeTargetDistance;
  strafeSearch = true;
  eEggTarget* t = scoredSearch();
  // Finding nothing also gives up the old lock and tells the owner so.
  if (!t) {
    setSightShown(false);
    locked = false;
    lockedTarget = nullptr;
    sendStrafeCenter(nullptr);
    return;
  }
  sendStrafeCenter(t);
  // Marked after the search, which unmarks the candidates it examines.
  t->setCurrent(true);
  lockedTarget = t;
  locked = true;
}

// Without a lock nothing is sent, so repeated calls do not disturb the owner.
void eMultiTargetThrower::discardTarget() {
  if (!locked) return;
  if (lockedTarget) lockedTarget->setCurrent(false);
  locked = false;
  lockedTarget = nullptr;
  sendStrafeCenter(nullptr);
  setSightShown(false);
}

void eMultiTargetThrower::postUpdate() {
  if (locked && lockedTarget && sightEnabled && sight && owner()) {
    const ePoint3 aim = lockedTarget->aimPoint();
    bool show = true;
    // With a single player and all views in use, the sight is hidden while the target is out of
    // range or out of view; the lock itself stays. Otherwise the sight remains shown.
    if (theMPGame().playersInGame() <= 1 && theMPGame().viewPlayer() == eMPGame::ALL_VIEWS)
      show = (aim - owner()->world().pos).length() <= maxTargetingDist && lockedTarget->isVisible();
    setSightShown(show);
    if (sight->isKindOf<eTransform>()) {
      auto* s = static_cast<eTransform*>(sight.get());
      // Local and world position are both written, so the sight is at the target without waiting
      // for another update.
      s->setPosition(aim);
      eSRP w = s->world();
      w.pos = aim;
      s->setWorldSRP(w);
    }
  }
  if (!enableMultiTargetDisplay) return;
  // All frames are switched off first, and only those with a target on screen are switched on
  // again below.
  for (const eRefPtr<eNode>& f : cursorFrames) f->clearFlags(eNode::ENABLED);
  eMatrix4 vp;
  const bool haveView = theGadgetHost().getViewProjection(&vp);
  // A queued target that leaves the screen or has no owner loses its place, and without a view
  // matrix the whole queue empties. Running backwards keeps the remaining indices valid.
  for (int i = targetQueue.count() - 1; i >= 0; --i) {
    eEggTarget* t = targetQueue[i];
    ePoint2 s;
    if (!haveView || !t->owner() ||
        !projectToScreen(vp, t->aimPoint(), float(getViewportWidth()), float(getViewportHeight()), SCREEN_MARGIN, &s)) {
      targetQueue.removeOrdered(i);
      continue;
    }
    if (i < cursorFrames.count() && cursorFrames[i]->isKindOf<eTransform>()) {
      static_cast<eTransform*>(cursorFrames[i].get())->setPosition(ePoint3{s.x, s.y, 0});
      cursorFrames[i]->setFlags(eNode::ENABLED);
    }
  }
}

// Throws a particular egg instead of the next free one. It must belong to the factory's pool,
// since marking it as lent is fatal for any other actor.
void eMultiTargetThrower::throwActor(Actor* actor) {
  attachedEgg = actor;
  linkEgg(actor);
  release();
  if (factory) factory->markEggAsFreeChecked(actor, eEggsFactory::EGG_LENT);
}

// The counterpart of throwActor(): the egg leaves the scene graph, loses its thrower slot and can
// be lent again.
void eMultiTargetThrower::returnActor(Actor* actor) {
  if (actor->parent()) actor->detach();
  actor->setThrowerIndex(Actor::RETURNED_TO_FACTORY);
  if (factory) factory->markEggAsFreeChecked(actor, eEggsFactory::EGG_FREE);
}

bool eMultiTargetThrower::holdsActor(const Actor* actor) const { return factory && factory->holdsEgg(actor); }

bool eMultiTargetThrower::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isCarryingEgg")) return autoShow || carrying;
  if (name.equals("canShow")) return timeSinceRelease >= waitToShowTime;
  // A pending throw blocks another. With autoShow there is no separate showing, so the waiting
  // time for the next egg is checked here as well.
  if (name.equals("canThrow")) return !throwPending && (!autoShow || timeSinceRelease >= waitToShowTime);
  if (name.equals("areMyEggsReleased")) {
    if (!factory) eFatal(" No eggs factory in MutitargetThrower in Actor %s", owner() ? owner()->name().c_str() : "");
    // One egg that is lent and owned by this actor is enough for false. Eggs lent to other actors
    // from the same pool do not count.
    for (int i = 0; i < factory->eggCount(); ++i)
      if (factory->eggFlag(i) == eEggsFactory::EGG_LENT && factory->egg(i)->owner() == owner()) return false;
    return true;
  }
  return Gadget::status(name, argument);
}

// ---- the power arrow ----

ePowerArrowGadget::~ePowerArrowGadget() = default;

int ePowerArrowGadget::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("showPowerArrow", nullptr);
    e->enumMessage("hidePowerArrow", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<ePowerArrowGadget>()) {
    auto* p = static_cast<ePowerArrowGadget*>(object);
    if (msg->is("showPowerArrow")) return p->show(), 1;
    if (msg->is("hidePowerArrow")) return p->hide(), 1;
  }
  return defaultClassHandler(object, msg);
}

void ePowerArrowGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eGroup* sw = sceneGroup(eString(ARROW_SWITCH) + name());
  // Without a scene or the hook that makes actors there is no arrow; show(), hide() and
  // postUpdate() test for that.
  if (!sw || !theProxyHooks.createActor) return;
  eRefPtr<eNode> created = theProxyHooks.createActor(eString(ARROW_CLASS));
  if (!created || !created->isKindOf<Actor>()) return;
  arrow = static_cast<Actor*>(created.get());
  arrow->setName("powerArrow");
  if (eRefPtr<eNode> mesh = eResourceStorage::instance().getObject<eNode>(eString(ARROW_FILE), &loadArchive)) {
    mesh->setName("powerArrow");
    arrow->attachChild(mesh.get());
  }
  auto* environment = new eEnvironment;
  sw->attachChild(environment);
  environment->attachChild(arrow.get());
  // The track plays once and is held paused at its start until show() restarts it.
  arrow->anim().addTrack(new eTrack("default", 0, ARROW_TRACK_END, LOOP_SINGLE));
  arrow->anim().playTrack(0, 0, 0, 0);
  arrow->anim().pause();
  arrow->setSRP(eSRP::identity());
  arrow->setWorldSRP(eSRP::identity());
  // The arrow does not inherit a placement, because postUpdate() writes it directly. It stays
  // hidden until show().
  arrow->clearFlags(ePivot::SRP_INHERITANCE | eNode::SHOWN | eNode::ENABLED);
  if (eScene::current()) eScene::current()->addUpdateListener(this);
}

void ePowerArrowGadget::show() {
  if (!arrow) return;
  arrow->setFlags(eNode::ENABLED | eNode::SHOWN | eNode::UPDATABLE);
  arrow->restart(&arrow->anim());
  arrow->anim().restart();
  // Charging starts from zero each time the arrow is shown.
  chargeTime = 0;
}

void ePowerArrowGadget::hide() {
  // Disabling the arrow stops the count in postUpdate() but leaves chargeTime as it is, so
  // release() can still read it.
  if (arrow) arrow->clearFlags(eNode::ENABLED);
}

void ePowerArrowGadget::postUpdate() {
  if (!arrow || !arrow->hasFlags(eNode::ENABLED) || !owner()) return;
  const eSRP& o = owner()->world();
  eQuat mine = arrow->world().rot;
  eQuat theirs = o.rot;
  // A quaternion and its negative are the same rotation; flipping the sign makes the blend take
  // the shorter way round.
  if (mine.dot(theirs) < 0) theirs = theirs.scaled(-1);
  eQuat half{mine.x + (theirs.x - mine.x) * ROTATION_BLEND, mine.y + (theirs.y - mine.y) * ROTATION_BLEND,
             mine.z + (theirs.z - mine.z) * ROTATION_BLEND, mine.w + (theirs.w - mine.w) * ROTATION_BLEND};
  // Blending component by component shortens the quaternion, so it is brought back to unit length
  // before use. The arrow thus turns gradually, while position and scale follow the owner at once.
  half.normalize();
  const eSRP srp{half, o.pos, o.scale};
  arrow->setWorldSRP(srp);
  arrow->setSRP(srp);
  // Time counts only while the arrow is enabled, as the test at the top returns otherwise.
  chargeTime += eScene::current() ? eScene::current()->lastStep() : 0;
}

void ePowerArrowGadget::restart() {
  chargeTime = 0;
  if (arrow) arrow->clearFlags(eNode::SHOWN);
}

void ePowerArrowGadget::end() {
  if (arrow) {
    // The arrow is taken out of the scene while the pointer still leads to its parent.
    if (eGroup* p = arrow->parent()) p->detachChild(arrow.get());
    arrow = nullptr;
  }
  if (eScene::current()) eScene::current()->removeUpdateListener(this);
  Gadget::end();
}
