/*
 * Swings the hero on a whip hung from a navigation point. startWhip picks a point and lays a chain
 * of spring-linked nodes from it to the hand; each motion step then advances the chain, treats the
 * hero as a pendulum on the chain's last node, and poses it from the two pendulum angles. Until
 * startWhip has found a point, the motion step returns zero and changes nothing. The simulation
 * runs on the scene's last step rather than on the physics' dt, and its turning rates and velocity
 * live in the shared motion history.
 */
#include "hero/WhipPhysics.h"

#include <cmath>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/input/PadGadget.h"
#include "engine/navi/NaviMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"

E_IMPLEMENT_TABLE_CLASS(eWhipPhysics, eWhipPhysics, &eWhipPhysics::handleClassMsg)

namespace {
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
constexpr float DEGREES_PER_RADIAN = 57.295776f;
constexpr float MOMENT_GAIN = 0.1f;
constexpr float MOMENT_DAMPING = 0.4f;
// The pendulum's inertia terms.
constexpr float TETA_INERTIA = 28900;
constexpr float FI_INERTIA = 8500;
constexpr const char* DASHES = "----------------------------------------------";

// The yaw is measured from the y axis; the height of the vector is ignored.
eQuat buildYawQuatFromHeadingVec(const ePoint3& v) {
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(std::atan2(v.x, v.y) * RADIANS_TO_ANGLE16));
  return q;
}

// The rotation taking the local axes onto the frame's three rows (rotateVector applies the transpose of the
// matrix that matrixToQuat reads).
eQuat rotationOfFrame(const ePoint3 (&rows)[3]) {
  const float m[9] = {rows[0].x, rows[0].y, rows[0].z, rows[1].x, rows[1].y, rows[1].z, rows[2].x, rows[2].y, rows[2].z};
  eQuat q = matrixToQuat(m);
  q.normalize();
  return q;
}

ScriptCell nativeStartWhip(eObject* object, ScriptCell) {
  static_cast<eWhipPhysics*>(object)->startWhip();
  return 0;
}
ScriptCell nativeNoWhip(eObject* object, ScriptCell) { return static_cast<eWhipPhysics*>(object)->noWhip; }

// Without a scene the step is 0, which freezes the rope and the pendulum; code that divides by it
// has to test for that.
float sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 0;
}
}  // namespace

int eWhipPhysics::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* self = &eClassTable::record(eClassRow::eWhipPhysics);
    e->enumSimpleProc("startWhip", &nativeStartWhip, self, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("noWhip", &nativeNoWhip, self, nativeSignature(TYPE_BOOL));
  }
  return eJumpPhysics::handleClassMsg(object, msg);
}

void eWhipPhysics::begin(Actor* actor, State* state) {
  eJumpPhysics::begin(actor, state);
  findPointsAndHand(actor);
}

void eWhipPhysics::findPointsAndHand(Actor* actor) {
  const eTypeInfo* pointType = &eClassTable::record(eClassRow::eNaviPoint);
  eArray<eNode*> found;
  // The type filter is what makes the cast to eNaviPoint below valid. The points are gathered when
  // the state begins, so a point that appears later is not considered until the next begin.
  if (eScene* scene = eScene::current()) collectNodesByNameStartsWith(found, scene, POINT_PREFIX, pointType);
  whipPoints.clear();
  for (int i = 0; i < found.count(); ++i) {
    whipPoints.append(static_cast<eNaviPoint*>(found[i]));
    printf("   -- %d / %d: %s\n", i + 1, found.count(), found[i]->getFullName().c_str());
  }
  hand = findNodeByNameStartsWith(actor, HAND_PREFIX, eTransform::staticTypeInfo());
  if (!hand) error("%s not found.", HAND_PREFIX);
}

void eWhipPhysics::restart() {
  eJumpPhysics::restart();
  prevEndOmega = endOmega = endAlpha = ePoint3{0, 0, 0};
  relTeta = relFi = relVelTeta = relVelFi = 0;
  for (int i = 0; i < 3; ++i) heroFrame[i] = ropeFrame[i] = ePoint3{0, 0, 0};
  // Clearing the point keeps computeMotion idle until the next startWhip.
  whipPoint = nullptr;
  noWhip = false;
}

