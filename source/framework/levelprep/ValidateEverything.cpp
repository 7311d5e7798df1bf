/*
 * Walks a node tree once from the top, handing down the parent's world transform and whether
 * something above is dynamic, and handing back up whether the node is dynamic itself. dispatch()
 * picks the visit by class, and dispatchChildren() turns each answer into the child's update flag.
 * A transform writes its own world before its children are visited, since they multiply by it.
 * m_root must be set before the walk, because visitPivot() treats the root differently from other
 * pivots.
 */
#include "framework/levelprep/ValidateEverything.h"

#include <cstdio>

#include "camera/Camera.h"
#include "effects/particles/ParticleEmiter.h"
#include "engine/geometry/AnimBillboard.h"
#include "engine/geometry/Billboard.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/model/ModelProxy.h"
#include "engine/render/Light.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/WorldSpaceGroup.h"
#include "engine/scene/XRef.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/SndEmiter.h"
#include "engine/spline/BezierSplineNode.h"
#include "framework/menu/Menu.h"

namespace {
// A proxy of this category is not taken as dynamic for want of loaded children; see visitProxy().
constexpr int32_t RESOLVED_CATEGORY = eProxy::CATEGORY_HERO;
constexpr const char* OBSERVER_TARGET = "$observer";
// Compared as whole names by isCameraMessage(); an action with a message outside this list keeps
// its camera as target.
const char* const CAMERA_MESSAGES[] = {
    "blend_to_camera",      "blend_to_camera_bidir_search", "blend_to_camera_fwd_search",
    "blend_to_camera_bkw_search", "cut_to_camera",         "cut_to_camera_bidir_search",
    "cut_to_camera_fwd_search",   "cut_to_camera_bkw_search", "cut_to_game_camera",
    "blend_to_game_camera", "look_at_quib",                 "look_at",
    "look_at_nothing"};

// Writes the previous world along with the current one, so the placement does not look like a
// movement since the last frame. The bound belonged to the old placement and has to be computed
// anew.
void writeWorld(eTransform* t, const eSRP& world) {
  t->setWorldSRP(world);
  t->setPreviousWorldSRP(world);
  t->invalidateBound();
}

bool isCameraMessage(const eString& message) {
  for (const char* m : CAMERA_MESSAGES)
    if (message.equals(m)) return true;
  return false;
}
}  // namespace

// The root has no parent to dispatch it, so its visit is chosen and its flag set here. A root that
// is no pivot is cast to eGroup without a check and must be one.
bool eValidateEverything::validateRoot(eNode* root) {
  m_root = root;
  const bool dynamic = root->isKindOf<ePivot>() ? visitPivot(root, eSRP::identity(), false)
                                                : visitGroup(root, eSRP::identity(), false);
  root->setFlags(eNode::UPDATABLE);
  return dynamic;
}

// A node stays dynamic when a controller can change its visibility or when more than one holder
// counts a reference to it.
bool eValidateEverything::leafRule(eNode* node) { return node->visibilityCtrl() || node->refCount() > 1; }

// The answer tells whether the node has a collision box, not whether the box was placed: it is
// also true for a node that is no geometry and for an invalid bound.
bool eValidateEverything::placeCollisionBox(eNode* node, const eSRP& parentWorld) {
  eALBox* box = node->getALBox();
  if (!box) return false;
  if (!node->isKindOf<eGeometry>()) return true;
  auto* geometry = static_cast<eGeometry*>(node);
  // The box is derived from the bound, so a dirty bound is computed first.
  if (geometry->isBoxBoundDirty()) {
    geometry->computeBoxBound();
    geometry->clearFlags(eNode::BOX_DIRTY);
  }
  const eBox3& local = geometry->boxBound();
  // A bound with max.x below min.x counts as invalid: the box then stays as it is and the node is
  // reported.
  if (local.max.x >= local.min.x) {
    const eBox3 b = parentWorld.toMatrix().transformBox(local);
    box->setBox(eALBoxCoords{{b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z}});
  } else {
    printf("WARNING: invalid box bound for [%s]: %s\n", node->getTypeInfo()->name, node->name().c_str());
  }
  return true;
}

bool eValidateEverything::visitSphNode(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  return visitGeometry(node, parentWorld, parentDynamic);
}

// Invalidates the bound first, so that the collision box is placed from a newly computed one.
bool eValidateEverything::visitCylNode(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  static_cast<eGeometry*>(node)->invalidateBoxBound();
  return visitGeometry(node, parentWorld, parentDynamic);
}

// The parent's movement counts only for geometry with a collision box, which has to follow in
// world space. An unshared mesh without box and visibility controller answers false even below a
// moving pivot.
bool eValidateEverything::visitGeometry(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  if (placeCollisionBox(node, parentWorld)) return parentDynamic || leafRule(node);
  return leafRule(node);
}

