// One physics sub-step of the dog cart: the leash spring, the steering, the track and the finish, the
// integration, the wheel and body probes with their events, the wheel spin; and the cart's orientation with the
// sway and bounce of its body.
#include <algorithm>
#include <cmath>

#include "engine/input/PadGadget.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "net/splitscreen/theMPGame.h"
#include "rides/DogCartPhysics.h"
#include "rides/railway/railMaths.h"
#include "rides/rideNodes.h"
#include "session/LevelList.h"

namespace {
constexpr float RADIANS_TO_DEGREES = 57.295776f;
constexpr float SHAKE = 2.5f;
constexpr float SPRING_DAMPING = 2;
constexpr float DOG_REACTION = -3, DOG_REACTION_LIMIT = 5;
constexpr float TRACK_RETURN_REACH = 1000, TRACK_RETURN_GAIN = 1.25f / 30;
constexpr float FINISH_REACH = 200;
constexpr float GRAVITY = 3;
constexpr float FRICTION = 0.02f, FRICTION_HEIGHT = 10;
constexpr float AIR_DRAG = 0.0005f;
constexpr float PRESSED_COSINE = -0.7f;
constexpr float DAMPING = 0.1f, DAMPING_SPRING = 20, DAMPING_SPRING_SCALE = 10000, DAMPING_EXTRA_LIMIT = 0.3f;
constexpr float STANDING_DOG = 0.1f, STANDING_DRAG = 0.4f;
constexpr float SLACK_SHARE = 0.4f;
constexpr float JERK_LIMIT = 30, JERK_DRAG = 0.001f;
constexpr float WHEEL_RADIUS = 35;
constexpr ePoint3 BODY_OFFSET{0, 0, 75};
constexpr float BODY_RADIUS = 75;
constexpr float CONTACT_PUSH = 1, SIDE_PUSH = 5, SIDE_HIT_DEGREES = 45, LANDING_SPEED = 10;
constexpr float CRASH_SIDEWAYS = 0.8f, CRASH_DOG_SPEED = 20;
constexpr float WHEEL_TRACK = 60;
constexpr float ERROR_LIMIT = 0.2f, RATE_SCALE = 10, RATE_DAMPING = 0.4f;
constexpr float FLAT = 0.001f, LEAN_MIN = 0.001f;
constexpr float TAUT_LEAN = 5, SLACK_LEAN = 3;
constexpr float LOW_FLIGHT = 50;
constexpr float SWAY_X = 0.1f, SWAY_Y = 0.4f, SWAY_STEER = 1.5f, SWAY_GAIN = 0.1f, SWAY_DAMPING = 0.4f;
constexpr float BOUNCE_VELOCITY_SHARE = 2.5f, BOUNCE_DAMPING = 1.1f;

// For a unit n this is a without its part along n: n = (0, 0, 1) and a = (3, 4, 5) give (3, 4, 0).
// Any other length of n scales the result by its square.
ePoint3 tangential(const ePoint3& n, const ePoint3& a) { return n.cross(a).cross(n); }
float flatLength(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
ePoint3 limited(const ePoint3& v, float limit) {
  const float l = v.length();
  return l > limit ? v * (limit / l) : v;
}
}  // namespace

// A stick steers by its negated x. On the Wii the motion's y steers while z is positive, and once
// z turns negative the side stored last gives full steering, so tipping the pad over keeps the
// turn: y 0.3 at z 0.9 steers 0.3, and z -0.2 afterwards steers 1. Only a call with `remember`
// updates the stored side.
float eDogCartPhysics::steeringInput(bool remember) {
  if (!pad) return 0;
  if (!isWii) return std::clamp(-pad->getStickVector().x, -1.0f, 1.0f);
  const ePoint3 a = pad->motionA();
  float s = a.y;
  if (remember) {
    if (a.z > 0) {
      tiltPositive = a.y > 0;
      tiltNegative = !tiltPositive;
    } else {
      s = tiltPositive ? 1 : tiltNegative ? -1 : a.y;
    }
  } else if (a.z < 0) {
    s = tiltPositive ? 1 : tiltNegative ? -1 : a.y;
  }
  return std::clamp(s, -1.0f, 1.0f);
}

// Returns the push that would free the sphere and leaves it to the caller to apply it. The
// response object is shared with probeDogSphere, so a result must be read before the next probe
// begins.
ePoint3 eDogCartPhysics::probeWheelSphere(const ePoint3& centre, float radius) {
  Actor* actor = owner();
  eSphereResponseIA& query = theDogCartResponse;
  query.beginQuery(radius, centre.x, centre.y, centre.z);
  query.setHitListener(actor);
  query.setReferenceDirection(history->motionV.normalized());
  query.setExcludeMask(PROBE_EXCLUDED_GROUPS);
  query.materials().enableSurfaceKind(KILL_WATER, true);
  query.materials().enableSurfaceKind(GIRAFFE_WATER, true);
  if (eALBox* box = actor->getALBox()) query.traverseColliders(*box);
  query.resolveContacts();
  query.setHitListener(nullptr);
  return query.getDisplacement();
}

// The centre is built from newSRP.pos, which therefore has to be current before the call; the
// rotation is still the actor's present one.
ePoint3 eDogCartPhysics::probeBodySphere(const ePoint3& offset, float radius) {
  return probeWheelSphere(newSRP.pos + owner()->world().rot.rotateVector(offset), radius);
}

// Acts only on a velocity that runs against the push, so a zero push or a separating cart changes
// nothing and sends nothing. With restitution 0 a speed of -12 along the normal becomes 0, and for
// the body that exceeds LANDING_SPEED and reports a landing.
void eDogCartPhysics::resolveHit(const ePoint3& push, float restitution, bool isBody) {
  ePoint3& v = history->motionV;
  if (v.dot(push) >= 0) return;
  bool sent = false;
  if (isBody && flatLength(push) > SIDE_PUSH) {
    // The absolute x folds left and right together, so the angle is measured from the cart's side
    // axis: a local push of (5, 2) lies at about 22 degrees and is a side hit, (1, 6) at about 81
    // is a normal one.
    const ePoint3 local = toLocal(startSRP.rot, push);
    const float angle = std::atan2(local.y, std::fabs(local.x)) * RADIANS_TO_DEGREES;
    sendMsgByName(owner(), std::fabs(angle) < SIDE_HIT_DEGREES ? "sideHit" : "normalHit");
    sent = true;
  }
  const ePoint3 n = push.normalized();
  const float s = v.dot(n) * (restitution + 1);
  if (std::fabs(s) > LANDING_SPEED && isBody && !sent) sendMsgByName(owner(), "hasLanded");
  v = v - n * s;
}

// Uses the velocity of the point at `offset`, which includes the cart's turning; with a zero
// offset that is simply the cart's velocity. Offset and rates are both in the cart's own axes,
// hence the cross product before the rotation to world axes.
void eDogCartPhysics::applyPushVelocity(const ePoint3& push, const ePoint3& offset) {
  ePoint3& v = history->motionV;
  const eQuat R0 = startSRP.rot;
  const ePoint3 n = push.normalized();
  const ePoint3 omega{history->levelRates[0], history->levelRates[1], history->yawRate};
  const ePoint3 u = R0.rotateVector(toLocal(R0, v) + omega.cross(offset));
  v = v + (push - n * (2 * n.dot(u))) * subStepTime();
}

// Advances the cart from startSRP and leaves the result in newSRP and history->motionV. The order
// matters: the orientation needs the freshly integrated velocity, the body probe needs the
// position corrected by the wheels, and the leash needs the final position to fasten its end.
void eDogCartPhysics::subStep(const ePoint3& dogVelocity, const ePoint3& dogAccelerationIn,
                              const ePoint3& dogPositionNow) {
  Actor* actor = owner();
  ePoint3& v = history->motionV;
  const ePoint3 P0 = startSRP.pos;
  const eQuat R0 = startSRP.rot;
  const float h = subStepTime();
  ePoint3 P = P0;
  ePoint3 dogAcceleration = dogAccelerationIn;

  const float s = steeringInput(true);
  if (isWii && pad && pad->motionA().length() > SHAKE) sendMsgByName(actor, "truckJump");
  ePoint3 q = groundFrame.rotateVector(ePoint3{s, 0, 0});
  trackAt(P0);

  const ePoint3 d = P - dogPositionNow;
  const float L = d.length();
  // A cart on the dog's very point has no leash direction; the spring and the guides then act along nothing.
  const ePoint3 dir = L > 0 ? d / L : ePoint3{0, 0, 0};
  ePoint3 w = v - dogVelocity;
  // The spring pulls by the excess length plus twice the separating speed: 30 units beyond
  // LEASH_LENGTH while parting at 4 gives 30 + 8 = 38 towards the dog.
  ePoint3 Fs = (d - dir * LEASH_LENGTH) * -1.0f - dir * (SPRING_DAMPING * dir.dot(w));
  // Taken before the slack branch clears the force, because its sign later decides whether the
  // track return applies.
  const float c = Fs.normalized().dot(dir);
  // On a slack leash the dog has no hold on the cart: spring, steering and reaction vanish, and
  // the damping works on a share of the cart's own velocity instead of the velocity relative to
  // the dog.
  if (L < LEASH_LENGTH) {
    Fs = {0, 0, 0};
    w = v * SLACK_SHARE;
    q = {0, 0, 0};
    dogAcceleration = {0, 0, 0};
    leashTaut = false;
  } else {
    leashTaut = true;
  }
  const ePoint3 back = dir * -1.0f;
  // Steering away from the dog is weakened by the cube of the cosine between leash and track: at
  // 60 degrees 0.5 leaves an eighth, while a leash along the track leaves it whole.
  if (back.dot(q) < 0) {
    const float t = back.dot(splineTangent);
    q = q * (t * t * t);
  }
  // Steering scales with the dog's speed, so a standing dog allows none.
  q = q * (dogSpeed * 5 / referenceSpeed);
  ePoint3 reaction = dogAcceleration * DOG_REACTION;
  // Only the part across the leash is kept, as the spring already handles the part along it.
  reaction = limited(reaction - dir * reaction.dot(dir), DOG_REACTION_LIMIT);
  prevVelocity = v;

  ePoint3 T{0, 0, 0};
  // The return force acts along the cart's side axis towards the track and grows with both
  // distance and flat speed: 1000 units away at speed 30 the gain k is 1.25.
  if (c <= 0) {
    const float k = ((P0 - splinePoint).length() / TRACK_RETURN_REACH) * TRACK_RETURN_GAIN * flatLength(v);
    const ePoint3 e = toLocal(R0, (P0 - splinePoint).normalized());
    const ePoint3 hFlat = ePoint3{e.x, e.y, 0}.normalized();
    T = R0.rotateVector(ePoint3{-hFlat.x * std::fabs(std::atan2(e.x, std::fabs(e.y))) * k, 0, 0});
  }

  const bool secondFinish = theGame().isMPMode() && theMPGame().actorCount() > 1 &&
                            theMPGame().entry(1).actor.get() == actor;
  eNode* finish = secondFinish ? finishPoint2 : finishPoint;
  ePoint3 G{0, 0, 0};
  if (atFinish) {
    q = T = reaction = {0, 0, 0};
    const ePoint3 E = nodePosition(finish, P0);
    const ePoint3 e = E - P0;
    // A finish point lying behind, seen along the track, also counts, so a cart that passes it
    // wider than FINISH_REACH still finishes. The flag makes the messages go out once.
    if ((e.length() < FINISH_REACH || e.normalized().dot(splineTangent) < 0) && !raceAccomplished) {
      leashBroken = true;
      sendMsgByName(actor, "breakSmycz");
      sendMsgByName(actor, "raceAccomplished");
      raceAccomplished = true;
    }
    if (raceAccomplished && !raceFinished) {
      finishTime += h;
      if (finishTime > FINISH_DELAY) {
        raceFinished = true;
        sendMsgByName(actor, "raceFinished");
      }
    }
    // Until the finish is reached the flat velocity keeps only its part along the line to the
    // finish point, and a pull of at most 1 draws the cart there; the vertical velocity is left
    // alone.
    if (!raceAccomplished) {
      const ePoint3 eu = e.normalized();
      const ePoint3 along = eu * v.dot(eu);
      v.x = along.x;
      v.y = along.y;
      G = e.length() > 1 ? eu : e;
    }
  }

  const ePoint3& n = groundNormal;
  ePoint3 F = tangential(n, q + T) + Fs;
  // In contact the spring force is laid into the ground plane as well, so the leash neither lifts
  // the cart nor presses it down. Gravity is added afterwards and keeps its full strength.
  if (inContact) F = tangential(n, F);
  F = F + reaction + G + ePoint3{0, 0, -GRAVITY};
  const ePoint3 B = P0.z - groundHeight > FRICTION_HEIGHT ? ePoint3{0, 0, 0} : tangential(n, v) * -FRICTION;

  ePoint3 A;
  // The leash may have been broken a few lines above in this same sub-step; from then on the
  // collected force F is ignored, and only air drag, gravity, friction and the finish pull act.
  if (leashBroken) {
    A = v.normalized() * (-AIR_DRAG * v.dot(v)) + ePoint3{0, 0, -GRAVITY} + B + G;
  } else {
    // A cart that has not yet started stays put while the force points mostly into the ground; the
    // first sub-step in which it does not, or in which the cart moves, ends the waiting state.
    if (F.normalized().dot(n) < PRESSED_COSINE && v.x == 0 && v.y == 0 && v.z == 0 && startMove) {
      F = w = {0, 0, 0};
    } else {
      startMove = false;
    }
    float m = DAMPING;
    // Damping rises with the square of the spring force: 40 gives 1600 / 10000 + 0.1 = 0.26, and
    // the limit of 0.4 is reached at about 55.
    if (Fs.length() > DAMPING_SPRING) m = std::min(Fs.dot(Fs) / DAMPING_SPRING_SCALE, DAMPING_EXTRA_LIMIT) + DAMPING;
    if (dogSpeed < STANDING_DOG && inContact)
      A = F - w * DAMPING - v * STANDING_DRAG;
    else
      A = F - w * m;
  }
  const ePoint3 before = v;
  v = v + A * h;
  // A change of velocity this abrupt gets extra quadratic drag, and if the result runs against the
  // former velocity, the former one is restored.
  if (((v - prevVelocity) / h).length() > JERK_LIMIT) {
    v = v + v.normalized() * (-JERK_DRAG * v.dot(v) * h);
    if (v.dot(before) < 0) v = before;
  }
  P = P + v * h;
  newSRP.pos = P;
  // Has to come before the probes: it reads the change since prevVelocity as the acceleration, and
  // their pushes would otherwise count as part of it.
  newSRP.rot = stepOrientation(groundFrame);

  const ePoint3 pr = probeWheelSphere(rightWheel->world().pos, WHEEL_RADIUS);
  const ePoint3 pl = probeWheelSphere(leftWheel->world().pos, WHEEL_RADIUS);
  // During a jump or before the start the wheel pushes do not move the cart, though they still
  // count as contact below.
  if (!jumping && !startMove) {
    P = P + pr + pl;
    // The pushes enter the velocity as displacement over time: with a step of 0.5, a push of 2
    // adds 4. After the hits have corrected it, the position is rebuilt from P0 so that both
    // agree.
    v = (P - P0) / h;
    resolveHit(pr, 0, false);
    applyPushVelocity(pr, {0, 0, 0});
    resolveHit(pl, 0, false);
    applyPushVelocity(pl, {0, 0, 0});
    P = P0 + v * h;
  }
  newSRP.pos = P;
  const ePoint3 pb = probeBodySphere(BODY_OFFSET, BODY_RADIUS);
  P = P + pb;
  newSRP.pos = P;
  resolveHit(pb, 0, true);
  applyPushVelocity(pb, {0, 0, 0});

  const bool touched = pl.length() > CONTACT_PUSH || pr.length() > CONTACT_PUSH || pb.length() > CONTACT_PUSH;
  // While jumpStarted is set, touching the ground does not end the jump, so the contact at
  // take-off cannot cancel it.
  if (touched && !jumpStarted) jumping = false;
  inContact = touched;
  // A crash needs a mainly horizontal body push, as from a wall, and a fast dog; landing on level
  // ground pushes upwards and does not qualify.
  if (flatLength(pb.normalized()) > CRASH_SIDEWAYS && dogSpeed > CRASH_DOG_SPEED) crashed = true;

  stepLeash();
  trackAt(P);

  const float y = toLocal(R0, v).y;
  const float wz = history->yawRate;
  // Turning makes the wheels roll at different rates: a local y speed of 30 with a yaw rate of 0.1
  // gives the left wheel (30 - 6) / 60 = 0.4 and the right 0.6.
  leftWheelAngle += (y - WHEEL_TRACK * wz) / WHEEL_TRACK * h;
  rightWheelAngle += (y + WHEEL_TRACK * wz) / WHEEL_TRACK * h;
  eQuat spin;
  leftWheel->setRotation(spin.setAxisAngle(1, 0, 0, leftWheelAngle));
  leftWheel->invalidateBound();
  rightWheel->setRotation(spin.setAxisAngle(1, 0, 0, rightWheelAngle));
  rightWheel->invalidateBound();
}

// Projects the cart's y axis onto the ground plane and builds a right-angled frame around the
// normal, so on level ground the heading stays while pitch and roll drop out.
eQuat eDogCartPhysics::computeGroundFrame() {
  const ePoint3 n = groundNormal.normalized();
  const ePoint3 f = startSRP.rot.rotateVector(ePoint3{0, 1, 0}).normalized();
  const ePoint3 y = n.cross(f).cross(n).normalized();
  const ePoint3 x = y.cross(n).normalized();
  // A cart standing on its nose or tail has no heading in the ground plane: the last frame stays.
  if (n.length() == 0 || y.length() == 0 || x.length() == 0) return groundFrame;
  groundFrame = rotationFromAxes(x, y, n);
  return groundFrame;
}

// Steers rates instead of setting angles: each error is limited to 0.2 and accelerates a rate that
// also decays, so a lasting error of 0.2 settles at 0.02 / 0.4 = 0.05. Pitch and roll aim at the
// target frame, the heading at the direction of motion. The rates stay in the history between
// sub-steps.
eQuat eDogCartPhysics::stepOrientation(const eQuat& target) {
  const eQuat R0 = startSRP.rot;
  const ePoint3 P0 = startSRP.pos;
  const ePoint3& v = history->motionV;
  const float h = subStepTime();
  const eRideAngles c = eulerAnglesFromQuat(R0);
  const eRideAngles t = eulerAnglesFromQuat(target);
  float er = wrapAngle(t.e1 - c.e1);
  float ep = wrapAngle(t.e2 - c.e2);
  float eh = 0;
  const ePoint3 u = v.normalized();
  // A standing or vertically moving cart has no direction to turn to, so its heading error stays
  // 0.
  if (flatLength(u) > FLAT) eh = wrapAngle(eulerAnglesFromQuat(eQuat::fromDirection(u)).e3 - c.e3);
  const ePoint3 a = (v - prevVelocity) / h;
  stepBodySway(a);
  const ePoint3 k = v.cross(ePoint3{a.x, a.y, 0});
  // The cross product over the speed is the acceleration across the motion, and the floor of 1
  // keeps a nearly standing cart from dividing by almost nothing. Moving at (0, -20, 0) with
  // acceleration (2, 0, 0) gives a lean of -2, which adds -0.4 to the roll error when taut.
  float lean = k.length() / std::max(v.length(), 1.0f);
  lean = std::fabs(k.z) < LEAN_MIN ? 0 : std::copysign(lean, -k.z);
  if (leashTaut)
    er += lean / TAUT_LEAN;
  else
    er -= lean / SLACK_LEAN;
  // In a jump the nose follows the flight path instead of the ground.
  if (jumping) {
    const ePoint3 l = toLocal(R0, v);
    ep = std::atan2(-l.z, std::fabs(l.y));
  }
  if (P0.z - groundHeight < LOW_FLIGHT && !jumping) ep = wrapAngle(eulerAnglesFromQuat(target * quatConjugate(R0)).e2);
  ep = std::clamp(ep, -ERROR_LIMIT, ERROR_LIMIT);
  eh = std::clamp(eh, -ERROR_LIMIT, ERROR_LIMIT);
  er = std::clamp(er, -ERROR_LIMIT, ERROR_LIMIT);
  float& heading = history->yawRate;
  float& pitch = history->levelRates[0];
  float& roll = history->levelRates[1];
  heading += (eh / RATE_SCALE - RATE_DAMPING * heading) * h;
  pitch += (ep / RATE_SCALE - RATE_DAMPING * pitch) * h;
  roll += (er / RATE_SCALE - RATE_DAMPING * roll) * h;
  return integrateRotation(R0, ePoint3{pitch, roll, heading}, h);
}

// The body swings against the acceleration like a damped spring: the negated acceleration sets the
// wanted tilt, the present sway angles are subtracted from it, and the result drives a rate that
// persists between sub-steps.
void eDogCartPhysics::stepBodySway(const ePoint3& acceleration) {
  const eQuat R0 = startSRP.rot;
  const float h = subStepTime();
  const eRideAngles sw = eulerAnglesFromQuat(swayRotation);
  const ePoint3 b = toLocal(R0, acceleration * -1.0f);
  float x = SWAY_X * b.x - sw.e2;
  float y = SWAY_Y * b.y - sw.e1;
  float z = -sw.e3;
  // Reads the steering without `remember`, so the sway never alters the side that subStep stored.
  y += steeringInput(false) / SWAY_STEER;
  x = std::clamp(x, -1.0f, 1.0f);
  y = std::clamp(y, -1.0f, 1.0f);
  z = std::clamp(z, -1.0f, 1.0f);
  swayRate = swayRate + ePoint3{x, y, z} * (SWAY_GAIN * h);
  swayRotation = integrateRotation(swayRotation, swayRate, h);
  swayRate = swayRate - swayRate * (SWAY_DAMPING * h);
  rotNodes[1]->setRotation(swayRotation);
  rotNodes[1]->invalidateBound();
  rotNodes[2]->setRotation(quatConjugate(swayRotation));
  rotNodes[2]->invalidateBound();
  const ePoint3 al = toLocal(R0, acceleration);
  const ePoint3 vl = toLocal(R0, history->motionV);
  // The bounce is a damped spring too: an upward acceleration of the cart presses the body down,
  // and the offset itself pulls it back to rest.
  bounceVelocity += (-al.z - vl.z / BOUNCE_VELOCITY_SHARE - bounceOffset - BOUNCE_DAMPING * bounceVelocity) * h;
  bounceOffset += bounceVelocity * h;
  for (int i = 1; i < 3; ++i) {
    // Set from the rest position each time, so the offsets do not add up over the sub-steps.
    rotNodes[i]->setPosition(rotRestPositions[i] + ePoint3{0, 0, bounceOffset});
    rotNodes[i]->invalidateBound();
  }
}
