/*
 * Turns animation, stick and forces into a hero movement that respects the world's colliders. One
 * group of methods derives a motion or integrates the velocity kept in history; move() takes the
 * member motion, clips it against the ground and ceiling, walks it in sub-steps through
 * collisionAction and writes newSRP. startSRP stays the frame's starting point throughout, and
 * move() falls back to it when the hero is stuck. Wall sensing and edge detection run after the
 * sub-steps because they use their results. Dangers and finds are reported as environment flags on
 * history. eHeroContactCheck uses the same collision query without moving anything.
 */
#include "hero/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/anim/XYZPoint3Ctrl.h"
#include "engine/gadgets/AddFX.h"
#include "engine/gadgets/ContactNotifier.h"
#include "engine/gadgets/SplineExtension.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/input/PadGadget.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/physics/TraceVariants.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"
#include "hero/EdgePhysics.h"
#include "hero/History.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(ePhysics, ePhysics, nullptr)
E_IMPLEMENT_TABLE_CLASS(eHeroContactCheck, eHeroContactCheck, &eHeroContactCheck::handleClassMsg)

namespace {
constexpr int32_t KILL_WATER = 0x30000009;
constexpr int32_t GIRAFFE_WATER = 0x1000000a;
constexpr int32_t HURT_GROUND = 0x20000006;
constexpr int32_t HURT_OBJECT = 0x20000007;
constexpr int32_t HURT_LAVA = 0x2000000d;
constexpr int32_t KILL_OBJECT = 0x2000000e;
constexpr int32_t HURT_NO_RESPONSE = 0x20000010;
constexpr int32_t EARWALK = 3;
constexpr int32_t SLIDING_OLD = -4;
constexpr float COS_35 = 0.81915f;
constexpr float SIN_20 = 0.34202f;
constexpr float STEEP_SLOPE_REACH = 40;
constexpr float STICK_TURN = 0.7f;
constexpr float MOMENT_DAMPING = 0.4f;
constexpr float LEVELLING_SCALE = 10;
constexpr float SLOW_DECAY = 0.45f;
constexpr float FAST_DECAY = 0.025f;
constexpr float FAST_LIMIT = 5;
constexpr float STOPPED_LIMIT = 0.1f;
constexpr float TERMINAL_SLACK = 1.05f;
constexpr float CORNER_PUSH_SCALE = 5;
constexpr float PUSH_STEP_SHARE = 0.2f;
constexpr float OPPOSED = -0.8f;
constexpr float EAR_CEILING_LOW = 15;
constexpr float EAR_CEILING_HIGH = 25;
constexpr uint32_t SENSOR_GROUPS = 192;
constexpr float EDGE_BELOW = 9;
constexpr float EDGE_ABOVE = 18;
constexpr float EDGE_GROUND_BELOW = 30;
constexpr float EDGE_GROUND_ABOVE = 50;
constexpr uint32_t EDGE_CYLINDER_GROUPS = 32;

// The value -1 stands for no hit. It has every bit set, so a bare flag test would take it for
// water or a hurting surface; code that tests flags has to rule it out first.
bool solid(int32_t code) { return code != -1 && !(code & (eSurfaceProps::WATER | eSurfaceProps::HURTING)); }
float sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }
ePoint3 flat(const ePoint3& v) { return ePoint3{v.x, v.y, 0}; }
bool noGround(int32_t code) { return code == -1 || code == SLIDING_OLD || code == eCorboIA::SLIDING; }
// A network player's heroes look for edges once the session runs and this machine is in step with the server.
bool edgesWait() {
  // With a negative view player nothing waits. Otherwise edges wait until the session is on and no
  // sync is pending.
  const eNetMgr& net = theNetMgr();
  return theMPGame().viewPlayer() >= 0 && !(net.isSessionOn() && !net.isWaitingForSync());
}
// A push-out shorter than this across the ground is no wall contact.
constexpr float MIN_WALL_PUSH = 1e-3f;
constexpr float RADIANS_PER_DEGREE = float(M_PI) / 180;

