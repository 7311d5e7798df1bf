#pragma once
// eSphereResponseIA: where a sphere must go so that it no longer penetrates the scene. The visits collect up
// to MAX_CONTACTS contacts with triangles, collision spheres and cylinders; resolveContacts turns them into
// one push-out vector. The contact buffer is shared: one query runs at a time.
#include "engine/physics/MaterialService.h"
#include "engine/physics/VolumeIsectActions.h"

struct eSphereContact {
  enum Type : int32_t { NONE = 0, CUT_TRI = 1, CUT_EDGE = 2, V_INSIDE = 3, CYLINDER = 4, SPHERE = 5 };

  ePoint4 plane;
  ePoint4 edgePlanes[3];
  ePoint3 vertices[3];
  float optimalDistance;
  float distanceFromPlane;
  float directionCosine;
  int32_t type;
};

// Told about every new contact, also those the full buffer cannot keep.
class eSphereContactListener {
 public:
  virtual ~eSphereContactListener() = default;
  virtual void onContact(const eSphereContact& contact) = 0;
};

// Final, so that its box-tree walk calls the record and triangle tests directly.
class eSphereResponseIA final : public eSphereIsectAction {
 public:
  static constexpr int MAX_CONTACTS = 16;
  static constexpr float PUSH_SLACK = 0.01f;
  static constexpr float COINCIDENT_CENTRES = 0.5f;
  static constexpr float EDGE_PROJECTION_TOLERANCE = 0.0001f;
  // Triangles of untransformed meshes are queued and tested four at a time, one in each lane: their long chains
  // of square roots and divisions then run side by side.
  static constexpr int QUEUED_TRIANGLES = 4;

  eSphereResponseIA() = default;

  int visitTriMesh(eTriMesh* mesh) override;
  int visitCylNode(eCylNode* node) override;
  int visitSphNode(eSphNode* node) override;
  int visitCylinderShape(eCollisionCylinder* gadget) override;
  int visitSphereShape(eCollisionSphere* gadget) override;
  int visitGeometryHolder(eCollisionMesh* gadget) override;
  int testTriangle(eTriMesh* mesh, int32_t id0, int32_t id1, int32_t id2) override;
  int testMeshGeometry(eTriMesh* mesh) override;
  // The walk hands the corners it loaded for the grown-box test to testTriangleCorners; those of an
  // untransformed mesh wait in the queue, which the end of the walk empties.
  int testTriangleCorners(eTriMesh*, int32_t, const ePoint4* corners) {
    if (!m_identityTransform) {
      testTransformedTriangle(corners);
      return GO_ON;
    }
    for (int k = 0; k < 3; ++k) m_queued[m_queuedCount][k] = corners[k];
    if (++m_queuedCount == QUEUED_TRIANGLES) testQueuedTriangles();
    return GO_ON;
  }
  static constexpr bool TESTS_RECORDS_BY_BOX = true;

  void beginQuery(float radius, float x, float y, float z);
  void setContactCallback(eSphereContactListener* listener) { m_listener = listener; }
  void setReferenceDirection(const ePoint3& direction) { m_referenceDirection = direction; }
  void resolveContacts();
  const ePoint3& getDisplacement() const { return m_displacement; }
  bool conflict() const { return m_conflict != 0; }
  const ePoint3& averagedNormal() const { return m_averagedNormal; }
  int contactCount() const { return m_contactCount; }
  static const eSphereContact& contact(int i) { return s_contacts[i]; }
  eMaterialService& materials() { return m_materials; }
  const eMaterialService& materials() const { return m_materials; }

  // Public for the tests of the single steps.
  // The classification of a kept contact, whose edge planes are unit, for another centre.
  bool classifyTriangle(const ePoint3& centre, eSphereContact& record) const;
  static int segmentSphereCrossings(const ePoint3& a, const ePoint3& b, const ePoint3& c, float r);
  void addSphereContact(const ePoint3& other, float otherRadius);
  // In the frame of the node transform; centred: from -h/2 to h/2, else from 0 to h.
  void addCylinderContact(float height, float cylinderRadius, bool centred);

 private:
  // One triangle of a transformed mesh, at once.
  void testTransformedTriangle(const ePoint4* corners);
  void testQueuedTriangles();
  void keepContact(const eSphereContact& record);
  void resolvePass(int typeFilter);
  // The surface handling of a node visit; false when the node's kind is switched off.
  bool takeSurface(const eMaterial* material);
  void finishSurface();

  eMaterialService m_materials;
  int32_t m_contactCount = 0;
  ePoint3 m_displacement{0, 0, 0};
  uint8_t m_conflict = 0;
  ePoint3 m_averagedNormal{0, 0, 0};
  uint8_t m_record = 1;
  ePoint3 m_referenceDirection{0, 0, 1};
  eSphereContactListener* m_listener = nullptr;
  int32_t m_queuedCount = 0;
  ePoint4 m_queued[QUEUED_TRIANGLES][3];

  static eSphereContact s_contacts[MAX_CONTACTS + 1];
};

// The responders built before main, one for each physics that pushes its spheres out of the scene.
constexpr int HORSE_RESPONDER_COUNT = 2;
extern eSphereResponseIA theRailTrackResponse;
extern eSphereResponseIA theDogCartResponse;
extern eSphereResponseIA theHeroResponse;
extern eSphereResponseIA theHorseResponses[HORSE_RESPONDER_COUNT];
extern eSphereResponseIA theSpherePhysicsResponse;
extern eSphereResponseIA theExplosionResponse;
