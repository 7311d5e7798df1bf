// Rail following: the cart frame between the two rails (or on the ground below the track), the on-rails sub-step
// that moves the graph's cursor and picks the branch at a switch, the landing after a jump, the lift of a tilted
// body and the bounce of the body on its springs.
#include <cmath>

#include "engine/scene/Transform.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/splineParamSearch.h"
#include "hero/History.h"
#include "rides/railway/RailwayTrackPhysics.h"
#include "rides/railway/railMaths.h"

namespace {
constexpr float STOP_BACK_PUSH = 0.1f;
constexpr float MARQUISE_SPEED = 25;
constexpr float BOUNCE_PERIOD = 3;
constexpr float BOUNCE_GAIN = 0.05f;
constexpr float BOUNCE_DAMPING = 0.4f;
constexpr float STEER_STICK = 0.1f;
constexpr float STEER_REMOTE = 0.5f;
constexpr float LANDING_VIBRATION_HEIGHT = 100;
constexpr float TRACK_START = 0.0001f;
constexpr float STOP_AT_START_SPEED = -0.1f;
}  // namespace

void eRailwayTrackPhysics::computeCartFrame() {
  // A truck on the rails is traced from the rail point, because its own position may be lifted off
  // the rail by tiltLift.
  const bool onTrack = onRails && isMiningTruck;
  const ePoint3 basePos = onTrack ? railPoint : newSRP.pos;
  const eQuat baseRot = onTrack ? eQuat::fromDirection(railTangent) : newSRP.rot;
  int32_t ceilType, groundType;
  ePoint3 ceilPoint, ceilNormal, groundPoint, groundNormal;
  history->traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, groundNormal, basePos,
                                 nullptr);
  // Without ground below, the world's up serves (a ceiling's normal faces down).
  ePoint3 g = groundType == eHistory::NO_GROUND ? ePoint3{0, 0, 1} : groundNormal;
  // A zero or NaN normal would spoil all three axes, so the world's up replaces it.
  if (g.isZero() || std::isnan(g.x)) g = ePoint3{0, 0, 1};
  ePoint3 x, y, z;
  const bool twoRails = rightRailSpline && ((isMiningTruck && onRails && !derailed) || isKestle || isFrobsel);
  if (twoRails) {
    // The line between the rails gives the banking: one rail higher than the other tilts z. y
    // points against the direction of travel.
    const ePoint3 s = (railPoint - rightRailPoint).normalized();
    y = -railTangent;
    z = s.cross(y).normalized();
    x = y.cross(z).normalized();
  } else {
    z = g.normalized();
    y = baseRot.rotateVector(ePoint3{0, 1, 0}).normalized();
    x = y.cross(z).normalized();
    // On a slope the cart's y axis is not square to the ground normal, so it is rebuilt from x and
    // z.
    y = z.cross(x);
  }
  // Parallel axes or coinciding rail points give a zero vector; the last good frame is kept then.
  if (x.isZero() || z.isZero()) return;
  railFrame = rotationFromAxes(x, y, z);
}

void eRailwayTrackPhysics::updateRightRail() {
  if (!rightRailSpline) return;
  const eSpline3D* path = rightRailSpline->firstSpline();
  if (!path || path->knotCount() < 2) return;
  // Starts from the last parameter and looks near railPoint, which must therefore be up to date.
  findSplineParamClosest(rightRailParam, *rightRailSpline, railPoint, SPLINE_TOLERANCE, path->isClosed(), 0);
  rightRailTangent = path->getTangentAt(rightRailParam).normalized();
  rightRailPoint = path->getPointAt(rightRailParam);
}