bool eValidateEverything::bakeConstantController(eTransform* transform) {
  eSRPCtrl* ctrl = transform->getCtrl();
  if (!ctrl) return false;
  if (ctrl->isAnimated()) return true;
  // The constant value is read before the controller is detached, since the transform may be its
  // last holder.
  transform->setSRP(ctrl->evaluate(0));
  transform->invalidateBound();
  transform->setCtrl(nullptr);
  return false;
}

// The bake's answer is not needed here: a pivot other than the root is dynamic anyway, and the
// root's flag is set by whoever starts the walk.
bool eValidateEverything::visitPivot(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  auto* pivot = static_cast<ePivot*>(node);
  bakeConstantController(pivot);
  // The initial transform replaces the local one, including a value just baked from a controller.
  pivot->setSRP(pivot->initialSRP());
  eSRP world = pivot->local();
  // Without inheritance the local transform already is the world transform.
  if (pivot->hasSRPInheritance()) world.multiply(parentWorld);
  writeWorld(pivot, world);
  if (eALBox* box = pivot->getALBox()) box->setCenter(world.pos);
  // The root is exempt, because its answer is handed down: a dynamic root would make every
  // transform below it dynamic.
  const bool dynamic = node != m_root;
  const bool children = dispatchChildren(pivot, world, parentDynamic || dynamic);
  return dynamic || children;
}

// visitPivot() passes parentDynamic to the children but leaves it out of its own answer, so the
// script is counted once more here.
bool eValidateEverything::visitActor(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  const bool scripted = static_cast<Actor*>(node)->script() != nullptr;
  return visitPivot(node, parentWorld, parentDynamic || scripted) || scripted;
}

// Placed like any transform, but the observer and what hangs below it are dynamic whatever that
// visit answers.
bool eValidateEverything::visitObserver(eNode* node, const eSRP& parentWorld, bool) {
  visitTransform(node, parentWorld, true);
  return true;
}

bool eValidateEverything::visitMenu(eNode* node, const eSRP& parentWorld, bool) {
  dispatchChildren(static_cast<eGroup*>(node), parentWorld, true);
  return true;
}

bool eValidateEverything::visitWSGroup(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  return visitGroup(node, parentWorld, parentDynamic);
}

bool eValidateEverything::visitSndEmiter(eNode* node, const eSRP& parentWorld, bool) {
  visitTransform(node, parentWorld, true);
  return true;
}

// Unlike leafRule(), this does not count shared references, and a moving parent makes no
// difference either.
bool eValidateEverything::visitLight(eNode* node, const eSRP&, bool) { return node->visibilityCtrl() != nullptr; }

bool eValidateEverything::visitParticleEmiter(eNode* node, const eSRP& parentWorld, bool) {
  dispatchChildren(static_cast<eGroup*>(node), parentWorld, true);
  return true;
}

// A billboard that is not full counts as turning, and its children are then visited as dynamic
// too.
bool eValidateEverything::visitBillboard(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  const bool turning = !static_cast<eBillboard*>(node)->isFull();
  const bool dynamic = visitTransform(node, parentWorld, parentDynamic || turning);
  return turning || dynamic;
}

bool eValidateEverything::visitTransform(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  auto* t = static_cast<eTransform*>(node);
  // Baking can change the local transform, so it comes before local() is read.
  const bool animated = bakeConstantController(t);
  eSRP world = t->local();
  world.multiply(parentWorld);
  writeWorld(t, world);
  const bool moving = parentDynamic || animated;
  // Kept out of the final expression, where a true left side would skip the children altogether.
  const bool children = dispatchChildren(t, world, moving);
  return moving || children;
}

void eValidateEverything::redirectCameraActions(eActionTable& table) {
  for (int i = 0; i < table.count(); ++i) {
    eAction& action = table.at(i);
    eRefCounter* target = action.target();
    if (!target || !target->isKindOf<eCamera>() || !isCameraMessage(action.message())) continue;
    // Holds the camera while the action's target is replaced, in case the action had the last
    // reference; the camera then travels on as the parameter.
    eRefPtr<eRefCounter> camera(target);
    action.setTargetName(OBSERVER_TARGET);
    action.setParameter(camera.get());
  }
}

// Both action tables are redirected before the sensor box is placed with the parent's world. A
// zone is dynamic in every case.
bool eValidateEverything::visitBoxZone(eNode* node, const eSRP& parentWorld, bool) {
  auto* zone = static_cast<eBoxZone*>(node);
  redirectCameraActions(zone->enterActions());
  redirectCameraActions(zone->leaveActions());
  zone->placeBox(parentWorld);
  return true;
}

bool eValidateEverything::visitSplineNode(eNode*, const eSRP&, bool) { return false; }

