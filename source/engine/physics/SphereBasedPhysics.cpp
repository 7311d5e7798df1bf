/*
 * Moves an actor as a ball that falls, bounces, spins and floats. Each update integrates the whole
 * motion first, then sweeps a sphere along the straight line from the old position to the new one;
 * the push it returns drives the bounce, after which water and spin are applied. Events go to the
 * actor in the middle of an update and may stop the physics, so m_running is tested again after
 * them. restart() resets the motion but leaves it stopped until "start" arrives.
 */
#include "engine/physics/SphereBasedPhysics.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/math/Random.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eSphereBasedPhysics, eSphereBasedPhysics, &eSphereBasedPhysics::classHandler)

namespace {
// 65536 / 360: a full turn is 65536 units, so 90 degrees become 16384.
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float SPLASH_SPEED_KEPT = 0.7f;
constexpr float SPLASHED_ENERGY_FACTOR = 0.5f;
constexpr float BOB_DEGREES_PER_FRAME = 10;
constexpr float BOB_DECAY = 0.15f;
constexpr float BOB_SETTLE_DEGREES = 30;
constexpr float WATER_DRAG = 0.1f;
constexpr float MIN_SPIN_SPEED = 4, MAX_SPIN_SPEED = 45;

float sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 1.0f;
}

void printPoint(const ePoint3& p) { printf("%f %f %f", double(p.x), double(p.y), double(p.z)); }
}  // namespace

void eSphereBasedPhysics::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!actor->getALBox()) error("need eALBox...");
}

void eSphereBasedPhysics::restart() {
  m_velocity = {0, 0, 0};
  // The draws are made in the order z, y, x; another order would give a different axis from the
  // same random sequence.
  const float z = nextRandom();
  const float y = nextRandom();
  const float x = nextRandom();
  m_spinAxis = ePoint3{x, y, z}.normalized();
  m_spinAngle = 0;
  m_initialOrientation = eQuat::identity();
  m_spinFactor = 1;
  m_splashed = m_running = m_floating = 0;
  if (Actor* actor = owner()) actor->clearFlags(ePivot::SRP_INHERITANCE);
  m_inContact = false;
}

void eSphereBasedPhysics::onSubStep(float, float, int) {}

ePoint3 eSphereBasedPhysics::integrate(const ePoint3& position, float dt) {
  // Velocity changes before position, so the new speed already counts in this step: from rest with
  // gravity 2 and dt 1 the ball drops 2.
  m_velocity.z -= m_gravityFactor * dt;
  return position + m_velocity * dt;
}

void eSphereBasedPhysics::onContact(const ePoint3&, const ePoint3&) {}

int eSphereBasedPhysics::subStepCount(float dt) const {
  // The 0.1 keeps rounding from losing a step: 8 quants give 8 steps at dt 1 and 4 at dt 0.5. At
  // least one step is needed, as update() divides by the count.
  const int n = int((float(m_numQuants) + 0.1f) * dt);
  return n < 1 ? 1 : n;
}

ePoint3 eSphereBasedPhysics::collisionCentre(const ePoint3& position) const {
  return position + owner()->local().rot.rotateVector(m_collisionOffset);
}

// Returns the push out of the first position that collides and leaves that position, before the
// push, in stoppedAt. A zero motion is still tested once.
ePoint3 eSphereBasedPhysics::sweep(const ePoint3& start, const ePoint3& motion, ePoint3& stoppedAt,
                                   bool& splashTouched) {
  Actor* actor = owner();
  eSphereResponseIA& response = theSpherePhysicsResponse;
  const float total = motion.length();
  const ePoint3 direction = total > 0 ? motion / total : ePoint3{0, 0, 0};
  // The radius must be positive: with a zero step the walk would never reach its end. update()
  // checks this before calling.
  const float stepLength = SWEEP_STEP_RADII * m_radius;
  float walked = 0;
  ePoint3 d{0, 0, 0};
  splashTouched = false;
  do {
    // The last step is cut to the end of the motion: steps of 16 over 40 test at 16, 32 and 40.
    walked = walked + stepLength < total ? walked + stepLength : total;
    stoppedAt = start + direction * walked;
    const ePoint3 c = collisionCentre(stoppedAt);
    response.beginQuery(m_radius, c.x, c.y, c.z);
    response.setHitListener(actor);
    response.setReferenceDirection(direction);
    response.setExcludeMask(EXCLUDE_MASK);
    response.materials().enableSurfaceKind(KILL_WATER, true);
    response.materials().enableSurfaceKind(GIRAFFE_WATER, true);
    response.traverseColliders(*actor->getALBox());
    response.resolveContacts();
    d = response.getDisplacement();
    // Kept across steps, so water crossed before the stopping point still counts.
    splashTouched = splashTouched || response.materials().isKindTouched(KILL_WATER) ||
                    response.materials().isKindTouched(GIRAFFE_WATER);
  } while (d.length() <= PUSH_EPSILON && walked < total);
  // The shared responder keeps no pointer to an actor that may go before its next query.
  response.setHitListener(nullptr);
  return d;
}

