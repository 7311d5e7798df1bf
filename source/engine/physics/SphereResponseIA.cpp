#include "engine/physics/SphereResponseIA.h"

#include "engine/physics/BoxTreeWalk.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
// Four floats that GCC and Clang keep in one SIMD register where the target has them, in scalars elsewhere.
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
constexpr int32_t SIGN_BIT = INT32_MIN;

// Kept contacts hold unit edge planes.
constexpr float UNIT_EDGE_PLANES[3] = {1, 1, 1};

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

int eSphereResponseIA::testMeshGeometry(eTriMesh* mesh) { return walkMeshTree(*this, mesh); }

int eSphereResponseIA::testTriangle(eTriMesh* mesh, int32_t id, int32_t, int32_t) {
  ePoint3 c[3];
  getTriangleCorners(*mesh->geoSet(), id, c);
  const ePoint4 corners[3] = {{c[0].x, c[0].y, c[0].z, 1}, {c[1].x, c[1].y, c[1].z, 1}, {c[2].x, c[2].y, c[2].z, 1}};
  return testTriangleCorners(mesh, id, corners);
}

int eSphereResponseIA::testTriangleCorners(eTriMesh*, int32_t, const ePoint4* corners) {
  const ePoint3 local[3] = {{corners[0].x, corners[0].y, corners[0].z},
                            {corners[1].x, corners[1].y, corners[1].z},
                            {corners[2].x, corners[2].y, corners[2].z}};
  eSphereContact& record = s_contacts[m_contactCount];
  record.type = eSphereContact::NONE;
  // The cull in local space compares squares, so that the normal is made unit only for kept triangles.
  const ePoint3 localNormal = (local[1] - local[0]).cross(local[2] - local[0]);
  const float length2 = localNormal.squaredLength();
  if (length2 < eTracer::DEGENERATE_NORMAL * eTracer::DEGENERATE_NORMAL) return GO_ON;
  const float lift = localNormal.dot(m_localCentre - local[0]);
  if (lift * lift > m_localRadius * m_localRadius * length2) return GO_ON;
  const ePoint3* v = record.vertices;
  if (m_identityTransform) {
    for (int k = 0; k < 3; ++k) record.vertices[k] = local[k];
    const Float4 unitNormal = Float4{localNormal.x, localNormal.y, localNormal.z, 1} / std::sqrt(length2);
    record.plane = makePlane(ePoint3{unitNormal[0], unitNormal[1], unitNormal[2]}, local[0]);
  } else {
    for (int k = 0; k < 3; ++k) record.vertices[k] = m_nodeTransform.transformPoint(local[k]);
    if (!planeFromThreePoints(record.plane, v[0], v[1], v[2])) return GO_ON;
  }
  if (m_nodeTransform.scale < 0) record.plane = -record.plane;
  const ePoint3 n = normalOf(record.plane);
  // The three edge planes side by side, one in each lane: edge k runs from a to b, the third corner o lies on
  // the inner side and the plane passes through t. They stay unnormalised through the classification, which
  // mostly needs their signs; only a kept contact pays for making them unit.
  const Float4 ax{v[0].x, v[2].x, v[1].x, 0}, ay{v[0].y, v[2].y, v[1].y, 0}, az{v[0].z, v[2].z, v[1].z, 0};
  const Float4 bx{v[1].x, v[0].x, v[2].x, 0}, by{v[1].y, v[0].y, v[2].y, 0}, bz{v[1].z, v[0].z, v[2].z, 0};
  const Float4 ox{v[2].x, v[1].x, v[0].x, 0}, oy{v[2].y, v[1].y, v[0].y, 0}, oz{v[2].z, v[1].z, v[0].z, 0};
  const Float4 tx{v[0].x, v[0].x, v[1].x, 0}, ty{v[0].y, v[0].y, v[1].y, 0}, tz{v[0].z, v[0].z, v[1].z, 0};
  const Float4 dx = ax - bx, dy = ay - by, dz = az - bz;
  Float4 px = n.y * dz - n.z * dy, py = n.z * dx - n.x * dz, pz = n.x * dy - n.y * dx;
  const Float4 edgeSquares = px * px + py * py + pz * pz;
  const Int4 outward = (px * (ox - tx) + py * (oy - ty) + pz * (oz - tz)) > 0;
  const Int4 flip = outward & Int4{SIGN_BIT, SIGN_BIT, SIGN_BIT, SIGN_BIT};
  px = Float4(Int4(px) ^ flip), py = Float4(Int4(py) ^ flip), pz = Float4(Int4(pz) ^ flip);
  Float4 pw = -(px * tx + py * ty + pz * tz);
  const ePoint3 f = footOnPlane(m_centre, record);
  const Float4 e = -(((px * f.x + py * f.y) + pz * f.z) + pw);
  const float edgeLength2[3] = {edgeSquares[0], edgeSquares[1], edgeSquares[2]};
  const float edgeDistance[3] = {e[0], e[1], e[2]};
  if (!classifyByEdges(m_centre, f, edgeDistance, record, edgeLength2)) return GO_ON;
  Float4 root{1, 1, 1, 1};
  for (int k = 0; k < 3; ++k)
    if (edgeLength2[k] > 0) root[k] = std::sqrt(edgeLength2[k]);
  const Float4 unit = Float4{1, 1, 1, 1} / root;
  px *= unit, py *= unit, pz *= unit, pw *= unit;
  for (int k = 0; k < 3; ++k) record.edgePlanes[k] = ePoint4{px[k], py[k], pz[k], pw[k]};
  if (m_record) keepContact(record);
  setColliderHit(true);
  return GO_ON;
}

