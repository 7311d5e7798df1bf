// The horse's sub-step model: the rider's input, the ground and air models of the velocity, the attitude rates
// with the rider camera's bob, the sphere probes and the impulse response to their pushes.
#include <algorithm>
#include <cmath>

#include "engine/anim/Animate.h"
#include "engine/input/FrameState.h"
#include "engine/input/PadGadget.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "rides/HorsePhysics.h"
#include "rides/railway/railMaths.h"
#include "rides/rideNodes.h"

namespace {
constexpr float RADIANS_TO_DEGREES = 57.295776f;
constexpr float STICK_SIDE = 0.1f, CRAWL_INPUT = -0.05f;
constexpr float SHAKE = 2.5f, STILL = 1.2f;
constexpr float WII_DEAD_ZONE = 0.001f, WII_LEVEL = 0.1f, WII_BACK_ANGLE = 70;
constexpr float WII_MIRROR_SIDE = 0.5f, WII_MIRROR_LOW = 60, WII_MIRROR_HIGH = 300, WII_TOP = 355;
constexpr float WII_DAMPING = 1.1f, WII_QUARTER = 90, WII_SIDE_CRAWL = 0.5f, WII_STRAIGHT_BOOST = 20, WII_TURNING = 10;
constexpr float STEER_SPEED_SCALE = 1.25f / 30, STEER_MIN_FORWARD = 10, STEER_MIN_INPUT = 1, YAW_LEVER = 100;
constexpr float MIN_SPEED_LIMIT = 0.01f;
constexpr float BOOST_START = 40, BOOST_RAMP = 8, BOOST_RAMP_TIME = 5, BOOST_PEAK = 80, BOOST_FADE = 90;
constexpr float BRAKE_STICK = 0.7f, BRAKE_SPEED = -5, BRAKE_PULL = 2.5f;
constexpr float DRAG_SLOW = 0.45f, DRAG_FAST = 0.025f, DRAG_FAST_LIMIT = 5, DRAG_IDLE = 0.05f, OVERSPEED = 1.05f;
constexpr float SENSOR_FAST = -0.7f, SENSOR_SLOW = -0.05f, SENSOR_SPEED = 5;
constexpr float SPLINE_COSINE = 0.75f;
constexpr float ALIGN_REACH = 100;
constexpr float LATERAL_LIMIT = 1.3f, LATERAL_SCALE = 10;
constexpr float HEADING_GAIN = 0.25f, HEADING_SPEED = 40, HEADING_LIMIT = 0.018f;
constexpr float GAIT_FREQUENCY = 6.28f, GAIT_PITCH = 0.025f, GAIT_SPEED = 40;
constexpr float HIT_TURN = 30, BULL_HIT_TURN = 50, HIT_PITCH = 0.85f;
constexpr float BOB_SPEED = 40, BOB_HEIGHT = 10, BOB_DAMPING = 1.1f;
constexpr float FINISH_TURN = 10, FINISH_FLAT = 0.001f;
constexpr float RATE_SCALE = 10, RATE_DAMPING = 0.4f;
constexpr int ATTITUDE_GRAPH_PAGE = 2;
constexpr ePoint3 BOX_INERTIA{20833.334f, 15208.333f, 9375};
constexpr float SEPARATING = -0.00001f;
constexpr float BOUNCE_SPEED = 5, COACH_RESTITUTION = 0.1f, SLIDE_IMPULSE = 1;

float flatLength(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// Values within the dead zone count as 0, so noise around zero picks no side.
float sign(float v) { return std::fabs(v) < WII_DEAD_ZONE ? 0 : (v > 0 ? 1 : -1); }

// The moments hold along the body's own axes, so the vector is turned into them, divided, and
// turned back.
ePoint3 inverseInertia(const eQuat& r, const ePoint3& world) {
  const ePoint3 l = toLocal(r, world);
  return r.rotateVector(ePoint3{l.x / BOX_INERTIA.x, l.y / BOX_INERTIA.y, l.z / BOX_INERTIA.z});
}

// The playing track of the actor's animation: its number, time and length (1 when none plays).
struct Gait {
  int32_t number = -1;
  float time = 0;
  float length = 1;
};

Gait currentGait(Actor* actor) {
  Gait g;
  if (!actor || actor->anim().activeSlotCount() == 0) return g;
  const eBlendSlot& slot = actor->anim().newestSlot();
  g.number = slot.trackIndex;
  g.time = slot.inTime;
  const float length = slot.intervalEnd - slot.intervalStart;
  // An empty interval keeps the length at 1, because attitude divides by it.
  if (length > 0) g.length = length;
  return g;
}
}  // namespace

// Sideways steering is all or nothing: a stick x beyond 0.1 becomes a full 1 to the opposite sign,
// with only a crawl forwards unless speeding up. Forwards is local -y. The result is a world
// vector scaled to `inertia`.
ePoint3 eHorsePhysics::stickInput(float) {
  if (!pad) return {0, 0, 0};
  ePoint3 s = pad->getStickVector();
  if (boosting) s.y = -1;
  if (std::fabs(s.x) > STICK_SIDE) {
    s.y = isSpeedUp ? -1 : CRAWL_INPUT;
    s.x = s.x > 0 ? -1 : 1;
  }
  const ePoint3 input = startSRP.rot.rotateVector(s.normalized()) * inertia;
  // The input is already built, so a boost that begins here forces the stick forwards from the
  // next call on.
  if (isSpeedUp && !boosting) boosting = true;
  return input;
}

// Turns the pad's motion vector into a roll angle in degrees, smooths it in wiiAngle, and steers
// by that angle. A strong shake starts the boost instead of steering.
ePoint3 eHorsePhysics::wiiInput(float dt) {
  if (!pad) return {0, 0, 0};
  const ePoint3 a = pad->motionA();
  const float strength = a.length();
  if (strength > SHAKE && !boosting) {
    boosting = true;
    sendMsgByName(owner(), "horseWhich");
  }
  ePoint3 n = a.normalized();
  n.x = std::clamp(n.x, -1.0f, 1.0f);
  n.y = std::clamp(n.y, -1.0f, 1.0f);
  float theta = std::asin(n.y);
  // asin cannot tell a pad tipped past the quarter turn: a unit reading of (0, 0.5, -0.866) gives
  // 30 degrees, while acos of z gives the true 150.
  if (a.z < 0) {
    const float denominator = n.x * n.x + n.y * n.y + a.z * a.z;
    theta = sign(theta) * std::acos(std::clamp(denominator > 0 ? a.z / denominator : 0.0f, -1.0f, 1.0f));
    // With y almost level its sign no longer tells the side, so the smoothed angle decides between
    // half a turn and none.
    if (std::fabs(n.y) < WII_LEVEL) theta = wiiAngle > WII_BACK_ANGLE ? -E_PI : 0;
  }
  // When neither test applies, wiiMirror keeps its earlier value, so the side does not flip while
  // the reading is ambiguous.
  if (std::fabs(a.x) >= WII_MIRROR_SIDE || std::fabs(a.z) <= WII_MIRROR_SIDE)
    wiiMirror = sign(std::atan2(n.y, n.x)) < 0;
  else if (wiiAngle < WII_MIRROR_LOW || wiiAngle > WII_MIRROR_HIGH)
    wiiMirror = a.y <= 0;
  float g = theta * RADIANS_TO_DEGREES + (theta < 0 ? 360 : 0);
  // Mirroring maps both sides to the same range: -30 degrees becomes 330 and then 30. Values just
  // below a full circle are set to 0, or the smoothed angle would travel all the way round.
  if (wiiMirror) {
    g = 360 - g;
    if (g > WII_TOP) g = 0;
  }
  // The angle follows only while the pad is fairly still, as a shake would distort its direction;
  // meanwhile the angle holds and its rate is cleared.
  if (strength < STILL) {
    wiiRate += dt * (-(wiiAngle - g) - WII_DAMPING * wiiRate);
    wiiAngle += wiiRate * dt;
  } else {
    wiiRate = 0;
  }
  float l = std::clamp((wiiMirror ? -wiiAngle : wiiAngle) / WII_QUARTER, -1.0f, 1.0f);
  const float f = std::fabs(l) > WII_SIDE_CRAWL && !isSpeedUp ? CRAWL_INPUT : -1;
  // Steering is dropped during a shake, early in a boost and while the angle is still swinging, so
  // these moments lead straight ahead.
  if (strength > STILL || (isSpeedUp && boostTime < WII_STRAIGHT_BOOST) || std::fabs(wiiRate) > WII_TURNING) l = 0;
  return startSRP.rot.rotateVector(ePoint3{l * inertia, f * inertia, 0});
}

// Must run each sub-step: it measures the boost time, ends the boost after BOOST_TIME and resets
// the clock once no boost runs. While boosting, the input keeps its direction but gets full
// strength.
void eHorsePhysics::speedUpInput(ePoint3& input, float dt) {
  if (!boosting) {
    boostTime = 0;
    return;
  }
  input = input.normalized() * inertia;
  boostTime += dt;
  if (boostTime > BOOST_TIME) boosting = false;
}

// Works on the flat velocity in the horse's own axes, where forwards is -y. The sideways input
// becomes a steering force, the forward input works against a drag that sets the top speed, and
// the vertical velocity only receives gravity.
void eHorsePhysics::groundModel(const ePoint3& input, float dt) {
  const eQuat R = startSRP.rot;
  ePoint3& v = history->motionV;
  const ePoint3 localV = toLocal(R, v);
  ePoint3 w{localV.x, localV.y, 0};
  ePoint3 il = toLocal(R, input);
  il.z = 0;
  const float u = flatLength(v) * STEER_SPEED_SCALE;
  const float m = std::max(std::fabs(w.y), STEER_MIN_FORWARD);
  const float rho = YAW_LEVER * history->yawRate;
  // The steering angle is reduced by the slip angles at two points, one YAW_LEVER ahead and one
  // behind, so sideways drift is countered; without yaw the two are equal. The lower bounds on the
  // divisors keep the angles moderate at low speed.
  il.x = u * (std::atan2(il.x, std::max(std::fabs(il.y), STEER_MIN_INPUT)) - std::atan2(w.x + rho, m) -
              std::atan2(w.x - rho, m));
  float B = std::max(maxVelocityXY, MIN_SPEED_LIMIT);
  // A boost replaces the top speed: it climbs from 40 to 80 over 5 time units and then fades
  // exponentially, to about 29 at time 95.
  if (boosting)
    B = boostTime < BOOST_RAMP_TIME ? BOOST_START + BOOST_RAMP * boostTime
                                    : BOOST_PEAK * std::exp(-(boostTime - BOOST_RAMP_TIME) / BOOST_FADE);
  // B has already been chosen, so a contact ends the boost but this sub-step still runs with its
  // speed.
  if (inContact) boosting = false;
  il.y += toLocal(R, ePoint3{0, 0, -gravity}).y;
  // Chosen so that the drag k * s * s equals the input at s = B: input 10 and B 20 give k = 0.025,
  // which takes 2.5 at speed 10 and all 10 at speed 20.
  const float k = flatLength(il) / (B * B);
  const float s = flatLength(w);
  const ePoint3 stick = pad ? pad->getStickVector() : ePoint3{0, 0, 0};
  braking = !isWii && stick.y > BRAKE_STICK && localV.y < BRAKE_SPEED;
  if (braking) boosting = false;
  const float c = B > DRAG_FAST_LIMIT ? DRAG_FAST : DRAG_SLOW;
  const bool noInput = (!pad || pad->getLeftStickLength() <= 0) && !isWii;
  // Out of contact, input along a backward motion is dropped, so the stick cannot drive the horse
  // backwards.
  if (localV.y > 0 && !isWii && il.dot(localV) > 0 && !inContact) il = {0, 0, 0};
  ePoint3 alpha;
  if (braking)
    alpha = ePoint3{0, BRAKE_PULL, 0} - w.normalized() * (k * s * s);
  else if (s > OVERSPEED * B || (noInput && !boosting))
    alpha = w * -(noInput && !boosting ? DRAG_IDLE : c);
  else
    alpha = il - w.normalized() * (k * s * s);
  w = w + alpha * dt;
  const ePoint3 turned = R.rotateVector(w);
  v.x = turned.x;
  v.y = turned.y;
  v.z -= gravity * dt;
  dotDirSensor = flatLength(v) > SENSOR_SPEED ? SENSOR_FAST : SENSOR_SLOW;
}

// In the air the input can add speed but not brake, since one that opposes the velocity is
// dropped. When the motion strays more than about 41 degrees from the track, only the input's part
// along the track is used. The vertical drag is quadratic and opposes both rising and falling.
void eHorsePhysics::airModel(ePoint3 input, float dt) {
  const eQuat R = startSRP.rot;
  ePoint3& v = history->motionV;
  if (v.dot(input) < 0) input = {0, 0, 0};
  ePoint3 local = toLocal(R, input);
  local.z = 0;
  input = R.rotateVector(local);
  if (useSpline && v.normalized().dot(splineTangent) < SPLINE_COSINE && v.length() > 0)
    input = splineTangent * splineTangent.dot(input);
  v = v + ePoint3{input.x, input.y, input.z - dragCoeff * v.z * std::fabs(v.z) - gravity} * dt;
}

// Averages the ground normals 100 units ahead and behind, which evens out small bumps, and keeps
// the horse's heading within that plane. A side without ground counts as level, and if no frame
// can be built the present rotation is returned.
eQuat eHorsePhysics::groundAlignment() const {
  const eQuat R = startSRP.rot;
  const ePoint3 p = startSRP.pos;
  ePoint3 normals[2];
  for (int i = 0; i < 2; ++i) {
    int32_t ceilType, groundType;
    ePoint3 ceilPoint, ceilNormal, groundPoint;
    const ePoint3 at = p + R.rotateVector(ePoint3{0, i == 0 ? -ALIGN_REACH : ALIGN_REACH, 0});
    history->traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, normals[i], at, nullptr);
    if (groundType == eHistory::NO_GROUND) normals[i] = {0, 0, 1};
  }
  ePoint3 n = (normals[0] + normals[1]).normalized();
  if (n.length() == 0) n = {0, 0, 1};
  const ePoint3 y0 = R.rotateVector(ePoint3{0, 1, 0}).normalized();
  const ePoint3 y = n.cross(y0).cross(n).normalized();
  const ePoint3 x = y.cross(n).normalized();
  if (y.length() == 0 || x.length() == 0) return R;
  return rotationFromAxes(x, y, n);
}

