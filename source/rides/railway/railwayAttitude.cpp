// The cart's attitude: the yaw, pitch and roll rates of the history driven towards the target orientation (the
// track, the rail frame or the flight path), the player's lean and the curve, and the sway of the body nodes on
// their own rotation; a body that sways too far throws the cart off the rails.
#include <algorithm>
#include <cmath>

#include "engine/input/FrameState.h"
#include "engine/input/Vibrate.h"
#include "engine/scene/Transform.h"
#include "hero/History.h"
#include "net/splitscreen/theMPGame.h"
#include "rides/railway/RailwayTrackPhysics.h"
#include "rides/railway/railMaths.h"
#include "session/LevelList.h"

namespace {
constexpr float JUMP_HEADING_LIMIT = 10 * E_DEG_TO_RAD;
constexpr float LEAN_LIMIT = 0.7f;
constexpr float CURVE_VIBRATION = 20;
constexpr float ROLLED_CURVE_VIBRATION = 10;
constexpr float ROLLED_VIBRATION_ANGLE = 10 * E_DEG_TO_RAD;
constexpr float TRACK_ACCELERATION_SCALE = 20;
constexpr float LEAN_SWAY = 0.3f;
constexpr float CURVE_SWAY = 0.75f;
constexpr float CURVE_SCALE = 20;
constexpr float CART_ROLL_LIMIT = 25 * E_DEG_TO_RAD;
constexpr float MINING_TRUCK_ROLL_LIMIT = 35 * E_DEG_TO_RAD;
constexpr float YAW_GAIN = 0.2f;
// The stiffness of a mining truck's roll back to the rail frame while it rolls past its limit on the rails.
constexpr float ROLLED_RAIL_STIFFNESS = 500;
constexpr float RATE_SCALE = 10;
constexpr float ROLL_TARGET_LIMIT = 0.5f;
constexpr float RATE_DAMPING = 0.4f;
constexpr float UPSIDE_ROLL = 90 * E_DEG_TO_RAD;
constexpr float TIPPED_ROLL = 80 * E_DEG_TO_RAD;
constexpr float TIPPED_YAW_TIME = 30;
constexpr float OFF_RAIL_ROLL_GAIN = 0.2f;
constexpr float RIGHTING = 0.002f;
constexpr float SIDELESS_RIGHTING = -0.5f;
constexpr float JUMP_LOOK_SPEED = 1;
constexpr float HIT_SWAY = 5;
constexpr float PITCH_SWAY_LIMIT = 0.5f;
constexpr float MINING_TRUCK_ROLL_SWAY_LIMIT = E_PI / 4;
constexpr float KESTLE_HIT_SWAY_LIMIT = 5;
constexpr float DROP_SWAY = 0.2617994f;
constexpr float MINING_TRUCK_DROP_SHARE = 0.2f;
constexpr float DROP_ACCELERATION = 0.5f;
constexpr float DROP_LIMIT = -45;
constexpr float SECOND_PLAYER_DROP_LIMIT = -100;
constexpr float HIT_NORMAL_SWAY = 0.02f;
constexpr float SWAY_GAIN = 0.1f;
constexpr int ROT_SWAY_NODE = 1;

ePoint3 errorsTowards(const eQuat& target, const eQuat& current) {
  const eRideAngles d = eulerAnglesFromQuat(target * quatConjugate(current));
  return ePoint3{wrapAngle(d.e2), wrapAngle(d.e1), wrapAngle(d.e3)};
}
}  // namespace

