#include "engine/physics/SphereResponseIA.h"

#include "engine/physics/BoxTreeWalk.h"
#include "core/math/Float4.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/gadgets/Collision.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/physics/Tracer.h"
#include "engine/script/runtime/Actor.h"

eSphereContact eSphereResponseIA::s_contacts[MAX_CONTACTS + 1];

eSphereResponseIA theRailTrackResponse;
eSphereResponseIA theDogCartResponse;
eSphereResponseIA theHeroResponse;
eSphereResponseIA theHorseResponses[HORSE_RESPONDER_COUNT];
eSphereResponseIA theSpherePhysicsResponse;
eSphereResponseIA theExplosionResponse;

namespace {
constexpr int32_t SIGN_BIT = INT32_MIN;

// Lane k of the edge-plane vectors is edge k, from its start a to its end b; the third corner o lies on the
// inner side and the plane passes through the anchor t. Applied to corner coordinates in lanes 0 to 2.
Float4 edgeStarts(Float4 v) { return __builtin_shufflevector(v, v, 0, 2, 1, 3); }
Float4 edgeEnds(Float4 v) { return __builtin_shufflevector(v, v, 1, 0, 2, 3); }
Float4 edgeOpposites(Float4 v) { return __builtin_shufflevector(v, v, 2, 1, 0, 3); }
Float4 edgeAnchors(Float4 v) { return __builtin_shufflevector(v, v, 0, 0, 1, 3); }

// The corners' coordinates side by side: lane k holds corner k, lane 3 is 0.
struct CornerLanes {
  Float4 x, y, z;
};

CornerLanes cornerLanes(Float4 v0, Float4 v1, Float4 v2) {
  const Float4 zero{0, 0, 0, 0};
  const Float4 xy01 = __builtin_shufflevector(v0, v1, 0, 4, 1, 5);
  const Float4 xy2 = __builtin_shufflevector(v2, zero, 0, 4, 1, 5);
  const Float4 zw01 = __builtin_shufflevector(v0, v1, 2, 6, 3, 7);
  const Float4 z2 = __builtin_shufflevector(v2, zero, 2, 4, 3, 5);
  return {__builtin_shufflevector(xy01, xy2, 0, 1, 4, 5), __builtin_shufflevector(xy01, xy2, 2, 3, 6, 7),
          __builtin_shufflevector(zw01, z2, 0, 1, 4, 5)};
}

CornerLanes cornerLanes(const ePoint3* v) {
  return cornerLanes(Float4{v[0].x, v[0].y, v[0].z, 0}, Float4{v[1].x, v[1].y, v[1].z, 0},
                     Float4{v[2].x, v[2].y, v[2].z, 0});
}

// The first of lanes 0 to 2 set in a comparison mask; 3 when none is. Without branches: the masks of the
// classification follow no pattern a predictor could learn.
int firstLane(Int4 mask) { return __builtin_ctz(unsigned((mask[0] & 1) | (mask[1] & 2) | (mask[2] & 4) | 8)); }

// The foot of the centre on the record's plane; writes the record's plane distance and direction cosine.
inline __attribute__((always_inline)) ePoint3 footOnPlane(const ePoint3& c, eSphereContact& record,
                                                          const ePoint3& referenceDirection) {
  const ePoint3 n{record.plane.x, record.plane.y, record.plane.z};
  const float s = planeDistance(record.plane, c);
  record.distanceFromPlane = s;
  record.directionCosine = std::fabs(n.dot(referenceDirection));
  return c - n * s;
}

// The edge ends the edge test of lane k measures, in the order it takes them.
constexpr int EDGE_ENDS[3][2] = {{0, 1}, {2, 0}, {2, 1}};

// eSphereResponseIA::segmentSphereCrossings, inlined into the edge test.
inline __attribute__((always_inline)) int crossingsOf(const ePoint3& a, const ePoint3& b, const ePoint3& c, float r) {
  const ePoint3 d = b - a;
  const float l = d.dot(a - c);
  const float q = d.dot(d);
  const float disc = l * l - ((a - c).squaredLength() - r * r) * q;
  if (disc < 0 || q == 0) return 0;
  if (disc == 0) {
    const float t = -l / q;
    return t >= 0 && t <= 1 ? 1 : 0;
  }
  const float root = std::sqrt(disc);
  const Float4 t = Float4{-l - root, -l + root, 0, 0} / q;
  const float t1 = t[0], t2 = t[1];
  if (t1 > 1 || t2 < 0) return 0;
  if (t1 >= 0) return t2 > 1 ? 1 : 2;
  return t2 <= 1 ? 1 : 0;
}

// Whether edge k, whose line lies g from the foot, cuts the sphere (c, r); writes the edge contact's optimal
// distance when it does.
inline __attribute__((always_inline)) bool testEdge(int k, float g, eSphereContact& record, const ePoint3& c, float r) {
  record.type = eSphereContact::CUT_EDGE;
  if (std::fabs(g) >= r) return false;
  const ePoint3& a = record.vertices[EDGE_ENDS[k][0]];
  const ePoint3& b = record.vertices[EDGE_ENDS[k][1]];
  const int crossings = crossingsOf(a, b, c, r);
  if (crossings == 0) return false;
  if (crossings == 1) {
    const ePoint3 d = b - a;
    const float length = d.length();
    const ePoint3 u = length != 0 ? d / length : d;
    if (std::fabs(std::fabs((c - b).dot(u)) + std::fabs((c - a).dot(u)) - length) >
        eSphereResponseIA::EDGE_PROJECTION_TOLERANCE)
      return false;
  }
  record.optimalDistance = std::sqrt(r * r - g * g);
  return true;
}

// How the sphere (c, r) meets the record's triangle, from the foot f of c on its plane, the foot's distances e
// to the edge planes (positive inside) and the lengths of the edge planes' normals (1 for a zero normal), all
// in lanes 0 to 2, and the first corner inside the sphere (3 for none). Writes the type and the optimal
// distance; false without contact.
inline __attribute__((always_inline)) bool classifyByEdges(eSphereContact& record, const ePoint3& c, float r,
                                                           const ePoint3& f, Float4 e, Float4 edgeLength,
                                                           int cornerInside) {
  const Int4 inside = e > 0, onEdge = e == 0;
  const int positive = -(inside[0] + inside[1] + inside[2]);
  const int zeros = -(onEdge[0] + onEdge[1] + onEdge[2]);
  if (positive == 3) {
    record.type = eSphereContact::CUT_TRI;
    record.optimalDistance = r;
    return true;
  }
  if (positive == 2 || (positive == 1 && zeros == 1)) {
    const int k = firstLane(~inside);
    const float g = -e[k] / edgeLength[k];
    if (testEdge(k, g, record, c, r)) return true;
  }
  if (cornerInside < 3) {
    const ePoint3 n{record.plane.x, record.plane.y, record.plane.z};
    record.type = eSphereContact::V_INSIDE;
    ePoint3 w = record.vertices[cornerInside] - f;
    w -= n * w.dot(n);
    record.optimalDistance = std::sqrt(r * r - w.squaredLength());
    return true;
  }
  record.type = eSphereContact::NONE;
  return false;
}

// The first corner inside the sphere (c, r); 3 for none.
int firstCornerInside(const CornerLanes& v, const ePoint3& c, float r) {
  const Float4 dx = v.x - c.x, dy = v.y - c.y, dz = v.z - c.z;
  return firstLane(dx * dx + dy * dy + dz * dz < r * r);
}

// Correctly rounded either way, so both give the same bits.
Float4 sqrtLanes(Float4 v) {
#if defined(__SSE__)
  return __builtin_ia32_sqrtps(v);
#else
  return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// Rows a, b, c, d of four floats made columns: lane i of result k is lane k of row i.
void transpose(Float4 a, Float4 b, Float4 c, Float4 d, Float4 out[4]) {
  const Float4 ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5), cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const Float4 ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7), cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  out[0] = __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5);
  out[1] = __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7);
  out[2] = __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5);
  out[3] = __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7);
}

