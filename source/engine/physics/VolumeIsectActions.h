#pragma once
// The volume queries: eSphereIsectAction (a sphere) and eCylinderIsectAction (an upright cylinder) against
// triangles, collision nodes and collision gadgets. A test that finds contact reports it through the hit
// callbacks and answers 1 unless the query finds all hits.
#include "engine/physics/IsectAction.h"

class eSphereIsectAction : public eIsectAction {
 public:
  // Sphere-triangle tests widen the sphere by this much.
  static constexpr float TRIANGLE_TOLERANCE = 0.01f;
  static constexpr float COINCIDENT_CORNERS = 1e-6f;

  int visitCylNode(eCylNode* node) override;
  int visitSphNode(eSphNode* node) override;
  int visitCylinderShape(eCollisionCylinder* gadget) override;
  int visitSphereShape(eCollisionSphere* gadget) override;
  void getBounds(eBox3& out) override;
  int testTriangle(eTriMesh* mesh, int32_t id0, int32_t id1, int32_t id2) override;
  void toLocalSpace() override;
  int rejectSphNode(eSphNode* node) override;

  void setSphere(float radius, const ePoint3& centre) {
    m_radius = radius;
    m_centre = centre;
  }
  float radius() const { return m_radius; }
  const ePoint3& centre() const { return m_centre; }
  const ePoint3& localCentre() const { return m_localCentre; }
  float localRadius() const { return m_localRadius; }

 protected:
  int contact() const { return findsAll() ? GO_ON : FINISHED; }

  float m_radius = 0;
  ePoint3 m_centre{0, 0, 0};
  ePoint3 m_localCentre{0, 0, 0};
  float m_localRadius = 0;
  bool m_identityTransform = false;  // the node's local space is the world
};

class eCylinderIsectAction : public eIsectAction {
 public:
  static constexpr float SLAB_TOLERANCE = 0.01f;
  static constexpr float INSIDE_TOLERANCE = 0.02f;
  static constexpr float AXIS_PARALLEL = 1e-9f;

  int visitCylNode(eCylNode* node) override;
  int visitSphNode(eSphNode* node) override;
  int visitCylinderShape(eCollisionCylinder* gadget) override;
  int visitSphereShape(eCollisionSphere* gadget) override;
  void getBounds(eBox3& out) override;
  int testTriangle(eTriMesh* mesh, int32_t id0, int32_t id1, int32_t id2) override;

  // The centre is the middle of the cylinder.
  void setCylinder(float radius, float height, const ePoint3& centre) {
    m_radius = radius;
    m_height = height;
    m_centre = centre;
  }
  float radius() const { return m_radius; }
  float height() const { return m_height; }
  const ePoint3& centre() const { return m_centre; }

 protected:
  int contact() const { return findsAll() ? GO_ON : FINISHED; }
  // One direction of the cylinder-against-cylinder-node test; true on contact.
  bool pairTest(const eSRP& a, float ra, float ha, const eSRP& b, float rb, float hb, eNode* node);

  float m_radius = 0;
  float m_height = 0;
  ePoint3 m_centre{0, 0, 0};
};

// Sphere (r1 at c1) against sphere (r2 at c2): contact when r1 + r2 > L; point = c1 + u (L - r2).
bool sphereVersusSphere(const ePoint3& c1, float r1, const ePoint3& c2, float r2, ePoint3& point);
// Upright cylinder (radius rc, from bottom to top around the vertical through p) against a sphere.
bool cylinderVersusSphere(const ePoint3& p, float rc, float bottom, float top, const ePoint3& s, float rs);
// Two upright cylinders given by their middles.
bool cylinderVersusCylinder(const ePoint3& p1, float r1, float h1, const ePoint3& p2, float r2, float h2);
// Sphere against a world triangle; the contact point on success.
bool sphereVersusTriangle(const ePoint3 corners[3], const ePoint3& c, float r, ePoint3& point, ePoint4& plane);
