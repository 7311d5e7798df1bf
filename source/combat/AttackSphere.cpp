/*
 * Tests a sphere carried by a bone against the scene's colliders while an attack window is open,
 * and reports what it met. update gates sweep on the killer's state; sweep runs one query object
 * over a few sample positions, and the query's visit methods raise flags that sweep turns into
 * script events. Trees that are hit are pushed at once, and a network server also sends each push
 * as a number that replicatedCall decodes. The forest list behind those numbers is shared by the
 * live spheres: the first begin fills it and the last end releases it.
 */
#include "combat/AttackSphere.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/gadgets/Collision.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/State.h"
#include "hero/EnemyKiller.h"
#include "hero/QuibKiller.h"
#include "net/Replicator.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eAttackSphere, eAttackSphere, &eAttackSphere::handleClassMsg)

namespace {
bool isNetworkServer() { return theMPGame().viewPlayer() >= 0 && theMPGame().isServer(); }
}  // namespace

// ---- the query ----

void eQuibAttackIsectAction::resetSample(bool allowBreakMsg) {
  // Rearms allowBreak, which visitActor clears once an actor is hit. breakHit is not reset here;
  // sweep clears it once before its loop.
  allowBreak = allowBreakMsg;
  currentForest = nullptr;
  m_hit = triangleHit = actorHit = solidHit = specialHit = playerVisited = false;
  setColliderHit(false);
}

int eQuibAttackIsectAction::onNodeHit(const ePoint3& point) {
  m_hit = true;
  return eSphereIsectAction::onNodeHit(point);
}

int eQuibAttackIsectAction::onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) {
  m_hit = true;
  triangleHit = true;
  contactNormal = ePoint3{plane.x, plane.y, plane.z};
  return eSphereIsectAction::onTriangleHit(point, node, id, plane);
}

int eQuibAttackIsectAction::rejectNode(eNode* node) {
  // Withdraws the triangle found, so that visitTriMesh does not pass a rejected mesh to handleHit.
  triangleHit = false;
  return eSphereIsectAction::rejectNode(node);
}

// Acts on a node already known to be hit. Surface bit 31 marks it destroyable and rules out a
// break. Otherwise a break needs a surface facing the hero: with forward (0, -1, 0), a normal of
// (0, 1, 0) gives -1, below -0.6, while a side wall's (1, 0, 0) gives 0 and does nothing.
void eQuibAttackIsectAction::handleHit(eNode* node) {
  if (currentForest && sphereOwner) sphereOwner->pushTree(currentForest, treeIndex, centre());
  if (uint32_t(surfaceCodeOf(node)) & DESTROYABLE_BIT) {
    specialHit = true;
    if (eNode* listener = hitListener()) listener->sendMsgByName(node, "destroy");
  } else if (allowBreak && !currentActor() && contactNormal.dot(forward) < BREAK_COSINE) {
    breakHit = true;
  }
}

int eQuibAttackIsectAction::visitActor(Actor* actor) {
  // m_hit is cleared for the nested visit so that it tells whether this very actor was hit; the
  // earlier value is merged back afterwards. The cylinder and forest visits use the same pattern.
  const bool before = m_hit;
  m_hit = false;
  const int r = eSphereIsectAction::visitActor(actor);
  // Set for a visited hero even when the sphere misses him; sweep accepts it in place of
  // killer->hitLanded.
  if (!playerVisited) playerVisited = heroSlot(actor) >= 0;
  if (m_hit) {
    actorHit = true;
    if (actor->hasFlags(Actor::KILLER_ACTIVE))
      if (eNode* listener = hitListener()) listener->sendIntMsg(actor, "attacked_by_corbo", attackCode);
    // Hitting an actor outranks hitting a wall: it drops a break already found and blocks further
    // ones until the next resetSample.
    breakHit = allowBreak = false;
  }
  m_hit = m_hit || before;
  return r;
}

int eQuibAttackIsectAction::visitTriMesh(eTriMesh* mesh) {
  const bool outside = !currentActor();
  // Outside actors a mesh matters only for breaking, so it is skipped when breaks are off.
  if (outside && !allowBreak) return GO_ON;
  eNode* listener = hitListener();
  // The base visit of a mesh outside any actor runs without a listener. It must be put back before
  // handleHit, which sends "destroy" through it.
  if (outside) setHitListener(nullptr);
  triangleHit = false;
  const int r = eSphereIsectAction::visitTriMesh(mesh);
  if (outside) setHitListener(listener);
  if (triangleHit) handleHit(mesh);
  return r;
}

