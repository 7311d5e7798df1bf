/*
 * Creates an actor from a named prototype and attaches it in one of three ways: in a shared scene
 * group, in the place of a target node, or under the target. The begin step loads the actor and
 * picks the way; the flags that choose it are read again by end, restart and update, so they
 * should stay the same while the state runs. Replacing a target also takes over its placement
 * controllers and may gather collision boxes into a common group. Later messages detach, move or
 * billboard the actor, or pass messages on to it.
 */
#include "engine/gadgets/AddPowerUp.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/geometry/Geometry.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(eAddPowerUp, eAddPowerUp, &eAddPowerUp::classHandler)

namespace {
eAddPowerUp* self(eObject* object) { return static_cast<eAddPowerUp*>(object); }

ScriptCell nativeGetTarget(eObject* object, ScriptCell) { return cellFromObject(self(object)->powerUp()); }

// Uses the node's own scale if it is a transform, otherwise that of the nearest transform above
// it, and 1 if there is none.
float nearestTransformScale(eNode* node) {
  eTransform* t = node->isKindOf<eTransform>() ? static_cast<eTransform*>(node) : node->getParentTransform();
  return t ? t->world().scale : 1;
}

// The search starts at the parent, so an actor is not counted as its own ancestor.
bool hasActorAncestor(const eNode* node) {
  for (const eGroup* g = node->parent(); g; g = g->parent())
    if (g->isKindOf<Actor>()) return true;
  return false;
}

// A node counts as part of its own subtree.
bool isInSubtree(const eNode* node, const eNode* root) {
  for (; node; node = node->parent())
    if (node == root) return true;
  return false;
}

// Grows the first box to cover both. On one axis, 0 to 2 joined with -1 to 1 becomes -1 to 2.
void unionBox(eALBoxCoords& into, const eALBoxCoords& box) {
  for (int axis = 0; axis < 3; ++axis) {
    into.v[axis] = std::min(into.v[axis], box.v[axis]);
    into.v[axis + 3] = std::max(into.v[axis + 3], box.v[axis + 3]);
  }
}

// True when the group itself has something that changes over time: a visibility controller or an
// animated placement.
bool needsUpdateAsSoleParent(const eGroup* g) {
  if (g->visibilityCtrl()) return true;
  const eSRPCtrl* c = g->isKindOf<eTransform>() ? static_cast<const eTransform*>(g)->getCtrl() : nullptr;
  return c && c->isAnimated();
}

// Unions the collision boxes of the subtree into the coordinates and takes them from their nodes.
void gatherBoxes(eNode* node, eALBoxCoords& into) {
  if (eALBox* box = node->getALBox()) {
    unionBox(into, box->getBox());
    // The box is read and unregistered while the node still holds it, and only then removed from
    // the node.
    box->unregister();
    node->setALBox(nullptr);
  }
  if (node->isKindOf<eGeometry>() && !node->visibilityCtrl()) {
    node->clearFlags(eNode::UPDATABLE);
    eGroup* parent = node->parent();
    // Geometry without a visibility controller stops being updated. If it was the only child of a
    // group that is itself animated, the group is marked instead, so that its own changes still
    // get updates.
    if (parent && parent->childCount() == 1 && needsUpdateAsSoleParent(parent)) parent->setFlags(eNode::UPDATABLE);
  }
  if (!node->isKindOf<eGroup>()) return;
  auto* g = static_cast<eGroup*>(node);
  for (int i = 0; i < g->childCount(); ++i) gatherBoxes(g->child(i), into);
}

// Sets the current, world and initial placements together, so that none of them keeps an older
// value.
void placeAll(Actor* a, const eSRP& srp) {
  a->setSRP(srp);
  a->setWorldSRP(srp);
  a->setInitialSRP(srp);
}
}  // namespace

eAddPowerUp::eAddPowerUp() = default;
eAddPowerUp::~eAddPowerUp() = default;

