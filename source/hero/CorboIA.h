#pragma once
// eCorboIA: the hero's collision action, placed at the hero's feet: finds ground and ceiling on the hero's
// vertical axis, the walls its stacked shape touches, and the sideways push that frees the shape of them.
#include <cstdint>

#include "engine/physics/IsectAction.h"
#include "engine/physics/MaterialService.h"
#include "engine/physics/Tracer.h"

class eEnemyKiller;
class eHShape;

// A wall segment A-B that pushes the hero's shape out, with the shape's radius there.
struct eCorboContact {
  // Flag bits: active, and the part of the shape that made it.
  static constexpr uint32_t ACTIVE = 1;
  static constexpr uint32_t LOWER_CONE = 2;
  static constexpr uint32_t CYLINDER = 4;
  static constexpr uint32_t UPPER_CONE = 8;

  ePoint3 a{0, 0, 0};
  ePoint3 b{0, 0, 0};
  uint32_t flags = 0;
  float radius = 0;
  float closest[2] = {0, 0};
  uint8_t inSegment = 0;
  float t = 0;
  ePoint3 normal{0, 0, 0};
};

class eCorboIA : public eIsectAction, public eMaterialService {
 public:
  static constexpr int SECTIONS = 3;
  static constexpr int MAX_SECTION_RECORDS = 32;
  static constexpr int MAX_NODE_CONTACTS = 16;
  // The sorted list holds every section record and every node contact.
  static constexpr int MAX_SORTED_RECORDS = SECTIONS * MAX_SECTION_RECORDS + MAX_NODE_CONTACTS;
  // Ground codes beside the surface codes: nothing found, and sliding on steep ground.
  static constexpr int32_t NO_GROUND = -1;
  static constexpr int32_t SLIDING = -5;
  // Kinds of the axis test's wall and ground.
  static constexpr int KIND_NONE = 0;
  static constexpr int KIND_WALKABLE = 1;
  static constexpr int KIND_STEEP = 2;
  static constexpr uint32_t EXCLUDED_GROUPS = 32;
  static constexpr int NO_KILLER = -1;
  // "attackType" values of the hero's combat gadget that the visits read.
  static constexpr int ATTACK_NONE = 0;
  static constexpr int ATTACK_PUNCH = 1;
  static constexpr int ATTACK_JUMP = 8;
  static constexpr int ATTACK_INFINITY_ROLL = 10;
  static constexpr int32_t HURT_OBJECT = 0x20000007;
  static constexpr int32_t HURT_NO_RESPONSE = 0x20000010;
  static constexpr int32_t SWAMP_FLOOR = 0x40000004;
  // Heights above the feet that part ceiling, wall band and ground.
  // Developer display of the query's counts: while key 41's switch is on and key 88's press count is 2 modulo 3.
  static constexpr int STATISTICS_SWITCH_KEY = 41;
  static constexpr int STATISTICS_KEY = 88;
  static constexpr int STATISTICS_X = 100;
  static constexpr int STATISTICS_Y = 180;
  static constexpr float CEILING_HEIGHT = 60;
  static constexpr float GROUND_HEIGHT = 30;
  static constexpr float CONTACT_HALF_LENGTH = 50;
  // The vertical probe of a collision cylinder, below and above the feet.
  static constexpr float PROBE_BELOW = 100;
  static constexpr float PROBE_ABOVE = 200;
  // canRespondToHurtNoResponse traces from the chest to just above the sphere.
  static constexpr float CHEST_HEIGHT = 70;
  static constexpr float SPHERE_TARGET_LIFT = 10;
  static constexpr uint32_t SIGHT_EXCLUDED_GROUPS = 56;

  eCorboIA();
  ~eCorboIA() override;

  static int liveInstances() { return s_liveInstances; }

  // Once at the movement gadget's begin, with the history's "skipWater" and "skipHurtObject".
  void linkToActor(Actor* actor, bool skipWater, bool skipHurtObject);

  int visitTriMesh(eTriMesh* mesh) override;
  int visitGeometryHolder(eCollisionMesh* gadget) override;
  int rejectActor(Actor* actor) override;
  int visitCylNode(eCylNode* node) override;
  int visitSphNode(eSphNode* node) override;
  int visitCylinderShape(eCollisionCylinder* gadget) override;
  int visitSphereShape(eCollisionSphere* gadget) override;
  int visitActor(Actor* actor) override;
  int visitForest(eForest* forest) override;
  void getBounds(eBox3& out) override;
  int testTriangle(eTriMesh* mesh, int32_t id0, int32_t id1, int32_t id2) override;
  // The axis test and the shape test of one world-space triangle.
  void testWorldTriangle(eNode* node, const ePoint3 (&v)[3]);