// The side of the hero that a wall pushing it out meets: the front within the angle of the forward direction,
// else the left or the right.
int32_t wallContactSide(const ePoint3& push, const ePoint3& forward, float frontDegrees) {
  // The push points away from the wall, so it is negated to look at the wall. Heights are dropped
  // on both vectors, and a front angle of 60 degrees needs a dot product of at least 0.5.
  const ePoint3 towardWall = flat(push * -1.0f).normalized();
  if (towardWall.dot(flat(forward).normalized()) >= std::cos(frontDegrees * RADIANS_PER_DEGREE))
    return eContactNotifier::CONTACT_FRONT;
  // The sign of the planar cross product tells the sides apart: facing (0, 1) with the wall toward
  // (-1, 0) gives 1, which is left.
  return forward.x * towardWall.y - forward.y * towardWall.x > 0 ? eContactNotifier::CONTACT_LEFT
                                                                  : eContactNotifier::CONTACT_RIGHT;
}

}  // namespace

void ePhysics::begin(Actor* actor, State* state) {
  eBasePhysics::begin(actor, state);
  settleAttackLegs(*actor);
}

// A point controller's two modes are the out-of-range types (before the first key, after the last) of its X axis
// and its sub-controller value is that axis's value without keys: a leg kick that repeated relatively (5) would add
// a whole kick per cycle; it now continues along its end tangents (4) and rests at 15.
void ePhysics::settleAttackLegs(Actor& actor) {
  const int track = actor.anim().findTrack(ATTACK_LEGS_TRACK);
  eSRPCtrl* ctrl = actor.getCtrl();
  if (track < 0 || !ctrl) return;
  if (ctrl->isKindOf<eMultiSRPCtrl>()) {
    eMultiSRPCtrl* multi = static_cast<eMultiSRPCtrl*>(ctrl);
    // Each track has its own sub-controller here. A track beyond the count gives null, which the
    // next check rejects.
    ctrl = track < multi->subCtrls.count() ? multi->subCtrls[track].get() : nullptr;
  }
  if (!ctrl || !ctrl->isKindOf<eSRPCombineCtrl>()) return;
  ePoint3Ctrl* position = static_cast<eSRPCombineCtrl*>(ctrl)->positionCtrl.get();
  if (!position || !position->isKindOf<eXYZPoint3Ctrl>()) return;
  eFloatLeafCtrl* x = static_cast<eXYZPoint3Ctrl*>(position)->keyedX();
  // Only a controller still in the old mode is changed, so running this again on the same
  // controller does nothing.
  if (!x || x->beforeType != ATTACK_LEGS_OLD_MODE) return;
  x->beforeType = x->afterType = ATTACK_LEGS_MODE;
  x->constant = ATTACK_LEGS_VALUE;
}

ePhysics::Angles ePhysics::anglesOf(const eQuat& q) {
  const ePoint3 forward = q.rotateVector(ePoint3{0, 1, 0});
  const ePoint3 side = q.rotateVector(ePoint3{1, 0, 0});
  // Rounding can take a component slightly past 1, for which asin would return NaN, hence the
  // clamps. Yaw is 0 when local +y points along world +y, and 90 degrees when it points along +x.
  return Angles{std::asin(std::clamp(forward.z, -1.0f, 1.0f)), -std::asin(std::clamp(side.z, -1.0f, 1.0f)),
                std::atan2(forward.x, forward.y)};
}

int ePhysics::subStepCount(const ePoint3& m, bool spline, bool againstWallWithGravity) {
  // The wall case is tested first, so it overrides the single step of a spline.
  if (againstWallWithGravity) return WALL_SUB_STEPS;
  if (spline) return 1;
  // A planar motion of 2.5 times SUB_STEP_XY asks for 3 steps, up to the cap. Zero motion still
  // gets 1, so collisions are tested for a standing hero and the caller can divide by the count.
  const int xy = std::clamp(int(std::ceil(flat(m).length() / SUB_STEP_XY)), 1, MAX_SUB_STEPS);
  const int z = std::clamp(int(std::ceil(std::fabs(m.z) / SUB_STEP_Z)), 1, MAX_SUB_STEPS);
  return std::max(xy, z);
}

