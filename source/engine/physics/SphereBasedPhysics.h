#pragma once
// eSphereBasedPhysics: moves its actor like a ball: gravity, sub-stepped integration, a swept sphere test against
// the scene with the shared sphere response, bounce with restitution and friction, splashing into water with
// buoyancy and bobbing, and a visual spin. Velocities are per frame of 1/30 s, accelerations per frame squared.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eSphereBasedPhysics : public Gadget {
  E_DECLARE_CLASS(eSphereBasedPhysics)
 public:
  // Surface codes that splash.
  static constexpr int32_t KILL_WATER = 0x30000009;
  static constexpr int32_t GIRAFFE_WATER = 0x1000000a;
  // A motion longer than this in one update is neither tested nor applied.
  static constexpr float MAX_TESTED_MOTION = 1000;
  static constexpr float SWEEP_STEP_RADII = 1.5f;
  static constexpr float PUSH_EPSILON = 0.0001f;
  static constexpr uint32_t EXCLUDE_MASK = 192;
  static constexpr float FALL_IN_INFINITY_SPEED = -200;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  virtual void setVelocity(float vx, float vy, float vz) { m_velocity = {vx, vy, vz}; }
  virtual void onSubStep(float progress, float dt, int count);
  virtual ePoint3 integrate(const ePoint3& position, float dt);
  virtual void onContact(const ePoint3& displacement, const ePoint3& position);
  virtual bool isAtRest() const { return m_velocity.length() < 1; }

  static int classHandler(eObject* object, eMsg* msg);

  const ePoint3& velocity() const { return m_velocity; }
  bool isRunning() const { return m_running != 0; }
  void setRunning(bool on) { m_running = on ? 1 : 0; }
  bool isSplashed() const { return m_splashed != 0; }
  bool isFloating() const { return m_floating != 0; }
  bool inContact() const { return m_inContact; }
  float waterLevel() const { return m_waterLevel; }
  const ePoint3& spinAxis() const { return m_spinAxis; }
  int lastSubSteps() const { return m_lastSubSteps; }

 protected:
  // Sub-steps of an update of dt frames.
  int subStepCount(float dt) const;
  ePoint3 collisionCentre(const ePoint3& position) const;

  int32_t m_numQuants = 8;
  float m_radius = 32;
  bool m_notifyContact = false;
  float m_gravityFactor = 2;
  float m_displacementFactor = 2.4f;
  bool m_enableRotation = true;
  float m_dumpFactor = 0.6f;
  ePoint3 m_collisionOffset{0, 0, 0};
  float m_coeffRestitution = 0.5f;
  float m_frictionImpulse = 0.08f;
  float m_rotationAttenuation = 0.3f;
  float m_rotationEnergyLoss = 0;

  ePoint3 m_velocity{0, 0, 0};
  ePoint3 m_spinAxis{0, 0, 1};
  float m_spinAngle = 0;
  eQuat m_initialOrientation = eQuat::identity();
  uint8_t m_splashed = 0;
  uint8_t m_running = 0;
  uint8_t m_floating = 0;
  float m_bobAngle = 0;
  float m_waterLevel = 0;
  float m_spinFactor = 1;
  bool m_inContact = false;
  int m_lastSubSteps = 0;

 private:
  // The swept sphere test from start along motion; answers the push-out at the position it stopped at.
  ePoint3 sweep(const ePoint3& start, const ePoint3& motion, ePoint3& stoppedAt, bool& splashTouched);
  void bounce(const ePoint3& displacement, const ePoint3& position);
  ePoint3 water(ePoint3 position, float dt);
};
