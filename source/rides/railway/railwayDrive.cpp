// The player cart's sub-step: the touch timers, the pad's drive along the track, the velocity with drag, the speed
// limit and the slope, take-offs over crests, the scripted truck jump, and coasting after the finish.
#include <cmath>

#include "engine/input/PadGadget.h"
#include "engine/render/Noise.h"
#include "engine/scene/Scene.h"
#include "hero/History.h"
#include "rides/railway/RailwayTrackPhysics.h"
#include "rides/railway/railMaths.h"

namespace {
constexpr float OBSTACLE_BRAKE = 0.2f;
constexpr float MANHOLE_VIBRATION_TIME = 50;
constexpr float SLOW_ZONE_VIBRATION_TIME = 10;
constexpr float SLOW_ZONE_TIME = 30;
constexpr float SLOW_ZONE_DRIVE = 0.2f;
constexpr float SLOPE_GRAVITY = 5;
constexpr float SPEED_UP_STICK = 0.5f;
constexpr float SPEED_UP_BRAKE = 0.1f;
constexpr float MIN_DRIVE = 0.001f;
constexpr float WII_SHAKE = 2.5f;
constexpr float WII_BACK = -0.25f;
constexpr float WII_UPRIGHT = 0.8f;
constexpr float WII_TILT = 0.7f;
constexpr float WII_SPEED_UP_BACK = -0.1f;
constexpr float JUMP_DERAIL_HEIGHT = 200;
constexpr float CREST_RAIL_DROP = 5;
constexpr float CREST_COSINE = 0.01f;
constexpr float TAKE_OFF_SINK = 0.03f;
// The cart counts as above its rail, falling onto it, beyond this height.
constexpr float RAIL_CONTACT = 1;
constexpr float KESTLE_CLOSE_DISTANCE = 750;
constexpr float KESTLE_CLOSE_COSINE = 0.5f;
constexpr float MARQUISE_LIMIT = 25;
constexpr float RAIL_DRAG = 0.02f;
constexpr float AIR_DRAG = 0.05f;
constexpr float JUMP_QUADRATIC_DRAG = 0.0009f;
constexpr float JUMP_VERTICAL_DRAG = 0.001f;
constexpr float SELF_JUMP_GRAVITY = 0.7f;
constexpr float JUMP_MIN_TOP_SPEED = 10;
constexpr float FINISH_BRAKE_COSINE = -0.5f;
constexpr float ROLL_NOISE_PERIOD = 7.5f * 3;
constexpr float JUMP_TILT_LIMIT = 10 * E_DEG_TO_RAD;
constexpr float JUMP_FORWARD = -60;
constexpr float KESTLE_CLOSE_JUMP_FORWARD = -90;
constexpr float JUMP_UP = 75;
constexpr float KESTLE_CLOSE_JUMP_UP = 90;
constexpr float MANHOLE_JUMP_BLOCK = 20;

ePoint3 flat(const ePoint3& v) { return ePoint3{v.x, v.y, 0}; }
eQuat relativeTo(const eQuat& q, const eQuat& frame) { return q * quatConjugate(frame); }
}  // namespace

ePoint3 eRailwayTrackPhysics::stick() const { return pad ? pad->getStickVector() : ePoint3{0, 0, 0}; }
ePoint3 eRailwayTrackPhysics::remoteAcceleration() const { return pad ? pad->motionA() : ePoint3{0, 0, 1}; }