ePoint3 ePhysics::computeMotion() {
  eQuat rotation = startSRP.rot;
  if (pad && pad->isStickDeflected()) {
    const ePoint3& stick = pad->getStickVector();
    eQuat target = pad->getStickRotationInCamera(stick.x, stick.y);
    target.normalize();
    // The hero covers 70 percent of the turn at once: a stick direction 90 degrees away turns it
    // by 63.
    rotation = eQuat::slerp(rotation, target, STICK_TURN);
  }
  return moveWithRotation(rotation);
}

ePoint3 ePhysics::moveWithRotation(const eQuat& rotation) {
  newSRP = eSRP{rotation, startSRP.pos, startSRP.scale};
  eSRP moved = animSRP;
  moved.multiply(newSRP);
  // The animation's displacement is composed with the start transform, so the rotation chosen
  // above also steers the direction of travel. move() later replaces only the position; the
  // rotation set here stays.
  newSRP = moved;
  const ePoint3 d = newSRP.pos - startSRP.pos;
  history->motionV = dt > 0 ? d / dt : ePoint3{0, 0, 0};
  return d;
}

eQuat ePhysics::turnTowards(const eQuat& target) {
  const Angles a = anglesOf(startSRP.rot), b = anglesOf(target);
  float yawError = wrapAngle(b.yaw - a.yaw) * rotMomentScale;
  // With no stick, enemy targeting or parachute there is nothing to turn to, and the yaw rate
  // merely dies away: a rate of 1 with dt 0.5 drops to 0.8.
  if (!targetingToLastEnemy && !(pad && pad->isStickDeflected()) && !isParachute) yawError = 0;
  history->yawRate += dt * (yawError - MOMENT_DAMPING * history->yawRate);
  // The other two axes are driven to level whatever the target's tilt is; only its yaw is
  // followed.
  history->levelRates[0] += dt * (wrapAngle(-a.second) / LEVELLING_SCALE - MOMENT_DAMPING * history->levelRates[0]);
  history->levelRates[1] += dt * (wrapAngle(-a.first) / LEVELLING_SCALE - MOMENT_DAMPING * history->levelRates[1]);
  const eQuat omega{history->levelRates[0], history->levelRates[1], history->yawRate, 0};
  // One Euler step of the quaternion derivative, half the product of rotation and angular rate
  // times dt. The sum is no longer of unit length, so it must be normalized before use.
  const eQuat dq = (startSRP.rot * omega).scaled(dt * 0.5f);
  eQuat q{startSRP.rot.x + dq.x, startSRP.rot.y + dq.y, startSRP.rot.z + dq.z, startSRP.rot.w + dq.w};
  q.normalize();
  return q;
}

void ePhysics::accelerate(float ax, float ay, float az) {
  ePoint3 v = flat(history->motionV);
  const bool grounded = collisionAction.groundCode != eCorboIA::NO_GROUND;
  // The stick's speed factor counts only on the ground; in the air the full limit applies.
  float limit = maxVelocityXY * (grounded && pad ? pad->getSpeedFactor() : 1);
  if (history->againstWall) limit = 0;
  // This branch also keeps a limit of zero, as set against a wall, out of the division below.
  if (limit <= STOPPED_LIMIT) {
    v -= v * (dt * SLOW_DECAY);
  } else {
    const float a = ePoint3{ax, ay, az}.length();
    const float s = v.length();
    const float decay = limit > FAST_LIMIT ? FAST_DECAY : SLOW_DECAY;
    if (s <= TERMINAL_SLACK * limit) {
      const ePoint3 dir = s > 0 ? v / s : ePoint3{0, 0, 0};
      // Drag grows with the square of the speed and balances the acceleration at the limit. With a
      // level acceleration of 2 and a limit of 10, drag is 0.5 at speed 5 and 2 at speed 10.
      v += (ePoint3{ax, ay, 0} - dir * (s * s * a / (limit * limit))) * dt;
    } else {
      // More than 5 percent over the limit the acceleration is ignored and the speed just decays,
      // gently when the limit is high.
      v -= v * (dt * decay);
    }
  }
  history->motionV.x = v.x;
  history->motionV.y = v.y;
}

void ePhysics::applyVerticalForces() {
  float& vz = history->motionV.z;
  if (noGround(history->groundType())) {
    // The drag opposes the movement: falling at -10 with a coefficient of 0.01 gives +1, which
    // gravity is then subtracted from.
    const float drag = -sign(vz) * vz * vz * dragCoeff;
    vz += dt * (drag - gravity);
    newSRP.pos.z += dt * vz;
  }
  if (vz < KILL_SPEED) isToKill = true;
}

