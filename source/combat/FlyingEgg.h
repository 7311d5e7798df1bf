#pragma once
// eFlyingEgg: an egg that rises out of the thrower's hand for a release time, then flies with acceleration up to a
// maximum speed, optionally homing on its target, testing a sphere against the scene every step.
#include "combat/EggTarget.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eALBox;

// The rotation that turns the local (0, -1, 0) along a direction: yaw about z, then pitch about x, in 16-bit angles;
// the identity for a direction too short to tell.
eQuat yawPitchRotation(const ePoint3& v, float yawOffset, float pitchOffset);

class eFlyingEgg : public Gadget, public eTargetWatcher {
  E_DECLARE_CLASS(eFlyingEgg)
 public:
  enum FlightState : int32_t { IDLE = 0, RELEASE = 1, FLYING = 2, WAITING = 3 };
  static constexpr float COLLISION_RADIUS = 200;
  static constexpr uint32_t COLLISION_EXCLUDE_MASK = 128;
  static constexpr float HOMING_KEEP = 0.75f;
  static constexpr float HOMING_TURN = 0.25f;
  static constexpr float YAW_OFFSET = 3.14f;
  static constexpr float PITCH_OFFSET = 1.57f;

  ~eFlyingEgg() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate* anim) override;
  void restart() override;
  void forgetTarget(const eEggTarget* t) override {
    if (target == t) target = nullptr;
  }

  static int onAimTo(eObject* receiver, eMsg* msg);
  static int onEagle(eObject* receiver, eMsg* msg);
  static int onOrientation(eObject* receiver, eMsg* msg);

  void step(float dt);
  // The vertical release speed after the given release time.
  float releaseSpeed(float time) const;

  int32_t flightState = IDLE;
  eEggTarget* target = nullptr;  // not counted; dropped when the target ends
  eQuat orientation = eQuat::identity();
  float speed = 0;
  float maxVelocity = 400;
  float acceleration = 10;
  float releaseZVelocity = 0;
  float startZVelocity = 400;
  float endZVelocity = 400;
  float extraVelocity = 400;
  float releaseElapsed = 0;
  float releaseTime = 100;
  float lastStep = 0;
  ePoint3 previousPosition{0, 0, 0};
  ePoint3 motion{0, 0, 0};
  bool autoTargeting = false;
  float maxDistance = 10000;
  bool worldCollision = false;  // this step's sphere test hit something
  Actor* thrower = nullptr;  // not counted
  eALBox* collisionBox = nullptr;

 private:
  void testCollision();
  void moveBy(const ePoint3& d);
};
