/*
 * Moves its actor into the current scene's drawing order as a sky and keeps it centred on the
 * observer. At begin the actor goes either straight to the front of the scene or, when altDepthFar
 * is positive, into a depthless group that skies with the same far distance can share. Only that
 * second way sorts the actor's children and prepares its nodes. The gadget then registers as an
 * update listener, and postUpdate moves the actor after the observer until end removes the
 * registration.
 */
#include "effects/SkyManager.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "effects/shadowRoutines.h"
#include "engine/app/Application.h"
#include "engine/geometry/TriMesh.h"
#include "engine/levelcompile/ReloadTextures.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/render/AlternativeProjection.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eSkyManager, eSkyManager, &eSkyManager::classHandler)

namespace {
constexpr const char* SUN_NAME = "sun / sun";
constexpr const char* SUN_LAYER_NAME = "niebo_warstwa01 / sun";

// Searches depth first and tests a node before its children, so the node passed in can itself be
// the result. Null means that nothing below it matches.
eNode* findFirst(eNode* node, const eTypeInfo* type) {
  if (node->isKindOf(type)) return node;
  if (!node->isKindOf<eGroup>()) return nullptr;
  auto* group = static_cast<eGroup*>(node);
  for (int i = 0; i < group->childCount(); ++i)
    if (eNode* found = findFirst(group->child(i), type)) return found;
  return nullptr;
}

eNode* findNamed(eNode* node, const char* name) {
  if (node->name().equals(name)) return node;
  if (!node->isKindOf<eGroup>()) return nullptr;
  auto* group = static_cast<eGroup*>(node);
  for (int i = 0; i < group->childCount(); ++i)
    if (eNode* found = findNamed(group->child(i), name)) return found;
  return nullptr;
}

struct PrepareSky : eTraverseAction {
  int visit(eNode* node) override {
    prepareSkyNode(node);
    return CONTINUE;
  }
};
}  // namespace

void sortChildrenByName(eGroup* group) {
  // Child groups are finished first, so a nested '#' group already has its final name when this
  // group borrows a name or sorts.
  for (int i = 0; i < group->childCount(); ++i)
    if (group->child(i)->isKindOf<eGroup>()) sortChildrenByName(static_cast<eGroup*>(group->child(i)));
  // The name comes from the first child as it stands before the sort: a '#' group holding "b", "a"
  // becomes "b" and then holds "a", "b".
  if (group->name().c_str()[0] == '#' && group->childCount() > 0) group->setName(group->child(0)->name());
  // The array holds a reference to each child, which keeps it alive between detach and
  // attachChild.
  eArray<eRefPtr<eNode>> children;
  while (group->childCount() > 0) {
    children.append(eRefPtr<eNode>(group->child(0)));
    group->child(0)->detach();
  }
  // An insertion sort with a strict comparison, so children with equal names keep their order.
  for (int i = 1; i < children.count(); ++i)
    for (int k = i; k > 0 && strcmp(children[k]->name().c_str(), children[k - 1]->name().c_str()) < 0; --k) {
      eRefPtr<eNode> swap = children[k];
      children[k] = children[k - 1];
      children[k - 1] = swap;
    }
  for (auto& child : children) group->attachChild(child.get());
  for (auto& child : children) child.release();
  children.freeStorage();
}

void prepareSkyNode(eNode* node) {
  if (node->hasFlags(eNode::DRAW_PASS_D2))
    node->setDrawPassFlags((node->flags() & (eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_D3)) | eNode::DRAW_PASS_D1);
  if (node->isKindOf<eTriMesh>()) {
    auto* mesh = static_cast<eTriMesh*>(node);
    // A huge sphere and box, both centred on the origin, replace the real bounds. The bound is
    // marked static so that it stays as set here.
    mesh->setBound({{0, 0, 0}, eSkyManager::NEVER_CULLED_RADIUS});
    mesh->setStaticBound(true);
    const float r = eSkyManager::NEVER_CULLED_RADIUS;
    mesh->setBoxBound(eBox3{{-r, -r, -r}, {r, r, r}});
    mesh->setFlags(eSkyManager::SKY_NODE_FLAG);
    if (mesh->geoSet()) markSky(mesh->geoSet());
  }
  if (node->isKindOf<eGeometry>()) {
    auto* geometry = static_cast<eGeometry*>(node);
    if (eMaterial* material = geometry->material()) {
      // The geometry gets a clone, so the texture reload below does not touch a material that
      // other nodes still use. Two sky meshes that shared one material end up with one copy each.
      Cloner cloner;
      eMaterial* own = cloner.cloneAs(material);
      geometry->setMaterial(own);
      reloadTextures(geometry);
      own->uploadTextures();
    }
  }
}

eSkyManager::eSkyManager() = default;
eSkyManager::~eSkyManager() = default;

int eSkyManager::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("inheritObserverPos", offsetof(eSkyManager, inheritObserverPos), true);
    e->enumBoolProp("allowZMovement", offsetof(eSkyManager, allowZMovement), true);
    e->enumBoolProp("flushXRefManager", offsetof(eSkyManager, flushXRefManager), false);
    e->enumBoolProp("ignoreNonIdentityXform", offsetof(eSkyManager, ignoreNonIdentityXform), false);
    e->enumIntProp("masterLayer", offsetof(eSkyManager, masterLayer), 1);
    e->enumFloatProp("offset", offsetof(eSkyManager, offset), 0);
    e->enumFloatProp("altDepthFar", offsetof(eSkyManager, altDepthFar), -1);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

void eSkyManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::current();
  eTransform* p = actor->getParentTransform();
  // A parent transform that is not identity is only reported; begin carries on and moves the actor
  // out from under it.
  if (p && !p->local().isIdentity() && !ignoreNonIdentityXform) {
    const eSRP& srp = p->local();
    printf("parentXform->getSRP() = (%g, %g, %g, %g) (%g, %g, %g) %g\n", double(srp.rot.x), double(srp.rot.y),
           double(srp.rot.z), double(srp.rot.w), double(srp.pos.x), double(srp.pos.y), double(srp.pos.z),
           double(srp.scale));
    eScene* appScene = theApplication ? theApplication->getScene() : nullptr;
    warning("Parent transform is not identity.\n    -   parent trasnform of actor:           %p %s.\n    -   "
            "eApplication::current()->getScene(): %p %s.\n    -   eScene::current()->getScene():       %p %s.\n",
            static_cast<void*>(p), p->name().c_str(), static_cast<void*>(appScene),
            appScene ? appScene->name().c_str() : "", static_cast<void*>(scene), scene ? scene->name().c_str() : "");
  }
  if (scene && altDepthFar <= 0) {
    // Detaching drops the parent's reference, so this one keeps the actor alive until the scene
    // takes it.
    eRefPtr<eNode> keep(actor);
    actor->detach();
    scene->attachChild(actor, 0);
  } else if (scene && !(actor->parent() && actor->parent()->isKindOf<eDepthless>())) {
    eDepthless* group = nullptr;
    // A group is shared only if its type is exactly eDepthless and its far distance is equal. With
    // flushXRefManager set the sky gets a new group, which takes its list from the first proxy
    // below the actor.
    if (!flushXRefManager)
      for (int i = 0; i < scene->childCount() && !group; ++i)
        if (scene->child(i)->getTypeInfo() == eDepthless::staticTypeInfo() &&
            static_cast<eDepthless*>(scene->child(i))->farClip() == altDepthFar)
          group = static_cast<eDepthless*>(scene->child(i));
    if (!group) {
      group = new eDepthless;
      group->setFarClip(altDepthFar);
    }
    if (flushXRefManager)
      if (eNode* proxy = findFirst(actor, eXRefProxy::staticTypeInfo()))
        group->setXRefList(static_cast<eXRefProxy*>(proxy)->target());
    eRefPtr<eNode> keepGroup(group);
    // A reused group is detached as well, so that it returns to index 0 ahead of everything added
    // to the scene since.
    if (group->parent()) group->detach();
    scene->attachChild(group, 0);
    // The layer number leads the name because the group is ordered by name. Layer 2 under a parent
    // "sky" gives "2sky".
    if (p && p != static_cast<eNode*>(scene)) actor->setName(eString::format("%i", masterLayer) + p->name());
    eRefPtr<eNode> keep(actor);
    actor->detach();
    // Names run in descending order within the group: with "3a" and "1b" present, "2c" goes in at
    // index 1. They compare as text, so "10a" counts as lower than "2c".
    int at = group->childCount();
    for (int i = 0; i < group->childCount(); ++i)
      if (strcmp(group->child(i)->name().c_str(), actor->name().c_str()) < 0) {
        at = i;
        break;
      }
    group->attachChild(actor, at);
    // The sun is renamed before the sort, since its new name decides its place among its siblings.
    if (eNode* sun = findNamed(actor, SUN_NAME)) sun->setName(SUN_LAYER_NAME);
    sortChildrenByName(actor);
    opaqueDepthWrite = false;
    PrepareSky prepare;
    actor->accept(prepare);
    opaqueDepthWrite = true;
  }
  // From here postUpdate places the actor, so its own controller and regular updates are switched
  // off. The flag prevents a second registration if begin runs again.
  if (inheritObserverPos && scene && !m_registered) {
    actor->clearFlags(eNode::UPDATABLE);
    actor->setCtrl(nullptr);
    scene->addUpdateListener(this);
    m_registered = true;
  }
}

void eSkyManager::end() {
  if (m_registered) {
    if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
    m_registered = false;
  }
  Gadget::end();
}

void eSkyManager::postUpdate() {
  Actor* actor = owner();
  eObserver* observer = theApplication ? theApplication->getObserver() : nullptr;
  eScene* scene = eScene::current();
  if (!actor || !observer || !scene) return;
  ePoint3 c = observer->local().pos;
  // The offset pushes the sky along the view direction. An observer at (10, 20, 5) looking along x
  // with offset 3 gives (13, 20, 5); without z movement the actor's own height then replaces the
  // 5.
  if (offset != 0) c = c + observer->look() * offset;
  if (!allowZMovement) c.z = actor->local().pos.z;
  actor->setPosition(c);
  actor->invalidateBound();
  // The actor no longer takes part in regular updates, so it is updated here by hand with the
  // scene's own step and time.
  actor->update(&scene->anim(), scene->anim().lastStep(), scene->anim().outerTime(), nullptr, true);
}