void ePhysics::reflectVelocity(const ePoint3& normal, float restitution) {
  const ePoint3 n = normal.normalized();
  ePoint3& v = history->motionV;
  const float d = v.dot(n);
  // Velocity already leaving the surface is untouched. With an approach of -4, a restitution of 0
  // leaves 0 along the normal and 0.5 leaves 2 outward.
  if (d < 0) v -= n * (d * (1 + restitution));
}

void ePhysics::move() {
  if (!collision) return;
  Actor* actor = owner();
  ePoint3 pos = startSRP.pos;
  ePoint3 m = motion;
  int vdir = int(sign(m.z));
  const float dt5 = CORNER_PUSH_SCALE * dt;
  eHShape* shape = getOrCreateHShape();
  const float shapeHeight = shape->totalHeight();

  int32_t topCode, groundCode;
  ePoint3 top, topNormal, ground, groundNormal;
  // Both traces are made at the destination of the whole motion, before any sub-step.
  history->traceGroundAndCeiling(topCode, top, topNormal, groundCode, ground, groundNormal, pos + m, nullptr);
  const bool haveGround = groundCode != -1;
  // Steep means a slope of more than 35 degrees within 40 units below the hero. Without ground the
  // flag keeps its last value.
  if (haveGround) overSteepSlope = pos.z - ground.z < STEEP_SLOPE_REACH && groundNormal.z > 0 && groundNormal.z < COS_35;
  if (groundCode == KILL_WATER) history->raiseEnvFlag(eHistory::UNDER_KILL_WATER);
  // The space at the destination is too low, with the ground at or above the feet and the ceiling
  // under head height, so the motion is cancelled.
  if (solid(topCode) && top.z - pos.z < shapeHeight && haveGround && ground.z >= pos.z) {
    m = ePoint3{0, 0, 0};
    vdir = 0;
    if (splineExtension) splineExtension->step(pos);
  }
  const bool submerged = topCode == GIRAFFE_WATER && top.z - history->ceilingHeight > pos.z;
  updateShape(top.z, submerged);
  if (!haveGround || ((groundCode & eSurfaceProps::WATER) && history->skipWater)) {
    heightOverGround = NO_GROUND_HEIGHT;
  } else {
    // A fall is shortened to end on the ground: from 100 with a motion of -30 and ground at 80,
    // m.z becomes -20. HURT_NO_RESPONSE raises its flag but doesn't stop the hero.
    if (vdir < 0 && ground.z > pos.z + m.z) {
      if (groundCode == HURT_NO_RESPONSE)
        history->raiseEnvFlag(eHistory::HURT_CONTACT);
      else
        m.z = ground.z - pos.z;
    }
    heightOverGround = pos.z - ground.z;
    if (fxAtGroundPending && fx) {
      fx->applySRP(eSRP{eQuat::identity(), ground, actor->local().scale});
      fxAtGroundPending = false;
    }
  }
  if (solid(topCode) || topCode == HURT_NO_RESPONSE) {
    // The same for the head: feet at 0, height 180, ceiling at 200 and a rise of 50 leave a rise
    // of 20.
    if (vdir > 0 && pos.z + m.z + shapeHeight > top.z) {
      if (topCode == HURT_NO_RESPONSE)
        history->raiseEnvFlag(eHistory::HURT_CONTACT);
      else
        m.z = top.z - shapeHeight - pos.z;
    }
  }
  if (precipiceMode != PRECIPICE_FINAL) {
    // A normal with z below 0.342 belongs to ground steeper than 70 degrees, which counts as no
    // support. Any other frame resets the mode and clock, unless the mode is already final.
    if (vdir < 0 && allowPrecipiceCheck && (!haveGround || groundNormal.z < SIN_20)) {
      checkPrecipice();
    } else {
      precipiceMode = 0;
      precipiceClock = 0;
    }
    if (precipiceMode != 0) {
      precipiceFallTime += dt;
      if (precipiceFallTime >= maxPrecipiceFallingTime) history->raiseEnvFlag(eHistory::PRECIPICE_FALL);
    }
  }

  const int n = subStepCount(m, splineExtension != nullptr, history->againstWall && gravity != 0);
  ePoint3 stepXY{m.x / n, m.y / n, 0};
  ePoint3 stepZ{0, 0, m.z / n};
  bool tryEdge = true;
  ePoint3 push{0, 0, 0};
  eCorboIA& action = collisionAction;
  for (int i = 0; i < n; ++i) {
    pos += stepZ;
    if (splineExtension) {
      // The track turns the planar step into a slide along it.
      const ePoint3 before = pos;
      splineExtension->constrainMove(pos, stepXY);
      // The step is replaced by what the track really allowed, so that taking it back below
      // removes exactly what was added.
      stepXY = flat(pos - before);
    } else {
      pos += stepXY;
    }
    action.setPosition(pos);
    action.prepare();
    if (eALBox* box = actor->getALBox()) action.traverseColliders(*box);
    action.processContacts(vdir);
    // Only the gravest contact is reported, in the order kill, lava, hurt; water is flagged
    // independently.
    if (action.isKindTouched(KILL_OBJECT))
      history->raiseEnvFlag(eHistory::KILL_CONTACT);
    else if (action.isKindTouched(HURT_LAVA))
      history->raiseEnvFlag(eHistory::LAVA_CONTACT);
    else if (action.isKindTouched(HURT_OBJECT) || action.isKindTouched(HURT_GROUND))
      history->raiseEnvFlag(eHistory::HURT_CONTACT);
    if (action.isKindTouched(KILL_WATER) || action.isKindTouched(GIRAFFE_WATER)) history->raiseEnvFlag(eHistory::IN_WATER);

    action.computeGroundAdjust(pos, stepZ.z, vdir, groundSnap);
    ePoint3 groundAdjust = action.groundAdjust();
    if (isHorse) groundAdjust.x = groundAdjust.y = 0;
    history->setGroundType(action.groundCode);
    history->setCeilType(action.ceilingCode);
    action.computeCeilingAdjust(pos);
    ePoint3 ceilingAdjust = action.ceilingAdjust();
    if (action.ceilingCode != -1 && (action.ceilingCode & eSurfaceProps::WATER)) ceilingAdjust = ePoint3{0, 0, 0};

    // The walls are resolved with the ground's planar shift as input, so the ground adjustment has
    // to be computed first.
    action.resolveWalls(groundAdjust.x, groundAdjust.y);
    push = isHorse ? ePoint3{0, 0, 0} : action.push();
    if (action.corner()) {
      history->againstWall = true;
      history->motionV.x = push.x;
      history->motionV.y = push.y;
      tryEdge = false;
      // In a corner the planar step is taken back and the steps are zeroed, so the remaining
      // sub-steps move the hero only by pushes and adjustments. The push is scaled by time instead
      // of being applied whole.
      pos -= stepXY;
      if ((action.cornerLowerCone() && m.z < 0) || (action.cornerUpperCone() && m.z > 0)) pos -= stepZ;
      stepXY = stepZ = ePoint3{0, 0, 0};
      push = flat(push) * dt5;
    }
    pos += push;
    if (splineExtension && !push.isZero()) splineExtension->constrainMove(pos, push);
    if (action.blocked() || (action.corner() && push.isZero())) {
      // For a corner stepXY is already zero here, so the step isn't taken back twice.
      pos -= stepXY;
      history->setGroundType((action.groundCode & eSurfaceProps::HURTING) && action.groundCode != -1 ? action.groundCode : 0);
      history->blocked = true;
      break;
    }
    history->blocked = false;
    if (!action.corner()) {
      history->againstWall = false;
      const float stepLength = (stepXY + stepZ).length();
      // A push above a fifth of the step is a real obstacle, so the velocity into it is removed
      // and the hero slides: (3, -4) with a push along (0, 1) becomes (3, 0).
      if (push.length() > PUSH_STEP_SHARE * stepLength) {
        const ePoint3 dir = flat(push).normalized();
        const float into = history->motionV.dot(dir);
        if (into < 0) history->motionV -= dir * into;
      }
    }
    const bool softCeiling = action.ceilingCode == -1 || (action.ceilingCode & eSurfaceProps::WATER);
    // The adjustments apply when ground or a hard ceiling is missing. With both present the hero
    // is wedged and goes back to the frame's start.
    if (history->groundType() == -1 || softCeiling) {
      const bool walkable = std::fabs(action.groundNormal.z) >= COS_35;
      if (vdir < 0 || (history->motionV.z * groundAdjust.z >= 0 && walkable)) pos += groundAdjust;
      if (!(action.ceilingCode != -1 && (action.ceilingCode & eSurfaceProps::WATER))) {
        pos += ceilingAdjust;
        if (splineExtension) splineExtension->constrainMove(pos, ceilingAdjust);
      }
    } else {
      pos = startSRP.pos;
      stepXY = stepZ = ePoint3{0, 0, 0};
      if (splineExtension) splineExtension->step(pos);
    }
    // Ground and wall pushing more than about 143 degrees apart work against each other, so the
    // ground type is reset to 0.
    if (groundAdjust.normalized().dot(push.normalized()) < OPPOSED) history->setGroundType(0);
    if (history->ceilType() == EARWALK) {
      // Ear walking needs a gap of 15 to 25 above the head: feet at 0 with height 180 under a
      // ceiling at 200 leave 20 and qualify.
      const float above = action.ceilingPoint.z - (pos.z + shapeHeight);
      if (above < EAR_CEILING_LOW || above > EAR_CEILING_HIGH) history->setCeilType(0);
    }
    if (history->groundType() == -1) {
      history->setStandOnNode(nullptr);
    } else {
      history->setStandOnNode(action.groundNode);
      history->setGroundSurface(action.groundSurface);
    }
  }
  newSRP.pos = pos;
  updateWallSensors();
  if (tryEdge) detectEdge();
  if (startMove && isDogCart) return;
  // The velocity is taken from the distance really covered, so whatever collisions took away is
  // lost from it too. A parachute that wasn't pushed keeps its integrated velocity.
  if (!(isParachute && push.isZero()) && dt > 0) history->motionV = (newSRP.pos - startSRP.pos) / dt;
  const float speed = flat(history->motionV).length();
  const bool mount = isHorse || isBull;
  // Only the planar part is scaled: with a limit of 10, (12, 16) becomes (6, 8) and z is kept.
  // Horses and bulls are limited only when something pushed them.
  if (speed > maxVelocityXY && !isDogCart && (!mount || !push.isZero())) {
    const float f = maxVelocityXY / speed;
    history->motionV.x *= f;
    history->motionV.y *= f;
  }
  if (isDogCart) {
    if (push.isZero() && dt > 0) history->motionV.z = (newSRP.pos.z - startSRP.pos.z) / dt;
    reflectVelocity(push, 0);
  }
}