ePoint3 eWhipPhysics::pointPosition() const {
  return whipPoint ? static_cast<const eTransform*>(whipPoint)->world().pos : ePoint3{0, 0, 0};
}

// Rotates v by the stick's direction as seen by the camera. It writes out only when it returns
// true, so a caller needs its own fallback for an idle stick.
bool eWhipPhysics::stickApplied(const ePoint3& v, ePoint3& out) const {
  if (!pad || !pad->isStickDeflected()) return false;
  const ePoint3& stick = pad->getStickVector();
  eQuat q = pad->getStickRotationInCamera(stick.x, stick.y);
  q.normalize();
  out = q.rotateVector(v);
  return true;
}

// Searches around a spot REACH ahead of the hero, not around the hero itself. Since a point must
// lie within REACH of that spot, the farthest acceptable one is 2 * REACH straight ahead, and
// points behind the hero drop out.
eNaviPoint* eWhipPhysics::findWhipPoint() {
  Actor* actor = owner();
  const ePoint3 ahead{0, -REACH, 0};
  ePoint3 offset;
  if (!stickApplied(ahead, offset)) offset = actor->local().rot.rotateVector(ahead);
  const ePoint3 target = actor->local().pos + offset;
  eNaviPoint* best = nullptr;
  float bestDistance = 0;
  for (int i = 0; i < whipPoints.count(); ++i) {
    const float distance = (static_cast<eTransform*>(whipPoints[i])->world().pos - target).length();
    if (!best || distance < bestDistance) best = whipPoints[i], bestDistance = distance;
  }
  return best && bestDistance <= REACH ? best : nullptr;
}

void eWhipPhysics::startWhip() {
  whipPoint = findWhipPoint();
  // On failure the script can see noWhip, and the null point leaves the hero unmoved by
  // computeMotion.
  if (!whipPoint) {
    noWhip = true;
    return;
  }
  whipClock = 0;
  noWhip = false;
  const ePoint3 a = pointPosition();
  printf("_naviPt at (%g, %g, %g)\n", a.x, a.y, a.z);
  lastRopeYaw = 0;
  // Without a usable hand the far end falls back to the point itself, which gives a rope length of
  // 0.
  const ePoint3 h = hand && hand->isKindOf<eTransform>() ? static_cast<eTransform*>(hand)->world().pos : a;
  ropeLength = (h - a).length();
  const ePoint3 d = (h - a).normalized();
  const eQuat q = buildYawQuatFromHeadingVec(-d);
  const ePoint3 s = pad ? pad->getStickVector() : ePoint3{0, 0, 0};
  const float segment = ropeLength / float(ROPE_END);
  for (int i = 0; i < ROPE_NODES; ++i) {
    const float k = float(i);
    // Node 0 sits on the point and node ROPE_END on the hand, evenly spaced along the straight
    // line between them.
    ropePos[i] = a + d * (segment * k);
    const bool forward = std::fabs(s.y) >= FORWARD_STICK;
    // The speed grows with the distance from the fixed end, so the rope starts out swinging as one
    // straight piece: along the heading for a strong forward or backward stick, sideways
    // otherwise.
    ropeVel[i] = q.rotateVector(forward ? ePoint3{0, -START_ROPE_SPEED * k, 0} : ePoint3{START_ROPE_SPEED * k, 0, 0});
    ropeVel[i].z -= segment * k * d.z / 100;
    // A steep rope starts sideways whatever the stick says, and this assignment also discards the
    // vertical term added just above.
    if (std::fabs(d.z) > STEEP_ROPE) ropeVel[i] = q.rotateVector(ePoint3{START_ROPE_SPEED * k, 0, 0});
  }
  prevEndVel = ropeVel[ROPE_END];
  prevEndOmega = endOmega = endAlpha = ePoint3{0, 0, 0};
  relVelTeta = relVelFi = 0;
  for (int i = 0; i < 3; ++i) ropeFrame[i] = heroFrame[i] = ePoint3{0, 0, 0};
  heroFrame[1] = q.rotateVector(ePoint3{0, -1, 0});
  // The first step has to come before the angles are computed, because it produces
  // ropeEndRotation.
  stepRope(true);
  const ePoint3 down = ropeEndRotation.inverse().rotateVector(ePoint3{0, 0, -1});
  // Start angles that make the hero hang straight down, expressed in the rope end's frame. relFi
  // is counted from the frame's third axis, which points back up a slanted rope: with the rope 30
  // degrees off the vertical, relFi is 150 degrees.
  relTeta = std::atan2(down.y, down.x);
  const float length = down.length();
  // The clamp keeps a rounding error such as 1.0000001 from turning acos into NaN.
  relFi = length > 0 ? std::acos(std::fmax(-1.0f, std::fmin(1.0f, down.z / length))) : 0;
  printf("--init%s\n_relTeta = %g   _relFi = %g\n--init%s\n", DASHES, relTeta * DEGREES_PER_RADIAN,
         relFi * DEGREES_PER_RADIAN, DASHES);
}