void eAddPowerUp::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_billboarding = false;
  if (!actor) return;
  const eString none;
  const eString nodeName = state ? state->getGadgetStringProp(this, "nodeName", none) : none;
  const eString powerUpName = state ? state->getGadgetStringProp(this, "powerUpName", none) : none;
  if (powerUpName.length() == 0) {
    printf("b: nodeName or powerUpName not initialized correctly\nActor: %s\n", actor->name().c_str());
    return;
  }
  // An empty node name makes the actor itself the target.
  m_target = nodeName.length() == 0 ? static_cast<eNode*>(actor) : actor->findByName(nodeName);
  // A missing target is accepted only for the scene group, which does not use one. The other two
  // ways use m_target without a null check.
  if (!m_target && !m_attachToSceneRoot) error("Not such node '%s'", nodeName.c_str());
  m_powerUp = getActorPrototype(powerUpName);
  // Without a prototype the gadget stays idle; the code that runs later tests m_powerUp for this.
  if (!m_powerUp) return;
  loadProxyObjects(m_powerUp.get(), ALL_PROXY_CATEGORIES, 0);
  // Attaching to the scene wins if both flags are set.
  if (m_attachToSceneRoot)
    attachToSceneGroup();
  else if (m_reattachToParentSpace)
    reattachInPlaceOfTarget();
  else
    hangUnderTarget();
}

void eAddPowerUp::attachToSceneGroup() {
  m_powerUp->begin();
  eScene* scene = eScene::current();
  if (!scene) return;
  eNode* found = scene->findByName(SCENE_GROUP_NAME);
  m_sceneGroup = found && found->isKindOf<eGroup>() ? static_cast<eGroup*>(found) : nullptr;
  if (!m_sceneGroup) {
    m_sceneGroup = new eGroup(SCENE_GROUP_NAME, nullptr);
    eNode* anchor = scene->findByName(SCENE_ANCHOR_NAME);
    // The new group is given the index one below the anchor's: an anchor at 3 gives 2. With no
    // anchor directly under the scene, or one at index 0, the value is -1, the same as giving no
    // position.
    const int at = anchor && anchor->parent() == scene ? scene->indexOfChild(anchor) - 1 : -1;
    scene->attachChild(m_sceneGroup, at >= 0 ? at : -1);
  }
  placeAll(m_powerUp.get(), eSRP::identity());
  m_sceneGroup->attachChild(m_powerUp.get());
  m_sceneGroup->setFlags(eNode::ENABLED);
}

void eAddPowerUp::hangUnderTarget() {
  eSRP srp = eSRP::identity();
  // Cancels the target's scale: at world scale 2 the actor gets 0.5 and so appears at its own
  // size.
  srp.scale = 1 / nearestTransformScale(m_target.get());
  placeAll(m_powerUp.get(), srp);
  m_powerUp->begin();
  m_powerUp->setName(POWER_UP_NAME);
  // A target that cannot hold children leaves the actor begun and placed but without a parent.
  if (m_target->isKindOf<eGroup>()) static_cast<eGroup*>(m_target.get())->attachChild(m_powerUp.get());
}

void eAddPowerUp::reattachInPlaceOfTarget() {
  if (!m_target->isKindOf<eTransform>()) error("node : '%s' is not transform.", m_target->name().c_str());
  auto* t = static_cast<eTransform*>(m_target.get());
  eGroup* g = t->parent();
  if (!g) return;
  // The index is taken while the target is still in the group. It later positions both the actor
  // and the collision group.
  const int i = g->indexOfChild(t);
  eTransform* space = g->isKindOf<eTransform>() ? static_cast<eTransform*>(g) : g->getParentTransform();
  eSRP w = t->world();
  if (!m_useXformScale) w.scale = 1;
  m_powerUp->setWorldSRP(w);
  eSRP local = w;
  // Converts the world placement to the parent's space, so the actor appears where the target
  // stood. With no transform above, local and world are the same.
  if (space) local.multiplyInverse(space->world());
  m_powerUp->setSRP(local);
  m_powerUp->setInitialSRP(local);
  sharePlacementCtrl(t);
  m_powerUp->setName(POWER_UP_NAME);
  // Inserted just after the target, which is detached below. For a target at index 2 the actor
  // goes to 3, then moves down to 2.
  g->attachChild(m_powerUp.get(), i + 1);
  beginScene(m_powerUp.get());
  // Restarted on the owner's clock, whereas restart() uses the actor's own.
  m_powerUp->restart(&owner()->anim());
  g->detachChild(t);
  collectCollisionBoxes(g, i);
}

