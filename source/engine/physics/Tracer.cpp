/*
 * Runs a line segment against meshes, cylinders and spheres. For each object the segment is
 * brought into local space by toLocalSpace, which also prepares the inverse direction for the
 * box-tree test; the shape tests then pass each crossing with its plane to the virtual
 * onTriangleHit, whose answer decides whether the walk goes on. The segment must be set before a
 * walk, and the node transform before toLocalSpace. Counters run across traces until
 * resetStatistics. The closest-distance tracer builds on this by shrinking a squared distance at
 * each hit.
 */
#include "engine/physics/Tracer.h"

#include "engine/physics/BoxTreeWalk.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "engine/gadgets/Collision.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/render/GLUtil.h"

namespace {
// Two bits for each axis in the order x, y, z, the lower bit for the minimum side and the upper
// one for the maximum. The clip relies on this layout to get the axis from a bit number.
enum Outcode : int { LEFT = 1, RIGHT = 2, BELOW = 4, ABOVE = 8, NEAR = 16, FAR = 32 };

// A point on a face counts as inside, since the comparisons are strict.
int outcode(const ePoint3& p, const eBox3& b) {
  int code = 0;
  if (p.x < b.min.x) code |= LEFT;
  else if (p.x > b.max.x) code |= RIGHT;
  if (p.y < b.min.y) code |= BELOW;
  else if (p.y > b.max.y) code |= ABOVE;
  if (p.z < b.min.z) code |= NEAR;
  else if (p.z > b.max.z) code |= FAR;
  return code;
}

float axis(const ePoint3& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }
}  // namespace

// Moves only the start, one plane at a time, until it has no outside bits. In a box from 0 to 10,
// a segment from (-5, 5, 5) to (5, 5, 5) has t = 0.5 and yields (0, 5, 5). When it returns false,
// out is not written.
bool clipSegmentToBox(ePoint3& out, const ePoint3& start, const ePoint3& end, const eBox3& box) {
  ePoint3 s = start;
  const int endCode = outcode(end, box);
  int code = outcode(s, box);
  while (code) {
    // Both points lie beyond the same plane, so the segment cannot meet the box. Passing this test
    // also means that they differ on the chosen axis, which keeps the division below from being by
    // zero.
    if (code & endCode) return false;
    int bit = 0;
    while (!(code & (1 << bit))) ++bit;
    // ABOVE is 8, so bit is 3: axis 1, and the odd number selects the maximum plane.
    const int a = bit / 2;
    const float plane = (bit & 1) ? axis(box.max, a) : axis(box.min, a);
    const float t = (plane - axis(s, a)) / (axis(end, a) - axis(s, a));
    s = s + (end - s) * t;
    // Setting the coordinate to the plane removes the rounding error of the interpolation, which
    // could leave the point just outside.
    if (a == 0) s.x = plane;
    else if (a == 1) s.y = plane;
    else s.z = plane;
    const int fresh = outcode(s, box);
    // These are the bits that get removed, not kept: the axis just clipped is settled.
    const int keep = a == 0 ? (LEFT | RIGHT) : a == 1 ? (BELOW | ABOVE) : (NEAR | FAR);
    code = (fresh & ~keep);
  }
  out = s;
  return true;
}

bool planeFromThreePoints(ePoint4& plane, const ePoint3& a, const ePoint3& b, const ePoint3& c) {
  ePoint3 n = (b - a).cross(c - a);
  const float length = n.length();
  // Checked before the division; a degenerate triangle leaves plane unwritten.
  if (length < eTracer::DEGENERATE_NORMAL) return false;
  n /= length;
  plane = makePlane(n, a);
  return true;
}

int eTracer::visit(eNode* node) {
  // Only ABANDON ends the plain traversal; other answers of the mesh visit let it continue.
  if (node->getTypeInfo() == &eClassTable::record(eClassRow::eTriMesh) && node->isCollidable())
    return visitCollisionMesh(static_cast<eTriMesh*>(node)) == ABANDON ? STOP : CONTINUE;
  return CONTINUE;
}

int eTracer::onTriangleHit(const ePoint3&, eNode*, int32_t, const ePoint4&) { return GO_ON; }

int eTracer::visitCylNode(eCylNode* node) {
  // A nonzero answer settles the node without a test and is passed on as it is.
  if (int r = rejectCylNode(node)) return r;
  ++frameCounters.cylNodeTests;
  return segmentVersusCylinder(node->radius(), node->height(), node);
}

int eTracer::visitSphNode(eSphNode* node) {
  if (int r = rejectSphNode(node)) return r;
  ++frameCounters.sphNodeTests;
  return segmentVersusSphere(node->radius(), node);
}