void eSphereResponseIA::keepContact(const eSphereContact& record) {
  if (m_listener) m_listener->onContact(record);
  if (m_contactCount < MAX_CONTACTS) {
    if (&record != &s_contacts[m_contactCount]) s_contacts[m_contactCount] = record;
    ++m_contactCount;
  }
}

bool eSphereResponseIA::classifyTriangle(const ePoint3& c, eSphereContact& record, const float edgeLength2[3]) const {
  const ePoint3 f = footOnPlane(c, record);
  float e[3];
  for (int k = 0; k < 3; ++k) e[k] = -planeDistance(record.edgePlanes[k], f);
  return classifyByEdges(c, f, e, record, edgeLength2);
}

ePoint3 eSphereResponseIA::footOnPlane(const ePoint3& c, eSphereContact& record) const {
  const ePoint3 n = normalOf(record.plane);
  const float s = planeDistance(record.plane, c);
  record.distanceFromPlane = s;
  record.directionCosine = std::fabs(n.dot(m_referenceDirection));
  return c - n * s;
}

bool eSphereResponseIA::classifyByEdges(const ePoint3& c, const ePoint3& f, const float e[3], eSphereContact& record,
                                        const float edgeLength2[3]) const {
  const ePoint3 n = normalOf(record.plane);
  const Float4 lanes{e[0], e[1], e[2], 0};
  const Int4 inside = lanes > 0, onEdge = lanes == 0;
  const int positive = -(inside[0] + inside[1] + inside[2]);
  const int zeros = -(onEdge[0] + onEdge[1] + onEdge[2]);
  if (positive == 3) {
    record.type = eSphereContact::CUT_TRI;
    record.optimalDistance = m_radius;
    return true;
  }
  if (positive == 2 || (positive == 1 && zeros == 1)) {
    int k = 0;
    while (e[k] > 0) ++k;
    const float g = edgeLength2[k] > 0 ? -e[k] / std::sqrt(edgeLength2[k]) : -e[k];
    if (testEdge(k, g, record, c)) return true;
  }
  for (const ePoint3& vertex : record.vertices) {
    if (!((vertex - c).squaredLength() < m_radius * m_radius)) continue;
    record.type = eSphereContact::V_INSIDE;
    ePoint3 w = vertex - f;
    w -= n * w.dot(n);
    record.optimalDistance = std::sqrt(m_radius * m_radius - w.squaredLength());
    return true;
  }
  record.type = eSphereContact::NONE;
  return false;
}

bool eSphereResponseIA::testEdge(int k, float g, eSphereContact& record, const ePoint3& c) const {
  record.type = eSphereContact::CUT_EDGE;
  if (std::fabs(g) >= m_radius) return false;
  const ePoint3* v = record.vertices;
  const ePoint3 ends[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[2], v[1]}};
  const ePoint3& a = ends[k][0];
  const ePoint3& b = ends[k][1];
  const int crossings = segmentSphereCrossings(a, b, c, m_radius);
  if (crossings == 0) return false;
  if (crossings == 1) {
    const ePoint3 d = b - a;
    const float length = d.length();
    const ePoint3 u = length != 0 ? d / length : d;
    if (std::fabs(std::fabs((c - b).dot(u)) + std::fabs((c - a).dot(u)) - length) > EDGE_PROJECTION_TOLERANCE)
      return false;
  }
  record.optimalDistance = std::sqrt(m_radius * m_radius - g * g);
  return true;
}

int eSphereResponseIA::segmentSphereCrossings(const ePoint3& a, const ePoint3& b, const ePoint3& c, float r) {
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
      if (!classifyTriangle(c, record, UNIT_EDGE_PLANES)) continue;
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