// Collects a pitch, a roll and a heading error, feeds them into damped rates and integrates those.
// On the way it also slows the horse after a hit, moves the camera and updates the drift angle.
// previousVelocity must still hold the earlier velocity, as the lean is derived from the change.
eQuat eHorsePhysics::attitude(float dt) {
  Actor* actor = owner();
  const eQuat R = startSRP.rot;
  const ePoint3 p = startSRP.pos;
  ePoint3& v = history->motionV;
  float& yaw = history->yawRate;
  float& pitch = history->levelRates[0];
  float& roll = history->levelRates[1];
  const eRideAngles cR = eulerAnglesFromQuat(R);
  float b = -cR.e2;
  float c = -cR.e1;
  if (isBull) b = eulerAnglesFromQuat(groundAlignment() * quatConjugate(R)).e2;
  b = wrapAngle(b);
  c = wrapAngle(c);
  const float r = probeRadius();
  // The probe also refreshes onSwampWall, coach and facingHit, so it has to run before the hit
  // branch reads the first of them.
  ePoint3 P = groundProbe(r, r + PROBE_LIFT);
  // Without the vertical part the ground underfoot does not count; only a sideways obstacle makes
  // `free` false.
  P.z = 0;
  const bool free = P.length() == 0;

  ePoint3 A = (v - previousVelocity) / dt;
  A.z = 0;
  const ePoint3 unitV = v.normalized();
  const ePoint3 across = A - unitV * A.dot(unitV);
  // The acceleration across the motion becomes a lean of at most 0.13 to either side.
  const float L = std::clamp(toLocal(R, across).x, -LATERAL_LIMIT, LATERAL_LIMIT) / LATERAL_SCALE;

  ePoint3 w = toLocal(R, v);
  const float m = std::max(std::fabs(w.y), STEER_MIN_FORWARD);
  const float k = HEADING_GAIN * std::clamp(v.length() / std::max(maxVelocityXY, HEADING_SPEED), 0.0f, 1.0f);
  // The horse turns into its sideways motion: a positive yaw rate turns it towards its local -x (the engine's angle
  // sense), where the motion's local x is negative.
  float h = -k * (std::atan2(w.x + YAW_LEVER * yaw, m) + std::atan2(w.x - YAW_LEVER * yaw, m));
  h = std::clamp(h, -HEADING_LIMIT, HEADING_LIMIT);
  if (!free) h = 0;

  const Gait gait = currentGait(actor);
  const float phase = std::sin(GAIT_FREQUENCY * gait.time / gait.length);
  if ((!inContact && gait.number != COLLIDE_ANIMATION) || braking) {
    // The pitch rocks once per animation loop and in proportion to speed, by 0.025 at speed 40.
    b += phase * GAIT_PITCH * std::fabs(w.y) / GAIT_SPEED;
  } else {
    eQuat Q = eQuat::identity();
    if (pad) {
      if (isWii) {
        const float side = std::clamp(-wiiAngle / WII_QUARTER, -1.0f, 1.0f) * (wiiMirror ? -1.0f : 1.0f);
        const ePoint3 d = ePoint3{side, -1, 0}.normalized();
        Q = pad->getStickRotationInCamera(d.x, d.y);
      } else {
        const ePoint3 s = pad->getStickVector();
        Q = pad->getStickRotationInCamera(s.x, -1);
      }
    }
    // After a hit the horse turns towards the direction given on the pad, a bull more slowly.
    h = wrapAngle(eulerAnglesFromQuat(Q * quatConjugate(R)).e3) / (isBull ? BULL_HIT_TURN : HIT_TURN);
    const float rest = (gait.length - gait.time) / gait.length;
    // The pitch kick is strongest when the animation starts and fades with the square of what
    // remains: 0.85 at first, about 0.21 halfway.
    b -= HIT_PITCH * rest * rest;
    if (!onSwampWall) v = v * 0.5f;
  }

  const float d = w.y > 0 ? 0 : std::fabs(w.y);
  // The camera offset is a damped spring driven by the gait: at forward speed 20 the drive peaks
  // at 5, and a horse moving backwards has none.
  bobRate += dt * (phase * (-d / BOB_SPEED * BOB_HEIGHT) - bobOffset - BOB_DAMPING * bobRate);
  bobOffset += dt * bobRate;
  if (camera) {
    camera->setPosition(cameraRest + ePoint3{0, 0, bobOffset});
    camera->invalidateBound();
  }

  if (free) c += L;
  // While finishing, the lean and any other heading error are replaced, so the horse levels out
  // and turns to the finish point.
  if (finishing) {
    const ePoint3 toFinish = nodePosition(finishPoint, p) - p;
    const eQuat Q = flatLength(toFinish) > FINISH_FLAT ? eQuat::fromDirection(toFinish.normalized()) : R;
    c = -cR.e1;
    h = eulerAnglesFromQuat(Q * quatConjugate(R)).e3 / FINISH_TURN;
  }

  yaw += dt * (h - RATE_DAMPING * yaw);
  pitch += dt * (b / RATE_SCALE - RATE_DAMPING * pitch);
  roll += dt * (c / RATE_SCALE - RATE_DAMPING * roll);
  const eQuat turned = integrateRotation(R, ePoint3{pitch, roll, yaw}, dt);

  // The drift lags behind the yaw rate, since it follows through a damped rate of its own, and the
  // angle stays within DRIFT_LIMIT.
  driftRate += dt * (yaw - RATE_DAMPING * driftRate);
  driftAngle = std::clamp(driftAngle + dt * driftRate, -DRIFT_LIMIT, DRIFT_LIMIT);

  if (debugGraphPage() == ATTITUDE_GRAPH_PAGE) {
    setDebugGraphChannel(0, "20.f+50.f*_history->_yawRate", 20 + 50 * yaw);
    setDebugGraphChannel(1, "40.f+50.f*_history->_pitchRate", 40 + 50 * pitch);
    setDebugGraphChannel(2, "60.f+50.f*_history->_rollRate", 60 + 50 * roll);
  }
  return turned;
}