void eSphereBasedPhysics::bounce(const ePoint3& d, const ePoint3& position) {
  const ePoint3 n = d.normalized();
  ePoint3& v = m_velocity;
  // Taken from the incoming velocity, so it must come before the velocity is changed. Rotation
  // then restarts from the present orientation.
  m_spinAxis = v.normalized().cross(n).normalized();
  m_initialOrientation = owner()->world().rot;
  m_spinAngle = 0;
  const float approach = v.dot(n);
  // The approach speed is negative when moving into the surface. With restitution 0.5, an approach
  // of -10 becomes 5 away from it.
  v = v - n * ((1 + m_coeffRestitution) * approach);
  const ePoint3 t = (v - n * v.dot(n)).normalized();
  // The negative approach makes this a pull against the sliding direction: 1.5 * -10 * 0.08 =
  // -1.2.
  v = v + t * ((1 + m_coeffRestitution) * approach * m_frictionImpulse);
  const ePoint3 tangential = v - n * v.dot(n);
  // Friction may stop the sliding but not reverse it.
  if (tangential.dot(t) < 0) v = v - tangential;
  onContact(d, position);
  // Leaving straight along the normal keeps the plain factor, leaving along the surface 1.5 times
  // as much: 0.6 against 0.9. After a splash a fixed factor applies.
  const float factor =
      m_splashed ? SPLASHED_ENERGY_FACTOR : (1 + (1 - v.normalized().dot(n)) * 0.5f) * m_dumpFactor;
  v = v * factor;
  if (isAtRest()) {
    sendMsgByName(owner(), "finishedPhysic");
    m_running = 0;
  }
  if (m_notifyContact) sendMsgByName(owner(), "contact");
}

ePoint3 eSphereBasedPhysics::water(ePoint3 p, float dt) {
  // Floating begins when the ball rises through the water level and lasts until restart().
  if (p.z > m_waterLevel && m_velocity.z > 0) m_floating = 1;
  if (m_floating) {
    const float theta = m_bobAngle;
    // A cosine that dies away around the water level. At angle 0 it adds half a radius and the
    // next line another half, so radius 32 starts 32 above the level; the second half fades out by
    // 30 degrees.
    p.z = m_waterLevel + (m_radius / 2) * std::cos(theta * DEGREES_TO_RADIANS) *
                             std::exp(-BOB_DECAY * theta * DEGREES_TO_RADIANS);
    if (theta < BOB_SETTLE_DEGREES) p.z += (m_radius / 2) * (1 - theta / BOB_SETTLE_DEGREES);
    m_bobAngle += BOB_DEGREES_PER_FRAME * dt;
    // The bob sets the height directly, so speed gained from gravity must not build up.
    m_velocity = {0, 0, 0};
  } else {
    m_velocity = m_velocity * std::exp(-WATER_DRAG * dt);
    // With the defaults, lift 2.4 against gravity 2 leaves 0.4 upward, which brings the ball back
    // to the surface.
    m_velocity.z += m_displacementFactor * dt;
  }
  return p;
}