int eTracer::visitSphereShape(eCollisionSphere* gadget) {
  const float radius = gadget->getRadius();
  // The transform has no rotation and a scale of 1, so the radius applies unchanged. It must be
  // set before toLocalSpace, which reads it.
  setNodeTransform(eSRP{eQuat::identity(), gadget->getWorldPosition(), 1});
  toLocalSpace();
  return segmentVersusSphere(radius, nullptr);
}

int eTracer::visitCylinderShape(eCollisionCylinder* gadget) {
  const float radius = gadget->getRadius();
  const float height = gadget->getHeight();
  // The gadget's position is taken as its middle, while the cylinder test expects the base at z =
  // 0. A position at z 100 with height 40 puts the base at 80.
  setNodeTransform(eSRP{eQuat::identity(), gadget->getWorldPosition() - ePoint3{0, 0, height * 0.5f}, 1});
  toLocalSpace();
  return segmentVersusCylinder(radius, height, nullptr);
}

void eTracer::getBounds(eBox3& out) { out = eBox3{minPoint3(m_start, m_end), maxPoint3(m_start, m_end)}; }

// The first id alone selects the triangle; its corners are looked up in the mesh's geometry set.
int eTracer::testTriangle(eTriMesh* mesh, int32_t id, int32_t, int32_t) {
  ePoint3 c[3];
  getTriangleCorners(*mesh->geoSet(), id, c);
  const ePoint4 corners[3] = {{c[0].x, c[0].y, c[0].z, 1}, {c[1].x, c[1].y, c[1].z, 1}, {c[2].x, c[2].y, c[2].z, 1}};
  return testTriangleCorners(mesh, id, corners);
}

int eTracer::testTriangleCorners(eTriMesh* mesh, int32_t id, const ePoint4* corners) {
  const ePoint3 c[3] = {{corners[0].x, corners[0].y, corners[0].z},
                        {corners[1].x, corners[1].y, corners[1].z},
                        {corners[2].x, corners[2].y, corners[2].z}};
  ++m_triangleCount;
  // The signs and the crossing point do not depend on the normal's length: it is made unit only for a hit.
  ePoint3 n = (c[1] - c[0]).cross(c[2] - c[0]);
  const float length2 = n.squaredLength();
  if (length2 < DEGENERATE_NORMAL * DEGENERATE_NORMAL) return GO_ON;
  const ePoint3& s = m_localStart;
  const ePoint3& e = m_localEnd;
  // Distances to the plane, scaled by the normal's length. Only opposite signs count, so a segment
  // that merely touches the plane with an end does not hit, while crossings from either side do.
  const float h = n.dot(s - c[0]);
  const float l = n.dot(e - c[0]);
  if (!((h > 0 && l < 0) || (h < 0 && l > 0))) return GO_ON;
  // The common scale cancels out in the quotient: h = 3 and l = -1 give 0.75 of the way from start
  // to end.
  const ePoint3 p = s + (e - s) * (h / (h - l));
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  int u, v;
  float dominant;
  // Dropping the axis with the largest normal component leaves the projection with the most area,
  // so it cannot collapse to a line. The order of u and v is cyclic, which lets the sign of
  // dominant tell the winding.
  if (ax >= ay && ax >= az) {
    u = 1, v = 2, dominant = n.x;
  } else if (ay >= az) {
    u = 2, v = 0, dominant = n.y;
  } else {
    u = 0, v = 1, dominant = n.z;
  }
  const ePoint3* corner[3] = {&c[0], &c[1], &c[2]};
  // Brings both windings to clockwise in the u-v plane, so that a positive cross product means
  // outside for all three sides. Zero passes, so a point on an edge belongs to the triangle.
  if (dominant >= 0) std::swap(corner[0], corner[2]);
  const float pu = axis(p, u), pv = axis(p, v);
  for (int k = 0; k < 3; ++k) {
    const ePoint3& a = *corner[k];
    const ePoint3& b = *corner[(k + 1) % 3];
    const float cross = (axis(b, u) - axis(a, u)) * (pv - axis(a, v)) - (axis(b, v) - axis(a, v)) * (pu - axis(a, u));
    if (cross > 0) return GO_ON;
  }
  n /= std::sqrt(length2);
  // The ODD_TRIANGLE bit is masked out of the reported id. The point and plane are in mesh space,
  // and the normal follows the corner order, not the side the segment came from.
  return onTriangleHit(p, mesh, int32_t(uint32_t(id) & ~ODD_TRIANGLE), makePlane(n, c[0]));
}

// The direction is not made unit, so 0 to 1 still spans the whole segment in the box test. A local
// direction of (0, 0, -50) gives the factors 1e30, 1e30 and -0.02.
void eTracer::toLocalSpace() {
  if (m_nodeTransform.equals(eSRP::identity())) {
    m_localStart = m_start;
    m_localEnd = m_end;
  } else {
    const eSRP inverse = m_nodeTransform.inverse();
    m_localStart = inverse.transformPoint(m_start);
    m_localEnd = inverse.transformPoint(m_end);
  }
  m_localBox = eBox3{minPoint3(m_localStart, m_localEnd), maxPoint3(m_localStart, m_localEnd)};
  const ePoint3 d = m_localEnd - m_localStart;
  const float components[3] = {d.x, d.y, d.z};
  for (int a = 0; a < 3; ++a) m_inverseDirection[a] = components[a] != 0 ? 1 / components[a] : STILL_AXIS_FACTOR;
}