// Adds the spring and damping forces between nodes a and b. Each end has its own factors, so the
// two forces need not be equal. The spring has no rest length: its pull grows with the full
// distance and is switched off below MIN_SPRING_LENGTH, while damping stays on.
void eWhipPhysics::pullPair(int a, int b, float sa, float ca, float sb, float cb, ePoint3 (&force)[ROPE_NODES]) const {
  ePoint3 u = ropePos[b] - ropePos[a];
  const float l = u.length();
  if (l > 0) u = u / l;
  const float k = l >= MIN_SPRING_LENGTH ? SPRING : 0;
  // Positive when the nodes move apart, in which case the damping pulls them together.
  const float closing = (ropeVel[b] - ropeVel[a]).dot(u);
  force[a] += u * (sa * k * l + ca * closing);
  force[b] -= u * (sb * k * l + cb * closing);
}

void eWhipPhysics::stepRope(bool first) {
  const float st = sceneStep();
  const ePoint3 anchor = pointPosition();
  ePoint3 force[ROPE_NODES] = {};
  // All forces are summed from the old positions before any node moves, so the result does not
  // depend on the order of the pairs.
  for (int i = 0; i + 1 < ROPE_NODES; ++i) pullPair(i, i + 1, 1, 0.2f, 1, 0.2f, force);
  // A node with a single partner at this distance pulls more weakly.
  auto second = [](int n, float& s, float& c) {
    const bool single = n == 1 || n >= ROPE_END - 1;
    s = single ? 0.15f : 0.5f, c = single ? 0.03f : 0.1f;
  };
  auto third = [](int n, float& s, float& c) {
    const bool single = n <= 2 || n >= ROPE_END - 2;
    s = single ? 0.025f : 0.25f, c = single ? 0.005f : 0.05f;
  };
  for (int i = 0; i + 2 < ROPE_NODES; ++i) {
    float sa, ca, sb, cb;
    second(i, sa, ca), second(i + 2, sb, cb);
    pullPair(i, i + 2, sa, ca, sb, cb, force);
  }
  for (int i = 0; i + 3 < ROPE_NODES; ++i) {
    float sa, ca, sb, cb;
    third(i, sa, ca), third(i + 3, sb, cb);
    pullPair(i, i + 3, sa, ca, sb, cb, force);
  }
  force[ROPE_END].z -= END_GRAVITY;
  ePoint3 push;
  if (pad && stickApplied(ePoint3{0, -STICK_PUSH * pad->getLeftStickLength(), 0}, push)) {
    const bool againstAcceleration = (ropeVel[ROPE_END] - prevEndVel).dot(push) > 0;
    if (!(whipClock > FREE_STICK_TICKS && againstAcceleration)) force[ROPE_END] += push;
  }
  ropePos[0] = anchor;
  ropeVel[0] = ePoint3{0, 0, 0};
  // Node 0 is left out because it is pinned to the point; the forces gathered for it are never
  // used. Velocity is updated before position, so each position already uses the new velocity.
  for (int i = 1; i < ROPE_NODES; ++i) {
    ropeVel[i] += (force[i] - ropeVel[i] * ROPE_DRAG) * st;
    ropePos[i] += ropeVel[i] * st;
  }
  const ePoint3 r = ropePos[ROPE_END] - anchor;
  const float r2 = r.dot(r);
  // Angular velocity of the rope's end around the point, r x v / r^2: r = (0, 0, -100) and v =
  // (50, 0, 0) give -0.5 about y.
  endOmega = r2 > 0 ? r.cross(ropeVel[ROPE_END]) / r2 : ePoint3{0, 0, 0};
  endAlpha = st > 0 ? (endOmega - prevEndOmega) / st : ePoint3{0, 0, 0};
  prevEndOmega = endOmega;
  prevEndVel = ropeVel[ROPE_END];
  const ePoint3 w = r.normalized();
  const float yaw = std::atan2(w.y, w.x);
  if (first) lastRopeYaw = yaw;
  if (std::sqrt(w.x * w.x + w.y * w.y) <= VERTICAL_ROPE) {
    ropeFrame[0] = ePoint3{1, 0, 0}, ropeFrame[1] = ePoint3{0, 1, 0}, ropeFrame[2] = ePoint3{0, 0, -1};
    relTeta -= 0 - lastRopeYaw;
  } else {
    // Builds three perpendicular axes from the rope direction: a is horizontal and across the
    // rope, b completes the pair and c equals -a. This needs a usable horizontal part of w, which
    // the test above ensures.
    const ePoint3 a = ePoint3{w.y, -w.x, 0}.normalized();
    const ePoint3 b = w.cross(a).normalized();
    const ePoint3 c = w.cross(b).normalized();
    ropeFrame[0] = c, ropeFrame[1] = b, ropeFrame[2] = -w;
    // The frame turns with the rope's yaw, so the same angle is taken off relTeta to keep the
    // hero's direction in the world: a yaw going from 0.2 to 0.3 lowers relTeta by 0.1.
    relTeta -= yaw - lastRopeYaw;
    lastRopeYaw = yaw;
  }
  ropeEndPos = ropePos[ROPE_END];
  ropeEndRotation = rotationOfFrame(ropeFrame);
}

