#pragma once
// eJumpPhysics: the hero in the air: air control toward the stick, gravity or the animation's root height,
// the platform's momentum, the knock-back after a hit, a record of vertical speeds and the jump clock.
#include "hero/Physics.h"

class ePowerUpManager;
class eStrafeTarget;

class eJumpPhysics : public ePhysics {
  E_DECLARE_CLASS(eJumpPhysics)
 public:
  static constexpr int Z_SPEED_SAMPLES = 10;
  static constexpr float HIT_SPEED = 10;
  static constexpr float HIT_DRAG = 0.1f;
  static constexpr float BEHIND_COSINE = -0.7f;
  static constexpr float GIRAFFE_RISE = 1.5f;
  static constexpr float CLIMB_PROBE_HEIGHT = 50;
  static constexpr float CLIMB_PROBE_REACH = 67.5f;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  ePoint3 computeMotion() override;
  virtual bool checkClimbWall();

  void startHit();
  void clearSpeedRing();
  // The vertical speed of a step of the ring, from the heights before and after it.
  void sampleSpeed(float z0, float z1, float step);
  bool averageSpeedBelow(float v) const;

  bool useAnalog = true;
  bool scaling = false;
  bool timing = false;
  float scaleTime = 13;
  float jumpClock = 0;
  float deltaScale = 1;
  bool rotationEnabled = true;
  float zSpeedSamples[Z_SPEED_SAMPLES] = {};
  int zSpeedSampleCount = 0;
  eStrafeTarget* strafeTarget = nullptr;       // not counted
  ePowerUpManager* powerUpManager = nullptr;  // not counted
  eNode* hitSource = nullptr;                 // not counted
  bool isHit = false;
  // The clock's factors of the last step: rise factor a and play rate b.
  float clockRise = 1;
  float clockRate = 1;
};