eQuat eRailwayTrackPhysics::attitudeStep(float dt, const ePoint3& a, const eQuat& target, float leanInput) {
  const eQuat current = newSRP.rot;
  // A mining truck's angles are those of its rotation relative to the rail frame, and its heading error is the
  // target's heading less the rail frame's and less its own relative heading.
  const eRideAngles now = eulerAnglesFromQuat(isMiningTruck ? quatConjugate(railFrame) * current : current);
  const float railHeading = isMiningTruck ? eulerAnglesFromQuat(railFrame).e3 : 0;
  const float headingError = wrapAngle(eulerAnglesFromQuat(target).e3 - railHeading - now.e3);
  if (!derailed && onRails && inJump && std::fabs(headingError) > JUMP_HEADING_LIMIT && !jumpHeadingDerail) {
    derailed = true;
    jumpHeadingDerail = true;
  }
  const ePoint3 localAcceleration = toLocal(current, a);
  curve = -localAcceleration.x;
  float lean = std::clamp(leanInput, -LEAN_LIMIT, LEAN_LIMIT) * handRollForce;
  const float s = speedAlongTrack();
  if (s < minVelToRoll) lean = 0;
  if (std::fabs(curve) > CURVE_VIBRATION ||
      (std::fabs(curve) > ROLLED_CURVE_VIBRATION && now.e1 * curve > 0 && std::fabs(now.e1) > ROLLED_VIBRATION_ANGLE))
    vibrate(1);
  else if (!slowZone)
    stopVibration();

  const bool tipped = tippedLeft || tippedRight || tippedByHand;
  const bool quiet = (!onRails || tipped || derailed || raceFinished) && !cartHit;
  const float pitchInput = quiet ? 0 : -trackAcceleration / TRACK_ACCELERATION_SCALE;
  const float rollInput = quiet ? 0 : LEAN_SWAY * lean + CURVE_SWAY * curve / CURVE_SCALE;
  const float r = swayStep(dt, ePoint3{rollInput, pitchInput, 0}, localAcceleration * dt);

  const float rollLimit = isMiningTruck ? MINING_TRUCK_ROLL_LIMIT : CART_ROLL_LIMIT;
  if (std::fabs(r) > rollLimit && !inJump && onRails) {
    if (!isMiningTruck) {
      onRails = false;
    } else if (current.rotateVector(ePoint3{0, 0, 1}).z > 0 && !onSwampFloor) {
      onRails = false;
      rolledOffRails = true;
    }
  }

  // The targets, as (pitch, roll, yaw) about the cart's own axes.
  ePoint3 goal;
  if (raceFinished) {
    goal = errorsTowards(target, current);
  } else if (onRails && !cartHit) {
    eQuat aim = isMiningTruck && !inJump ? railFrame : target;
    if (inJump) {
      const ePoint3& v = history->motionV;
      if (jumpHeadingDerail)
        aim = eQuat::fromDirection(prevVelocity.length() > JUMP_LOOK_SPEED ? prevVelocity : railTangent);
      else if (v.length() > JUMP_LOOK_SPEED)
        aim = eQuat::fromDirection(v);
    }
    goal = errorsTowards(aim, current);
    goal.z *= YAW_GAIN;
    if (isMiningTruck && !inJump && std::fabs(r) > rollLimit) goal.y *= ROLLED_RAIL_STIFFNESS;
  } else {
    goal = errorsTowards(target, current);
    const float roll = std::fabs(now.e1);
    const bool noYaw = roll > UPSIDE_ROLL || (tippedByHand && (offRailTime > TIPPED_YAW_TIME || roll > TIPPED_ROLL));
    const float side = tippedLeft ? 1.0f : tippedRight ? -1.0f : lean < 0 ? -1.0f : 1.0f;
    goal.z = noYaw ? 0 : side * goal.z * YAW_GAIN;
    goal.y *= OFF_RAIL_ROLL_GAIN;
    if (((tipped || cartHit) && !isMiningTruck) || (isMiningTruck && !onRails)) {
      const ePoint3 up = current.rotateVector(ePoint3{0, 0, 1});
      goal += toLocal(current, up.cross(ePoint3{0, 0, -2}) * RIGHTING);
    }
    if (tippedByHand && !tippedLeft && !tippedRight) goal.y += SIDELESS_RIGHTING * now.e1;
  }
  goal.y = std::clamp(goal.y, -ROLL_TARGET_LIMIT, ROLL_TARGET_LIMIT);
  history->yawRate += dt * goal.z;
  history->levelRates[0] += dt * goal.x / RATE_SCALE;
  history->levelRates[1] += dt * goal.y / RATE_SCALE;
  eQuat turned = integrateRotation(current, rates(), dt);
  const float rollStep = history->levelRates[1] * dt, pitchStep = history->levelRates[0] * dt;
  rollAccumulator += rollStep;
  pitchAccumulator += pitchStep;
  // The step's part of the accumulators turns the cart about the track and the rail frame's side, as the AI carts'.
  turned = rotationAbout(railTangent, rollStep) * rotationAbout(railFrame.rotateVector(ePoint3{1, 0, 0}), -pitchStep) *
           turned;
  turned.normalize();
  setRates(rates() * (1 - RATE_DAMPING * dt));
  if (debugGraphPage() == ATTITUDE_PLOT_PAGE) {
    setDebugGraphChannel(0, "20.f+50.f*_history->_yawRate", 20 + 50 * history->yawRate);
    setDebugGraphChannel(1, "40.f+50.f*_history->_pitchRate", 40 + 50 * history->levelRates[0]);
    setDebugGraphChannel(2, "60.f+50.f*_history->_rollRate", 60 + 50 * history->levelRates[1]);
    setDebugGraphChannel(3, "80.f+1.f*lv.x", 80 + toLocal(current, history->motionV).x);
  }
  return turned;
}