// Turns through a damped spring on three angles instead of jumping to the target. The rates
// persist in the history, so the turn keeps its momentum from step to step.
eQuat eWhipPhysics::turnToward(const eQuat& target, const eQuat& from) {
  const float st = sceneStep();
  const Angles a = anglesOf(from), b = anglesOf(target);
  // Wrapping picks the shorter way round: from 3.0 to -3.0 radians the error is about 0.28, not
  // -6.
  const float errors[3] = {wrapAngle(b.first - a.first), wrapAngle(b.second - a.second), wrapAngle(b.yaw - a.yaw)};
  float* moments[3] = {&history->levelRates[1], &history->levelRates[0], &history->yawRate};
  // With a constant error of 1 the rate settles at 0.1 / 0.4 = 0.25.
  for (int i = 0; i < 3; ++i) *moments[i] += st * (errors[i] * MOMENT_GAIN - MOMENT_DAMPING * *moments[i]);
  const eQuat omega{history->levelRates[1], history->levelRates[0], history->yawRate, 0};
  // One Euler step of the quaternion's derivative, half the product of rotation and angular
  // velocity. Adding it changes the length, hence the normalization after it.
  const eQuat dq = (from * omega).scaled(st * 0.5f);
  eQuat q{from.x + dq.x, from.y + dq.y, from.z + dq.z, from.w + dq.w};
  q.normalize();
  return q;
}

