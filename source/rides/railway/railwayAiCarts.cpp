// The carts that no pad steers: the kestle cart drives at full strength along its own track, obeys the track's marks,
// jumps over obstacle carts and slows under marquises; the frobsel cart is driven by the shake power of the remote.
// Both go straight at switches and fly in jumps.
#include <algorithm>
#include <cmath>

#include "engine/input/Accelerometer.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "rides/railway/RailwayTrackPhysics.h"
#include "rides/railway/railMaths.h"

namespace {
constexpr float AHEAD_PROBE_RADIUS = 200;
constexpr float AHEAD_PROBE_DISTANCE = 600;
constexpr float MARQUISE_SPEED = 25;
constexpr float DRAG = 0.02f;
constexpr float MARQUISE_BRAKE = 0.2f;
constexpr float FINISH_BRAKE = 0.1f;
constexpr float AIR_DRAG = 0.0018f;
constexpr float FINISH_REST_SPEED = 1;
// Negative because the cart's forward axis is its local -y.
constexpr float JUMP_FORWARD = -60;
constexpr float JUMP_UP = 80;
constexpr float LEAN_LIMIT = 0.7f;
constexpr float DRIFT_SCALE = 5;
constexpr float ROLL_ERROR_LIMIT = 0.5f;
constexpr float YAW_GAIN = 0.2f;
constexpr float PITCH_ROLL_GAIN = 0.1f;
constexpr float RATE_DAMPING = 0.4f;
// The frobsel cart's shake power without a remote: the key-driven power, tripled.
constexpr float KEY_POWER_SHARE = 3;
}  // namespace

// Looks ahead with one sphere of radius 200 centred 600 in front of the cart. An obstacleCart
// found set after the traversal is used up here and becomes a jumpRequest, which kestleSubStep
// acts on and clears.
void eRailwayTrackPhysics::kestleAheadProbe() {
  Actor* actor = owner();
  eSphereResponseIA& query = theRailTrackResponse;
  const ePoint3 forward = newSRP.rot.rotateVector(ePoint3{0, -1, 0});
  const ePoint3 c = newSRP.pos + forward * AHEAD_PROBE_DISTANCE;
  query.beginQuery(AHEAD_PROBE_RADIUS, c.x, c.y, c.z);
  query.setHitListener(actor);
  query.setReferenceDirection(history->motionV.normalized());
  query.setExcludeMask(PROBE_EXCLUDED_GROUPS);
  query.materials().enableSurfaceKind(KILL_WATER, true);
  query.materials().enableSurfaceKind(GIRAFFE_WATER, true);
  if (eALBox* box = actor->getALBox()) query.traverseColliders(*box);
  // theRailTrackResponse is shared with bodyProbe, which runs one of its queries without a
  // listener, so the actor is taken off again.
  query.setHitListener(nullptr);
  if (obstacleCart) {
    obstacleCart = nullptr;
    jumpRequest = true;
  }
  if (query.materials().isKindTouched(MARQUISE)) {
    underMarquise = true;
  } else {
    underMarquise = marquiseLimit = false;
  }
}

void eRailwayTrackPhysics::kestleSubStep(float dt) {
  ePoint3& v = history->motionV;
  ePoint3& pos = newSRP.pos;
  railPoint = graph.getPoint();
  railTangent = graph.getDirection().normalized();
  computeCartFrame();
  const ePoint3 t = railTangent;
  // The part of gravity along the track: a tangent with z of -0.8 gives a forward pull of 0.8 *
  // gravity, and a climb gives a pull backwards.
  const ePoint3 slope = t * t.dot(ePoint3{0, 0, -gravity});
  const ePoint3 a = t * inertia + slope;
  if (jumpRequest) aiJump();
  const float limit = underMarquise ? MARQUISE_SPEED : topSpeed();
  const float s = v.dot(t);
  if (kestleInAir) {
    v += (v * -DRAG + ePoint3{0, 0, -gravityInJump}) * dt;
  } else {
    // Up to the limit the full drive acts. Just past it the last branch's square term is about as
    // large as a, so it cancels a forward drive and the drag brings the speed back down. Under a
    // marquise the drive is cut and the speed fades by a fifth per unit of time.
    if (s <= limit)
      v += (a - v * DRAG) * dt;
    else if (underMarquise)
      v += v * (-MARQUISE_BRAKE * dt);
    else
      v += (a - v * DRAG - t * (a.length() / (limit * limit) * s * s)) * dt;
    v = t * v.dot(t);
  }
  graph.move(0, dt * v.dot(t));
  // Read again after the move, while t keeps the old tangent along which the speed was worked out.
  railPoint = graph.getPoint();
  railTangent = graph.getDirection().normalized();
  updateRightRail();
  pos += v * dt;
  if (kestleInAir) {
    pos.x = railPoint.x;
    pos.y = railPoint.y;
    // In flight only the height is free. The cart lands once the rail is above it, but not in the
    // sub-step that starts the jump, when it may still be level with the rail.
    if (railPoint.z > pos.z && !jumpRequest) kestleInAir = false;
  } else {
    pos = railPoint;
  }
  aiOrientation(dt);
  const float e = eulerAnglesFromQuat(newSRP.rot * quatConjugate(railFrame)).e1;
  // A cart rolled onto one side rides higher: an e1 of 30 degrees lifts it by half of
  // wheelOffsetX.
  pos += railFrame.rotateVector(ePoint3{0, 0, 1}) * (std::fabs(std::sin(e)) * wheelOffsetX);
  prevVelocity = v;
  lastRotation = newSRP.rot;
  jumpRequest = false;
}