  void setShape(eHShape* shape) { m_shape = shape; }
  void setKiller(eEnemyKiller* killer) { m_killer = killer; }
  void setPosition(const ePoint3& p) { m_position = p; }
  void setPosition(float x, float y, float z) { m_position = ePoint3{x, y, z}; }
  void setAxisRange(float bottom, float top) {
    m_axisBottom = bottom;
    m_axisTop = top;
  }
  void setNearlyLevelEdgesOnly(bool on) { m_nearlyLevelEdgesOnly = on; }
  void setVerticalTest(bool on) { m_verticalTest = on; }
  void setShapeTest(bool on) { m_shapeTest = on; }
  void setAllowNegativeGroundAdjust(bool on) { m_allowNegativeGroundAdjust = on; }
  // Clears the contacts and classification and turns recording on: the start of every hero query.
  void prepare();
  void setKillerAttackType(int type) { m_killerAttack = type; }
  void setActorsOnly(bool on) { m_actorsOnly = on; }
  void setSkipWater(bool on) { m_skipWater = on; }
  void setWaterRange(float bottom, float top) {
    m_waterBottom = bottom;
    m_waterTop = top;
  }

  eCorboContact makeContactPlane(const ePoint3& direction, const ePoint3& point, float depth, float radius) const;
  // Whether a contact may be added: recording, and no water or hurting surface but the exceptions; a hurting
  // surface is reported to the hero either way, once the query's results are used (sendPendingHurt).
  bool acceptRecord(const eCorboContact& contact);
  void addContact(const eCorboContact& contact);
  // "decrease_energy_position" to the hero for a hurting wall met by the query; runs no query of its own, so
  // a handler may start one.
  void sendPendingHurt();
  bool hurtPending() const { return m_hurtPending; }
  const ePoint3& pendingHurtPoint() const { return m_hurtPoint; }

  // Contact points to world space, and the active records of all buffers sorted, farthest line first.
  void processContacts(int verticalDirection);
  // verticalDirection: -1 falling, 0 level, 1 rising.
  void computeGroundAdjust(const ePoint3& position, float stepZ, int verticalDirection, float groundSnap);
  void computeCeilingAdjust(const ePoint3& position);
  // The same for a shape of the given height.
  void computeCeilingAdjust(const ePoint3& position, float height);
  // The horizontal push that frees the shape of the walls, starting from (startX, startY).
  void resolveWalls(float startX, float startY);
  void clearPush() { m_push = ePoint3{0, 0, 0}; }
  // Sorts a contact (point relative to the feet) into ceiling, wall band or ground.
  void classifyContact(eNode* node, const ePoint3& point, const ePoint4& plane);
  bool canRespondToHurtNoResponse(eNode* node);

  struct SpherePart {
    float sphereTop, sphereBottom;
    float x, y;
    float base;    // t
    float height;  // H, negative for a part standing upside down
    float radius;  // at base + height
    eNode* node;
  };
  void collideSphere(const SpherePart& part, const ePoint3& centre, float radius);
  void collideCylNode(eCylNode* node);
  void collideShapeWithCylinder(const ePoint3& direction, const ePoint3& topRim, const ePoint3& bottomRim,
                                const eSRP& frame, float radius, float height);

  bool recording() const { return m_recording; }
  void setRecording(bool on) { m_recording = on; }
  int nodeContactCount() const { return s_nodeContactCount; }
  static const eCorboContact& nodeContact(int i) { return s_nodeContacts[i]; }
  int sectionCount(int section) const { return s_sectionCount[section]; }
  static const eCorboContact& sectionRecord(int section, int i) {
    return s_sections[section * MAX_SECTION_RECORDS + i];
  }
  int recordCount() const { return m_recordCount; }
  static const eCorboContact& sortedRecord(int i) { return s_sorted[i]; }
  int trianglesProcessed() const { return m_trianglesProcessed; }
  int axisTraced() const { return m_axisTraced; }

  const ePoint3& push() const { return m_push; }
  const ePoint3& groundAdjust() const { return m_groundAdjust; }
  const ePoint3& ceilingAdjust() const { return m_ceilingAdjust; }
  bool corner() const { return m_corner; }
  bool blocked() const { return m_corner && m_blocked; }
  bool cornerLowerCone() const { return m_cornerLowerCone; }
  bool cornerUpperCone() const { return m_cornerUpperCone; }
  bool blockedLowerCone() const { return m_blockedLowerCone; }
  bool blockedUpperCone() const { return m_blockedUpperCone; }
  const ePoint3& position() const { return m_position; }
  eHShape* shape() const { return m_shape; }

