#pragma once
// eTracer: the intersection action of a line segment; every crossing of a triangle, collision cylinder or
// sphere is handed to onTriangleHit in the local space of the node under test. eClosestDistanceTracer keeps
// the nearest crossing.
#include <cmath>

#include "engine/physics/IsectAction.h"

class eTracer : public eIsectAction {
 public:
  static constexpr float DEGENERATE_NORMAL = 1e-8f;
  static constexpr float PARALLEL_EPSILON = 1e-6f;
  // The inverse direction of an axis that the segment does not move along.
  static constexpr float STILL_AXIS_FACTOR = 1e30f;

  // A plain traversal: collidable meshes of exactly class eTriMesh go to visitCollisionMesh.
  int visit(eNode* node) override;
  int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) override;
  int visitCylNode(eCylNode* node) override;
  int visitSphNode(eSphNode* node) override;
  int visitCylinderShape(eCollisionCylinder* gadget) override;
  int visitSphereShape(eCollisionSphere* gadget) override;
  void getBounds(eBox3& out) override;
  int testTriangle(eTriMesh* mesh, int32_t id0, int32_t id1, int32_t id2) override;
  // The walk hands the corners it loaded for the grown-box test to testTriangleCorners.
  int testTriangleCorners(eTriMesh* mesh, int32_t id, const ePoint4* corners);
  bool testTreeNode(const eABB& record) override {
    ++m_treeNodeCount;
    // The slab form of the outcode clip's answer, the segment meets the closed box, without branches: an axis
    // the segment does not move along has a huge factor, so that it only passes when the start lies in the slab.
    const ePoint3& s = m_localStart;
    const float* inv = m_inverseDirection;
    const float x0 = (record.minX - s.x) * inv[0], x1 = (record.maxX - s.x) * inv[0];
    const float y0 = (record.minY - s.y) * inv[1], y1 = (record.maxY - s.y) * inv[1];
    const float z0 = (record.minZ - s.z) * inv[2], z1 = (record.maxZ - s.z) * inv[2];
    const float enter = maxFloat(maxFloat(maxFloat(minFloat(x0, x1), minFloat(y0, y1)), minFloat(z0, z1)), 0);
    const float leave = minFloat(minFloat(minFloat(maxFloat(x0, x1), maxFloat(y0, y1)), maxFloat(z0, z1)), 1);
    return enter <= leave;
  }
  void toLocalSpace() override;
  // Every collider walk counts as a trace, every mesh visit as an object.
  bool traverseColliders(const eColliderList& list) override;
  using eIsectAction::traverseColliders;
  int visitTriMesh(eTriMesh* mesh) override;
  virtual int visitCollisionMesh(eTriMesh* mesh);
  virtual void resetStatistics();
  // The statistics line, written on screen at (x, y) by drawStatistics.
  virtual eString statisticsLine() const;
  void drawStatistics(int x, int y) const;

  // Walks the node's subtree instead of a collider list.
  int traceInNode(eNode* node, const ePoint3& start, const ePoint3& end);
  int segmentVersusCylinder(float radius, float height, eNode* node);
  int segmentVersusSphere(float radius, eNode* node);

  void setSegment(const ePoint3& start, const ePoint3& end) {
    m_start = start;
    m_end = end;
  }
  const ePoint3& start() const { return m_start; }
  const ePoint3& end() const { return m_end; }
  const ePoint3& localStart() const { return m_localStart; }
  const ePoint3& localEnd() const { return m_localEnd; }
  int triangleCount() const { return m_triangleCount; }
  int traceCount() const { return m_traceCount; }
  int objectCount() const { return m_objectCount; }
  int treeNodeCount() const { return m_treeNodeCount; }

 protected:
  int m_triangleCount = 0;
  int m_traceCount = 0;
  int m_objectCount = 0;
  int m_treeNodeCount = 0;
  ePoint3 m_start{0, 0, 0};
  ePoint3 m_end{0, 0, 0};
  ePoint3 m_localStart{0, 0, 0};
  ePoint3 m_localEnd{0, 0, 0};
  float m_inverseDirection[3] = {};
};