// Reads and writes the shared velocity in history->motionV in a fixed order: timers and brakes,
// the rail sample, drive, attitude, crest test, then velocity, position and contacts. dt must not
// be zero, because the acceleration for attitudeStep is divided by it.
void eRailwayTrackPhysics::playerSubStep(float dt) {
  if (raceFinished) {
    coast(dt);
    return;
  }
  ePoint3& v = history->motionV;
  if (manhole) {
    manholeTime -= dt;
    if (manholeTime < 0) {
      manholeTime = 0;
      manhole = nullptr;
    }
    vibrate(manholeTime > MANHOLE_VIBRATION_TIME ? 1 : 0);
  }
  if (obstacleCart) {
    obstacleTime -= dt;
    if (obstacleTime < 0) {
      obstacleCart = nullptr;
      obstacleTime = 0;
    } else {
      // Takes a fifth of the along-rail speed in each sub-step, whatever dt is, so 10 drops to 8.
      // The tangent is the one from before this sub-step's rail sample.
      v -= railTangent * (OBSTACLE_BRAKE * v.dot(railTangent));
    }
  }
  if (slowZone) {
    if (isMiningTruck) vibrate(slowZoneTime < SLOW_ZONE_VIBRATION_TIME ? 1 : 0);
    slowZoneTime += dt;
    if (slowZoneTime > SLOW_ZONE_TIME) slowZone = false;
  } else {
    stopVibration();
  }

  railPoint = graph.getPoint();
  railTangent = graph.getDirection().normalized();
  const ePoint3 t = railTangent;
  const float s = v.dot(t);
  eQuat target = onRails ? eQuat::fromDirection(t) : railFrame;
  const ePoint3 accel = remoteAcceleration();
  if (isWii && accel.length() > WII_SHAKE) sendMsgByName(owner(), "truckJump");

  ePoint3 drive{0, 0, 0};
  if (!isWii) {
    const float y = stick().y;
    // A positive stick y drives against the tangent, since the force is applied as -f. With
    // speedUp, y up to 0.5 gives full forward drive; above that a tenth of the braking is left, so
    // inertia 10 and y 0.8 give 0.8 backwards instead of 8.
    float f = inertia * y;
    if (marquiseLimit && s > 0) f *= 2;
    if (speedUp) f = y <= SPEED_UP_STICK ? -inertia : f * SPEED_UP_BRAKE;
    if (std::fabs(f) >= MIN_DRIVE) drive = t * -f;
  } else {
    float c;
    if (accel.x > 0)
      c = 1;
    else if (accel.x <= WII_BACK)
      c = speedUp ? WII_SPEED_UP_BACK : -1;
    else if (accel.z <= WII_UPRIGHT)
      c = 1;
    else
      c = speedUp ? 1 : 0;
    // A strong sideways tilt caps the drive at 70 percent either way: a c of -1 becomes -0.7.
    if (std::fabs(accel.y) > WII_TILT) c = std::fmax(-WII_TILT, std::fmin(WII_TILT, c));
    drive = t * (inertia * c);
  }
  if (slowZone) drive *= SLOW_ZONE_DRIVE;
  // Added after the slow zone's scaling, so the slope keeps its full pull there. A climb with t.z
  // of 0.5 gives 2.5 against the tangent.
  drive += t * (-SLOPE_GRAVITY * t.z);

  ePoint3& pos = newSRP.pos;
  if (isMiningTruck && inJump && onRails && pos.z - railPoint.z > JUMP_DERAIL_HEIGHT && bodyPush.length() > 1)
    derailed = true;
  if (!isMiningTruck && onRails && !inJump && !(tippedLeft || tippedRight || tippedByHand) && !derailed) leanTipping();
  if (derailed) {
    const ePoint3 h = flat(v);
    // A derailed cart turns to its velocity only when nothing pushes the body and its horizontal
    // speed is above 1; a near vertical drop has no usable heading, so railFrame is kept.
    target = bodyPush.isZero() && h.length() > 1 && h.normalized().length() > 0.001f ? eQuat::fromDirection(v) : railFrame;
  }

  // prevVelocity is stored before integrateVelocity runs, so this difference covers the last
  // sub-step's forces and contacts as well as the obstacle brake above.
  const ePoint3 a = (v - prevVelocity) / dt;
  const float lean = isWii ? std::fmax(-1.0f, std::fmin(1.0f, accel.y)) : -stick().x;
  const eQuat rotation = attitudeStep(dt, a, target, lean);
  newSRP.rot = rotation;
  prevVelocity = v;

  // Crest and fall: the path's sink is read in the cart's own frame, whose pitch lags behind a crest, and must
  // exceed the small lag of a smooth slope; the rail's offset is measured from the wheels (the tilted body's lift
  // left out) in the rail frame, and only a cart already flying falls onto its rail.
  if (onRails) {
    ePoint3 offset = railPoint - (pos - tiltLift);
    offset -= t * offset.dot(t);
    // The constant drop keeps n defined for a cart exactly on its rail: with offset zero n points
    // straight down, and towardsRail turns positive as soon as the velocity dips.
    const ePoint3 n = (offset + ePoint3{0, 0, -CREST_RAIL_DROP}).normalized();
    const ePoint3 direction = v.normalized();
    const ePoint3 u = toLocal(rotation, v);
    const float towardsRail = n.dot(direction);
    // Sampled before the take-off test, so a cart that leaves the rail in this sub-step can't be
    // judged as landing in the same one.
    const bool flying = selfJump;
    // At speed 50 the local sink must exceed 1.5 to count as a take-off.
    if (towardsRail > CREST_COSINE && !inJump && !marquiseLimit && u.z < -TAKE_OFF_SINK * u.length()) {
      selfJump = inJump = true;
      if (!onSwampFloor) sendMsgByName(owner(), "startSelfJump");
    }
    if (flying && toLocal(railFrame, offset).z < -RAIL_CONTACT && towardsRail > CREST_COSINE && !marquiseLimit) {
      selfJump = inJump = false;
      if (!onSwampFloor) derailed = true;
    }
  }

  if (kestleCart && kestleActor && isMiningTruck && onRails) {
    const ePoint3 toKestle = kestleActor->world().pos - pos;
    // A cosine above 0.5 means within 60 degrees of the tangent. On the rails a raised flag is
    // held until the jump ends, so integrateVelocity doesn't switch the forward push back on in
    // mid-air.
    if (toKestle.length() < KESTLE_CLOSE_DISTANCE && toKestle.normalized().dot(t) > KESTLE_CLOSE_COSINE)
      kestleClose = true;
    else if (!inJump)
      kestleClose = false;
  } else {
    kestleClose = false;
  }

  integrateVelocity(dt, drive);
  pos += v * dt;
  contactsAndFollowing(dt, drive);

  const eScene* scene = eScene::current();
  const float sceneTime = scene ? scene->anim().outerTime() : 0;
  const float r = noise1(sceneTime / ROLL_NOISE_PERIOD) * s / std::fmax(topSpeed(), 1);
  // Stored before the roll noise is applied, so lastRotation holds the attitude without the
  // wobble.
  lastRotation = newSRP.rot;
  if (isRollNoise && onRails && !inJump) newSRP.rot = rotationAbout(ePoint3{0, 1, 0}, r) * newSRP.rot;
  savedRates = rates();
}