// Lets the new actor follow the target's animation by building a combined controller from the same
// scale, rotation and position controllers. The target's controller is also kept in
// m_placementCtrl, from which update reads the scale while billboarding.
void eAddPowerUp::sharePlacementCtrl(eTransform* t) {
  eSRPCtrl* c = t->getCtrl();
  if (!c) return;
  if (c->isKindOf<eMultiCtrl<eSRP>>()) {
    auto* multi = static_cast<eMultiCtrl<eSRP>*>(c);
    if (multi->subCtrls.count() > 1) warning("More than one track in multiCtrl : %d.", multi->subCtrls.count());
    // Only the first track of a multiple controller is used; an empty one leaves the actor without
    // a shared controller.
    c = multi->subCtrls.count() > 0 ? multi->subCtrls[0].get() : nullptr;
    if (!c) return;
  }
  // Other kinds of controller have no separate parts to share, so they give a warning and the
  // actor keeps its fixed placement.
  if (!c->isKindOf<eSRPCombineCtrl>()) {
    warning("reattachToParentSpace : unsupported controler : '%s'", c->getTypeInfo()->name);
    return;
  }
  auto* combine = static_cast<eSRPCombineCtrl*>(c);
  m_powerUp->setCtrl(new eSRPCombineCtrl(combine->scaleCtrl.get(), combine->rotationCtrl.get(),
                                         combine->positionCtrl.get()));
  m_powerUp->setFlags(ePivot::RELATIVE_CTRL);
  m_placementCtrl = combine;
}

void eAddPowerUp::collectCollisionBoxes(eGroup* g, int i) {
  Actor* me = owner();
  // Applies only to an actor that has no box of its own and is not inside another actor.
  if (me->getALBox() || hasActorAncestor(me)) return;
  const eString name = eString(COLLISION_GROUP_PREFIX) + me->name();
  eNode* boxed = findNodeWithALBox(me);
  // The name is built from the actor's name, so a group made earlier for the same actor is
  // recognised and reused instead of making another.
  eGroup* n = boxed && boxed->name() == name && boxed->isKindOf<eGroup>() ? static_cast<eGroup*>(boxed) : nullptr;
  if (!n) {
    eALBox* own = m_powerUp->getALBox();
    if (!own) error("target[%s]\"%s\" has no ALBox.", m_powerUp->getScriptName(false).c_str(),
                    m_powerUp->getFullName().c_str());
    // The union starts from the new actor's box, so it must have one. gatherBoxes then adds the
    // boxes below the owner and strips them from their nodes, leaving the group's box to stand for
    // them.
    eALBoxCoords box = own->getBox();
    gatherBoxes(me, box);
    n = new eGroup(name, nullptr);
    g->attachChild(n, i + 1);
    n->setALBox(new eALBox(n, box));
    // A target inside the actor puts the group there too; the actor cannot move under its own child.
    if (!isInSubtree(n, me)) {
      me->detach();
      n->attachChild(me);
    }
  }
  // Tested again because gatherBoxes has already taken this box if the actor hangs somewhere below
  // the owner.
  if (m_powerUp->getALBox()) {
    m_powerUp->getALBox()->unregister();
    m_powerUp->setALBox(nullptr);
  }
  m_powerUp->detach();
  // Moved from its place beside the group to the front of the group's children.
  n->attachChild(m_powerUp.get(), 0);
}

void eAddPowerUp::end() {
  if (m_powerUp) {
    // The actor is ended while it is still attached, then detached, and its reference is dropped
    // last.
    endScene(m_powerUp.get());
    if (m_powerUp->parent()) m_powerUp->detach();
  }
  m_powerUp = nullptr;
  m_placementCtrl = nullptr;
  // After a replacement the reference to the detached target is kept until the next begin assigns
  // a new one.
  if (!m_reattachToParentSpace) m_target = nullptr;
  m_sceneGroup = nullptr;
  Gadget::end();
}

void eAddPowerUp::restart() {
  m_billboarding = false;
  // Only the way that hangs the actor under its target is rebuilt here; the others just lose
  // billboarding.
  if (m_reattachToParentSpace || m_attachToSceneRoot || !m_powerUp || !m_target) return;
  // Undoes an earlier "detach" message, which switched inheritance off and left a world placement
  // in the local one.
  m_powerUp->setFlags(ePivot::SRP_INHERITANCE);
  eSRP srp = eSRP::identity();
  srp.scale = 1 / nearestTransformScale(m_target.get());
  m_powerUp->setSRP(srp);
  if (m_powerUp->parent()) m_powerUp->detach();
  if (m_target->isKindOf<eGroup>()) static_cast<eGroup*>(m_target.get())->attachChild(m_powerUp.get());
  m_powerUp->restart(&m_powerUp->anim());
}

