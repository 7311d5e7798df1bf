#pragma once
// IK limbs: an analytic two-segment solver that bends a chain of two or three bones so that its end reaches a
// goal node. The chain proxy sits on the goal node's visibility slot and holds the limb; one slave controller
// replaces each bone's controller, and the first one solves the chain for all of them.
#include <cstdint>

#include "core/math/Maths.h"
#include "engine/anim/Ctrl.h"
#include "engine/geometry/Geometry.h"
#include "engine/script/runtime/Gadget.h"

class eGroup;
class eNode;
class eTransform;

struct eIKLimbData {
  // flags: the frame follows the world; single segment (two bones, no bend).
  static constexpr uint8_t FOLLOW_WORLD = 0x01;
  static constexpr uint8_t SINGLE_SEGMENT = 0x02;

  float lengthA = 0;
  float lengthB = 0;
  ePoint3 axisX = {1, 0, 0};
  ePoint3 axisY = {0, 1, 0};
  ePoint3 axisZ = {0, 0, 1};
  eQuat restRotation = eQuat::identity();
  uint8_t flags = 0;
  ePoint3 goal = {0, 0, 0};
  float twist = 0;
  float azimuth = 0;
  float shoulderAngle = 0;
  float elbowAngle = 0;
  float elevation = 0;

  // Lengths, axisZ, axisX and flags; loading derives axisY and restRotation.
  void serialize(Archive& ar);
  // axisY := normalised axisZ x axisX; restRotation := the rotation of the rows X, Y, Z.
  void deriveFrame();
};

// The angles for the goal, with s1 and s2 the scales of the first two bones.
void solveLimb(eIKLimbData& limb, float s1, float s2);

class eIKLimbChainProxy : public eFloatCtrl {
  E_DECLARE_CLASS(eIKLimbChainProxy)
 public:
  eIKLimbChainProxy() = default;
  eIKLimbChainProxy(const eIKLimbChainProxy* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eIKLimbChainProxy(this, cloner); }
  void serialize(Archive& ar) override;

  bool isAnimated() const override { return true; }
  float evaluate(float) const override { return 1.0f; }
  float evaluateAnim(const eAnimate&) const override { return 1.0f; }

  eRefPtr<eFloatCtrl> twistCtrl;
  eRefPtr<eTransform> endBone;
  eIKLimbData limb;
};

class eIKLimbSlaveCtrl : public eSRPCtrl {
  E_DECLARE_CLASS(eIKLimbSlaveCtrl)
 public:
  static constexpr int MAX_SLAVES = 3;

  eIKLimbSlaveCtrl() = default;
  eIKLimbSlaveCtrl(const eIKLimbSlaveCtrl* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eIKLimbSlaveCtrl(this, cloner); }
  void serialize(Archive& ar) override;

  bool isAnimated() const override { return true; }
  // The first slave solves the chain; every slave answers its SRP.
  eSRP evaluateAnim(const eAnimate& anim) const override;
  eSRP evaluate(float t) const override;

  // The slave controllers of the chain proxy's bones, each put in front of (or behind a lower-index slave on)
  // the bone's controller; the chain is printed first.
  static void createChain(eIKLimbChainProxy* chain, eTransform* goalNode);

  eIKLimbChainProxy* chain = nullptr;
  int32_t index = 0;
  eTransform* goalNode = nullptr;
  eRefPtr<eSRPCtrl> wrappedCtrl;
  mutable eSRP srp = eSRP::identity();
  eTransform* bone = nullptr;
  eIKLimbSlaveCtrl* slaves[MAX_SLAVES] = {};

 private:
  // With anim null the controllers are asked at t.
  void solveChain(const eAnimate* anim, float t) const;
};

// Moves each IK goal's branch in front of the branch of the bones it drives, so that goals update first.
void collectIKLimbSlaves(eNode* subtree);

// Debug drawing of one limb.
class eIKLimbNode : public eGeometry {
  E_DECLARE_CLASS(eIKLimbNode)
 public:
  eIKLimbNode();
  void innerDraw(eDrawContext& ctx) override;

  void setLimbData(eIKLimbData* limb) { m_limbData = limb; }
  eIKLimbData* limbData() const { return m_limbData; }

 private:
  eIKLimbData* m_limbData = nullptr;
};

// A developer gadget that shows a limb reaching for a goal given by its properties, optionally driving the goal
// transform of a real chain.
class eIKLimbDemo : public Gadget {
  E_DECLARE_CLASS(eIKLimbDemo)
 public:
  // The shown node never culls.
  static constexpr float SHOWN_BOUND_RADIUS = 1000000;

  eIKLimbDemo();
  ~eIKLimbDemo() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;

  // The goal from "g.x", "g.y", "g.z": a radius, yaw and pitch in degrees when "sph".
  ePoint3 goal() const;
  eIKLimbData& limb() { return m_limb; }
  eTransform* target() const { return m_target; }
  eIKLimbNode* node() const { return m_node.get(); }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  eIKLimbData m_limb;
  float m_goalX = 40;
  float m_goalY = 0;
  float m_goalZ = 0;
  bool m_spherical = true;
  float m_twistDegrees = 0;
  eString m_xform;
  eTransform* m_target = nullptr;
  eRefPtr<eIKLimbNode> m_node;
};