ePoint3 eHorsePhysics::groundProbe(float radius, float lift) {
  Actor* actor = owner();
  eSphereResponseIA& query = theHorseResponses[0];
  const ePoint3 c = startSRP.pos + actor->world().rot.rotateVector(ePoint3{0, 0, lift});
  const ePoint3 v = history->motionV;
  query.beginQuery(radius, c.x, c.y, c.z);
  query.setHitListener(actor);
  query.setReferenceDirection(v.normalized());
  query.setExcludeMask(PROBE_EXCLUDED_GROUPS);
  query.materials().enableSurfaceKind(KILL_WATER, true);
  query.materials().enableSurfaceKind(GIRAFFE_WATER, true);
  if (eALBox* box = actor->getALBox()) query.traverseColliders(*box);
  query.resolveContacts();
  const ePoint3 push = query.getDisplacement();
  query.setHitListener(nullptr);
  onSwampWall = query.materials().isKindTouched(SWAMP_WALL);
  // The coach is remembered only as long as the probe touches the swamp wall surface.
  if (!onSwampWall) coach = nullptr;
  // A facing hit needs a push within about 32 degrees of straight against the motion.
  facingHit = citizen && push.normalized().dot(v.normalized()) < -0.85f;
  return push;
}

// Uses its own response object, so the contacts of groundProbe are kept. The citizen is ignored
// only for this query and the vertical push is dropped, which leaves a purely sideways correction.
ePoint3 eHorsePhysics::secondProbe(const ePoint3& centre, float radius) {
  Actor* actor = owner();
  eSphereResponseIA& query = theHorseResponses[1];
  query.beginQuery(radius, centre.x, centre.y, centre.z);
  query.setHitListener(actor);
  query.setIgnoredNode(citizen);
  query.setReferenceDirection(history->motionV.normalized());
  query.setExcludeMask(PROBE_EXCLUDED_GROUPS);
  query.materials().enableSurfaceKind(KILL_WATER, true);
  query.materials().enableSurfaceKind(GIRAFFE_WATER, true);
  if (eALBox* box = actor->getALBox()) query.traverseColliders(*box);
  query.resolveContacts();
  ePoint3 push = query.getDisplacement();
  query.setHitListener(nullptr);
  query.setIgnoredNode(nullptr);
  push.z = 0;
  return push;
}

