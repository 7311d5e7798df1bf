#pragma once
// eWalkingPhysics: the hero's ground movement: stick-driven walking and running with turning inertia,
// coasting, slope following, swimming with buoyancy and bobbing, and the forward lunges of attacks.
#include "hero/Physics.h"

class eEnemyKiller;

class eWalkingPhysics : public ePhysics {
  E_DECLARE_CLASS(eWalkingPhysics)
 public:
  static constexpr float COAST_DECAY = 0.45f;
  static constexpr float TARGET_REACH = 200;
  static constexpr float TARGET_MIN_COSINE = 0.25882f;
  static constexpr int MOTION_FAST = 1;
  // The debug graph page of the stick-driven speed.
  static constexpr int SPEED_GRAPH_PAGE = 2;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override;
  ePoint3 computeMotion() override;

  void resetSpeedMemory();
  void enterAttacking();
  Actor* findTarget();
  // The vertical physics of swimming on the position being built.
  void swim(ePoint3& p);
  // The ground-following motion of a distance along a heading.
  ePoint3 slopeMotion(const eQuat& heading, float distance) const;
  // Stick deflection past the pad's dead zone, 0 to 1.
  float stickScale() const;

  bool useAnalog = true;
  bool doNotMove = false;
  int velocityRange = 1;
  float slowModeStickRange = 0.95f;
  float minFastRate = 0.8f;
  float maxFastRate = 1;
  int32_t currVelocityRange = 0;
  float speed = 0;
  float easeTime = 0;
  float easeMaxTime = 100;
  float easeFrom = 0.7f;
  bool usePrevSRPToQuant = false;
  bool isAttack = false;
  bool attackEntered = false;
  eQuat attackRotation = eQuat::identity();
  Actor* attackTarget = nullptr;   // not counted
  eEnemyKiller* killer = nullptr;  // not counted
};