void eRailwayTrackPhysics::frobselSubStep(float dt) {
  ePoint3& v = history->motionV;
  ePoint3& pos = newSRP.pos;
  railPoint = graph.getPoint();
  railTangent = graph.getDirection().normalized();
  computeCartFrame();
  const ePoint3 t = railTangent;
  float power = 0;
  if (accelerometer) power = isWii ? accelerometer->getPowerWiimote() : KEY_POWER_SHARE * accelerometer->keyPower();
  const ePoint3 slope = t * t.dot(ePoint3{0, 0, -gravity});
  const ePoint3 a = t * (inertia * power) + slope;
  // Unlike the kestle cart's, a request made in flight starts no second jump; it is dropped at the
  // end of the sub-step.
  if (jumpRequest && !kestleInAir) {
    sendMsgByName(owner(), "startSelfJump");
    aiJump();
  }
  const float vmax = topSpeed();
  const float s = v.dot(t);
  if (finishBraking) {
    // Adding t gives the brake a constant part, so the speed reaches zero instead of only fading:
    // at 9 along the track it loses (9 + 1) * 0.1 = 1 per unit of time.
    v += (v + t) * (-FINISH_BRAKE * dt);
    if (raceFinished) v = ePoint3{0, 0, 0};
    v = t * v.dot(t);
  } else if (kestleInAir) {
    v += (v.normalized() * (-AIR_DRAG * v.squaredLength()) + ePoint3{0, 0, -gravityInJump}) * dt;
  } else {
    ePoint3 change = a - v * DRAG;
    if (s > vmax) change -= t * (a.length() / (vmax * vmax) * s * s);
    v += change * dt;
    v = t * v.dot(t);
  }
  // The cart never runs backwards; in flight it keeps its vertical speed so that it still falls.
  if (v.dot(t) < 0) v = kestleInAir ? ePoint3{0, 0, v.z} : ePoint3{0, 0, 0};
  graph.move(0, dt * v.dot(t));
  railPoint = graph.getPoint();
  railTangent = graph.getDirection().normalized();
  updateRightRail();
  if (finishBraking && std::fabs(v.dot(t)) < FINISH_REST_SPEED && !raceFinished) {
    sendMsgByName(owner(), "raceFinished");
    v = ePoint3{0, 0, 0};
    raceFinished = true;
  }
  pos += v * dt;
  if (kestleInAir) {
    pos.x = railPoint.x;
    pos.y = railPoint.y;
    if (railPoint.z > pos.z && !jumpRequest) {
      kestleInAir = false;
      sendMsgByName(owner(), "endJump");
    }
  } else {
    pos = railPoint;
  }
  aiOrientation(dt);
  prevVelocity = v;
  lastRotation = newSRP.rot;
  jumpRequest = false;
}

// Forward speed is raised to at least 60 and the upward speed equals it up to 80: a cart at 30
// leaves with 60 forward and 60 up, one at 120 with 120 and 80. Needs a current railTangent, which
// both sub-steps refresh first.
void eRailwayTrackPhysics::aiJump() {
  ePoint3& v = history->motionV;
  v = railTangent * v.dot(railTangent);
  ePoint3 u = toLocal(newSRP.rot, v);
  u.y = std::fmin(u.y, JUMP_FORWARD);
  const float up = std::fmin(std::fabs(u.y), JUMP_UP);
  v = railFrame.rotateVector(ePoint3{u.x, u.y, up});
  kestleInAir = true;
}

void eRailwayTrackPhysics::aiOrientation(float dt) {
  const ePoint3& v = history->motionV;
  const eRideAngles errors = eulerAnglesFromQuat(railFrame * quatConjugate(newSRP.rot));
  float e1 = wrapAngle(errors.e1), e2 = wrapAngle(errors.e2);
  const float e3 = wrapAngle(errors.e3);
  // On the rails v still lies along the tangent from before graph.move, so in a curve a small part
  // is left across the new one, and this leans the kestle cart.
  const ePoint3 across = v - railTangent * v.dot(railTangent);
  const float drift = -toLocal(newSRP.rot, across).x;
  if (isKestle) e1 += std::clamp(aiLean, -LEAN_LIMIT, LEAN_LIMIT) * handRollForce + drift / DRIFT_SCALE;
  if (kestleInAir) {
    const ePoint3 u = toLocal(railFrame, v);
    // In flight the pitch follows the flight path instead of the rail: 60 forward and 60 up give
    // -45 degrees.
    e2 = std::atan2(-u.z, std::fabs(u.y));
  }
  e1 = std::clamp(e1, -ROLL_ERROR_LIMIT, ROLL_ERROR_LIMIT);
  float& yawRate = history->yawRate;
  float& pitchRate = history->levelRates[0];
  float& rollRate = history->levelRates[1];
  // Damping bounds the rates: a roll error held at 0.5 settles at 0.5 * 0.1 / 0.4 = 0.125.
  yawRate += dt * (e3 * YAW_GAIN - RATE_DAMPING * yawRate);
  pitchRate += dt * (e2 * PITCH_ROLL_GAIN - RATE_DAMPING * pitchRate);
  rollRate += dt * (e1 * PITCH_ROLL_GAIN - RATE_DAMPING * rollRate);
  rollAccumulator += rollRate * dt;
  pitchAccumulator += pitchRate * dt;
  const ePoint3 side = railFrame.rotateVector(ePoint3{1, 0, 0});
  // Rebuilt from the rail frame each time, so the heading is the rail's own and only roll and
  // pitch carry over, through the accumulators.
  newSRP.rot = railFrame * rotationAbout(railTangent, rollAccumulator) * rotationAbout(side, -pitchAccumulator);
}
