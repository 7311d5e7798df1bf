/*
 * Specialises the segment tracer and the intersection action by overriding what happens at a hit.
 * The walk hands over crossings in the local space of the node under test; the handlers here turn
 * them into world space, drop unwanted surfaces and keep the best one, answering GO_ON so that the
 * walk continues. The edge search works on point pairs instead and abandons the walk at its first
 * match. Results stay in the action object, so a caller sets the segment or hero pose, runs the
 * walk and then reads them. The partner pairs are separate global state, filled by
 * readPartnerActorPairs and read by arePartnerActors.
 */
#include "engine/physics/TraceVariants.h"

#include <cmath>

#include "core/platform/Log.h"
#include "core/text/MiscIni.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Trash.h"
#include "engine/script/runtime/Actor.h"

ePartnerPair partnerActorPairs[PARTNER_PAIR_COUNT];

namespace {
// Null for a null node, for a node that is not geometry and for geometry without material.
// Collision gadgets report their hits with a null node, so each handler has to decide what a
// missing surface means.
const eSurfaceProps* surfaceOf(const eNode* node) {
  if (!node || !node->isKindOf<eGeometry>()) return nullptr;
  const eMaterial* m = static_cast<const eGeometry*>(node)->material();
  return m ? &m->surface() : nullptr;
}

// A wire cylinder standing on its centre, for the found edges.
class eTrashCylinder : public eTrashShape {
 public:
  eTrashCylinder(const ePoint3& centre, float radius, float length, int category)
      : eTrashShape(1, 1, 0, category), m_cylinder{centre.x, centre.y, centre.z, length, radius} {}
  void draw(eDrawContext& ctx) override {
    ctx.setColor(color[0], color[1], color[2]);
    drawDebugCylinder(m_cylinder);
  }

 private:
  eDebugCylinder m_cylinder;
};
}  // namespace

// ---- free-direction and vertical traces ----

void eFreeDirTrace::clearResults() {
  // The codes decide whether a side has a hit at all. The points and normals keep their old values
  // here, which do not count while the code is NO_HIT.
  m_aboveCode = m_belowCode = NO_HIT;
  m_aboveTriangle = m_belowTriangle = -1;
  m_aboveNode = m_belowNode = nullptr;
  m_belowSoundAndFlags = 0;
}

// With p.z = 10, a = 50, b = -200 and c = 5 the segment runs from z 60 to z -190 and both
// thresholds are 15. The codes are not touched, so a reused tracer also needs clearResults, or old
// hits compete with the new ones.
void eFreeDirTrace::setVerticalRange(const ePoint3& p, float a, float b, float c) {
  setSegment(p + ePoint3{0, 0, a}, p + ePoint3{0, 0, b});
  m_upperThreshold = m_lowerThreshold = p.z + c;
  m_belowPoint = m_start;
  m_belowNormal = ePoint3{0, 0, 1};
  m_abovePoint = m_end;
  m_aboveNormal = ePoint3{0, 0, -1};
}

// Sorts each crossing by world height. With both thresholds at 100, hits at 130, 110, 90 and 60
// leave 110 as the above point and 90 as the below point. A height between a lower and a higher
// threshold belongs to neither side. A hit without a surface gets code 0, which still differs from
// NO_HIT.
int eFreeDirTrace::onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) {
  const ePoint3 w = m_nodeTransform.transformPoint(point);
  const eSurfaceProps* surface = surfaceOf(node);
  const int32_t code = surface ? surface->word : 0;
  const ePoint3 normal = m_nodeTransform.rot.rotateVector(ePoint3{plane.x, plane.y, plane.z});
  if (w.z > m_upperThreshold) {
    if (m_aboveCode == NO_HIT || w.z < m_abovePoint.z) {
      m_aboveCode = code, m_abovePoint = w, m_aboveNormal = normal, m_aboveTriangle = id, m_aboveNode = node;
    }
  } else if (w.z <= m_lowerThreshold && (m_belowCode == NO_HIT || w.z > m_belowPoint.z)) {
    // A filtered surface leaves the earlier result alone, so with water ignored a floor at 60 is
    // found beneath water at 90. The filters do not apply to the above side.
    if ((m_ignoreWaterBelow && (code & eSurfaceProps::WATER)) || (m_ignoreHurtingBelow && (code & eSurfaceProps::HURTING)))
      return GO_ON;
    m_belowCode = code, m_belowPoint = w, m_belowNormal = normal, m_belowTriangle = id, m_belowNode = node;
    // The surface flags start at bit 0 and the sound kind at bit 16: flags 3 with sound kind 2
    // give 0x00020003.
    m_belowSoundAndFlags = surface ? int32_t(uint32_t(surface->flags) | (uint32_t(surface->soundKind) << 16)) : 0;
  }
  return GO_ON;
}