// Lane k of the results is the foot's distance to edge plane k, positive inside.
Float4 edgeDistances(Float4 px, Float4 py, Float4 pz, Float4 pw, const ePoint3& f) {
  return -(((px * f.x + py * f.y) + pz * f.z) + pw);
}

bool isTriangleContact(int32_t type) { return type != eSphereContact::CYLINDER && type != eSphereContact::SPHERE; }

ePoint3 normalOf(const ePoint4& plane) { return ePoint3{plane.x, plane.y, plane.z}; }

int byDistanceFromPlaneDescending(const void* a, const void* b) {
  const float da = static_cast<const eSphereContact*>(a)->distanceFromPlane;
  const float db = static_cast<const eSphereContact*>(b)->distanceFromPlane;
  return da < db ? 1 : da > db ? -1 : 0;
}
}  // namespace

void eSphereResponseIA::beginQuery(float radius, float x, float y, float z) {
  m_materials.clearTouched();
  setSphere(radius, ePoint3{x, y, z});
  m_contactCount = 0;
  m_queuedCount = 0;  // left over only by a walk that a broken tree cut short
  m_displacement = ePoint3{0, 0, 0};
  m_conflict = 0;
  m_record = 1;
  setFindAll(true);
}

bool eSphereResponseIA::takeSurface(const eMaterial* material) {
  m_materials.setCurrentMaterial(material);
  if (m_materials.currentKindEntry() & eMaterialService::SWITCH_29) return false;
  if (m_materials.getCurrentSurface().word & eSurfaceProps::HURTING) m_record = 0;
  return true;
}