int eQuibAttackIsectAction::visitCylNode(eCylNode* node) {
  if (!currentForest && !currentActor() && !allowBreak) return GO_ON;
  const bool before = m_hit;
  m_hit = false;
  const int r = eSphereIsectAction::visitCylNode(node);
  if (m_hit) handleHit(node);
  m_hit = m_hit || before;
  return r;
}

int eQuibAttackIsectAction::visitSphNode(eSphNode* node) {
  if (!currentForest && currentActor() && !allowBreak) return GO_ON;
  const bool before = m_hit;
  m_hit = false;
  const int r = eSphereIsectAction::visitSphNode(node);
  if (m_hit) handleHit(node);
  m_hit = m_hit || before;
  return r;
}

int eQuibAttackIsectAction::visitForest(eForest* forest) {
  // Held for the length of the visit, so that handleHit knows a node belongs to a tree and pushes
  // that tree.
  currentForest = forest;
  const int r = eSphereIsectAction::visitForest(forest);
  currentForest = nullptr;
  return r;
}

int eQuibAttackIsectAction::visitForestInstance(eForest* forest, int i) {
  // Must be set before the base visit, during which handleHit may read it.
  treeIndex = i;
  const bool before = m_hit;
  m_hit = false;
  const int r = eSphereIsectAction::visitForestInstance(forest, i);
  // A tree counts as special, so sweep reports contact without asking whether a blow landed.
  if (m_hit) specialHit = true;
  m_hit = m_hit || before;
  return r;
}

int eQuibAttackIsectAction::visitCylinderShape(eCollisionCylinder* gadget) {
  const ePoint3 p = gadget->getWorldPosition();
  const float h = gadget->getHeight();
  // The position is the cylinder's middle: height 2 at z = 5 spans 4 to 6.
  if (!cylinderVersusSphere(p, gadget->getRadius(), p.z - h / 2, p.z + h / 2, centre(), radius())) return GO_ON;
  gadget->setTouchedBy(eCollision::ATTACK_CONTACT, hitListener());
  if (gadget->heroResponse()) actorHit = solidHit = true;
  // The cylinder test yields no contact point, so the sphere's own centre stands in for it.
  onNodeHit(centre());
  return contact();
}

int eQuibAttackIsectAction::visitSphereShape(eCollisionSphere* gadget) {
  ePoint3 point;
  if (!sphereVersusSphere(centre(), radius(), gadget->getWorldPosition(), gadget->getRadius(), point)) return GO_ON;
  gadget->setTouchedBy(eCollision::ATTACK_CONTACT, hitListener());
  if (gadget->heroResponse()) actorHit = solidHit = true;
  onNodeHit(point);
  return contact();
}

// ---- the gadget ----

int eAttackSphere::handleClassMsg(eObject* object, eMsg* msg) {
  using S = eAttackSphere;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("bone", offsetof(S, bone), "");
    e->enumFloatProp("sphere.R", offsetof(S, radius), 0);
    e->enumBoolProp("scale", offsetof(S, scale), false);
    e->enumBoolProp("allowBreakMsg", offsetof(S, allowBreakMsg), false);
    e->enumFloatProp("localOffset.x", int(offsetof(S, localOffset)), 0);
    e->enumFloatProp("localOffset.y", int(offsetof(S, localOffset) + sizeof(float)), 0);
    e->enumFloatProp("localOffset.z", int(offsetof(S, localOffset) + 2 * sizeof(float)), 0);
#pragma GCC diagnostic pop
    e->enumEvent("enemyContact", nullptr);
    e->enumEvent("breakAttack", nullptr);
    return defaultClassHandler(object, msg);
  }
  return defaultClassHandler(object, msg);
}

void eAttackSphere::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  killer = static_cast<eEnemyKiller*>(actor->findGadget(eEnemyKiller::staticTypeInfo()));
  contactSent = false;
  // A forest's place in this list is part of the tree numbers sent over the network, so sender and
  // receiver must gather the forests in the same order.
  if (s_liveCount++ == 0 && eScene::current()) {
    forEachNode(eScene::current(), [](eNode* node) {
      if (node->isKindOf<eForest>()) s_forests.append(static_cast<eForest*>(node));
    });
  }
  if (bone.isEmpty())
    error("Gadget eAttackSphere without bone in state: %s",
          state && actor->script() ? state->getQualifiedName(actor->script()).c_str() : "");
  // A single dot stands for the actor itself instead of one of its bones.
  if (bone.equals(".")) {
    boneNode = actor;
    return;
  }
  eNode* n = actor->findByName(bone);
  if (!n || !n->isKindOf<eTransform>()) error("no bone named : '%s'.", bone.c_str());
  boneNode = static_cast<eTransform*>(n);
}

void eAttackSphere::end() {
  if (--s_liveCount == 0) s_forests.freeStorage();
  killer = nullptr;
  boneNode = nullptr;
  Gadget::end();
}