void eAddPowerUp::update(eAnimate*) {
  if (!m_reattachToParentSpace || !m_billboarding || !m_powerUp) return;
  const eTransform* observer = theGadgetHost().getObserverNode();
  if (!observer) return;
  // Turns the actor to the observer's rotation. The world rotation is set directly, and the local
  // one has the parent's rotation taken out, so that both describe the same facing; without a
  // parent they are equal.
  const eQuat view = observer->world().rot;
  eSRP world = m_powerUp->world();
  world.rot = view;
  m_powerUp->setWorldSRP(world);
  const eTransform* parent = m_powerUp->getParentTransform();
  eQuat local = parent ? view.multiplyConjugate(parent->world().rot) : view;
  m_powerUp->setRotation(local.normalize());
  // The scale still follows the replaced target's controller, read at the actor's own outer time.
  if (m_placementCtrl) m_powerUp->setScale(m_placementCtrl->evaluate(m_powerUp->anim().outerTime()).scale);
}

bool eAddPowerUp::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isTargetVisible"))
    return m_powerUp && m_powerUp->hasFlags(eNode::ENABLED) && m_powerUp->hasFlags(eNode::SHOWN);
  return Gadget::status(name, argument);
}

int eAddPowerUp::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStringProp("nodeName", Property::APPLY_POLL, "");
    e->enumStringProp("powerUpName", Property::APPLY_POLL, "");
    e->enumMessage("detach", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("reattachToParentSpace", offsetof(eAddPowerUp, m_reattachToParentSpace), false);
    e->enumBoolProp("useXformScale", offsetof(eAddPowerUp, m_useXformScale), false);
    e->enumBoolProp("attachToSceneRoot", offsetof(eAddPowerUp, m_attachToSceneRoot), false);
#pragma GCC diagnostic pop
    e->enumStatus("isTargetVisible", nullptr);
    e->enumMessage("forward", eString2::staticTypeInfo());
    e->enumMessage("enableBillboarding", nullptr);
    e->enumMessage("disableBillboarding", nullptr);
    e->enumMessage("enableAtXform", eTransform::staticTypeInfo());
    e->enumSimpleProc("getTarget", &nativeGetTarget, staticTypeInfo(), nativeSignature(TYPE_NODE));
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eAddPowerUp>()) return defaultClassHandler(object, msg);
  eAddPowerUp* p = self(object);
  // Handled before the check for an actor, so billboarding can be switched even when there is
  // none.
  if (msg->is("enableBillboarding") || msg->is("disableBillboarding")) {
    p->m_billboarding = msg->is("enableBillboarding");
    return 1;
  }
  Actor* powerUp = p->m_powerUp.get();
  if (!powerUp) return -1;
  if (msg->is("detach")) {
    // The world placement is copied into the local one before inheritance is switched off, so the
    // actor stays at its position and rotation and stops following its parent. Its scale goes back
    // to 1.
    eSRP srp = powerUp->world();
    srp.scale = 1;
    powerUp->setSRP(srp);
    powerUp->clearFlags(ePivot::SRP_INHERITANCE);
    return 1;
  }
  eRefCounter* v = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  if (msg->is("forward") && v && v->isKindOf<eString2>()) {
    eRefPtr<eMsg> forwarded(new eMsg(static_cast<eString2*>(v)->getValue()));
    // The original sender is kept if there is one, so the receiver sees who asked; otherwise the
    // gadget sends.
    eObject* from = msg->sender() ? msg->sender() : p;
    from->sendMsg(powerUp, forwarded.get());
    return 1;
  }
  if (msg->is("enableAtXform") && v && v->isKindOf<eTransform>()) {
    eSRP srp = eSRP::identity();
    // Takes over the position alone; rotation and scale become identity whatever the given
    // transform has.
    srp.pos = static_cast<eTransform*>(v)->world().pos;
    powerUp->setSRP(srp);
    powerUp->setWorldSRP(srp);
    p->sendMsgByName(powerUp, "startActivity");
    return 1;
  }
  return -1;
}