void eSphereResponseIA::finishSurface() {
  m_record = 1;
  if (colliderHit()) m_materials.markCurrentKind(eMaterialService::TOUCHED);
}

int eSphereResponseIA::visitTriMesh(eTriMesh* mesh) {
  if (!takeSurface(mesh->material())) return GO_ON;
  int r = testMeshGeometry(mesh);
  notifyHitListener(mesh);
  finishSurface();
  return r;
}

int eSphereResponseIA::visitCylNode(eCylNode* node) {
  if (int r = rejectCylNode(node)) return r;
  if (!takeSurface(node->material())) return GO_ON;
  ++frameCounters.cylNodeTests;
  addCylinderContact(node->height(), node->radius(), false);
  finishSurface();
  notifyHitListener(node);
  return GO_ON;
}

int eSphereResponseIA::visitSphNode(eSphNode* node) {
  if (int r = rejectSphNode(node)) return r;
  if (!takeSurface(node->material())) return GO_ON;
  ++frameCounters.sphNodeTests;
  addSphereContact(m_nodeTransform.pos, node->radius() * m_nodeTransform.scale);
  finishSurface();
  notifyHitListener(node);
  return GO_ON;
}

int eSphereResponseIA::visitCylinderShape(eCollisionCylinder* gadget) {
  if (gadget->owner() && !gadget->owner()->hasFlags(eNode::ENABLED)) printf("isecting disabled actor\n");
  const uint8_t keptRecord = m_record;
  const eSRP keptTransform = m_nodeTransform;
  m_record = gadget->heroResponse() ? 1 : 0;
  const float scale = gadget->usesScaling() && gadget->owner() ? gadget->owner()->world().scale : 1;
  m_nodeTransform = eSRP{eQuat::identity(), gadget->getWorldPosition(), scale};
  addCylinderContact(gadget->rawHeight(), gadget->rawRadius(), true);
  m_nodeTransform = keptTransform;
  m_record = keptRecord;
  return GO_ON;
}

int eSphereResponseIA::visitSphereShape(eCollisionSphere* gadget) {
  m_record = gadget->heroResponse() ? 1 : 0;
  addSphereContact(gadget->getWorldPosition(), gadget->getRadius());
  m_record = 1;
  return GO_ON;
}

int eSphereResponseIA::visitGeometryHolder(eCollisionMesh* gadget) {
  m_record = gadget->heroResponse() ? 1 : 0;
  int r = gadget->mesh() ? visitTriMesh(gadget->mesh()) : GO_ON;
  m_record = 1;
  return r;
}