ePoint3 eWhipPhysics::computeMotion() {
  if (!whipPoint) return ePoint3{0, 0, 0};
  const float st = sceneStep();
  // The rope must move first: the lines below read its end position, rotation and angular rates
  // for this step.
  stepRope(false);
  const float R = PENDULUM_RADIUS;
  const float th = relTeta, fi = relFi, dth = relVelTeta, dfi = relVelFi;
  const eQuat& q = ropeEndRotation;
  const ePoint3 om = endOmega, al = endAlpha;
  const ePoint3 r = ropeEndPos - pointPosition();
  const float ct = std::cos(th), stt = std::sin(th), cf = std::cos(fi), sf = std::sin(fi);
  // The pendulum's arm in the rope end's frame, from its two angles, followed by its rate of
  // change.
  const ePoint3 b = ePoint3{ct * sf, stt * sf, cf} * R;
  const ePoint3 db = ePoint3{ct * cf * dfi - stt * sf * dth, stt * cf * dfi + ct * sf * dth, -sf * dfi} * R;
  const ePoint3 e = q.inverse().rotateVector(al.cross(r + om.cross(om.cross(r)))) + q.rotateVector(al.cross(b)) +
                    q.rotateVector(om.cross(om.cross(b))) + q.rotateVector(om.cross(db) * 2);
  const ePoint3 g = -e;
  const float spin = dth * dth + dfi * dfi;
  const float kx = R * (ct * sf * spin + 2 * dth * dfi * cf * stt);
  const float ky = R * (stt * sf * spin - 2 * dth * dfi * cf * ct);
  const float kz = R * dfi * dfi * cf;
  float pole = sf;
  // Both accelerations divide by this sine, which vanishes when the arm lines up with the frame's
  // axis. It is kept at least MIN_POLE_SINE in size with its sign; an exact 0 becomes the positive
  // limit.
  if (std::fabs(pole) < MIN_POLE_SINE) pole = pole < 0 ? -MIN_POLE_SINE : MIN_POLE_SINE;
  const float ddth = ((g.x + kx) * stt - (g.y + ky) * ct) / (pole * TETA_INERTIA);
  // The gravity term is positive for relFi between 0 and pi and so drives the angle towards pi,
  // where the hero hangs in line with the rope.
  const float ddfi = (g.z + kz) / (pole * FI_INERTIA) + END_GRAVITY * sf / PENDULUM_RADIUS;
  relVelTeta += st * (ddth - PENDULUM_DRAG * relVelTeta);
  relTeta += st * relVelTeta;
  relVelFi += st * (ddfi - PENDULUM_DRAG * relVelFi);
  relFi += st * relVelFi;
  printf("relTetaForce = %g    relFiForce = %g\n   _relTeta = %g _relFi  = %g\n   _relVelTeta = %g _relVelFi  = %g\n",
         ddth, ddfi, relTeta * DEGREES_PER_RADIAN, relFi * DEGREES_PER_RADIAN, relVelTeta * DEGREES_PER_RADIAN,
         relVelFi * DEGREES_PER_RADIAN);

  // The hero hangs along the pendulum: its up axis points to the rope end, its forward axis kept across it.
  const ePoint3 hanging = q.rotateVector(ePoint3{std::cos(relTeta) * std::sin(relFi),
                                                  std::sin(relTeta) * std::sin(relFi), std::cos(relFi)});
  const ePoint3 up = -hanging.normalized();
  ePoint3 forward = heroFrame[1];
  ePoint3 stickForward;
  // In the first FREE_STICK_TICKS of the swing the stick does not steer the facing; the forward
  // axis of the last step is kept.
  if (whipClock > FREE_STICK_TICKS && stickApplied(ePoint3{0, -1, 0}, stickForward)) forward = stickForward;
  // Removes the part of forward that lies along up, so the axes stay perpendicular. If nothing is
  // left because the two are parallel, the previous forward axis is used.
  forward = (forward - up * forward.dot(up)).normalized();
  if (forward.isZero()) forward = heroFrame[1];
  heroFrame[2] = up;
  heroFrame[1] = forward;
  heroFrame[0] = forward.cross(up).normalized();
  const eQuat rot = turnToward(rotationOfFrame(heroFrame), startSRP.rot);
  newSRP.rot = rot;
  // The position follows from the smoothed rotation, not from the pendulum's exact direction, so
  // the rope's end stays PENDULUM_RADIUS along the hero's own up axis even while the body lags
  // behind.
  newSRP.pos = ropeEndPos + rot.rotateVector(ePoint3{0, 0, -PENDULUM_RADIUS});
  whipClock += st;
  const ePoint3 m = newSRP.pos - startSRP.pos;
  // Leaves the swing's velocity in the shared history; a zero step keeps the previous value
  // instead of dividing by zero.
  if (st > 0) history->motionV = m / st;
  return m;
}