// Works in three regimes: off the rails only gravity and air drag act and drive is ignored; a jump
// takes its drag in the cart's frame; on the rails drive and drag apply and the result is
// projected onto the tangent.
void eRailwayTrackPhysics::integrateVelocity(float dt, const ePoint3& drive) {
  ePoint3& v = history->motionV;
  const ePoint3& t = railTangent;
  const float vmax = topSpeed();
  const float s = v.dot(t);
  if (!onRails || derailed) {
    v += (v * -AIR_DRAG + ePoint3{0, 0, -gravityInJump}) * dt;
    return;
  }
  if (inJump) {
    const eQuat& rot = newSRP.rot;
    ePoint3 a = ePoint3{0, 0, -gravityInJump};
    if (!kestleClose) a += t * inertia;
    const ePoint3 u = toLocal(rot, v);
    const ePoint3 h{u.x, u.y, 0};
    const float hl = h.length();
    ePoint3 local = h.normalized() * (-JUMP_QUADRATIC_DRAG * hl * hl);
    // Forward is negative y, so this is a brake that grows with speed. At hl equal to a vmax of 10
    // or more it reaches inertia, which offsets the constant push along the track.
    local.y += hl * inertia / std::fmax(vmax, JUMP_MIN_TOP_SPEED);
    a += rot.rotateVector(local);
    const float speed2 = v.squaredLength();
    const float verticalDrag = (v.normalized() * (-JUMP_VERTICAL_DRAG * speed2)).z;
    // This branch drops everything gathered in a and changes only z, so the horizontal velocity
    // carries over the crest.
    if (selfJump && !isMiningTruck) {
      v += ePoint3{0, 0, -SELF_JUMP_GRAVITY * gravityInJump + JUMP_VERTICAL_DRAG * verticalDrag} * dt;
      return;
    }
    if (isMiningTruck || selfJump) a.z += verticalDrag;
    if (s > vmax) a -= t * (drive.length() / (vmax * vmax) * s * s);
    a -= v * RAIL_DRAG;
    v += a * dt;
    const ePoint3 side = rot.rotateVector(ePoint3{1, 0, 0});
    v -= side * v.dot(side);
    return;
  }
  const float limit = marquiseLimit && s > 0 ? MARQUISE_LIMIT : vmax;
  ePoint3 a = drive - v * RAIL_DRAG;
  // The brake equals the drive at the limit and grows with the square of the speed: with limit 25,
  // drive 10 and s 30 it is 10 / 625 * 900 = 14.4, more than the drive supplies.
  if (s > limit) a -= t * (drive.length() / (limit * limit) * s * s);
  v += a * dt;
  v = t * v.dot(t);
  // After the projection both vectors lie along t, so the flag means that the drive opposes the
  // travel.
  finishBraking = drive.normalized().dot(v.normalized()) < FINISH_BRAKE_COSINE;
}