bool eFreeDirTrace::admitsCollider(const eNode* node) const {
  // A node without a box offers no z extent to judge by, so it is admitted.
  const eALBox* box = node->getALBox();
  if (!box) return true;
  const eALBoxCoords b = box->getBox();
  const float minZ = b.v[2], maxZ = b.v[5];
  return m_lowerThreshold > minZ || (m_belowCode != NO_HIT && m_belowPoint.z < maxZ) || m_upperThreshold < maxZ ||
         (m_aboveCode != NO_HIT && minZ < m_abovePoint.z);
}

// The flag must be set before the base walk starts, because testTreeNode reads it for the records
// of this mesh.
int eVerticalTrace::testMeshGeometry(eTriMesh* mesh) {
  const eTransform* t = mesh->getParentTransform();
  const eSRP world = t ? t->world() : eSRP::identity();
  m_identityMesh = world.rot == eQuat::identity() && world.pos == ePoint3{0, 0, 0} && world.scale == 1;
  return eFreeDirTrace::testMeshGeometry(mesh);
}

bool eVerticalTrace::testTreeNode(const eABB& record) {
  // Under a rotated parent the segment may be slanted in mesh space, so the general slab test is
  // used. It counts the node itself, which is why the counter is raised only after this line.
  if (!m_identityMesh) return eFreeDirTrace::testTreeNode(record);
  ++m_treeNodeCount;
  // In an identity mesh the segment keeps its world x and y, so checking the start against the x
  // and y ranges covers its whole length. This holds only for a truly vertical segment, as
  // setVerticalRange makes.
  const ePoint3& s = m_localStart;
  if (s.x < record.minX || s.x > record.maxX || s.y < record.minY || s.y > record.maxY) return false;
  const float low = minFloat(s.z, m_localEnd.z), high = maxFloat(s.z, m_localEnd.z);
  return !(record.minZ > high || record.maxZ < low);
}

int eVerticalTrace::visitForest(eForest* forest) {
  auto* cylinder = static_cast<eCylNode*>(forest->collisionNode());
  if (!cylinder) return GO_ON;
  eBox3 b;
  getBounds(b);
  const float half = ePoint2{b.max.x - b.min.x, b.max.y - b.min.y}.length() * 0.5f;
  const ePoint2 c{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f};
  // The farthest point of the cylinder from its base centre is on the top rim, so rho bounds it
  // however the tree is turned. Radius 3 and height 4 give 5; a tree of scale 2 then reaches 10
  // plus half the diagonal of the segment's bounds.
  const float rho = std::sqrt(cylinder->radius() * cylinder->radius() + cylinder->height() * cylinder->height());
  for (int i = 0; i < forest->treeCount(); ++i) {
    const eForestTree& tree = forest->getTree(i);
    const float reach = half + std::fabs(tree.scale) * rho;
    if (ePoint2{c.x - tree.position.x, c.y - tree.position.y}.length() > reach) continue;
    visitForestInstance(forest, i);
    if (colliderHit() && !findsAll()) return FINISHED;
  }
  return GO_ON;
}

int eHeroVerticalTrace::onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) {
  const eSurfaceProps* surface = surfaceOf(node);
  // The whole word must match here, unlike the single-bit tests for water and hurting surfaces.
  if (surface && surface->word == HURT_NO_RESPONSE) return GO_ON;
  return eVerticalTrace::onTriangleHit(point, node, id, plane);
}