void eSphereBasedPhysics::update(eAnimate*) {
  Actor* actor = owner();
  if (!m_running || !actor) return;
  const float dt = sceneStep();
  const ePoint3 start = actor->local().pos;
  const int n = subStepCount(dt);
  m_lastSubSteps = n;
  const float h = dt / float(n);
  ePoint3 p = start;
  for (int i = 1; i <= n; ++i) {
    onSubStep(float(i) / float(n), h, n);
    p = integrate(p, h);
    actor->setPosition(p);
  }
  const ePoint3 motion = p - start;
  ePoint3 d{0, 0, 0};
  bool splashTouched = false;
  // A motion too long to sweep is dropped: the actor returns to where it began, while its velocity
  // stays.
  if (motion.length() > MAX_TESTED_MOTION) {
    printf("skipping collision check: direction: ");
    printPoint(motion);
    printf("\n");
    p = start;
  } else if (m_radius <= 0) {
    p = start;
  } else {
    ePoint3 stoppedAt = start;
    d = sweep(start, motion, stoppedAt, splashTouched);
    p = stoppedAt + d;
  }
  actor->setPosition(p);

  if (splashTouched) {
    if (!m_splashed) {
      // The level is the bottom of the sphere at the first touch. The splash is handled before the
      // bounce, whose energy factor depends on it.
      m_waterLevel = p.z - m_radius;
      m_velocity = m_velocity * SPLASH_SPEED_KEPT;
      sendMsgByName(actor, "splash");
      if (!m_running) return;
      m_bobAngle = 0;
    }
    m_splashed = 1;
  }

  m_inContact = d.length() > PUSH_EPSILON;
  if (m_inContact) bounce(d, p);
  if (m_splashed) p = water(p, dt);
  actor->setPosition(p);

  // A bounce that came to rest has cleared m_running, and the orientation is then left alone.
  if (m_running && m_enableRotation) {
    float speed = m_velocity.length();
    // The clamp keeps a slow ball turning and a fast one from spinning too quickly.
    speed = speed < MIN_SPIN_SPEED ? MIN_SPIN_SPEED : speed > MAX_SPIN_SPEED ? MAX_SPIN_SPEED : speed;
    if (m_rotationEnergyLoss != 0)
      m_spinFactor *= std::exp(-actor->anim().lastStep() * m_rotationEnergyLoss / 1000);
    m_spinAngle += m_rotationAttenuation * speed * m_spinFactor * dt;
    eQuat spin;
    spin.setAxisAngle16(m_spinAxis, int32_t(m_spinAngle * DEGREES_TO_ANGLE16));
    // The angle grows from the last bounce and is applied to the orientation saved there, so the
    // turns are not compounded from frame to frame.
    actor->setRotation(spin * m_initialOrientation);
  }
  actor->invalidateBound();
  // Sent in each update that ends below this speed; the motion itself goes on.
  if (m_velocity.z < FALL_IN_INFINITY_SPEED) sendMsgByName(actor, "fallInInfinity");
}

int eSphereBasedPhysics::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using S = eSphereBasedPhysics;
    e->enumIntProp("numQuants", offsetof(S, m_numQuants), 8);
    e->enumFloatProp("radius", offsetof(S, m_radius), 32);
    e->enumBoolProp("notifyContact", offsetof(S, m_notifyContact), false);
    e->enumFloatProp("gravityFactor", offsetof(S, m_gravityFactor), 2);
    e->enumFloatProp("displacementFactor", offsetof(S, m_displacementFactor), 2.4f);
    e->enumBoolProp("enableRotation", offsetof(S, m_enableRotation), true);
    e->enumFloatProp("dumpFactor", offsetof(S, m_dumpFactor), 0.6f);
    e->enumFloatProp("collisionOffset.x", offsetof(S, m_collisionOffset.x), 0);
    e->enumFloatProp("collisionOffset.y", offsetof(S, m_collisionOffset.y), 0);
    e->enumFloatProp("collisionOffset.z", offsetof(S, m_collisionOffset.z), 0);
    e->enumFloatProp("coeffRestitution", offsetof(S, m_coeffRestitution), 0.5f);
    e->enumFloatProp("frictionImpulse", offsetof(S, m_frictionImpulse), 0.08f);
    e->enumFloatProp("rotationAttenuation", offsetof(S, m_rotationAttenuation), 0.3f);
    e->enumFloatProp("rotationEnergyLoss", offsetof(S, m_rotationEnergyLoss), 0);
#pragma GCC diagnostic pop
    e->enumMessage("start", nullptr);
    e->enumMessage("stop", nullptr);
    for (const char* event : {"splash", "finishedPhysic", "contact", "fallInInfinity"}) e->enumEvent(event, nullptr);
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eSphereBasedPhysics>()) {
    auto* self = static_cast<eSphereBasedPhysics*>(object);
    if (msg->is("start")) {
      // Only the flag changes, so a start after a stop carries on with the old velocity.
      self->m_running = 1;
      return 1;
    }
    if (msg->is("stop")) {
      self->m_running = 0;
      return 1;
    }
  }
  return defaultClassHandler(object, msg);
}