int eSphereResponseIA::testMeshGeometry(eTriMesh* mesh) {
  const int r = walkMeshTree(*this, mesh);
  testQueuedTriangles();
  return r;
}

int eSphereResponseIA::testTriangle(eTriMesh* mesh, int32_t id, int32_t, int32_t) {
  ePoint3 c[3];
  getTriangleCorners(*mesh->geoSet(), id, c);
  const ePoint4 corners[3] = {{c[0].x, c[0].y, c[0].z, 1}, {c[1].x, c[1].y, c[1].z, 1}, {c[2].x, c[2].y, c[2].z, 1}};
  testTriangleCorners(mesh, id, corners);
  testQueuedTriangles();
  return GO_ON;
}

void eSphereResponseIA::testTransformedTriangle(const ePoint4* corners) {
  eSphereContact& record = s_contacts[m_contactCount];
  record.type = eSphereContact::NONE;
  // The cull in local space compares squares, so that the normal is made unit only for kept triangles.
  const Float4 p0 = loadFloat4(&corners[0]), p1 = loadFloat4(&corners[1]), p2 = loadFloat4(&corners[2]);
  const Float4 e1 = p1 - p0, e2 = p2 - p0;
  const Float4 localNormal = __builtin_shufflevector(e1, e1, 1, 2, 0, 3) * __builtin_shufflevector(e2, e2, 2, 0, 1, 3) -
                             __builtin_shufflevector(e1, e1, 2, 0, 1, 3) * __builtin_shufflevector(e2, e2, 1, 2, 0, 3);
  const Float4 squares = localNormal * localNormal;
  const float length2 = squares[0] + squares[1] + squares[2];
  if (length2 < eTracer::DEGENERATE_NORMAL * eTracer::DEGENERATE_NORMAL) return;
  const Float4 lifts = localNormal * (Float4{m_localCentre.x, m_localCentre.y, m_localCentre.z, 0} - p0);
  const float lift = lifts[0] + lifts[1] + lifts[2];
  if (lift * lift > m_localRadius * m_localRadius * length2) return;
  ePoint3* v = record.vertices;
  for (int k = 0; k < 3; ++k) v[k] = m_nodeTransform.transformPoint(ePoint3{corners[k].x, corners[k].y, corners[k].z});
  if (!planeFromThreePoints(record.plane, v[0], v[1], v[2])) return;
  const CornerLanes lanes = cornerLanes(v);
  if (m_nodeTransform.scale < 0) record.plane = -record.plane;
  const ePoint3 n = normalOf(record.plane);
  // The three edge planes side by side, one in each lane. They stay unnormalised through the classification,
  // which mostly needs their signs; only a kept contact pays for making them unit.
  const Float4 tx = edgeAnchors(lanes.x), ty = edgeAnchors(lanes.y), tz = edgeAnchors(lanes.z);
  const Float4 dx = edgeStarts(lanes.x) - edgeEnds(lanes.x), dy = edgeStarts(lanes.y) - edgeEnds(lanes.y),
               dz = edgeStarts(lanes.z) - edgeEnds(lanes.z);
  Float4 px = n.y * dz - n.z * dy, py = n.z * dx - n.x * dz, pz = n.x * dy - n.y * dx;
  const Float4 edgeSquares = px * px + py * py + pz * pz;
  const Int4 outward = (px * (edgeOpposites(lanes.x) - tx) + py * (edgeOpposites(lanes.y) - ty) +
                        pz * (edgeOpposites(lanes.z) - tz)) > 0;
  const Int4 flip = outward & Int4{SIGN_BIT, SIGN_BIT, SIGN_BIT, SIGN_BIT};
  px = Float4(Int4(px) ^ flip), py = Float4(Int4(py) ^ flip), pz = Float4(Int4(pz) ^ flip);
  Float4 pw = -(px * tx + py * ty + pz * tz);
  // Worked out before they are known to be needed, so that they do not wait on the classification's branches.
  const Float4 lengths = edgeSquares > 0 ? sqrtLanes(edgeSquares) : Float4{1, 1, 1, 1};
  const ePoint3 f = footOnPlane(m_centre, record, m_referenceDirection);
  if (!classifyByEdges(record, m_centre, m_radius, f, edgeDistances(px, py, pz, pw, f), lengths,
                       firstCornerInside(lanes, m_centre, m_radius)))
    return;
  const Float4 unit = Float4{1, 1, 1, 1} / lengths;
  px *= unit, py *= unit, pz *= unit, pw *= unit;
  const Float4 xy01 = __builtin_shufflevector(px, py, 0, 4, 1, 5), zw01 = __builtin_shufflevector(pz, pw, 0, 4, 1, 5);
  const Float4 xy2 = __builtin_shufflevector(px, py, 2, 6, 3, 7), zw2 = __builtin_shufflevector(pz, pw, 2, 6, 3, 7);
  storeFloat4(&record.edgePlanes[0], __builtin_shufflevector(xy01, zw01, 0, 1, 4, 5));
  storeFloat4(&record.edgePlanes[1], __builtin_shufflevector(xy01, zw01, 2, 3, 6, 7));
  storeFloat4(&record.edgePlanes[2], __builtin_shufflevector(xy2, zw2, 0, 1, 4, 5));
  if (m_record) keepContact(record);
  setColliderHit(true);
}