// Resolves the contact as an impulse on a box of unit mass: the contact point lies on the sphere
// against the push, and its lever from the body's probe centre decides how much of the impulse
// becomes rotation.
void eHorsePhysics::collisionResponse(const ePoint3& centre, const ePoint3& push, float radius) {
  if (push.length() == 0) return;
  const eQuat R = startSRP.rot;
  ePoint3& v = history->motionV;
  const ePoint3 C = startSRP.pos + R.rotateVector(ePoint3{0, 0, radius + PROBE_LIFT});
  const ePoint3 n = push.normalized();
  const ePoint3 x = centre - n * radius;
  const ePoint3 lever = x - C;
  const bool withCoach = coach && onSwampWall;
  float step = 1;
  if (eScene* scene = eScene::current(); scene && scene->lastStep() > 0) step = scene->lastStep();
  if (withCoach) v = v - (coach->world().pos - coachLastPosition) / step;
  const ePoint3 omega = R.rotateVector(ePoint3{history->levelRates[0], history->levelRates[1], history->yawRate});
  const float vn = (v + omega.cross(lever)).dot(n);
  // A contact point already moving away, or resting, needs no impulse; without this test the
  // response would pull the horse back to the surface.
  if (vn > SEPARATING) return;
  // The later cases win: a slow horse without a boost rebounds fully, a citizen stops the rebound,
  // and a coach sets a slight one.
  float e = flatLength(v) < BOUNCE_SPEED && !boosting ? 1 : 0;
  if (citizen) e = 0;
  if (withCoach) e = COACH_RESTITUTION;
  // When the lever runs along the normal, the rotation term is 0 and K is 1, so an approach speed
  // of -4 without rebound gives j = 4 and stops the approach exactly. A longer sideways lever
  // raises K and lowers the impulse.
  float K = 1 + n.dot(inverseInertia(R, lever.cross(n)).cross(lever));
  if (withCoach) K += n.dot(inverseInertia(coach->world().rot, lever.cross(n)).cross(lever));
  const float j = -vn * (1 + e) / K;
  if (std::fabs(j) > SLIDE_IMPULSE && !inContact) sendMsgByName(owner(), "slideHit");
  v = v + n * j;
  // Turned into the horse's own axes, in which the history keeps pitch, roll and yaw rates.
  const ePoint3 dw = toLocal(R, inverseInertia(R, lever.cross(n * j)));
  history->levelRates[0] += dw.x;
  history->levelRates[1] += dw.y;
  history->yawRate += dw.z;
}
