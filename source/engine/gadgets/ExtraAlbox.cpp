/*
 * Keeps a tall box group attached to the owner and tells whether the ground under it is solid,
 * missing or a precipice. begin builds the group and queues it with the scene's collision manager;
 * update then recentres it on the actor. checkPrecipice runs a PrecipiceIA cylinder over the
 * colliders of that box and ranks its two flags and the plain hit into one status.
 */
#include "engine/gadgets/ExtraAlbox.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eExtraAlbox, eExtraAlbox, &eExtraAlbox::classHandler)

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

int PrecipiceIA::onTriangleHit(const ePoint3& point, eNode* node, int32_t, const ePoint4&) {
  // Ordinary surfaces only mark a hit and let the walk go on, so a precipice triangle later in the
  // same mesh is still found.
  if ((surfaceCodeOf(node) & eSurfaceProps::KIND_MASK) != PRECIPICE_KIND) {
    setColliderHit(true);
    return GO_ON;
  }
  (point.z < m_threshold ? m_deep : m_near) = true;
  m_stopMesh = true;
  return ABANDON;
}

int PrecipiceIA::testTriangle(eTriMesh* mesh, int32_t id0, int32_t id1, int32_t id2) {
  // The base call's result is dropped: m_stopMesh carries the decision out of onTriangleHit, and
  // it is cleared first so that an earlier triangle cannot end this mesh.
  m_stopMesh = false;
  eCylinderIsectAction::testTriangle(mesh, id0, id1, id2);
  return m_stopMesh ? ABANDON : GO_ON;
}

bool PrecipiceIA::traverseColliders(const eColliderList& list) {
  m_near = m_deep = false;
  return eCylinderIsectAction::traverseColliders(list);
}

int PrecipiceIA::rejectGeometry(eTriMesh* mesh) {
  return mesh->hasFlags(eTriMesh::NO_COLLISION) ? FINISHED : rejectNode(mesh);
}

eExtraAlbox::~eExtraAlbox() {
  if (m_boxGroup) m_boxGroup->detach();
}

int eExtraAlbox::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumFloatProp("r", offsetof(eExtraAlbox, m_r), 350);
    e->enumFloatProp("h", offsetof(eExtraAlbox, m_h), 20000);
    e->enumMessage("quickLoadNotification", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eExtraAlbox>() && msg->is("quickLoadNotification"))
    static_cast<eExtraAlbox*>(object)->recentre();
  return defaultClassHandler(object, msg);
}

void eExtraAlbox::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_boxGroup = new eGroup(eString("$eExtraAlbox of ") + name(), nullptr);
  const ePoint3 p = actor->world().pos;
  const eALBoxCoords box{{p.x - m_r, p.y - m_r, p.z - m_h, p.x + m_r, p.y + m_r, p.z + m_h}};
  m_boxGroup->setALBox(new eALBox(m_boxGroup.get(), box));
  actor->attachChild(m_boxGroup.get());
  m_boxGroup->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  m_boxGroup->clearFlags(eNode::UPDATABLE | eNode::ENABLED);
  if (eScene* scene = eScene::current()) {
    eRefPtr<AxisListEntryRequest> request(new AxisListEntryRequest);
    request->requester = this;
    request->node = m_boxGroup.get();
    request->box = box;
    scene->collisionMgr().queueAxisListRequest(request.get());
  }
}

void eExtraAlbox::end() {
  if (m_boxGroup) m_boxGroup->detach();
  Gadget::end();
}

void eExtraAlbox::recentre() {
  if (m_boxGroup && m_boxGroup->getALBox() && owner()) m_boxGroup->getALBox()->setCenter(owner()->world().pos);
}

void eExtraAlbox::update(eAnimate*) { recentre(); }

void eExtraAlbox::restart() {
  // Unlike recentre, this writes all six extents again, so changed r and h values take effect
  // here.
  if (!m_boxGroup || !m_boxGroup->getALBox() || !owner()) return;
  const ePoint3 p = owner()->world().pos;
  m_boxGroup->getALBox()->setBoxCoords(p.x - m_r, p.y - m_r, p.z - m_h, p.x + m_r, p.y + m_r, p.z + m_h);
}

ePrecipiceCheckStatus eExtraAlbox::checkPrecipice(float a, float b) {
  if (!owner() || !m_boxGroup || !m_boxGroup->getALBox()) return PRECIPICE_NO_GROUND;
  // A zero b falls back to 60 to avoid the division. With b = 2 and a = 15, v is 30 and f is 0.5,
  // so a radius of 350 becomes 175; an a at or beyond v leaves 350 / 70 = 5.
  const float v = b != 0 ? PRECIPICE_REACH / std::fabs(b) : PRECIPICE_REACH;
  const float f = clampFloatInline((v - a) / v, MIN_RADIUS_FACTOR, 1);
  const ePoint3 p = owner()->world().pos;
  PrecipiceIA query(p.z - THRESHOLD_DEPTH);
  query.setCylinder(m_r * f, m_h, ePoint3{p.x, p.y, p.z - m_h / 2});
  query.setExcludeMask(EXCLUDED_GROUPS);
  const bool hit = query.traverseColliders(*m_boxGroup->getALBox());
  // Near outranks ordinary ground hit in the same column. A deep precipice alone still counts as
  // ground; a column with neither it nor a plain hit is NO_GROUND.
  if (query.precipiceNear()) return PRECIPICE_NEAR;
  if (!query.precipiceDeep() && !hit) return PRECIPICE_NO_GROUND;
  return PRECIPICE_GROUND;
}
