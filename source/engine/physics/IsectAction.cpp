/*
 * Runs a scene query over a list of colliders and decides which nodes and shapes are tested.
 * traverseColliders passes the action to a collider through acceptIsect; the visit methods then
 * take it down through groups, transforms and actors, and meshes go on to walkMeshTree. A hit
 * travels in m_colliderHit rather than in the return value, and traverseColliders gathers it into
 * m_resultHit. takeNodeTransform has to run before toLocalSpace, which uses the stored transform
 * to bring the query's bounds into m_localBox.
 */
#include "engine/physics/IsectAction.h"

#include "engine/physics/BoxTreeWalk.h"

#include <cmath>

#include "core/platform/Log.h"
#include "engine/gadgets/Collision.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Pivot.h"
#include "engine/script/runtime/Actor.h"

int eColliderList::count() const { return m_mgr ? m_mgr->boxCount() : m_box->colliders().count(); }

eNode* eColliderList::at(int i) const {
  if (!m_mgr) return m_box->colliders()[i];
  eALBox* box = m_mgr->boxAt(i);
  return box ? box->owner() : nullptr;
}

int32_t surfaceCodeOf(const eNode* node) {
  if (!node || !node->isKindOf<eGeometry>()) return 0;
  const eMaterial* m = static_cast<const eGeometry*>(node)->material();
  return m ? m->surface().word : 0;
}

namespace {
// A collider with its own box is visited on its own, so a disabled group above it must hide it here.
bool underDisabledGroup(const eNode* node) {
  const eGroup* parent = node->parent();
  return parent && parent->isSubtreeDisabled();
}
}  // namespace

int eIsectAction::visit(eNode* node) { return node->acceptIsect(*this); }

// Only the flag is set here; visitGroup and traverseColliders stop on the flag, so GO_ON does not
// keep them going after a hit.
int eIsectAction::onNodeHit(const ePoint3&) {
  m_colliderHit = true;
  return GO_ON;
}

int eIsectAction::onTriangleHit(const ePoint3&, eNode*, int32_t, const ePoint4&) {
  m_colliderHit = true;
  return GO_ON;
}

int eIsectAction::visitNode(eNode*) { return GO_ON; }
int eIsectAction::visitGeometry(eGeometry*) { return GO_ON; }
int eIsectAction::visitGeoEdge(eGeoEdge*) { return GO_ON; }

int eIsectAction::visitTriMesh(eTriMesh* mesh) {
  int r = testMeshGeometry(mesh);
  notifyHitListener(mesh);
  return r;
}

int eIsectAction::visitGroup(eGroup* group) {
  if (int r = rejectGroup(group)) return r;
  for (int i = 0; i < group->childCount(); ++i) {
    eNode* child = group->child(i);
    // A child with its own box is visited as a collider in its own right, so descending into it
    // here would test it twice.
    if (child->getALBox()) continue;
    int r = child->acceptIsect(*this);
    // A hit ends the group even if the child answered GO_ON. FINISHED without a hit, as a filter
    // gives, ends only that child, and its siblings are still visited.
    if (m_colliderHit && !m_findAll) return r;
    if (r == ABANDON) return ABANDON;
  }
  return GO_ON;
}

int eIsectAction::visitTransform(eTransform* transform) { return visitGroup(transform); }
int eIsectAction::visitPivot(ePivot* pivot) { return visitTransform(pivot); }

int eIsectAction::visitActor(Actor* actor) {
  if (int r = rejectActor(actor)) return r;
  Actor* previous = m_currentActor;
  m_currentActor = actor;
  // An earlier hit is set aside so that the listener is told this actor's own result, and put back
  // afterwards so that it is not lost.
  const bool keptHit = m_colliderHit && actor->getALBox();
  if (keptHit) m_colliderHit = false;
  int r = actor->testCollisionGadgets(*this);
  if (r == GO_ON) r = visitPivot(actor);
  notifyHitListener(actor);
  if (keptHit) m_colliderHit = true;
  // Restoring the outer actor keeps notifyHitListener right for whatever follows a nested actor.
  m_currentActor = previous;
  return r;
}

int eIsectAction::visitCylNode(eCylNode*) { return GO_ON; }
int eIsectAction::visitSphNode(eSphNode*) { return GO_ON; }

int eIsectAction::visitForest(eForest* forest) {
  auto* cylinder = static_cast<eCylNode*>(forest->collisionNode());
  if (!cylinder) return GO_ON;
  eBox3 b;
  getBounds(b);
  const float half = (b.max - b.min).length() * 0.5f;
  const ePoint3 c = (b.min + b.max) * 0.5f;
  // A sphere test drops distant trees before the cylinder is placed. With radius 3 and height 4
  // rho is 5; a tree of scale 2 and a query half-diagonal of 1 give a reach of 11, so a tree 12
  // away is skipped.
  const float rho = std::sqrt(cylinder->radius() * cylinder->radius() + cylinder->height() * cylinder->height());
  for (int i = 0; i < forest->treeCount(); ++i) {
    const eForestTree& tree = forest->getTree(i);
    const float reach = half + std::fabs(tree.scale) * rho;
    if (reach * reach < (c - tree.position).squaredLength()) continue;
    visitForestInstance(forest, i);
    if (m_colliderHit && !m_findAll) return FINISHED;
  }
  return GO_ON;
}

