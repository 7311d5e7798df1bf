#pragma once
// eThrowableObject: the sphere physics of something thrown. "throw" with a power picks a direction (the
// thrower's facing, a random heading, an aim target or the hero), turns the power into a velocity, optionally
// solving for a ballistic arc, and flies; with rigid-body dynamics the flight is a six-degree-of-freedom body
// integrated by fourth-order Runge-Kutta, and bounces are impulses at the contact point.
#include "core/math/Matrix6x6.h"
#include "engine/physics/SphereBasedPhysics.h"

class eTransform;

// The multiplayer facts a throw asks, filled by the network layer; all empty in a single-player game.
struct eThrowMultiplayer {
  // This machine is a client of a network game: throws are the server's.
  bool (*isClient)() = nullptr;
  // A multiplayer game runs: targets are the players, not the aim target.
  bool (*isGame)() = nullptr;
  int (*playerCount)() = nullptr;
  Actor* (*player)(int index) = nullptr;
  bool (*inViewCone)(const eTransform* self, const eTransform* target, float yawLimit, float pitchLimit) = nullptr;
};
inline eThrowMultiplayer theThrowMultiplayer;

class eThrowableObject : public eSphereBasedPhysics {
  E_DECLARE_CLASS(eThrowableObject)
 public:
  // The velocity of a thrower that moves by another gadget (the hero's movement history); false when it has none.
  // The layer above installs it.
  static inline bool (*moverVelocity)(const Actor* thrower, ePoint3* velocity) = nullptr;
  static constexpr float MAX_LINEAR_QUASI_VELOCITY = 200;
  static constexpr float MAX_ANGULAR_QUASI_VELOCITY = 20;
  static constexpr float CRASH_LINEAR_SPEED = 500;
  static constexpr float CRASH_ANGULAR_SPEED = 100;
  static constexpr float CRASH_JUMP = 5000;
  static constexpr float REST_LINEAR_SPEED = 0.8f;
  static constexpr float REST_ANGULAR_SPEED = 0.0017453292f;
  // A rigid body whose bounces have kept it within this many radii of one spot for SETTLE_TICKS is at rest too:
  // a body lying in a corner keeps a velocity that no approaching contact damps, and long frames make a body
  // resting on a floor bounce above the rest speed.
  static constexpr float SETTLE_REACH_RADII = 0.5f;
  static constexpr float SETTLE_TICKS = 30;
  // Players are sighted from and at this height above their origins, through the colliders of this group mask.
  static constexpr float SIGHT_HEIGHT = 64;
  static constexpr uint32_t SIGHT_MASK = 56;
  static constexpr float FREE_SIGHT = 1;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void restart() override;

  void setVelocity(float vx, float vy, float vz) override { m_baseThrowVector = {vx, vy, vz}; }
  void onSubStep(float progress, float dt, int count) override;
  ePoint3 integrate(const ePoint3& position, float dt) override;
  void onContact(const ePoint3& displacement, const ePoint3& position) override;
  bool isAtRest() const override;
  virtual void throwObject(float power);
  virtual void setupInertia();
  virtual void startFlight();

  static int classHandler(eObject* object, eMsg* msg);

  // Quasi-velocity: linear then angular, in the body frame.
  const float* quasiVelocity() const { return m_nu; }
  const Matrix6x6& spatialInertia() const { return m_inertia; }
  const float* inverseInertiaTensor() const { return m_inverseTensor; }
  bool isCrashed() const { return m_crashed; }
  void setAimTarget(eTransform* target) { m_aimTarget = target; }
  void setThrower(Actor* thrower) { m_thrower = thrower; }
  void setLaunch(const ePoint3& position, const eQuat& orientation);

 protected:
  ePoint3 m_baseThrowVector{0, -1, 0.5f};
  ePoint3 m_forcedRotationAxis{0, 1, 0};
  bool m_forceRotationAxis = false;
  bool m_enableAutotargetingAtStart = true;
  float m_autoTargetingRange = 30;
  float m_targetZRange = 20;
  float m_timeToGetTarget = 15;
  bool m_enableDirRandomRot = false;
  bool m_canAlignRotToVel = false;
  bool m_landAt45Angle = false;
  bool m_aimToLeader = false;
  float m_powerScaleMaxDist = 1000;
  float m_powerScaleFactor = 0.3f;
  bool m_scalePower = false;
  bool m_heroForceVector = false;
  bool m_useHeroRotationAsForceVector = false;
  bool m_useRigidBodyDynamics = true;
  bool m_inheritThrowerVelocity = true;
  ePoint3 m_initialAngVelocity{0, 0, 0};
  ePoint3 m_centerGravity{0, 0, 0};
  float m_mass = 1;
  float m_Ix = 100, m_Iy = 100, m_Iz = 100;
  float m_Ixy = 0, m_Ixz = 0, m_Iyz = 0;
  bool m_autoSetInertia = true;
  float m_collisionDumpCoefficient = 0.85f;
  bool m_calculateVelocityPower = false;
  bool m_isControlledByThrower = true;

 private:
  // A gadget error unless the mass is positive: the impulses and the inertia divide by it.
  void checkMass();
  void quasiVelocityRate(const float* nu, float* out) const;
  void poseRate(const float* pose, float* out) const;
  // The two rates in the shape of the shared Runge-Kutta step's derivative; the context is the object.
  static void quasiVelocityDerivative(float* out, const float* nu, float time, void* self);
  static void poseDerivative(float* out, const float* pose, float time, void* self);
  ePoint3 throwerVelocity() const;
  // The first player in the thrower's view cone with a free line of sight sets the direction; answers the power.
  float aimAtPlayer(ePoint3& velocity, float power) const;
  eQuat bodyRotation() const;
  // Whether the body has left the spot its bounces were keeping it at.
  bool strayedFromSettling(const ePoint3& position) const {
    return (position - m_settleAnchor).length() > SETTLE_REACH_RADII * m_radius;
  }

  float m_nu[6] = {};
  // Orientation (x, y, z, w with w negated against the scene's) and position.
  float m_pose[7] = {0, 0, 0, -1, 0, 0, 0};
  float m_wrench[6] = {};
  Matrix6x6 m_inertia{};
  Matrix6x6 m_inverseInertia{};
  float m_inverseTensor[9] = {};
  bool m_crashed = false;
  // Where the body's bounces have kept it since, and for how many ticks; negative while not settling.
  ePoint3 m_settleAnchor{0, 0, 0};
  float m_settledTicks = -1;
  Actor* m_thrower = nullptr;
  Actor* m_touching = nullptr;
  eTransform* m_aimTarget = nullptr;
  ePoint3 m_launchPosition{0, 0, 0};
  eQuat m_launchOrientation = eQuat::identity();
  eQuat m_aimOrientation = eQuat::identity();
  float m_powerL = 0, m_powerZ = 0;
  float m_gravityAcceleration = -2;
};