void ePhysics::updateWallSensors() {
  Actor* actor = owner();
  const ePoint3 forward = startSRP.rot.rotateVector(ePoint3{0, -1, 0});
  const ePoint3 velocity = history->motionV.normalized();
  // The sensor is shared by all instances, so its mask, direction and position have to be set
  // again on each call.
  static eSphereResponseIA sensor;
  const ePoint3 c = startSRP.pos + forward * sensorOffsetX + ePoint3{0, 0, sensorOffsetZ};
  sensor.setExcludeMask(SENSOR_GROUPS);
  sensor.setReferenceDirection(velocity);
  sensor.materials().enableSurfaceKind(KILL_WATER, true);
  sensor.materials().enableSurfaceKind(GIRAFFE_WATER, true);
  sensor.beginQuery(sensorSphereRadius, c.x, c.y, c.z);
  if (eALBox* box = actor->getALBox()) sensor.traverseColliders(*box);
  sensor.resolveContacts();
  // True when the push opposes the movement strongly enough: with a threshold of -0.5, a dot
  // product of -0.9 counts and -0.2 doesn't.
  sensorMovingIntoWall = dotDirSensor > sensor.getDisplacement().normalized().dot(velocity);
  const ePoint3& push = collisionAction.push();
  actorMovingIntoWall = !push.isZero() && dotDirSensor > push.normalized().dot(forward);
  // A push that is almost vertical comes from floor or ceiling and has no side to report.
  if (contactNotifier && flat(push).length() > MIN_WALL_PUSH)
    contactNotifier->addContact(wallContactSide(push, forward, contactNotifier->frontAngleThreshold()));
}