  bool haveCeiling = false;
  int wallKind = 0;
  int groundKind = 0;
  ePoint3 ceilingPoint{0, 0, 0};
  ePoint3 ceilingNormal{0, 0, -1};
  ePoint3 wallPoint{0, 0, 0};
  ePoint3 groundPoint{0, 0, 0};
  ePoint3 groundNormal{0, 0, 1};
  ePoint3 waterPoint{0, 0, 0};
  eNode* groundNode = nullptr;
  const eSurfaceProps* groundSurface = nullptr;
  int32_t groundCode = -1;
  int32_t ceilingCode = -1;

 private:
  enum class Cached { UNSET, YES, NO };

  // One resolution pass over the sorted records.
  void resolvePass();
  ePoint3 cornerPush(int i, int j);
  // The triangle (relative to the section's base) clipped to the section's slab, against its edges.
  void sectionVersusTriangle(int section, const ePoint3 (&v)[3], const ePoint3& normal);
  // The radius of the section at a contact of segment P-Q, or a negative value for none.
  float edgeVersusSection(int section, const ePoint3& p, const ePoint3& q) const;

  // The hero's values: segment bottoms, heights, radii.
  ePoint3 segmentBottom(int i) const;
  float segmentHeight(int i) const;
  float radiusR() const;
  ePoint3 middle() const;

  eHShape* m_shape = nullptr;
  eEnemyKiller* m_killer = nullptr;  // not counted: a gadget of the hero
  ePoint3 m_position{0, 0, 0};
  float m_axisTop = PROBE_ABOVE;
  float m_axisBottom = -PROBE_BELOW;
  eBox3 m_axisBox = eBox3::empty();
  eBox3 m_shapeBox = eBox3::empty();
  bool m_verticalTest = true;
  bool m_shapeTest = true;
  bool m_nearlyLevelEdgesOnly = true;
  bool m_insideForest = false;
  bool m_allowNegativeGroundAdjust = true;
  bool m_hurtPending = false;
  ePoint3 m_hurtPoint{0, 0, 0};
  int m_currentSection = 0;
  int m_recordCount = 0;
  int m_trianglesProcessed = 0;
  int m_axisTraced = 0;
  int m_stopIndex = -1;
  bool m_firstPass = false;
  bool m_corner = false;
  bool m_cornerLowerCone = false;
  bool m_cornerUpperCone = false;
  bool m_blocked = false;
  bool m_blockedLowerCone = false;
  bool m_blockedUpperCone = false;
  ePoint3 m_push{0, 0, 0};
  ePoint3 m_groundAdjust{0, 0, 0};
  ePoint3 m_ceilingAdjust{0, 0, 0};
  ePoint3 m_pushDirections[MAX_SORTED_RECORDS];
  bool m_recording = true;
  bool m_actorsOnly = false;
  bool m_insideActor = false;
  bool m_skipWater = false;
  float m_waterBottom = 0;
  float m_waterTop = 0;
  int m_killerAttack = NO_KILLER;
  Cached m_hurtNoResponse = Cached::UNSET;

  static eCorboContact s_nodeContacts[MAX_NODE_CONTACTS];
  static int s_nodeContactCount;
  static eCorboContact s_sections[SECTIONS * MAX_SECTION_RECORDS];
  static int s_sectionCount[SECTIONS];
  static eCorboContact s_sorted[MAX_SORTED_RECORDS];
  static int s_liveInstances;
  static bool s_destroyableSphereWarned;
};

// The vertical probe of a collision cylinder: its crossings are classified for the hero, or destroy the node.
class eDIACyilinderTrace : public eTracer {
 public:
  eDIACyilinderTrace(const ePoint3& start, const ePoint3& end, eCorboIA* handler, float x, float y, float z,
                     bool destroyMode);
  int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) override;

 private:
  eCorboIA* m_handler;
  ePoint3 m_reference;
  bool m_destroyMode;
};

// Segments against an upright cylinder in a frame of its own; keeps the crossing horizontally nearest to the
// reference point.
class eTraceCylinderAndGetClosest {
 public:
  explicit eTraceCylinderAndGetClosest(const ePoint3& reference) : m_reference(reference) {}
  virtual ~eTraceCylinderAndGetClosest() = default;
  virtual void onHit(const ePoint3& point, const ePoint3& normal);

  void setFrame(const eSRP& frame) {
    m_worldToLocal = frame.toInverseMatrix();
    m_localToWorld = frame.toMatrix();
  }
  void setReference(const ePoint3& reference) { m_reference = reference; }
  void traceSegment(const ePoint3& start, const ePoint3& end, float radius, float height);

  int found = 0;
  ePoint3 bestPoint{0, 0, 0};
  ePoint3 bestNormal{0, 0, 0};
  float bestDistance = 99999;

 private:
  ePoint3 m_reference;
  eMatrix4 m_worldToLocal = eMatrix4::identity();
  eMatrix4 m_localToWorld = eMatrix4::identity();
};
