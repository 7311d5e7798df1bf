/*
 * Turns a throw message into a launch velocity and flies the result as a rigid body. Messages
 * reach classHandler, which stores the aim target, thrower and launch spot or starts throwObject;
 * that picks a direction, scales it and hands over to startFlight. From then on onSubStep prepares
 * the gravity wrench, integrate advances m_nu and m_pose, and onContact changes m_nu by impulses.
 * m_nu is kept in the body frame while positions and contact normals are in the scene's, so most
 * steps rotate between the two. With rigid-body dynamics off, the sphere base class does the
 * flying from m_velocity.
 */
#include "engine/physics/ThrowableObject.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/math/Random.h"
#include "core/math/rungeKuttaStep.h"
#include "engine/physics/CurrentHero.h"
#include "engine/physics/Physicable.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eThrowableObject, eThrowableObject, &eThrowableObject::classHandler)

namespace {
constexpr float PI = 3.14159265f;
constexpr float DEGREES_TO_RADIANS = PI / 180;
// Smallest horizontal share of a unit direction that the arc formulas divide by; below it the
// throw counts as vertical.
constexpr float MIN_HORIZONTAL = 1e-6f;
// Four quaternion components followed by three of position, matching the layout of m_pose and the
// output of poseRate.
constexpr int POSE_SIZE = 7;
constexpr int NU_SIZE = 6;

// Standard (column-vector) rotation by a unit quaternion: q v q*.
ePoint3 rotateByPose(const eQuat& q, const ePoint3& v) { return quatConjugate(q).rotateVector(v); }
// The engine's rotateVector turns the opposite way to the column-vector convention, so calling it
// directly on a pose quaternion takes a scene vector into the body frame.
ePoint3 unrotateByPose(const eQuat& q, const ePoint3& v) { return q.rotateVector(v); }

ePoint3 mul3(const float* m, const ePoint3& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
          m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// Inverts a row-major 3x3 matrix in place through its cofactors. On false the matrix is left as it
// was.
bool invert3(float* m) {
  const float a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (det == 0 || !std::isfinite(det)) return false;
  const float r[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                      (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                      (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
  // The result is built in a separate array and copied last, so a failed inversion never leaves a
  // half-written matrix.
  std::memcpy(m, r, sizeof r);
  return true;
}

// A NaN fails both comparisons and comes back unchanged.
float clampTo(float v, float limit) { return v < -limit ? -limit : v > limit ? limit : v; }

const char* tf(bool on) { return on ? "T" : "F"; }
}  // namespace

// The starting actor serves as its own thrower until an "eagle" message or setThrower names
// another; throwerVelocity treats that self-thrown case as having nothing to inherit.
void eThrowableObject::begin(Actor* actor, State* state) {
  eSphereBasedPhysics::begin(actor, state);
  if (m_isControlledByThrower) {
    // Forwards messages sent to the actor into this gadget's handler, and answers -1 whatever
    // classHandler returned.
    const auto handler = [](eObject* receiver, eMsg* msg) {
      classHandler(receiver, msg);
      return -1;
    };
    for (const char* name : {"aim_to", "eagle", "position", "powerL", "powerZ"})
      actor->registerMsgHandler(this, handler, name, nullptr);
  }
  m_thrower = actor;
  checkMass();
}

void eThrowableObject::checkMass() {
  // Written as a negated comparison so that a NaN mass is reported too.
  if (!(m_mass > 0)) error("mass must be above 0 (got %g).", double(m_mass));
}

// Drops the aim target, the motion and the settling count. The thrower and the launch spot
// survive, and m_crashed is cleared only by the next startFlight.
void eThrowableObject::restart() {
  eSphereBasedPhysics::restart();
  m_aimTarget = nullptr;
  std::memset(m_nu, 0, sizeof m_nu);
  m_pose[0] = m_pose[1] = m_pose[2] = 0;
  m_pose[3] = 1;
  m_aimOrientation = eQuat::identity();
  m_settledTicks = -1;
}

// The position is the origin for aiming in throwObject. The orientation is only a fallback for a
// nearly vertical aim at the leader, since startFlight overwrites it.
void eThrowableObject::setLaunch(const ePoint3& position, const eQuat& orientation) {
  m_launchPosition = position;
  m_launchOrientation = orientation;
}

// This is in the pose convention, with w negated against the scene's, so it must not be given to
// setRotation directly.
eQuat eThrowableObject::bodyRotation() const { return {m_pose[0], m_pose[1], m_pose[2], m_pose[3]}; }

// Works in stages where later ones override earlier ones: heading, push away from the hero,
// autotargeting, speed, and last the aim at the leader, which replaces the whole velocity. The
// power argument matters only when neither calculateVelocityPower nor aimToLeader is set.
void eThrowableObject::throwObject(float power) {
  if (theThrowMultiplayer.isClient && theThrowMultiplayer.isClient()) return;
  if (!m_thrower) return;
  Actor* actor = owner();
  Actor* hero = currentHero();
  float P = power;
  m_spinFactor = 1;
  if (!m_enableRotation) {
    m_spinAxis = {1, 0, 0};
    m_spinAngle = 0;
    m_initialOrientation = eQuat::identity();
  }
  // Applied after the block for disabled rotation, so a forced axis wins when both settings are in
  // effect.
  if (m_forceRotationAxis) {
    m_spinAxis = m_forcedRotationAxis.normalized();
    m_spinAngle = 0;
    m_initialOrientation = (m_useHeroRotationAsForceVector && hero ? hero : m_thrower)->world().rot;
    actor->setRotation(m_initialOrientation);
  }
  actor->clearFlags(ePivot::SRP_INHERITANCE);
  m_running = 1;
  m_splashed = m_floating = 0;

  eQuat heading = m_thrower->world().rot;
  // A random heading about the z axis takes precedence over the hero's rotation.
  if (m_enableDirRandomRot)
    heading.setAxisAngle(0, 0, 1, nextRandom() * 360 * DEGREES_TO_RADIANS);
  else if (m_useHeroRotationAsForceVector && hero)
    heading = hero->world().rot;
  ePoint3 v = heading.rotateVector(m_baseThrowVector);

  const bool multiplayer = theThrowMultiplayer.isGame && theThrowMultiplayer.isGame();
  // Pushes the object away from the hero, or in multiplayer from the actor that last touched it.
  if (m_heroForceVector && (hero || multiplayer)) {
    if (multiplayer && !m_touching) error("_touchActor not set !");
    v = m_thrower->world().pos - (multiplayer ? m_touching->world().pos : hero->world().pos);
    // Flattening and normalizing before z is set gives the same climb at any distance: a
    // horizontal length of 1 with z 0.3 normalizes to about 0.958 and 0.287, roughly 17 degrees.
    v.z = 0;
    v.normalize();
    v.z = 0.3f;
    v.normalize();
  }
  // In single player this replaces the direction chosen above whether or not there is an aim
  // target, so the random heading and the hero vectors take effect only with autotargeting off. In
  // multiplayer they stay when no player is sighted.
  if (m_enableAutotargetingAtStart) {
    if (multiplayer) {
      P = aimAtPlayer(v, P);
    } else if (m_aimTarget) {
      const ePoint3 d = m_aimTarget->world().pos - m_launchPosition;
      float D = std::sqrt(d.x * d.x + d.y * d.y);
      // Keeps the flight time defined for a target straight above or below, where D / A would be 0
      // / 0.
      if (D < 1) D = 1;
      const float G = d.length();
      // A is the horizontal share of the power, which makes t equal to G / P. For d = (30, 0, 40),
      // power 10 and gravity 2: G is 50, A is 6, t is 5, and v becomes (6, 0, 13), where 5 of the
      // 13 makes up for the fall and 8 covers the height.
      const float A = D / G * P;
      const float t = D / A;
      v = {d.x / t, d.y / t, t * m_gravityFactor / 2 + d.z / t};
      P = A;
    } else {
      v = m_thrower->world().rot.rotateVector(m_baseThrowVector);
    }
  }
  // From here v is a unit direction and c its horizontal length; the formulas below rely on both.
  // The fmax keeps rounding in v.z from putting a negative number under the root.
  v.normalize();
  const float c = std::sqrt(std::fmax(0.0f, 1 - v.z * v.z));

  const float g = m_gravityFactor;
  // Solves for the speed that carries the given direction through a point m_powerL away and
  // m_powerZ higher, so the power is ignored. It fits a direction steeper than the straight line
  // to that point. With gravity 2, L 10, Z 0 and a 45 degree direction, speed2 is 20, and the
  // range 20 / 2 is again 10.
  if (m_calculateVelocityPower) {
    const float L = m_powerL, Z = m_powerZ;
    const float speed2 = c > MIN_HORIZONTAL ? g * L * L / (2 * c * (L * v.z - c * Z)) : std::fabs(Z) / (2 * g);
    const float speed = std::sqrt(speed2);
    if (m_landAt45Angle) {
      if (Z + L > 0) {
        // E is the horizontal speed at which the fall on arrival equals it, giving a 45 degree
        // landing. For gravity 2, L 10 and Z 2: E is 2.89, t is 3.46 and v.z is 4.04; on arrival
        // the vertical speed is 4.04 - 6.93 = -2.89.
        const float E = std::sqrt(g * L * L / (2 * (Z + L)));
        const float t = L / E;
        v = v * (E / c);
        v.z = Z / t + t * g / 2;
      } else {
        // With the target at least as far below as it is away, no positive gravity gives that
        // landing. The horizontal speed is fixed at 10 and gravity is solved for instead: L 10 and
        // Z -20 give t 1, v.z -30 and gravity -20, which arrives at height -20 falling at 10. The
        // member is overwritten, so the flight uses the new value.
        const float t = L / 10;
        v = v * (10 / c);
        v.z = (10 * t + 2 * Z) / t;
        m_gravityFactor = (10 * t + Z) * 2 / (t * t);
      }
    } else {
      v = v * speed;
    }
  } else {
    v = v * P;
  }

  // Aims at the hero, else at the current observer, and arrives after m_timeToGetTarget. This also
  // overwrites m_powerL and m_powerZ.
  if (m_aimToLeader) {
    const eTransform* observer = hero ? nullptr : currentObserver();
    const ePoint3 leader = hero ? hero->world().pos : observer ? observer->world().pos : m_launchPosition;
    const ePoint3 d = leader - m_launchPosition;
    const ePoint3 dir = d.normalized();
    m_powerZ = d.z;
    const float horizontal = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // A nearly vertical direction has no dependable heading, so the launch orientation is used
    // instead. startFlight takes the result as the starting pose.
    m_aimOrientation = horizontal > 0.001f ? eQuat::fromDirection(dir) : m_launchOrientation;
    const float D = std::sqrt(d.x * d.x + d.y * d.y);
    m_powerL = D;
    const float cd = std::sqrt(std::fmax(0.0f, 1 - dir.z * dir.z));
    const float T = m_timeToGetTarget;
    if (cd > MIN_HORIZONTAL) {
      // Dividing by cd makes the horizontal speed exactly D / T. The next line reduces to Z / T +
      // g * T / 2: for D 30, Z 0, T 15 and gravity 2 the speeds are 2 across and 15 up, and the
      // height after 15 is 225 - 225 = 0.
      v = dir * (D / T / cd);
      v.z = std::tan(std::atan((m_powerZ + g * T * T / 2) / D)) * D / T;
    } else {
      // The speed whose climb just reaches the height: gravity 2 and a height of 9 give 6.
      v = dir * std::sqrt(2 * g * std::fabs(m_powerZ));
    }
  }
  // startFlight reads m_velocity, so it has to be set first.
  m_velocity = v;
  startFlight();
}

float eThrowableObject::aimAtPlayer(ePoint3& velocity, float power) const {
  const eThrowMultiplayer& mp = theThrowMultiplayer;
  eScene* scene = eScene::current();
  if (!mp.playerCount || !mp.player || !mp.inViewCone || !scene) return power;
  for (int i = 0; i < mp.playerCount(); ++i) {
    Actor* player = mp.player(i);
    if (!player || player == m_thrower || !player->hasFlags(eNode::ENABLED)) continue;
    if (!mp.inViewCone(m_thrower, player, m_autoTargetingRange, m_targetZRange)) continue;
    const ePoint3 from = m_thrower->world().pos + ePoint3{0, 0, SIGHT_HEIGHT};
    const ePoint3 to = player->world().pos + ePoint3{0, 0, SIGHT_HEIGHT};
    eClosestDistanceTracer tracer(SIGHT_MASK);
    const float traced = tracer.traceDistance(eColliderList(scene->collisionMgr()), from, to);
    // A trace that comes within FREE_SIGHT of the straight distance means nothing stood between
    // the two.
    if (std::fabs(traced - (to - from).length()) < FREE_SIGHT) {
      velocity = player->world().pos - m_thrower->world().pos;
      velocity.z = 0;
      const float g = velocity.length() / m_powerScaleMaxDist;
      // Shortens throws at near players: with a factor of 0.3 and a range of 1000, a player 500
      // away gets 0.85 of the power, and one close by about 0.7. Beyond the range the power is
      // unchanged.
      if (m_scalePower && g < 1) power *= g * m_powerScaleFactor + 1 - m_powerScaleFactor;
    }
    // Only the first player inside the cone is tried. If the sight to that one is blocked,
    // direction and power stay as they were passed in.
    break;
  }
  return power;
}

// Asks the thrower's own throwable gadget first, then its physics rig, then the moverVelocity
// hook, and answers zero when none has a velocity to give.
ePoint3 eThrowableObject::throwerVelocity() const {
  if (!m_inheritThrowerVelocity || !m_thrower || m_thrower == owner()) return {0, 0, 0};
  Gadget* g = m_thrower->findGadget(eThrowableObject::staticTypeInfo());
  if (!g) {
    ePoint3 carried{0, 0, 0};
    Gadget* rig = m_thrower->findGadget(ePhysicable::staticTypeInfo());
    if (rig && static_cast<ePhysicable*>(rig)->carriedVelocity(carried)) {
      printf("worldThrowerVelocity = %f %f %f\n", double(carried.x), double(carried.y), double(carried.z));
      return carried;
    }
    return moverVelocity && moverVelocity(m_thrower, &carried) ? carried : ePoint3{0, 0, 0};
  }
  auto* other = static_cast<eThrowableObject*>(g);
  const char* name = m_thrower->name().c_str();
  if (!other->isRunning()) {
    printf("WARNING: eThrowableObject in ''%s' is not active. _inheritThrowerVelocity skipped...\n", name);
    return {0, 0, 0};
  }
  if (other->m_crashed) {
    printf("WARNING: eThrowableObject in '%s' is crashed. _inheritThrowerVelocity skipped...\n", name);
    return {0, 0, 0};
  }
  // The other gadget's m_nu is in its body frame and has to be turned out of it before it can be
  // added to a launch velocity.
  return m_thrower->local().rot.rotateVector(ePoint3{other->m_nu[0], other->m_nu[1], other->m_nu[2]});
}

void eThrowableObject::startFlight() {
  if (!m_useRigidBodyDynamics) return;
  m_launchOrientation = m_aimToLeader ? m_aimOrientation : m_thrower->world().rot;
  const ePoint3 inherited = throwerVelocity();
  m_crashed = false;
  m_settledTicks = -1;
  // Negating w converts the scene's orientation to the pose convention; integrate negates it again
  // before setting the actor's rotation.
  const eQuat pose{m_launchOrientation.x, m_launchOrientation.y, m_launchOrientation.z, -m_launchOrientation.w};
  const ePoint3 v = unrotateByPose(pose, m_velocity + inherited);
  m_nu[0] = v.x, m_nu[1] = v.y, m_nu[2] = v.z;
  m_nu[3] = m_initialAngVelocity.x * DEGREES_TO_RADIANS;
  m_nu[4] = m_initialAngVelocity.y * DEGREES_TO_RADIANS;
  m_nu[5] = m_initialAngVelocity.z * DEGREES_TO_RADIANS;
  m_pose[0] = pose.x, m_pose[1] = pose.y, m_pose[2] = pose.z, m_pose[3] = pose.w;
  // Recomputed at each launch, so changes to mass, radius or centre of gravity since the last
  // throw take effect.
  setupInertia();
  m_gravityAcceleration = -m_gravityFactor;
}

void eThrowableObject::setupInertia() {
  checkMass();
  const float m = m_mass, cx = m_centerGravity.x, cy = m_centerGravity.y, cz = m_centerGravity.z;
  // Overwrites the configured moments and products. With the centre of gravity at the origin each
  // moment is that of a solid sphere: mass 2 and radius 5 give 20.
  if (m_autoSetInertia) {
    const float sphere = 0.4f * m * m_radius * m_radius;
    m_Ix = sphere + m * (cy * cy + cz * cz);
    m_Iy = sphere + m * (cx * cx + cz * cz);
    m_Iz = sphere + m * (cx * cx + cy * cy);
    m_Ixy = m_Ixz = m_Iyz = 0;
  }
  // Maps the quasi-velocity to linear and angular momentum about the body's origin. The
  // off-diagonal blocks couple the two through the centre of gravity and vanish when it lies at
  // the origin.
  const float rows[36] = {m, 0, 0, 0, m * cz, -m * cy,
                          0, m, 0, -m * cz, 0, m * cx,
                          0, 0, m, m * cy, -m * cx, 0,
                          0, -m * cz, m * cy, m * (cy * cy + cz * cz) + m_Ix, -(m * cx * cy + m_Ixy), -(m * cx * cz + m_Ixz),
                          m * cz, 0, -m * cx, -(m * cx * cy + m_Ixy), m * (cx * cx + cz * cz) + m_Iy, -(m * cy * cz + m_Iyz),
                          -m * cy, m * cx, 0, -(m * cx * cz + m_Ixz), -(m * cy * cz + m_Iyz), m * (cx * cx + cy * cy) + m_Iz};
  std::memcpy(m_inertia.m, rows, sizeof rows);
  float tensor[9] = {m_Ix, -m_Ixy, -m_Ixz, -m_Ixy, m_Iy, -m_Iyz, -m_Ixz, -m_Iyz, m_Iz};
  // A singular tensor keeps the previous inverse. Before the first success that is all zeros, so
  // contacts would not change the spin.
  if (invert3(tensor)) std::memcpy(m_inverseTensor, tensor, sizeof tensor);
  Matrix6x6::invertLU(m_inverseInertia, m_inertia);
}

void eThrowableObject::onSubStep(float, float dt, int) {
  if (!m_useRigidBodyDynamics) return;
  // Time counts only while a contact has opened a settling spell and the body stays near its
  // anchor; straying ends the spell until the next contact.
  if (m_settledTicks >= 0) {
    m_settledTicks = strayedFromSettling(owner()->local().pos) ? -1 : m_settledTicks + dt;
  }
  eQuat q = bodyRotation();
  q.normalize();
  m_pose[0] = q.x, m_pose[1] = q.y, m_pose[2] = q.z, m_pose[3] = q.w;
  // Gravity acts at the centre of gravity, so about the origin it also gives a torque. Both are in
  // the body frame and stay fixed while integrate takes its step, which reads them from m_wrench.
  const ePoint3 force = unrotateByPose(q, ePoint3{0, 0, -m_gravityFactor * m_mass});
  const ePoint3 torque = m_centerGravity.cross(force);
  const float wrench[6] = {force.x, force.y, force.z, torque.x, torque.y, torque.z};
  std::memcpy(m_wrench, wrench, sizeof wrench);
}

// Newton-Euler equations in the body frame: the cross products subtracted from the wrench account
// for the frame turning with the body. It reads the nu it is given and not m_nu, because
// Runge-Kutta evaluates trial states.
void eThrowableObject::quasiVelocityRate(const float* nu, float* out) const {
  float Mnu[6];
  for (int r = 0; r < 6; ++r) {
    Mnu[r] = 0;
    for (int c = 0; c < 6; ++c) Mnu[r] += m_inertia.m[r * 6 + c] * nu[c];
  }
  const ePoint3 v{nu[0], nu[1], nu[2]}, w{nu[3], nu[4], nu[5]};
  const ePoint3 a{Mnu[0], Mnu[1], Mnu[2]}, b{Mnu[3], Mnu[4], Mnu[5]};
  const ePoint3 top = w.cross(a);
  const ePoint3 bottom = v.cross(a) + w.cross(b);
  const float rhs[6] = {m_wrench[0] - top.x,    m_wrench[1] - top.y,    m_wrench[2] - top.z,
                        m_wrench[3] - bottom.x, m_wrench[4] - bottom.y, m_wrench[5] - bottom.z};
  for (int r = 0; r < 6; ++r) {
    out[r] = 0;
    for (int c = 0; c < 6; ++c) out[r] += m_inverseInertia.m[r * 6 + c] * rhs[c];
  }
}

// The quaternion changes by half its product with the angular velocity, and the position by the
// linear velocity turned into the scene frame. m_nu is held constant here, so integrate must
// advance it first.
void eThrowableObject::poseRate(const float* pose, float* out) const {
  const eQuat q{pose[0], pose[1], pose[2], pose[3]};
  const eQuat dq = q * eQuat{m_nu[3], m_nu[4], m_nu[5], 0};
  out[0] = dq.x / 2, out[1] = dq.y / 2, out[2] = dq.z / 2, out[3] = dq.w / 2;
  const ePoint3 p = rotateByPose(q, ePoint3{m_nu[0], m_nu[1], m_nu[2]});
  out[4] = p.x, out[5] = p.y, out[6] = p.z;
}

void eThrowableObject::quasiVelocityDerivative(float* out, const float* nu, float, void* self) {
  static_cast<const eThrowableObject*>(self)->quasiVelocityRate(nu, out);
}

void eThrowableObject::poseDerivative(float* out, const float* pose, float, void* self) {
  static_cast<const eThrowableObject*>(self)->poseRate(pose, out);
}

ePoint3 eThrowableObject::integrate(const ePoint3& position, float h) {
  if (!m_useRigidBodyDynamics) return eSphereBasedPhysics::integrate(position, h);
  if (m_crashed) return position;
  rungeKuttaStep(m_nu, this, &quasiVelocityDerivative, h, NU_SIZE);
  // Limits each component separately, so the length can still reach about 346 for a limit of 200.
  for (int i = 0; i < 3; ++i) m_nu[i] = clampTo(m_nu[i], MAX_LINEAR_QUASI_VELOCITY);
  for (int i = 3; i < 6; ++i) m_nu[i] = clampTo(m_nu[i], MAX_ANGULAR_QUASI_VELOCITY);
  // The caller owns the position and may have moved it since the last step, so it is copied in
  // afresh.
  m_pose[4] = position.x, m_pose[5] = position.y, m_pose[6] = position.z;
  rungeKuttaStep(m_pose, this, &poseDerivative, h, POSE_SIZE);
  eQuat q = bodyRotation();
  // Integration lets the quaternion drift from unit length, and the rotations here assume a unit
  // one.
  q.normalize();
  m_pose[0] = q.x, m_pose[1] = q.y, m_pose[2] = q.z, m_pose[3] = q.w;
  const ePoint3 v{m_nu[0], m_nu[1], m_nu[2]}, w{m_nu[3], m_nu[4], m_nu[5]};
  eQuat orientation{q.x, q.y, q.z, -q.w};
  if (m_canAlignRotToVel) {
    eQuat tilt;
    tilt.setAxisAngle(1, 0, 0, std::atan2(v.y, v.z));
    // The tilt goes only into the actor's rotation. m_pose keeps the plain one, so the tilt does
    // not build up from step to step.
    orientation = orientation * tilt;
  }
  owner()->setRotation(orientation);
  const ePoint3 moved{m_pose[4], m_pose[5], m_pose[6]};
  const bool fastV = v.length() > CRASH_LINEAR_SPEED;
  const bool fastW = w.length() > CRASH_ANGULAR_SPEED;
  const bool jumped = (moved - position).length() > CRASH_JUMP;
  if (fastV || fastW || jumped) {
    const eAxisAngle16 aa = axisAngleFromQuat(orientation);
    printf("CRASH: \nlocalVelocity: %f %f %f\nlocAngVelocity: %f %f %f\npos: %f %f %f\nrot: %f %f %f %i\n",
           double(v.x), double(v.y), double(v.z), double(w.x), double(w.y), double(w.z), double(moved.x),
           double(moved.y), double(moved.z), double(aa.axis.x), double(aa.axis.y), double(aa.axis.z), int(aa.angle));
    printf("quasiVelocity.v CRASH: %s\nquasiVelocity.w CRASH: %s\n            pos CRASH: %s\n", tf(fastV), tf(fastW),
           tf(jumped));
    // Freezes the body at its last position; later steps return early until startFlight clears the
    // flag.
    m_crashed = true;
    return position;
  }
  m_velocity = rotateByPose(q, v);
  return moved;
}

// Applies one bounce impulse with friction at the contact point. The displacement is taken as the
// surface normal, pointing from the surface towards the body.
void eThrowableObject::onContact(const ePoint3& displacement, const ePoint3& position) {
  if (!m_useRigidBodyDynamics) return;
  // Done before the test for separation below, so a contact that needs no impulse still counts
  // towards settling.
  if (m_settledTicks < 0 || strayedFromSettling(position)) {
    m_settleAnchor = position;
    m_settledTicks = 0;
  }
  const eQuat q = bodyRotation();
  const ePoint3 n = displacement.normalized();
  const ePoint3 centre = position + owner()->local().rot.rotateVector(m_collisionOffset);
  const ePoint3 contact = centre - n * m_radius;
  ePoint3 v = rotateByPose(q, {m_nu[0], m_nu[1], m_nu[2]});
  ePoint3 w = rotateByPose(q, {m_nu[3], m_nu[4], m_nu[5]});
  const ePoint3 u = v + w.cross(contact - position);
  // The contact point is already moving away, and another impulse would add energy.
  if (u.dot(-n) <= 0) return;
  const ePoint3 cg = rotateByPose(q, m_centerGravity);
  const ePoint3 r = contact - (position + cg);
  // World inverse inertia: R I^-1 R^T.
  const auto inverseInertia = [&](const ePoint3& x) { return rotateByPose(q, mul3(m_inverseTensor, unrotateByPose(q, x))); };
  const ePoint3 minusN = -n;
  // The inverse of the effective mass at the contact, including how readily the body spins there.
  // For mass 1, restitution 0.5, an approach at 4 and r along the normal, it is 1 and J is 6, so
  // the body leaves at 2 before damping.
  const float denominator = 1 / m_mass + minusN.dot(inverseInertia(r.cross(minusN)).cross(r));
  const float J = (1 + m_coeffRestitution) * u.dot(minusN) / denominator;
  ePoint3 impulse = n * J;
  const ePoint3 sliding = u - n * u.dot(n);
  // Friction opposes the sliding in proportion to J. The length test avoids normalizing a zero
  // vector.
  if (sliding.length() > 0) impulse = impulse - sliding.normalized() * (m_frictionImpulse * J);
  // The impulse changes the velocity of the centre of gravity, while m_nu holds that of the
  // origin. The way there uses the old spin and the way back the new one, so w must be updated in
  // between.
  ePoint3 vcg = v + w.cross(cg) + impulse / m_mass;
  w = w + inverseInertia(r.cross(impulse));
  v = vcg - w.cross(cg);
  v = unrotateByPose(q, v) * m_collisionDumpCoefficient;
  w = unrotateByPose(q, w) * m_collisionDumpCoefficient;
  m_nu[0] = v.x, m_nu[1] = v.y, m_nu[2] = v.z, m_nu[3] = w.x, m_nu[4] = w.y, m_nu[5] = w.z;
}

bool eThrowableObject::isAtRest() const {
  if (!m_useRigidBodyDynamics) return eSphereBasedPhysics::isAtRest();
  const ePoint3 v{m_nu[0], m_nu[1], m_nu[2]}, w{m_nu[3], m_nu[4], m_nu[5]};
  // A splashed body is never at rest, however slow or long settled.
  if (m_splashed) return false;
  return (v.length() < REST_LINEAR_SPEED && w.length() < REST_ANGULAR_SPEED) || m_settledTicks >= SETTLE_TICKS;
}

namespace {
// A value gadget carries its value through its script method "get", which its class declares.
bool gadgetFloat(Gadget* gadget, float* out) {
  struct FindGet : eEnumMsg {
    eSimpleProc get = nullptr;
    void enumSimpleProc(const char* name, eSimpleProc proc, const eTypeInfo*, uint32_t signature) override {
      // Keeps the first "get" whose signature returns a float; others of that name are passed
      // over.
      if (!get && std::strcmp(name, "get") == 0 && signature == nativeSignature(TYPE_FLOAT)) get = proc;
    }
  } find;
  // The class answers an enumeration without an instance, so no object is passed.
  if (eClassHandler handler = gadget->getTypeInfo()->classHandler()) handler(nullptr, &find);
  if (!find.get) return false;
  *out = cellToFloat(find.get(gadget, ScriptCell(0)));
  return true;
}

// Accepts a plain float message, or a reference to a float object or a value gadget. On false, out
// is not written.
bool messageFloat(eMsg* msg, float* out) {
  if (auto* f = dynamic_cast<eFloatMsg*>(msg)) return *out = f->value, true;
  auto* r = dynamic_cast<eRefMsg*>(msg);
  if (!r || !r->value) return false;
  if (r->value->isKindOf<eFloat>()) return *out = static_cast<eFloat*>(r->value.get())->value, true;
  if (r->value->isKindOf<Gadget>()) return gadgetFloat(static_cast<Gadget*>(r->value.get()), out);
  return false;
}

// The pointer is borrowed from the message; it is null for a message that carries no reference.
eRefCounter* messageRef(eMsg* msg) {
  auto* r = dynamic_cast<eRefMsg*>(msg);
  return r ? r->value.get() : nullptr;
}
}  // namespace

// Enumeration requests come first because they may arrive with no object. Whatever is not handled
// here goes on to the base class.
int eThrowableObject::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using T = eThrowableObject;
    // The defaults passed here repeat the member initializers in the header, so the two have to
    // change together.
    e->enumFloatProp("baseThrowVector.x", offsetof(T, m_baseThrowVector.x), 0);
    e->enumFloatProp("baseThrowVector.y", offsetof(T, m_baseThrowVector.y), -1);
    e->enumFloatProp("baseThrowVector.z", offsetof(T, m_baseThrowVector.z), 0.5f);
    e->enumFloatProp("forcedRotationAxis.x", offsetof(T, m_forcedRotationAxis.x), 0);
    e->enumFloatProp("forcedRotationAxis.y", offsetof(T, m_forcedRotationAxis.y), 1);
    e->enumFloatProp("forcedRotationAxis.z", offsetof(T, m_forcedRotationAxis.z), 0);
    e->enumBoolProp("forceRotationAxis", offsetof(T, m_forceRotationAxis), false);
    e->enumBoolProp("enableAutotargetingAtStart", offsetof(T, m_enableAutotargetingAtStart), true);
    e->enumFloatProp("autoTargetingRange", offsetof(T, m_autoTargetingRange), 30);
    e->enumFloatProp("targetZRange", offsetof(T, m_targetZRange), 20);
    e->enumFloatProp("timeToGetTarget", offsetof(T, m_timeToGetTarget), 15);
    e->enumBoolProp("enableDirRandomRot", offsetof(T, m_enableDirRandomRot), false);
    e->enumBoolProp("canAlignRotToVel", offsetof(T, m_canAlignRotToVel), false);
    e->enumBoolProp("landAt45Angle", offsetof(T, m_landAt45Angle), false);
    e->enumBoolProp("aimToLeader", offsetof(T, m_aimToLeader), false);
    e->enumFloatProp("powerScaleMaxDist", offsetof(T, m_powerScaleMaxDist), 1000);
    e->enumFloatProp("powerScaleFactor", offsetof(T, m_powerScaleFactor), 0.3f);
    e->enumBoolProp("scalePower", offsetof(T, m_scalePower), false);
    e->enumBoolProp("heroForceVector", offsetof(T, m_heroForceVector), false);
    e->enumBoolProp("useHeroRotationAsForceVector", offsetof(T, m_useHeroRotationAsForceVector), false);
    e->enumBoolProp("useRigidBodyDynamics", offsetof(T, m_useRigidBodyDynamics), true);
    e->enumBoolProp("inheritThrowerVelocity", offsetof(T, m_inheritThrowerVelocity), true);
    e->enumFloatProp("initialAngVelocity.x", offsetof(T, m_initialAngVelocity.x), 0);
    e->enumFloatProp("initialAngVelocity.y", offsetof(T, m_initialAngVelocity.y), 0);
    e->enumFloatProp("initialAngVelocity.z", offsetof(T, m_initialAngVelocity.z), 0);
    e->enumFloatProp("centerGravity.x", offsetof(T, m_centerGravity.x), 0);
    e->enumFloatProp("centerGravity.y", offsetof(T, m_centerGravity.y), 0);
    e->enumFloatProp("centerGravity.z", offsetof(T, m_centerGravity.z), 0);
    e->enumFloatProp("mass", offsetof(T, m_mass), 1);
    e->enumFloatProp("IxCG", offsetof(T, m_Ix), 100);
    e->enumFloatProp("IyCG", offsetof(T, m_Iy), 100);
    e->enumFloatProp("IzCG", offsetof(T, m_Iz), 100);
    e->enumFloatProp("IxyCG", offsetof(T, m_Ixy), 0);
    e->enumFloatProp("IxzCG", offsetof(T, m_Ixz), 0);
    e->enumFloatProp("IyzCG", offsetof(T, m_Iyz), 0);
    e->enumBoolProp("autoSetInertia", offsetof(T, m_autoSetInertia), true);
    e->enumFloatProp("collisionDumpCoefficient", offsetof(T, m_collisionDumpCoefficient), 0.85f);
    e->enumBoolProp("calculateVelocityPower", offsetof(T, m_calculateVelocityPower), false);
    e->enumBoolProp("isControlledByThrower", offsetof(T, m_isControlledByThrower), true);
#pragma GCC diagnostic pop
    e->enumMessage("startFlyUp", eFloat::staticTypeInfo());
    e->enumMessage("throw", eFloat::staticTypeInfo());
    return eSphereBasedPhysics::classHandler(object, msg);
  }
  if (!object || !object->isKindOf<eThrowableObject>()) return eSphereBasedPhysics::classHandler(object, msg);
  auto* self = static_cast<eThrowableObject*>(object);
  float value = 0;
  if (msg->is("throw")) {
    if (messageFloat(msg, &value)) {
      // An infinite or NaN power is dropped, yet the message is still answered with 1.
      if (std::isfinite(value)) self->throwObject(value);
    }
    return 1;
  }
  if (msg->is("startFlyUp")) {
    if (messageFloat(msg, &value)) {
      // Sets a purely vertical velocity without going through throwObject, so no aiming takes
      // place.
      self->m_velocity = {0, 0, value};
      self->m_running = 1;
      self->m_splashed = self->m_floating = 0;
    }
    return 1;
  }
  if (msg->is("touch")) {
    eObject* sender = msg->sender();
    // throwObject uses this actor as the one to push away from in multiplayer. A sender that is
    // not an actor clears it.
    self->m_touching = sender && sender->isKindOf<Actor>() ? static_cast<Actor*>(sender) : nullptr;
    return -1;
  }
  eRefCounter* ref = messageRef(msg);
  if (msg->is("aim_to")) {
    // A missing or unsuitable reference clears the target, whereas "eagle" below keeps the thrower
    // it had.
    self->m_aimTarget = ref && ref->isKindOf<eTransform>() ? static_cast<eTransform*>(ref) : nullptr;
    return -1;
  }
  if (msg->is("eagle")) {
    if (ref && ref->isKindOf<Actor>()) self->m_thrower = static_cast<Actor*>(ref);
    return -1;
  }
  if (msg->is("position")) {
    // Takes the pivot's world position and rotation as they are now; later movement of the pivot
    // is not followed.
    if (ref && ref->isKindOf<ePivot>())
      self->setLaunch(static_cast<ePivot*>(ref)->world().pos, static_cast<ePivot*>(ref)->world().rot);
    return -1;
  }
  if (msg->is("powerL") || msg->is("powerZ")) {
    if (messageFloat(msg, &value)) (msg->is("powerL") ? self->m_powerL : self->m_powerZ) = value;
    return -1;
  }
  return eSphereBasedPhysics::classHandler(object, msg);
}