void ePhysics::detectEdge() {
  if (edgesWait()) return;
  Actor* actor = owner();
  eEdgeIsectAction edges;
  edges.grabRadius = edgeDetectorR;
  edges.referencePosition = newSRP.pos;
  edges.grabOffset = ePoint3{0, -edgeDetectorY, edgeDetectorZ};
  edges.heroRotation = newSRP.rot;
  if (eALBox* box = actor->getALBox()) edges.traverseColliders(*box);
  if (!edges.found) return;
  // The grab point is in the edge owner's space; the height tests and the step test are in the world.
  const eTransform* frame = edges.edgeNode ? edges.edgeNode->getParentTransform() : nullptr;
  const ePoint3 grab = frame ? frame->world().transformPoint(edges.grabPoint) : edges.grabPoint;
  const float o = newSRP.rot.rotateVector(edges.grabOffset).z;
  const float h1 = actor->local().pos.z + o, h2 = newSRP.pos.z + o;
  const float z = grab.z;
  // The heights before and after the move are combined, so a fast fall can't skip an edge. With
  // 100 before and 60 after, an edge at 85 passes although it is outside the band around either
  // height alone.
  if (!((z > h1 - EDGE_BELOW || z > h2 - EDGE_BELOW) && (z < h1 + EDGE_ABOVE || z < h2 + EDGE_ABOVE))) return;
  const ePoint3 beyond = grab + edges.edgeNormal * edgeDetectorY;
  eCheckGround ground;
  ground.setSegment(beyond + ePoint3{0, 0, EDGE_GROUND_ABOVE}, beyond - ePoint3{0, 0, EDGE_GROUND_BELOW});
  if (eALBox* box = actor->getALBox()) ground.traverseColliders(*box);
  // Ground just past the edge, from 50 above to 30 below it, means there is a surface to step onto
  // and not a drop, so the edge is ignored.
  if (ground.found()) return;
  // These fields are filled before the remaining tests, which may still reject the edge; only
  // EDGE_FOUND says that they are valid.
  history->edgeNavyPoint = edges.grabPoint;
  history->edgeNormal = edges.edgeNormal;
  history->edgeLocalBegin = edges.edgeEnds[0];
  history->edgeLocalEnd = edges.edgeEnds[1];
  history->edgeOwner = edges.edgeNode;
  if (!skipExtraEdgeCheck) {
    if (!edgeMover) return;
    ePoint3 hangPosition = newSRP.pos;
    eQuat hangRotation = newSRP.rot;
    // The hanging pose is worked out on copies, so newSRP doesn't change while the space there is
    // tested.
    edgeMover->computeHangTransform(hangPosition, hangRotation, eEdgePhysics::POSE_ONLY);
    eCylinderIsectAction space;
    space.setCylinder(edgeVCylR, edgeVCylH, hangPosition + ePoint3{0, 0, edgeVCylOffset});
    space.setExcludeMask(EDGE_CYLINDER_GROUPS);
    if (eALBox* box = actor->getALBox(); box && space.traverseColliders(*box)) return;
    if (edgeMover->isHangPathBlocked(newSRP.pos, hangPosition)) return;
  }
  history->raiseEnvFlag(eHistory::EDGE_FOUND);
}

int eHeroContactCheck::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("isectAlways", offsetof(eHeroContactCheck, isectAlways), true);
#pragma GCC diagnostic pop
  }
  // Enumeration continues into the base handler too, so the base class can add its own entries.
  return eBasePhysics::handleClassMsg(object, msg);
}

void eHeroContactCheck::update(eAnimate*) {
  Actor* actor = owner();
  if (!isectAlways || !actor) return;
  collisionAction.setPosition(actor->local().pos);
  collisionAction.prepare();
  if (eALBox* box = actor->getALBox()) collisionAction.traverseColliders(*box);
  // A vertical direction of 0 fits a hero that isn't being moved; contacts are gathered where it
  // stands, and then any pending hurt is sent.
  collisionAction.processContacts(0);
  collisionAction.sendPendingHurt();
}