float eRailwayTrackPhysics::swayStep(float dt, ePoint3 inputs, const ePoint3& velocityChange) {
  if (cartHit) inputs = inJump ? ePoint3{0, 0, 0} : inputs * HIT_SWAY;
  const eRideAngles sway = eulerAnglesFromQuat(swayRotation);
  // (roll, pitch, heading) of the sway and its targets.
  ePoint3 goal{inputs.x - sway.e1, inputs.y - sway.e2, inputs.z - sway.e3};
  goal.y = std::clamp(goal.y, -PITCH_SWAY_LIMIT, PITCH_SWAY_LIMIT);
  if (isMiningTruck) goal.x = std::clamp(goal.x, -MINING_TRUCK_ROLL_SWAY_LIMIT, MINING_TRUCK_ROLL_SWAY_LIMIT);
  if (isMiningTruck && hitKestle)
    for (float* c : {&goal.x, &goal.y, &goal.z}) *c = std::clamp(*c, -KESTLE_HIT_SWAY_LIMIT, KESTLE_HIT_SWAY_LIMIT);
  if ((!onRails || derailed) && (tippedByHand || isMiningTruck)) {
    const float rollSign = eulerAnglesFromQuat(newSRP.rot).e1 < 0 ? -1.0f : 1.0f;
    const ePoint3 aim = isMiningTruck ? ePoint3{0, -DROP_SWAY, 0} : ePoint3{rollSign * DROP_SWAY, 0, 0};
    goal = ePoint3{aim.x - sway.e1, aim.y - sway.e2, -sway.e3};
    if (isMiningTruck) goal *= MINING_TRUCK_DROP_SHARE;
    const bool secondPlayer = theGame().isMPMode() && theMPGame().actorCount() > 1 &&
                              theMPGame().entry(1).actor.get() == owner();
    const float floor = secondPlayer ? SECOND_PLAYER_DROP_LIMIT : DROP_LIMIT;
    bounceVelocity -= DROP_ACCELERATION * dt;
    bounceOffset += bounceVelocity * dt;
    if (bounceOffset < floor) {
      bounceOffset = floor;
      bounceVelocity = 0;
    }
    RestNode& body = rotNodes[ROT_SWAY_NODE];
    if (body.node) body.node->setPosition(body.position + ePoint3{0, 0, bounceOffset});
  }
  if (cartHit && !isMiningTruck) {
    const ePoint3 hit = cartHitNormal.cross(velocityChange) * HIT_NORMAL_SWAY;
    goal += ePoint3{hit.y, hit.x, hit.z};
  }
  // The sway turns about the body's axes: roll about y, pitch about x.
  swayRate += ePoint3{goal.y, goal.x, goal.z} * (SWAY_GAIN * dt);
  swayRotation = integrateRotation(swayRotation, swayRate, dt);
  swayRate -= swayRate * (RATE_DAMPING * dt);
  for (RestNode& node : rotNodes)
    if (node.node) node.node->setRotation(swayRotation * node.rotation);
  return eulerAnglesFromQuat(swayRotation).e1;
}