// All trees share one collision cylinder, so its holder is moved to the tree before the test and
// stays there afterwards. The world SRP is set as well because takeNodeTransform reads that one.
int eIsectAction::visitForestInstance(eForest* forest, int i) {
  eNode* cylinder = forest->collisionNode();
  eTransform* holder = cylinder->getParentTransform();
  if (holder) {
    const eSRP srp = forest->getTree(i).srp();
    holder->setSRP(srp);
    holder->setWorldSRP(srp);
  }
  return cylinder->acceptIsect(*this);
}

int eIsectAction::visitAsNode(eNode* node) { return visitNode(node); }
int eIsectAction::visitCylinderShape(eCollisionCylinder*) { return GO_ON; }
int eIsectAction::visitSphereShape(eCollisionSphere*) { return GO_ON; }

int eIsectAction::visitGeometryHolder(eCollisionMesh* gadget) {
  return gadget->mesh() ? testMeshGeometry(gadget->mesh()) : GO_ON;
}

bool eIsectAction::traverseColliders(const eColliderList& list) {
  ++frameCounters.colliderWalks;
  m_resultHit = false;
  m_currentActor = nullptr;
  const int n = list.count();
  for (int i = 0; i < n; ++i) {
    eNode* node = list.at(i);
    if (!node || !admitsCollider(node) || underDisabledGroup(node)) continue;
    ++frameCounters.collidersVisited;
    m_currentBox = node->getALBox();
    m_colliderHit = false;
    int r = node->acceptIsect(*this);
    // The hit is checked before the result, so ABANDON matters only for a collider that was not
    // hit. With m_findAll set, neither ends the walk.
    if (m_colliderHit) {
      m_resultHit = true;
      if (!m_findAll) break;
    } else if (r == ABANDON && !m_findAll) {
      break;
    }
  }
  m_currentBox = nullptr;
  return m_resultHit;
}

bool eIsectAction::takeNodeTransform(eNode* node) {
  const eTransform* t = node->getParentTransform();
  m_nodeTransform = t ? t->world() : eSRP::identity();
  return std::fabs(m_nodeTransform.scale) >= MIN_COLLIDABLE_SCALE;
}

void badBoxTree(const eTriMesh* mesh, const char* fault, int32_t value, int32_t record, int32_t limit) {
  eFatal("box tree of mesh '%s': %s %i at record %i (limit %i)", mesh->name().c_str(), fault, int(value),
         int(record), int(limit));
}

int eIsectAction::testMeshGeometry(eTriMesh* mesh) { return walkMeshTree(*this, mesh); }

// The result is an axis-aligned box around the transformed bounds, so under a rotation it can be
// larger than the query. It serves to reject, not to prove a hit.
void eIsectAction::toLocalSpace() {
  eBox3 bounds;
  getBounds(bounds);
  m_localBox = m_nodeTransform.toInverseMatrix().transformBox(bounds);
}

int eIsectAction::rejectNode(eNode* node) {
  if (!node->hasFlags(eNode::ENABLED) || node == m_ignoredNode || !node->isCollidable()) return FINISHED;
  // One shared bit is enough to hide a node: mask 6 against an exclude mask of 4 is rejected.
  return (node->collisionMask() & m_excludeMask) != 0 ? FINISHED : GO_ON;
}

int eIsectAction::rejectGeometry(eTriMesh* mesh) {
  if (mesh->hasFlags(eTriMesh::NO_COLLISION)) return FINISHED;
  if (mesh->material() && mesh->material()->surface().word == PRECIPICE_CODE) return FINISHED;
  return rejectNode(mesh);
}

int eIsectAction::rejectActor(Actor* actor) { return rejectNode(actor); }

namespace {
// The node's box is compared in the space of its parent transform. A vanishing scale is rejected
// first, since toLocalSpace inverts that transform.
template <typename Shape>
int rejectShapeNode(eIsectAction& action, Shape* node) {
  if (int r = action.rejectNode(node)) return r;
  if (!action.takeNodeTransform(node)) return eIsectAction::FINISHED;
  action.toLocalSpace();
  eBox3 box = eBox3::empty();
  node->getBoxBound(box);
  return box.intersects(action.localBox()) ? eIsectAction::GO_ON : eIsectAction::FINISHED;
}
}  // namespace

int eIsectAction::rejectCylNode(eCylNode* node) { return rejectShapeNode(*this, node); }
int eIsectAction::rejectSphNode(eSphNode* node) { return rejectShapeNode(*this, node); }

// Inside an actor only the actor itself is reported, not the meshes below it. Misses are sent too,
// with the flag false, and a listener without a box gets nothing.
void eIsectAction::notifyHitListener(eNode* node) {
  if (!m_hitListener || (m_currentActor && m_currentActor != static_cast<eNode*>(node))) return;
  if (eALBox* box = m_hitListener->getALBox()) sendTouchMessages(box, node, m_colliderHit);
}
