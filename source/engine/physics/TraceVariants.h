#pragma once
// The standard vertical and directed questions: the ceiling and the ground around a point (eFreeDirTrace,
// eVerticalTrace, eHeroVerticalTrace), the ground height under a point (eCheckGround), the climbable wall a
// hero faces (eClimbWallChecker) and the mesh edge a hero can grab (eEdgeIsectAction).
#include "engine/physics/Tracer.h"

class Actor;

class eFreeDirTrace : public eTracer {
 public:
  static constexpr int32_t NO_HIT = -1;

  eFreeDirTrace() { setFindAll(true); }

  int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) override;
  // Colliders whose z extent can hold no better hit are not visited.
  bool admitsCollider(const eNode* node) const override;

  // start := p + (0, 0, a), end := p + (0, 0, b), both thresholds := p.z + c; results preset to the ends.
  void setVerticalRange(const ePoint3& p, float a, float b, float c);
  // Codes back to NO_HIT.
  void clearResults();
  void setThresholds(float upper, float lower) {
    m_upperThreshold = upper;
    m_lowerThreshold = lower;
  }
  void setBelowFilters(bool ignoreWater, bool ignoreHurting) {
    m_ignoreWaterBelow = ignoreWater;
    m_ignoreHurtingBelow = ignoreHurting;
  }

  int32_t aboveCode() const { return m_aboveCode; }
  const ePoint3& abovePoint() const { return m_abovePoint; }
  const ePoint3& aboveNormal() const { return m_aboveNormal; }
  int32_t belowCode() const { return m_belowCode; }
  const ePoint3& belowPoint() const { return m_belowPoint; }
  const ePoint3& belowNormal() const { return m_belowNormal; }
  eNode* aboveNode() const { return m_aboveNode; }
  eNode* belowNode() const { return m_belowNode; }
  int32_t aboveTriangle() const { return m_aboveTriangle; }
  int32_t belowTriangle() const { return m_belowTriangle; }
  int32_t belowSoundAndFlags() const { return m_belowSoundAndFlags; }

 protected:
  int32_t m_aboveCode = NO_HIT;
  ePoint3 m_abovePoint{0, 0, 0};
  ePoint3 m_aboveNormal{0, 0, -1};
  int32_t m_belowCode = NO_HIT;
  ePoint3 m_belowPoint{0, 0, 0};
  ePoint3 m_belowNormal{0, 0, 1};
  float m_upperThreshold = 0;
  float m_lowerThreshold = 0;
  bool m_ignoreWaterBelow = false;
  bool m_ignoreHurtingBelow = false;
  int32_t m_aboveTriangle = -1;
  eNode* m_aboveNode = nullptr;
  int32_t m_belowTriangle = -1;
  eNode* m_belowNode = nullptr;
  int32_t m_belowSoundAndFlags = 0;
};

class eVerticalTrace : public eFreeDirTrace {
 public:
  int testMeshGeometry(eTriMesh* mesh) override;
  bool testTreeNode(const eABB& record) override;
  int visitForest(eForest* forest) override;

 private:
  bool m_identityMesh = false;
};

class eHeroVerticalTrace : public eVerticalTrace {
 public:
  static constexpr int32_t HURT_NO_RESPONSE = 0x20000010;
  int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) override;
};

class eCheckGround : public eTracer {
 public:
  int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) override;
  bool found() const { return m_found; }
  const ePoint3& groundPoint() const { return m_groundPoint; }
  const ePoint3& groundNormal() const { return m_groundNormal; }

 private:
  bool m_found = false;
  ePoint3 m_groundPoint{0, 0, 0};
  ePoint3 m_groundNormal{0, 0, 1};
};

// Traces from (x, y, z + d) down over the colliders of the actor's box: true with out = (x, y, ground z), or
// false with out = (x, y, z). An actor without a box is fatal.
bool probeGroundHeight(ePoint3& out, float x, float y, float z, float d, Actor* actor, uint32_t mask);
// The fatal error of a ground test run for an actor without a collision box.
void requireGroundTestALBox(const Actor* actor);

class eClimbWallChecker : public eTracer {
 public:
  static constexpr int32_t CLIMB = 2;
  static constexpr float MIN_HORIZONTAL = 0.001f;

  int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) override;
  void setClimbOnly(bool on) { m_climbOnly = on; }
  bool found() const { return m_found; }
  const eQuat& wallRotation() const { return m_wallRotation; }
  const ePoint3& wallPoint() const { return m_wallPoint; }

 private:
  bool m_found = false;
  eQuat m_wallRotation = eQuat::identity();
  ePoint3 m_wallPoint{0, 0, 0};
  bool m_climbOnly = true;
};

class eEdgeIsectAction : public eIsectAction {
 public:
  static constexpr float WORLD_REACH = 20000;
  // The edge must reach this far to each side of the grab point.
  static constexpr float MIN_SIDE_REACH = 10;
  // While this debug key is toggled on, found edges go to the debug-shape collector in its category.
  static constexpr int DEBUG_KEY = 119;
  static constexpr int DEBUG_CATEGORY = 0;
  static constexpr float DEBUG_CYLINDER_LENGTH = 30;

  int visitGeoEdge(eGeoEdge* edge) override;
  int visitTriMesh(eTriMesh*) override { return GO_ON; }
  int visitActor(Actor*) override { return GO_ON; }
  int testTriangle(eTriMesh*, int32_t, int32_t, int32_t) override { return GO_ON; }
  void getBounds(eBox3& out) override;

  bool testEdge(eGeoEdge* edge, int i);

  float grabRadius = 0;
  ePoint3 referencePosition{0, 0, 0};
  ePoint3 grabOffset{0, 0, 0};
  eQuat heroRotation = eQuat::identity();

  ePoint3 grabPoint{0, 0, 0};
  ePoint3 edgeEnds[2] = {};
  ePoint3 edgeNormal{0, 0, 0};
  eGeoEdge* edgeNode = nullptr;
  bool found = false;
};

// The partner pairs of script classes, level content; empty names pair nothing.
constexpr int PARTNER_PAIR_COUNT = 3;
struct ePartnerPair {
  eString first;
  eString second;
};
extern ePartnerPair partnerActorPairs[PARTNER_PAIR_COUNT];
// True when a and b have the two classes of one pair, in either order.
bool arePartnerActors(const Actor* a, const Actor* b);
// The pairs from the level's misc.ini: "partnerPair1First" and "partnerPair1Second" to "partnerPair3…"; a key
// that is absent leaves its pair empty.
void readPartnerActorPairs();