// A proxy is loose when it has no children or is not loaded, unless its category exempts it, and
// its subtree is then visited as dynamic. A loaded one with children moves only with its parent or
// its own controller.
bool eValidateEverything::visitProxy(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  auto* proxy = static_cast<eProxy*>(node);
  const bool resolved = proxy->childCount() > 0 && proxy->isLoaded();
  const bool loose = !resolved && proxy->category() != RESOLVED_CATEGORY;
  return visitTransform(node, parentWorld, parentDynamic || loose);
}

bool eValidateEverything::visitXRefProxy(eNode* node, const eSRP&, bool) { return leafRule(node); }

bool eValidateEverything::visitAnimBillboardProxy(eNode* node, const eSRP&, bool) { return leafRule(node); }

bool eValidateEverything::visitXRefManager(eNode* node, const eSRP&, bool) {
  auto* manager = static_cast<eXRefManager*>(node);
  for (int i = 0; i < manager->targetCount(); ++i) {
    eScene* root = manager->target(i)->root();
    if (!root) continue;
    // Each target scene gets a walker of its own, so that visitPivot() sees the target's root as
    // the root and this walk keeps its m_root. The answer is dropped, as the targets do not make
    // the manager dynamic.
    eValidateEverything target;
    target.m_root = root;
    target.visitPivot(root, eSRP::identity(), false);
    root->setFlags(eNode::UPDATABLE);
  }
  return false;
}

bool eValidateEverything::visitModelProxy(eNode*, const eSRP&, bool) { return true; }

bool eValidateEverything::visitGroup(eNode* node, const eSRP& parentWorld, bool parentDynamic) {
  const bool children = dispatchChildren(static_cast<eGroup*>(node), parentWorld, parentDynamic);
  return children || leafRule(node);
}

// The first match wins and isKindOf accepts base classes, so a derived class must be tested before
// its base: Actor before ePivot, eProxy before eTransform. An unknown class answers true, which
// keeps the node updated.
bool eValidateEverything::dispatch(eNode* c, const eSRP& w, bool d, bool* known) {
  *known = true;
  if (c->isKindOf<Actor>()) return visitActor(c, w, d);
  if (c->isKindOf<eXRefProxy>()) return visitXRefProxy(c, w, d);
  if (c->isKindOf<eAnimBillboardProxy>()) return visitAnimBillboardProxy(c, w, d);
  if (c->isKindOf<eProxy>()) return visitProxy(c, w, d);
  if (c->isKindOf<eXRefManager>()) return visitXRefManager(c, w, d);
  if (c->isKindOf<eMenu>()) return visitMenu(c, w, d);
  if (c->isKindOf<eParticleEmiter>()) return visitParticleEmiter(c, w, d);
  if (c->isKindOf<eSndEmiter>()) return visitSndEmiter(c, w, d);
  if (c->isKindOf<eObserver>()) return visitObserver(c, w, d);
  if (c->isKindOf<ePivot>()) return visitPivot(c, w, d);
  if (c->isKindOf<eBillboard>()) return visitBillboard(c, w, d);
  if (c->isKindOf<eTransform>()) return visitTransform(c, w, d);
  if (c->isKindOf<eWSGroup>()) return visitWSGroup(c, w, d);
  if (c->isKindOf<eGroup>()) return visitGroup(c, w, d);
  if (c->isKindOf<eBoxZone>()) return visitBoxZone(c, w, d);
  if (c->isKindOf<eCylNode>()) return visitCylNode(c, w, d);
  if (c->isKindOf<eSphNode>()) return visitSphNode(c, w, d);
  if (c->isKindOf<eGeometry>()) return visitGeometry(c, w, d);
  if (c->isKindOf<eLight>()) return visitLight(c, w, d);
  if (c->isKindOf<eBezierSplineNode>()) return visitSplineNode(c, w, d);
  if (c->isKindOf<eModelProxy>()) return visitModelProxy(c, w, d);
  *known = false;
  return true;
}

bool eValidateEverything::dispatchChildren(eGroup* group, const eSRP& parentWorld, bool parentDynamic) {
  bool any = false;
  for (int i = 0; i < group->childCount(); ++i) {
    eNode* child = group->child(i);
    bool known = true;
    const bool dynamic = dispatch(child, parentWorld, parentDynamic, &known);
    if (!known) printf("unrecognized node[%s]: %s\n", child->getTypeInfo()->name, child->name().c_str());
    if (dynamic)
      child->setFlags(eNode::UPDATABLE);
    else
      child->clearFlags(eNode::UPDATABLE);
    // The child has been visited by now, so a dynamic sibling before it does not cut the walk
    // short.
    any = any || dynamic;
  }
  return any;
}

bool validateScene(eNode* root) {
  if (!root) return false;
  eValidateEverything validate;
  return validate.validateRoot(root);
}
