#pragma once
// ePhysics: the first concrete movement gadget: the animation's root motion turned toward the stick, and the
// collision move that sweeps the motion through the scene in sub-steps with ground snapping, ceilings, wall
// sliding, the precipice check, the wall sensors and the edge detector. eHeroContactCheck only runs the query.
#include "hero/BasePhysics.h"

class ePhysics : public eBasePhysics {
  E_DECLARE_CLASS(ePhysics)
 public:
  static constexpr int MAX_SUB_STEPS = 5;
  static constexpr int WALL_SUB_STEPS = 10;
  static constexpr float SUB_STEP_XY = 10;
  static constexpr float SUB_STEP_Z = 30;
  // A vertical speed below this kills.
  static constexpr float KILL_SPEED = -78.9f;

  // The leg-attack track whose position modes begin settles, and what it sets.
  static constexpr const char* ATTACK_LEGS_TRACK = "attack_legs";
  static constexpr int32_t ATTACK_LEGS_OLD_MODE = 5;
  static constexpr int32_t ATTACK_LEGS_MODE = 4;
  static constexpr float ATTACK_LEGS_VALUE = 15;

  void begin(Actor* actor, State* state) override;
  // Gives the "attack_legs" track's point controller in mode 5 the modes 4 and the sub-controller value 15.
  static void settleAttackLegs(Actor& actor);
  ePoint3 computeMotion() override;
  // Places newSRP at the start turned to the rotation and moved by the root motion; answers the motion.
  ePoint3 moveWithRotation(const eQuat& rotation);
  void move() override;

  // Rotation about x (first) and about y (second) of a rotation, and its heading about z.
  struct Angles {
    float first, second, yaw;
  };
  static Angles anglesOf(const eQuat& q);
  // The number of sub-steps of a motion.
  static int subStepCount(const ePoint3& m, bool spline, bool againstWallWithGravity);
  eQuat turnTowards(const eQuat& target);
  void accelerate(float ax, float ay, float az);
  void applyVerticalForces();
  void reflectVelocity(const ePoint3& normal, float restitution);
  void updateWallSensors();
  void detectEdge();
};

class eHeroContactCheck : public eBasePhysics {
  E_DECLARE_CLASS(eHeroContactCheck)
 public:
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void update(eAnimate* anim) override;
  void move() override {}
  ePoint3 computeMotion() override { return ePoint3{0, 0, 0}; }

  bool isectAlways = true;
};