int eAttackSphere::stepCount(const ePoint3& d, float r) {
  // A radius of zero would divide by zero below. Otherwise a distance of 2.5 with r = 1 gives 3
  // steps, no movement gives 1, so sweep can divide by the result, and a distance of 10 is capped
  // at 3.
  if (r <= 0) return MAX_STEPS;
  return std::clamp(int(std::ceil(d.length() / r)), 1, MAX_STEPS);
}

void eAttackSphere::update(eAnimate*) {
  if (!killer || !boneNode || !owner()) return;
  if (!killer->isAttacking() || !killer->isInAttackWindow()) return;
  sweep();
}

void eAttackSphere::sweep() {
  Actor* hero = owner();
  // scale affects the radius only; the offset is rotated with the bone but keeps its length.
  const float r = scale ? radius * std::fabs(boneNode->world().scale) : radius;
  const ePoint3 offset{localOffset[0], localOffset[1], localOffset[2]};
  const ePoint3 C = boneNode->world().rot.rotateVector(offset) + boneNode->world().pos;
  const ePoint3 P = boneNode->previousWorld().rot.rotateVector(offset) + boneNode->previousWorld().pos;
  const ePoint3 D = P - C;
  const int n = stepCount(D, r);
  const ePoint3 S = D / float(n);
  eQuibAttackIsectAction query;
  query.setHitListener(hero);
  query.setFindAll(true);
  query.forward = hero->world().rot.rotateVector(ePoint3{0, -1, 0});
  query.attackCode = killer->attackType();
  query.setExcludeMask(EXCLUDE_MASK);
  query.breakHit = false;
  query.sphereOwner = this;
  if (!hero->getALBox()) return;
  bool hit = false;
  // Both ends are sampled, so n steps make n + 1 spheres, at most four. The loop stops at the
  // first hit, which leaves the query's flags describing that sample.
  for (int i = 0; i <= n && !hit; ++i) {
    query.setSphere(r, C + S * float(i));
    query.resetSample(allowBreakMsg);
    hit = query.traverseColliders(*hero->getALBox());
  }
  if (!hit) return;
  // Contact is sent once per state: contactSent stays set until enterState or begin clears it.
  if (!contactSent) {
    const bool landed = (killer->hitLanded || query.playerVisited) && killer->notifyLeader;
    if ((query.actorHit && query.solidHit && landed) || query.specialHit) {
      sendMsgByName(hero, "enemyContact");
      contactSent = true;
    }
  }
  // Not held back by contactSent, so it can be sent again on later updates.
  if (query.breakHit) sendMsgByName(hero, "breakAttack");
}

void eAttackSphere::pushTree(eForest* forest, int tree, const ePoint3& point) {
  // The local push comes first and happens on every machine; the rest concerns the server only.
  forest->pushTree(tree, point);
  if (!isNetworkServer()) return;
  const int k = s_forests.indexOf(forest);
  if (k < 0) eFatal("eForest '%s' not found.", forest->getFullName().c_str());
  if (k >= MAX_FORESTS) eFatal("%s: too many eForests.", forest->getFullName().c_str());
  if (tree >= TREES_PER_FOREST) eFatal("%s: too many trees.", forest->getFullName().c_str());
  eRefPtr<eFloatTriple> where(new eFloatTriple(point));
  // Forest 2, tree 5 becomes 2 * 128 + 5 = 261. The limits above keep a tree number from running
  // into the next forest's range.
  eRplBuffer::putMsg(owner(), this, k * TREES_PER_FOREST + tree, where.get(), true);
}

bool eAttackSphere::decodeTreeId(int id, eForest** forest, int* tree) {
  // Negative ids must go first: -1 / 128 is 0 and -1 % 128 is -1, which would pass both upper
  // bound checks. For 261 the results are forest 2 and tree 5.
  if (id < 0) return false;
  const int k = id / TREES_PER_FOREST;
  const int t = id % TREES_PER_FOREST;
  if (k >= s_forests.count() || t >= s_forests[k]->treeCount()) return false;
  *forest = s_forests[k];
  *tree = t;
  return true;
}

int eAttackSphere::replicatedCall(int id, eRefCounter* parameter) {
  eForest* forest = nullptr;
  int tree = 0;
  if (!decodeTreeId(id, &forest, &tree) || !parameter || !parameter->isKindOf<eFloatTriple>()) {
    warning("replicated tree push %d names no tree of the forest list: ignored", id);
    return 1;
  }
  // Pushes the forest directly instead of through this class's pushTree, so a received push is not
  // sent out again.
  forest->pushTree(tree, static_cast<eFloatTriple*>(parameter)->getValue());
  return 1;
}