// ---- ground ----

int eCheckGround::onTriangleHit(const ePoint3& point, eNode* node, int32_t, const ePoint4& plane) {
  const eSurfaceProps* surface = surfaceOf(node);
  if (surface && (surface->word & eSurfaceProps::WATER)) return GO_ON;
  const ePoint3 w = m_nodeTransform.transformPoint(point);
  // The highest crossing wins. Nothing here resets m_found, so a reused object would weigh new
  // hits against its old point.
  if (!m_found || w.z > m_groundPoint.z) {
    m_groundPoint = w;
    m_groundNormal = m_nodeTransform.rot.rotateVector(ePoint3{plane.x, plane.y, plane.z});
  }
  m_found = true;
  return GO_ON;
}

void requireGroundTestALBox(const Actor* actor) {
  if (!actor->getALBox())
    eFatal("eGroundTest needs eALBox.\nactor: '%s'\nscript: '%s'\n", actor->getFullName().c_str(),
           actor->getScriptName(false).c_str());
}

// Height d lifts the start so that ground slightly above z is found too: z = 50 and d = 10 trace
// from 60 down to -99950. All hits are needed because colliders need not come in order of height.
bool probeGroundHeight(ePoint3& out, float x, float y, float z, float d, Actor* actor, uint32_t mask) {
  requireGroundTestALBox(actor);
  constexpr float PROBE_DEPTH = 100000;
  eCheckGround probe;
  probe.setFindAll(true);
  probe.setExcludeMask(mask);
  probe.setSegment(ePoint3{x, y, z + d}, ePoint3{x, y, z - PROBE_DEPTH});
  probe.traverseColliders(*actor->getALBox());
  out = ePoint3{x, y, probe.found() ? probe.groundPoint().z : z};
  return probe.found();
}

// ---- climbing ----

int eClimbWallChecker::onTriangleHit(const ePoint3& point, eNode* node, int32_t, const ePoint4& plane) {
  const eSurfaceProps* surface = surfaceOf(node);
  if (!surface || (m_climbOnly && surface->word != CLIMB)) return GO_ON;
  const ePoint3 w = m_nodeTransform.transformPoint(point);
  // Keeps the crossing nearest to the segment's start; at equal distance the earlier one stays.
  if (m_found && !((w - m_start).length() < (m_wallPoint - m_start).length())) return GO_ON;
  m_wallPoint = w;
  m_found = true;
  ePoint3 n = m_nodeTransform.rot.rotateVector(ePoint3{plane.x, plane.y, plane.z});
  // Triangles are hit from both sides, so a normal pointing along the trace is turned back towards
  // the start.
  if (n.dot((w - m_start).normalized()) > 0) n = -n;
  ePoint2 h{n.x, n.y};
  h.normalize();
  if (h.length() <= MIN_HORIZONTAL) return GO_ON;
  constexpr float DEGREES_PER_RADIAN = 57.295776f;
  constexpr float ANGLE16_PER_DEGREE = 182.04445f;
  // The angle is measured from +y towards +x, in units of 65536 to a full turn. A wall normal
  // along +x is 90 degrees, about 16384 units.
  const int32_t yaw = int32_t(std::atan2(h.x, h.y) * DEGREES_PER_RADIAN * ANGLE16_PER_DEGREE);
  m_wallRotation.setAxisAngle16(ePoint3{0, 0, 1}, yaw);
  return GO_ON;
}

// ---- edges ----

void eEdgeIsectAction::getBounds(eBox3& out) {
  out = eBox3{{-WORLD_REACH, -WORLD_REACH, -WORLD_REACH}, {WORLD_REACH, WORLD_REACH, WORLD_REACH}};
}

int eEdgeIsectAction::visitGeoEdge(eGeoEdge* edge) {
  const eGeoArray<ePoint4>* points = edge->points();
  if (!points) return GO_ON;
  // Points form separate pairs, not a strip: five points give the edges 0-1 and 2-3, and the last
  // point is left out.
  for (int i = 0; i + 1 < points->count(); i += 2)
    if (testEdge(edge, i)) return ABANDON;
  return GO_ON;
}

