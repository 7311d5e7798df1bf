#pragma once
// eCorboIA: the hero's collision action, placed at the hero's feet. This part holds its contact records and
// classification and its visits of collision cylinders and spheres (nodes and actors' gadgets); the triangle
// tests and the wall resolution of the movement code build on it.
#include <cstdint>

#include "engine/physics/IsectAction.h"
#include "engine/physics/MaterialService.h"
#include "engine/physics/Tracer.h"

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
  static constexpr int MAX_NODE_CONTACTS = 16;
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

  int visitCylNode(eCylNode* node) override;
  int visitSphNode(eSphNode* node) override;
  int visitCylinderShape(eCollisionCylinder* gadget) override;
  int visitSphereShape(eCollisionSphere* gadget) override;
  int visitActor(Actor* actor) override;
  void getBounds(eBox3& out) override;
  // Triangles belong to the movement code's part of the action.
  int testTriangle(eTriMesh*, int32_t, int32_t, int32_t) override { return GO_ON; }

  void setShape(eHShape* shape) { m_shape = shape; }
  void setPosition(const ePoint3& p) { m_position = p; }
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
  // surface reports the hurt to the hero either way.
  bool admitContact(const eCorboContact& contact);
  void addContact(const eCorboContact& contact);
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

  // The hero's values: segment bottoms, heights, radii.
  ePoint3 segmentBottom(int i) const;
  float segmentHeight(int i) const;
  float radiusR() const;
  ePoint3 middle() const;

  eHShape* m_shape = nullptr;
  ePoint3 m_position{0, 0, 0};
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
