/*
 * Keeps an actor's collision box and visibility mask in step with what happens in the scene. The
 * box gadget stores the actor's starting size in begin and uses it as the lower limit for later
 * boxes, so begin has to run before update. The visibility gadget remembers the last matching
 * group and searches again only once the actor has left it. The remaining gadget acts at begin
 * alone, handing a request to the current scene's collision manager.
 */
#include "engine/gadgets/ALBoxGadgets.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/geometry/Geometry.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VisRecords.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eALBoxRebuilder, eALBoxRebuilder, &eALBoxRebuilder::classHandler)
E_IMPLEMENT_TABLE_CLASS(eALBoxEntryCreator, eALBoxEntryCreator, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eRecomputeVisMask, eRecomputeVisMask, &eRecomputeVisMask::classHandler)

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
// Box coordinates hold the minimum corner in v[0] to v[2] and the maximum corner in v[3] to v[5].
ePoint3 boxMin(const eALBoxCoords& b) { return {b.v[0], b.v[1], b.v[2]}; }
ePoint3 boxMax(const eALBoxCoords& b) { return {b.v[3], b.v[4], b.v[5]}; }

void setBoxAround(eALBox* box, const ePoint3& c, const ePoint3& e) {
  box->setBoxCoords(c.x - e.x, c.y - e.y, c.z - e.z, c.x + e.x, c.y + e.y, c.z + e.z);
}
}  // namespace

int eALBoxRebuilder::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg))
    e->enumNodeProp("geoNode", offsetof(eALBoxRebuilder, m_geoNode), eGeometry::staticTypeInfo());
  return defaultClassHandler(object, msg);
}

void eALBoxRebuilder::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eALBox* box = actor->getALBox();
  if (!box) error("no albox in actor. eALBoxRebuilder is not needed here.");
  const eALBoxCoords b = box->getBox();
  const ePoint3 p = actor->world().pos;
  // The two halves matter through their difference, which is half the box size. With the actor at
  // 0 and a box from -1 to 3 they are -0.5 and 1.5, giving 2, so the default box is -2 to 2,
  // centred on the actor.
  m_minHalf = (boxMin(b) - p) / 2;
  m_maxHalf = (boxMax(b) - p) / 2;
  m_defaultApplied = true;
}

void eALBoxRebuilder::applyDefaultBox() {
  // The flag lets the reset happen once after the geometry stops counting; further calls leave the
  // box alone until update has grown it again.
  if (m_defaultApplied || !owner() || !owner()->getALBox()) return;
  setBoxAround(owner()->getALBox(), owner()->world().pos, m_maxHalf - m_minHalf);
  m_defaultApplied = true;
}

void eALBoxRebuilder::update(eAnimate*) {
  Actor* actor = owner();
  if (!actor || !actor->getALBox()) return;
  if (!m_geoNode || !m_geoNode->hasFlags(eNode::ENABLED) || !m_geoNode->isKindOf<eGeometry>()) {
    applyDefaultBox();
    return;
  }
  eBox3 local = eBox3::empty();
  static_cast<eGeometry*>(m_geoNode)->getBoxBound(local);
  const eTransform* t = m_geoNode->getParentTransform();
  // The bound is in the geometry's own space. Without a parent transform it is taken as world
  // coordinates unchanged.
  const eBox3 world = t ? t->world().toMatrix().transformBox(local) : local;
  const ePoint3 p = actor->world().pos;
  const ePoint3 initial = m_maxHalf - m_minHalf;
  // Takes the larger distance from the actor to either side, but at least the starting half-size.
  // For a side from -1 to 5, the actor at 1 and a half-size of 3, the distances are 2 and 4, so
  // the result is 4 and the box runs from -3 to 5.
  auto extent = [](float lo, float hi, float c, float half) {
    return maxFloat(maxFloat(std::fabs(lo - c), std::fabs(hi - c)), half);
  };
  setBoxAround(actor->getALBox(), p,
               ePoint3{extent(world.min.x, world.max.x, p.x, initial.x), extent(world.min.y, world.max.y, p.y, initial.y),
                       extent(world.min.z, world.max.z, p.z, initial.z)});
  m_defaultApplied = false;
}

void eALBoxEntryCreator::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::current();
  if (!scene) return;
  eRefPtr<AxisListEntryRequest> request(new AxisListEntryRequest);
  request->requester = this;
  request->node = actor;
  // An actor without a box still queues its request, with the box field left as constructed.
  if (eALBox* box = actor->getALBox()) request->box = box->getBox();
  scene->collisionMgr().queueAxisListRequest(request.get());
}

void eRecomputeVisMask::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_index = -1;
  recompute();
}

void eRecomputeVisMask::recompute() {
  Actor* actor = owner();
  eScene* scene = eScene::current();
  if (!actor || !scene) return;
  const eArray<eVisGroup>& groups = scene->visGroupRecords();
  const ePoint3 p = actor->local().pos;
  // Testing the remembered group first avoids the search. Where groups overlap, the actor stays in
  // its current one until it leaves it, and the children's masks are not rewritten meanwhile.
  if (m_index >= 0 && m_index < groups.count() && groups[m_index].volumes.containsPoint(p)) return;
  m_index = -1;
  for (int i = 0; i < groups.count(); ++i)
    if (groups[i].volumes.containsPoint(p)) {
      m_index = i;
      break;
    }
  // One bit per group: index 3 gives mask 8. Outside of every group all bits are set. The shift
  // needs an index below 32.
  const uint32_t mask = m_index < 0 ? 0xFFFFFFFFu : 1u << m_index;
  for (int i = 0; i < actor->childCount(); ++i) actor->child(i)->setVisMask(mask);
}