void eSphereResponseIA::testQueuedTriangles() {
  const int count = m_queuedCount;
  if (count == 0) return;
  m_queuedCount = 0;
  // Lane i holds queued triangle i (the first again in lanes past the count); x[k] are the x of corner k.
  for (int i = count; i < QUEUED_TRIANGLES; ++i)
    for (int k = 0; k < 3; ++k) m_queued[i][k] = m_queued[0][k];
  Float4 x[3], y[3], z[3];
  for (int k = 0; k < 3; ++k) {
    Float4 columns[4];
    transpose(loadFloat4(&m_queued[0][k]), loadFloat4(&m_queued[1][k]), loadFloat4(&m_queued[2][k]),
              loadFloat4(&m_queued[3][k]), columns);
    x[k] = columns[0], y[k] = columns[1], z[k] = columns[2];
  }
  // The per-triangle test's arithmetic, lane by lane in the same order.
  const Float4 e1x = x[1] - x[0], e1y = y[1] - y[0], e1z = z[1] - z[0];
  const Float4 e2x = x[2] - x[0], e2y = y[2] - y[0], e2z = z[2] - z[0];
  const Float4 nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
  const Float4 length2 = nx * nx + ny * ny + nz * nz;
  const ePoint3& lc = m_localCentre;
  const Float4 lift = nx * (lc.x - x[0]) + ny * (lc.y - y[0]) + nz * (lc.z - z[0]);
  const Int4 kept = ~(length2 < eTracer::DEGENERATE_NORMAL * eTracer::DEGENERATE_NORMAL) &
                    ~(lift * lift > m_localRadius * m_localRadius * length2);
  const Float4 root = sqrtLanes(length2);
  const Float4 ux = nx / root, uy = ny / root, uz = nz / root;
  const Float4 uw = -(ux * x[0] + uy * y[0] + uz * z[0]);
  const ePoint3& c = m_centre;
  const ePoint3& ref = m_referenceDirection;
  const Float4 s = ux * c.x + uy * c.y + uz * c.z + uw;
  const Float4 cosine = ux * ref.x + uy * ref.y + uz * ref.z;
  const Float4 fx = c.x - ux * s, fy = c.y - uy * s, fz = c.z - uz * s;
  // Edge k runs from corner a to corner b; corner o lies on the inner side, the plane passes through corner t.
  static constexpr int EDGE_CORNERS[3][4] = {{0, 1, 2, 0}, {2, 0, 1, 0}, {1, 2, 0, 1}};
  Float4 edgeDistance[3], edgeLength[3], planes[3][4];
  for (int k = 0; k < 3; ++k) {
    const int a = EDGE_CORNERS[k][0], b = EDGE_CORNERS[k][1], o = EDGE_CORNERS[k][2], t = EDGE_CORNERS[k][3];
    const Float4 dx = x[a] - x[b], dy = y[a] - y[b], dz = z[a] - z[b];
    Float4 px = uy * dz - uz * dy, py = uz * dx - ux * dz, pz = ux * dy - uy * dx;
    const Float4 squares = px * px + py * py + pz * pz;
    const Int4 outward = (px * (x[o] - x[t]) + py * (y[o] - y[t]) + pz * (z[o] - z[t])) > 0;
    const Int4 flip = outward & Int4{SIGN_BIT, SIGN_BIT, SIGN_BIT, SIGN_BIT};
    px = Float4(Int4(px) ^ flip), py = Float4(Int4(py) ^ flip), pz = Float4(Int4(pz) ^ flip);
    const Float4 pw = -(px * x[t] + py * y[t] + pz * z[t]);
    edgeDistance[k] = -(((px * fx + py * fy) + pz * fz) + pw);
    edgeLength[k] = squares > 0 ? sqrtLanes(squares) : Float4{1, 1, 1, 1};
    const Float4 unit = Float4{1, 1, 1, 1} / edgeLength[k];
    transpose(px * unit, py * unit, pz * unit, pw * unit, planes[k]);
  }
  // The bits of the corners inside the sphere; bit 3 stands for none.
  const float r2 = m_radius * m_radius;
  Int4 inside = Int4{8, 8, 8, 8};
  for (int k = 0; k < 3; ++k) {
    const Float4 dx = x[k] - c.x, dy = y[k] - c.y, dz = z[k] - c.z;
    inside |= (dx * dx + dy * dy + dz * dz < r2) & (1 << k);
  }
  // Made rows again, one per triangle, for the classification.
  const Float4 zero{0, 0, 0, 0}, one{1, 1, 1, 1};
  Float4 plane[4], foot[4], distances[4], lengths[4];
  transpose(ux, uy, uz, uw, plane);
  transpose(fx, fy, fz, s, foot);
  transpose(edgeDistance[0], edgeDistance[1], edgeDistance[2], zero, distances);
  transpose(edgeLength[0], edgeLength[1], edgeLength[2], one, lengths);
  for (int i = 0; i < count; ++i) {
    if (!kept[i]) continue;
    eSphereContact& record = s_contacts[m_contactCount];
    ePoint3* v = record.vertices;
    // Each store spills into the next corner's slot, which the next one overwrites.
    std::memcpy(&v[0], &m_queued[i][0], sizeof(ePoint4));
    std::memcpy(&v[1], &m_queued[i][1], sizeof(ePoint4));
    std::memcpy(&v[2], &m_queued[i][2], sizeof(ePoint3));
    storeFloat4(&record.plane, plane[i]);
    record.distanceFromPlane = s[i];
    record.directionCosine = std::fabs(cosine[i]);
    if (!classifyByEdges(record, c, m_radius, ePoint3{foot[i][0], foot[i][1], foot[i][2]}, distances[i], lengths[i],
                         __builtin_ctz(unsigned(inside[i]))))
      continue;
    for (int k = 0; k < 3; ++k) storeFloat4(&record.edgePlanes[k], planes[k][i]);
    if (m_record) keepContact(record);
    setColliderHit(true);
  }
}