void eRailwayTrackPhysics::enterJump() {
  if ((manhole && manholeTime > MANHOLE_JUMP_BLOCK) || !onRails || derailed || raceFinished || selfJump ||
      marquiseLimit || isFrobsel)
    return;
  const eQuat& rot = owner() ? owner()->local().rot : newSRP.rot;
  if (isMiningTruck && std::fabs(eulerAnglesFromQuat(relativeTo(rot, railFrame)).e2) > JUMP_TILT_LIMIT) return;
  ePoint3& v = history->motionV;
  const ePoint3& t = railTangent;
  const bool far = isMiningTruck && kestleClose;
  const eQuat frame = isMiningTruck ? railFrame : eQuat::fromDirection(t);
  if (!isMiningTruck && std::fabs(eulerAnglesFromQuat(relativeTo(rot, frame)).e2) > JUMP_TILT_LIMIT) return;
  v = t * v.dot(t);
  ePoint3 u = toLocal(frame, v);
  // Raises a slow cart to the minimum jump speed: at y -40 it leaves with 60 forward and 60 up, at
  // -100 it keeps its 100 and up is capped at 75. With far set, up always comes out as 90.
  u.y = std::fmin(u.y, far ? KESTLE_CLOSE_JUMP_FORWARD : JUMP_FORWARD);
  const float up = std::fmin(std::fabs(u.y), far ? KESTLE_CLOSE_JUMP_UP : JUMP_UP);
  if (isMiningTruck) {
    v = frame.rotateVector(ePoint3{u.x, u.y, up});
    const ePoint3 side = frame.rotateVector(ePoint3{1, 0, 0});
    v -= side * v.dot(side);
  } else {
    v = frame.rotateVector(ePoint3{u.x, u.y, 0});
    v.z = up;
  }
  if (!inJump) sendMsgByName(owner(), "succesTruckJump");
  inJump = true;
}

// Replaces the whole drive step once the race is over: the body is pushed out of contacts first,
// then gravity and horizontal drag act, with no drive and no hold on the rail.
void eRailwayTrackPhysics::coast(float dt) {
  ePoint3& v = history->motionV;
  ePoint3& pos = newSRP.pos;
  const ePoint3 push = bodyProbe(ePoint3{0, 0, bodySphereRadius}, bodySphereRadius);
  pos += push;
  if (!push.isZero()) {
    contactPush(push, dt);
    bounceOff(push);
  }
  v.z -= gravityInJump * dt;
  v.x -= v.x * AIR_DRAG * dt;
  v.y -= v.y * AIR_DRAG * dt;
  // A cart other than the mining truck stops dead when it is pushed while moving forward, which is
  // negative local y.
  if (toLocal(newSRP.rot, v).y < 0 && !push.isZero() && !isMiningTruck) v = ePoint3{0, 0, 0};
  pos += v * dt;
  newSRP.rot = attitudeStep(dt, ePoint3{0, 0, 0}, railFrame, 0);
  lastRotation = newSRP.rot;
}