// Final, so that its box-tree walk calls the record and triangle tests directly.
class eClosestDistanceTracer final : public eTracer {
 public:
  explicit eClosestDistanceTracer(uint32_t excludeMask);

  int testMeshGeometry(eTriMesh* mesh) override;
  // Water-kind surfaces are looked through.
  int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) override;

  // The distance from p0 to the nearest crossing, or |p1 - p0| when none.
  float traceDistance(const eColliderList& list, const ePoint3& p0, const ePoint3& p1);
  // True when nothing lies closer to p0 than p1.
  bool traceHit(const eColliderList& list, const ePoint3& p0, const ePoint3& p1);
  bool traceHitInNode(eNode* node, const ePoint3& p0, const ePoint3& p1);

 private:
  void beginTrace(const ePoint3& p0, const ePoint3& p1);

  float m_closest = 0;
};

// Cohen-Sutherland clip of a segment to a box; out is the clipped start (the start itself when inside).
bool clipSegmentToBox(ePoint3& out, const ePoint3& start, const ePoint3& end, const eBox3& box);
// The plane through a, b, c (normal (b - a) x (c - a), unit); false when the normal is shorter than 1e-8.
bool planeFromThreePoints(ePoint4& plane, const ePoint3& a, const ePoint3& b, const ePoint3& c);
// The crossings of the segment s-e with the upright cylinder 0 <= z <= height around the z axis: mantle (far
// root first), top cap, bottom cap; each goes to report(point, plane) until one answers nonzero.
template <typename Report>
int traceUprightCylinder(const ePoint3& s, const ePoint3& e, float r, float h, Report report);
// The crossings with the sphere of radius r around the origin, far root first.
template <typename Report>
int traceOriginSphere(const ePoint3& s, const ePoint3& e, float r, Report report);

template <typename Report>
int traceUprightCylinder(const ePoint3& s, const ePoint3& e, float r, float h, Report report) {
  const float eps = eTracer::PARALLEL_EPSILON;
  const ePoint3 d = e - s;
  auto mantle = [&](float t) -> int {
    if (t < 0 || t > 1) return 0;
    const ePoint3 p = s + d * t;
    if (p.z < 0 || p.z > h) return 0;
    return report(p, makePlane(ePoint3{p.x, p.y, 0}.normalized(), p));
  };
  const float a = d.x * d.x + d.y * d.y;
  const float b = 2 * (d.x * s.x + d.y * s.y);
  const float c = s.x * s.x + s.y * s.y - r * r;
  if (std::fabs(a) < eps) {
    if (std::fabs(b) > eps)
      if (int r1 = mantle(-c / b)) return r1;
  } else {
    const float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const float root = std::sqrt(disc);
      if (int r1 = mantle((root - b) / (2 * a))) return r1;
      if (int r2 = mantle((-root - b) / (2 * a))) return r2;
    }
  }
  const ePoint3 u = d.normalized();
  if (std::fabs(u.z) > eps) {
    if ((s.z - h) * (e.z - h) <= 0) {
      const ePoint3 p = s - u * ((s.z - h) / u.z);
      if (r * r > p.x * p.x + p.y * p.y)
        if (int r3 = report(p, makePlane(ePoint3{0, 0, 1}, p))) return r3;
    }
    if (s.z * e.z <= 0) {
      const ePoint3 p = s - u * (s.z / u.z);
      if (r * r > p.x * p.x + p.y * p.y)
        if (int r4 = report(p, makePlane(ePoint3{0, 0, -1}, p))) return r4;
    }
  }
  return 0;
}

template <typename Report>
int traceOriginSphere(const ePoint3& s, const ePoint3& e, float r, Report report) {
  const ePoint3 d = e - s;
  const float a = d.squaredLength();
  const float b = 2 * d.dot(s);
  const float c = s.squaredLength() - r * r;
  const float disc = b * b - 4 * a * c;
  if (disc < 0 || a == 0) return 0;
  const float root = std::sqrt(disc);
  for (float t : {(root - b) / (2 * a), (-root - b) / (2 * a)}) {
    if (t < 0 || t > 1) continue;
    const ePoint3 p = s + d * t;
    if (int r1 = report(p, makePlane(p.normalized(), p))) return r1;
  }
  return 0;
}