void eSphereResponseIA::keepContact(const eSphereContact& record) {
  if (m_listener) m_listener->onContact(record);
  if (m_contactCount < MAX_CONTACTS) {
    if (&record != &s_contacts[m_contactCount]) s_contacts[m_contactCount] = record;
    ++m_contactCount;
  }
}

bool eSphereResponseIA::classifyTriangle(const ePoint3& c, eSphereContact& record) const {
  const ePoint3 f = footOnPlane(c, record, m_referenceDirection);
  const ePoint4* p = record.edgePlanes;
  const Float4 px{p[0].x, p[1].x, p[2].x, 0}, py{p[0].y, p[1].y, p[2].y, 0}, pz{p[0].z, p[1].z, p[2].z, 0},
      pw{p[0].w, p[1].w, p[2].w, 0};
  return classifyByEdges(record, c, m_radius, f, edgeDistances(px, py, pz, pw, f), Float4{1, 1, 1, 1},
                         firstCornerInside(cornerLanes(record.vertices), c, m_radius));
}

int eSphereResponseIA::segmentSphereCrossings(const ePoint3& a, const ePoint3& b, const ePoint3& c, float r) {
  return crossingsOf(a, b, c, r);
}

void eSphereResponseIA::addSphereContact(const ePoint3& other, float otherRadius) {
  ePoint3 n = m_centre - other;
  const float length = n.length();
  n.normalize();
  const float distance = length - otherRadius;
  if (distance > m_radius) return;
  if (n.length() < COINCIDENT_CENTRES) {
    setColliderHit(true);
    return;
  }
  eSphereContact record{};
  record.plane = makePlane(n, other + n * otherRadius);
  record.optimalDistance = m_radius;
  record.distanceFromPlane = distance;
  record.directionCosine = std::fabs(n.dot(m_referenceDirection));
  record.type = eSphereContact::SPHERE;
  if (m_record) keepContact(record);
  setColliderHit(true);
}