void eRailwayTrackPhysics::bounceBody(float dt, float c) {
  if (!useBounce) return;
  const float k = bounceClock;
  // The sine is positive for about 9.4 clock units and then negative for as long. The drive pumps
  // the spring only in the positive half; in the negative half the spring swings without damping.
  const float wave = std::sin(k / BOUNCE_PERIOD);
  if (finishBraking || inJump || c == 0)
    bounceVelocity += dt * (-bounceOffset - BOUNCE_DAMPING * bounceVelocity);
  else if (wave > 0)
    bounceVelocity += dt * (wave * BOUNCE_GAIN * c - bounceOffset - BOUNCE_DAMPING * bounceVelocity);
  else
    bounceVelocity += dt * -bounceOffset;
  // The offset uses the velocity just computed: with offset 10, no velocity, no drive and dt 0.5,
  // the velocity becomes -5 and the offset 7.5.
  bounceOffset += dt * bounceVelocity;
  for (RestNode& r : rotNodes)
    if (r.node) r.node->setPosition(r.position + ePoint3{0, 0, bounceOffset});
}

void eRailwayTrackPhysics::onRailsStep(float dt, const ePoint3& drive) {
  ePoint3& v = history->motionV;
  ePoint3& pos = newSRP.pos;
  const ePoint3 start = pos;
  const eRideAngles e = eulerAnglesFromQuat(newSRP.rot);
  float s = v.dot(railTangent);
  const ePoint3 f = toLocal(newSRP.rot, drive).normalized();
  // With moving back disallowed, a cart that rolls backwards under a mainly lengthwise drive is
  // stopped dead.
  if (!canMoveBack && s < 0 && std::fabs(f.y) > STOP_BACK_PUSH && !inJump) {
    v = ePoint3{0, 0, 0};
    s = 0;
  }
  // One slow moment below the marquise sets the limit, and speeding up does not clear it here.
  if (s < MARQUISE_SPEED && underMarquise && !marquiseLimit && !inJump) marquiseLimit = true;
  bounceClock += dt;
  bounceBody(dt, v.dot(drive));

  int choice = 0;
  if (isWii) {
    const float a1 = remoteAcceleration().y;
    // The remote's sign runs against the stick's: -0.6 here and a stick x of 0.3 both choose 1.
    choice = a1 < -STEER_REMOTE ? 1 : a1 > STEER_REMOTE ? -1 : 0;
  } else {
    const float x = stick().x;
    choice = x < -STEER_STICK ? -1 : x > STEER_STICK ? 1 : 0;
  }
  currentSubspline = graph.getSplineIndex();
  // Must come before trackSpeed takes the new speed, or the difference would be zero.
  trackAcceleration = (s - trackSpeed) / dt;
  // The cursor runs on below a jumping cart, but steering does not pick a branch in the air.
  graph.move(inJump ? 0 : choice, s * dt);
  railPoint = graph.getPoint();
  railTangent = graph.getDirection().normalized();
  updateRightRail();
  trackSpeed = s;
  const ePoint3 p = railPoint;

  if (inJump) {
    tiltLift = ePoint3{0, 0, 0};
    // In a jump the cart follows the rail in x and y only, and it lands once the rail is higher
    // than the cart.
    pos.x = p.x;
    pos.y = p.y;
    if (p.z > pos.z) {
      // The landing keeps the speed along the track only: a fall speed carried on would read as the next
      // sub-step's take-off.
      pos.z = p.z;
      v = railTangent * v.dot(railTangent);
      inJump = selfJump = false;
      sendMsgByName(owner(), "endJump");
    }
    vibrate(v.z < 0 && pos.z - p.z < LANDING_VIBRATION_HEIGHT ? 1 : 0);
    return;
  }
  if (isMiningTruck) {
    // The tilt is measured against the rail frame, so a banked track alone causes no lift. At 30
    // degrees with an offset of 90 the body rises by 45.
    const float a = eulerAnglesFromQuat(newSRP.rot * quatConjugate(railFrame)).e1;
    tiltLift = railFrame.rotateVector(ePoint3{0, 0, 1}) * (std::fabs(std::sin(a)) * wheelOffsetX);
  } else {
    tiltLift = ePoint3{0, 0, std::fabs(std::sin(e.e1)) * wheelOffsetX};
  }
  pos = p + tiltLift;
  // Rolling back at the very start of the track, the velocity is reset to the distance really
  // covered, so that a backward speed cannot grow while the cart stays in place.
  if (graph.getTime() < TRACK_START && s < STOP_AT_START_SPEED) v = (pos - start) / dt;
}
