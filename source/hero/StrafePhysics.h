#pragma once
// Strafing: the hero moves relative to its own heading while it keeps facing a centre. The strafe target
// (camera/StrafeTarget.h) decides the heading, eStrafePhysics moves the strafing states and reports the stick
// direction, eStrafeJumpPhysics is a jump whose heading the same target gives.
#include "camera/StrafeTarget.h"
#include "hero/JumpPhysics.h"

class eStrafePhysics : public ePhysics {
  E_DECLARE_CLASS(eStrafePhysics)
 public:
  enum Direction : uint32_t { SD_FORWARD = 1, SD_BACKWARD = 2, SD_LEFT = 4, SD_RIGHT = 8 };

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override;
  ePoint3 computeMotion() override;

  // The hero-local step of a stick (x right, y back) for the current settings; updates the direction bits.
  ePoint3 stepForStick(float x, float y, bool deflected, float deadZone);

  bool useDummy = true;
  uint32_t directions = 0;
  float velocity = 15;
  float floatVelocity = 2;
  eStrafeTarget* target = nullptr;  // not counted
  bool useFluentMode = false;
  float fluentYaw = 0;
  float directionYawVel = 3;
  bool directionChanged = false;
  float fluentTime = 0;
  float dirChangedMaxTime = 10;
  float targetingRotInterpFactor = 0.15f;
};

class eStrafeJumpPhysics : public eJumpPhysics {
  E_DECLARE_CLASS(eStrafeJumpPhysics)
 public:
  void begin(Actor* actor, State* state) override;
  ePoint3 computeMotion() override;
};