void eSphereResponseIA::addCylinderContact(float height, float rho, bool centred) {
  const ePoint3 local = m_nodeTransform.inverse().transformPoint(m_centre);
  const float reach = m_radius / std::fabs(m_nodeTransform.scale);
  const float top = centred ? height / 2 : height;
  const float bottom = centred ? -height / 2 : 0;
  const float across = ePoint2{local.x, local.y}.length();
  ePoint3 normal, point;
  float distance, optimal = m_radius;
  if (local.z > top || local.z < bottom) {
    const bool above = local.z > top;
    distance = above ? local.z - top : bottom - local.z;
    if (distance > reach || across > rho + reach) return;
    normal = ePoint3{0, 0, above ? 1.0f : -1.0f};
    point = ePoint3{0, 0, above ? top : bottom};
    const float rim = across - rho;
    if (rim >= 0) optimal = std::sqrt(m_radius * m_radius - rim * rim);
  } else {
    normal = ePoint3{local.x, local.y, 0}.normalized();
    distance = across - rho;
    if (distance > reach) return;
    point = normal * rho;
  }
  const ePoint3 worldNormal = m_nodeTransform.rot.rotateVector(normal).normalized();
  eSphereContact record{};
  record.plane = makePlane(worldNormal, m_nodeTransform.transformPoint(point));
  record.optimalDistance = optimal;
  record.distanceFromPlane = distance;
  record.directionCosine = std::fabs(worldNormal.dot(m_referenceDirection));
  record.type = eSphereContact::CYLINDER;
  if (m_record) keepContact(record);
  setColliderHit(true);
}

void eSphereResponseIA::resolveContacts() {
  if (m_contactCount == 0) return;
  qsort(s_contacts, size_t(m_contactCount), sizeof(eSphereContact), &byDistanceFromPlaneDescending);
  m_displacement = ePoint3{0, 0, 0};
  m_conflict = 0;
  resolvePass(eSphereContact::NONE);
  if (!m_conflict) return;
  ePoint3 sum{0, 0, 0};
  for (int i = 0; i < m_contactCount; ++i) sum += normalOf(s_contacts[i].plane);
  m_averagedNormal = sum.normalized();
}

void eSphereResponseIA::resolvePass(int typeFilter) {
  for (int i = 0; i < m_contactCount; ++i) {
    eSphereContact& record = s_contacts[i];
    if (typeFilter != eSphereContact::NONE && record.type != typeFilter) continue;
    const ePoint3 c = m_centre + m_displacement;
    if (isTriangleContact(record.type)) {
      if (planeDistance(record.plane, c) > m_radius) continue;
      if (!classifyTriangle(c, record)) continue;
    }
    const float v = planeDistance(record.plane, c);
    const ePoint3 n = normalOf(record.plane);
    ePoint3 push{0, 0, 0};
    if (std::fabs(v) < record.optimalDistance - PUSH_SLACK) push = n * (record.optimalDistance - v);
    const ePoint3 along = m_displacement.normalized();
    if (!along.isZero() && !push.isZero() && along.dot(push.normalized()) < 0) {
      m_conflict = 1;
      push -= along * push.dot(along);
    }
    m_displacement += push;
  }
}