// Moves the edge into the hero's frame with the grab point at the origin, where the reach tests
// become simple comparisons. The result fields are written only once all tests have passed.
bool eEdgeIsectAction::testEdge(eGeoEdge* edge, int i) {
  const eTransform* t = edge->getParentTransform();
  const eSRP frame = t ? t->world() : eSRP::identity();
  const ePoint4& q0 = (*edge->points())[i];
  const ePoint4& q1 = (*edge->points())[i + 1];
  const ePoint3 local0{q0.x, q0.y, q0.z}, local1{q1.x, q1.y, q1.z};
  const ePoint3 w0 = frame.transformPoint(local0), w1 = frame.transformPoint(local1);
  const eQuat toHero = heroRotation.inverse();
  const ePoint3 a = toHero.rotateVector(w0 - referencePosition) - grabOffset;
  const ePoint3 b = toHero.rotateVector(w1 - referencePosition) - grabOffset;
  // The ends must lie on opposite sides: x of -12 and 15 passes, -12 and 8 does not.
  if (!((a.x <= -MIN_SIDE_REACH && b.x >= MIN_SIDE_REACH) || (b.x <= -MIN_SIDE_REACH && a.x >= MIN_SIDE_REACH)))
    return false;
  const ePoint3 along = b - a;
  const float length = along.length();
  if (length == 0) return false;
  const ePoint3 u = along / length;
  // Projects the origin onto the edge's line. For a = (-12, 3, 0) and b = (15, 3, 0), s is 12 and
  // the closest point is (0, 3, 0), 3 away from the grab point.
  const float s = (-a).dot(u);
  const ePoint3 closest = a + u * s;
  if (std::fabs(s) > length || closest.length() > grabRadius) return false;
  const ePoint3 worldAlong = w1 - w0;
  ePoint3 normal = ePoint3{-worldAlong.y, worldAlong.x, 0}.normalized();
  const ePoint3 closestWorld = referencePosition + heroRotation.rotateVector(closest + grabOffset);
  edgeEnds[0] = local0;
  edgeEnds[1] = local1;
  // The normal is made to face the hero, and the ends are swapped with it. Thus it remains the
  // horizontal direction of edgeEnds[0] to edgeEnds[1] turned 90 degrees counterclockwise about z.
  if (normal.dot(referencePosition - closestWorld) < 0) {
    normal = -normal;
    edgeEnds[0] = local1;
    edgeEnds[1] = local0;
  }
  edgeNormal = normal;
  edgeNode = edge;
  found = true;
  // The grab point and the ends are kept in the edge node's space, while edgeNormal is in world
  // space.
  grabPoint = frame.inverse().transformPoint(closestWorld);
  if (isKeyToggled(DEBUG_KEY) && theTrash.isMaskSet())
    theTrash.add(new eTrashCylinder(closestWorld, grabRadius, DEBUG_CYLINDER_LENGTH, DEBUG_CATEGORY));
  return true;
}

void readPartnerActorPairs() {
  for (int i = 0; i < PARTNER_PAIR_COUNT; ++i) {
    // The keys count from 1 and the array from 0. The empty default also clears a pair left from
    // an earlier read.
    const eString key = eString::format("partnerPair%i", i + 1);
    partnerActorPairs[i].first = eMiscIni::getString((key + "First").c_str(), "");
    partnerActorPairs[i].second = eMiscIni::getString((key + "Second").c_str(), "");
  }
}

bool arePartnerActors(const Actor* a, const Actor* b) {
  for (const ePartnerPair& pair : partnerActorPairs) {
    // A pair with only one name set matches nobody.
    if (pair.first.isEmpty() || pair.second.isEmpty()) continue;
    if ((a->hasScriptClass(pair.first) && b->hasScriptClass(pair.second)) ||
        (a->hasScriptClass(pair.second) && b->hasScriptClass(pair.first)))
      return true;
  }
  return false;
}