bool eTracer::traverseColliders(const eColliderList& list) {
  ++m_traceCount;
  return eIsectAction::traverseColliders(list);
}

int eTracer::visitTriMesh(eTriMesh* mesh) {
  ++m_objectCount;
  return eIsectAction::visitTriMesh(mesh);
}

int eTracer::visitCollisionMesh(eTriMesh* mesh) { return visitTriMesh(mesh); }

void eTracer::resetStatistics() { m_triangleCount = m_traceCount = m_objectCount = m_treeNodeCount = 0; }

eString eTracer::statisticsLine() const {
  // Avoids dividing by zero below. Four traces with ten objects show as 2.50 objects per trace.
  if (m_traceCount < 1) return eString("no traces");
  const float traces = float(m_traceCount);
  return eString::format("%i traces, %i objects [%6.2f o/t], %i tris [%6.2f t/t], %i abb nodes [%6.2f n/t]",
                         m_traceCount, m_objectCount, m_objectCount / traces, m_triangleCount,
                         m_triangleCount / traces, m_treeNodeCount, m_treeNodeCount / traces);
}

void eTracer::drawStatistics(int x, int y) const { printfAt(x, y, "%s", statisticsLine().c_str()); }

int eTracer::traceInNode(eNode* node, const ePoint3& start, const ePoint3& end) {
  setSegment(start, end);
  int r = node->acceptIsect(*this);
  // This path does not pass through traverseColliders, so the trace is counted here.
  ++m_traceCount;
  return r;
}

int eTracer::segmentVersusCylinder(float radius, float height, eNode* node) {
  // The id -1 says that the crossing belongs to no triangle; the same holds for spheres.
  return traceUprightCylinder(m_localStart, m_localEnd, radius, height,
                              [&](const ePoint3& p, const ePoint4& plane) { return onTriangleHit(p, node, -1, plane); });
}

int eTracer::segmentVersusSphere(float radius, eNode* node) {
  return traceOriginSphere(m_localStart, m_localEnd, radius,
                           [&](const ePoint3& p, const ePoint4& plane) { return onTriangleHit(p, node, -1, plane); });
}

int eClosestDistanceTracer::testMeshGeometry(eTriMesh* mesh) { return walkMeshTree(*this, mesh); }

eClosestDistanceTracer::eClosestDistanceTracer(uint32_t excludeMask) {
  setFindAll(true);
  setExcludeMask(excludeMask);
}

// Answers GO_ON even for a hit, since a later object may be nearer; the collider flag records that
// something was struck. A gadget's null node skips the water check and counts as solid.
int eClosestDistanceTracer::onTriangleHit(const ePoint3& point, eNode* node, int32_t, const ePoint4&) {
  if (node && node->isKindOf<eGeometry>()) {
    const eMaterial* m = static_cast<eGeometry*>(node)->material();
    if (m && (m->surface().word & eSurfaceProps::WATER)) return GO_ON;
  }
  setColliderHit(true);
  const ePoint3 world = m_nodeTransform.transformPoint(point);
  m_closest = minFloat(m_closest, (world - m_start).squaredLength());
  return GO_ON;
}

// Starting from the squared length of the segment makes "no hit" read as the full distance. It
// must run before each walk, or the previous minimum would remain.
void eClosestDistanceTracer::beginTrace(const ePoint3& p0, const ePoint3& p1) {
  setSegment(p0, p1);
  m_closest = (p0 - p1).squaredLength();
}

// On a segment of length 10 with crossings at 4 and 7 the minimum goes from 100 to 16, and the
// result is 4.
float eClosestDistanceTracer::traceDistance(const eColliderList& list, const ePoint3& p0, const ePoint3& p1) {
  beginTrace(p0, p1);
  traverseColliders(list);
  return std::sqrt(m_closest);
}

bool eClosestDistanceTracer::traceHit(const eColliderList& list, const ePoint3& p0, const ePoint3& p1) {
  beginTrace(p0, p1);
  traverseColliders(list);
  // True means the way is clear, in spite of the name. The exact comparison works because
  // beginTrace stored the result of the same expression and only a smaller value replaces it.
  return m_closest == (p0 - p1).squaredLength();
}

bool eClosestDistanceTracer::traceHitInNode(eNode* node, const ePoint3& p0, const ePoint3& p1) {
  beginTrace(p0, p1);
  node->acceptIsect(*this);
  return m_closest == (p0 - p1).squaredLength();
}
