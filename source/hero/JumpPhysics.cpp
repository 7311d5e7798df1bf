/*
 * Moves an actor through the air. A step's displacement comes from the stick, from gravity or the
 * animation's root height, and from the last platform's motion, or from a knock-back while isHit
 * is set. The velocity lives in the history gadget, so startHit and computeMotion work on the same
 * motionV. An update advances the jump clock first, because the rise and play rate depend on it,
 * and samples the vertical speed last, once the new height is known.
 */
#include "hero/JumpPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/input/PadGadget.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "hero/PowerUpManager.h"
#include "hero/StrafePhysics.h"

E_IMPLEMENT_TABLE_CLASS(eJumpPhysics, eJumpPhysics, &eJumpPhysics::handleClassMsg)

namespace {
constexpr int32_t GIRAFFE_WATER = 0x1000000a;
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;

// +Y gives angle 0 and +X gives 16384, a quarter turn. The model's front is -Y, so the caller
// passes the opposite of the direction to face.
eQuat buildYawQuatFromHeadingVec(const ePoint3& v) {
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(std::atan2(v.x, v.y) * RADIANS_TO_ANGLE16));
  return q;
}

float floatArgument(eRefCounter* argument) {
  return argument && argument->isKindOf<eFloat>() ? static_cast<eFloat*>(argument)->value : 0;
}

ScriptCell nativeStartHit(eObject* object, ScriptCell) {
  static_cast<eJumpPhysics*>(object)->startHit();
  return 0;
}
}  // namespace

int eJumpPhysics::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("scaling", offsetof(eJumpPhysics, scaling), false);
    e->enumBoolProp("timing", offsetof(eJumpPhysics, timing), false);
    e->enumFloatProp("scaleTime", offsetof(eJumpPhysics, scaleTime), 13);
    e->enumBoolProp("useAnalog", offsetof(eJumpPhysics, useAnalog), true);
    e->enumMessage("setDeltaScale", eFloat::staticTypeInfo());
    e->enumBoolProp("isHit", offsetof(eJumpPhysics, isHit), false);
    e->enumStatus("absLastGroundPointDiffGT", eFloat::staticTypeInfo());
    e->enumMessage("disableRotation", nullptr);
    e->enumMessage("enableRotation", nullptr);
    e->enumStatus("absAverageZVelocityLT", eFloat::staticTypeInfo());
    e->enumSimpleProc("startHit", &nativeStartHit, staticTypeInfo(), nativeSignature(TYPE_VOID));
#pragma GCC diagnostic pop
    return eBasePhysics::handleClassMsg(object, msg);
  }
  // The edge gadget's script record names ePhysics as its base; its object is a jump all the same.
  if (eJumpPhysics* jump = dynamic_cast<eJumpPhysics*>(object)) {
    if (msg->is("setDeltaScale")) {
      if (msg->isKindOf<eFloatMsg>()) jump->deltaScale = static_cast<eFloatMsg*>(msg)->value;
      if (msg->isKindOf<eRefMsg>()) jump->deltaScale = floatArgument(static_cast<eRefMsg*>(msg)->value.get());
      return 1;
    }
    if (msg->is("disableRotation") || msg->is("enableRotation")) {
      jump->rotationEnabled = msg->is("enableRotation");
      return 1;
    }
  }
  return eBasePhysics::handleClassMsg(object, msg);
}

void eJumpPhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  powerUpManager =
      static_cast<ePowerUpManager*>(findSiblingGadget(state, &eClassTable::record(eClassRow::ePowerUpManager)));
  strafeTarget = static_cast<eStrafeTarget*>(findSiblingGadget(state, eStrafeTarget::staticTypeInfo()));
  rotationEnabled = true;
  clearSpeedRing();
  jumpClock = 0;
}

void eJumpPhysics::enterState(State* state) {
  ePhysics::enterState(state);
  if (timing) jumpClock = 0;
}

void eJumpPhysics::clearSpeedRing() {
  zSpeedSampleCount = 0;
  for (float& s : zSpeedSamples) s = 0;
}

void eJumpPhysics::sampleSpeed(float z0, float z1, float step) {
  if (gravity == 0) {
    clearSpeedRing();
    return;
  }
  // The count runs on and its remainder picks the slot, so the eleventh sample overwrites slot 0.
  // A step of no length records 0 instead of dividing by it.
  zSpeedSamples[zSpeedSampleCount % Z_SPEED_SAMPLES] = step > 0 ? (z1 - z0) / step : 0;
  ++zSpeedSampleCount;
}

// False until the ring is full, so a jump just begun cannot pass as slow. The mean is taken before
// the sign is dropped: five samples of 4 and five of -4 average 0, as around the top of a jump.
bool eJumpPhysics::averageSpeedBelow(float v) const {
  if (zSpeedSampleCount < Z_SPEED_SAMPLES) return false;
  float sum = 0;
  for (float s : zSpeedSamples) sum += s;
  return std::fabs(sum / Z_SPEED_SAMPLES) < v;
}

void eJumpPhysics::update(eAnimate* anim) {
  const float step = anim ? anim->lastStep() : 0;
  if (timing) jumpClock += step;
  const float z0 = owner()->world().pos.z;
  eBasePhysics::update(anim);
  sampleSpeed(z0, newSRP.pos.z, step);
}

void eJumpPhysics::restart() {
  reset();
  deltaScale = 1;
  rotationEnabled = true;
  clearSpeedRing();
  hitSource = nullptr;
}

bool eJumpPhysics::status(const eString& name, eRefCounter* argument) {
  if (name == "absLastGroundPointDiffGT")
    return std::fabs(history->lastGroundPoint.z - startSRP.pos.z) > floatArgument(argument);
  if (name == "absAverageZVelocityLT") return averageSpeedBelow(floatArgument(argument));
  return eBasePhysics::status(name, argument);
}

// The push is horizontal, HIT_SPEED long and points straight away from the sender. Without a
// transform as sender motionV is left alone, and the null hitSource makes computeMotion skip the
// knock-back.
void eJumpPhysics::startHit() {
  eNode* sender = powerUpManager ? powerUpManager->hitSender() : nullptr;
  if (!sender || !sender->isKindOf<eTransform>()) {
    hitSource = nullptr;
    consoleColorLightRed();
    printf("getAlignActorFromBackSender: <null>\n");
    restoreConsoleColor();
    return;
  }
  hitSource = sender;
  const ePoint3 d = owner()->world().pos - static_cast<eTransform*>(sender)->world().pos;
  history->motionV = ePoint3{d.x, d.y, 0}.normalized() * HIT_SPEED;
}

ePoint3 eJumpPhysics::computeMotion() {
  const float st = dt;
  Actor* actor = owner();
  if (isHit) {
    if (!hitSource || !hitSource->isKindOf<eTransform>()) return newSRP.pos - startSRP.pos;
    const ePoint3 forward = actor->world().rot.rotateVector(ePoint3{0, -1, 0}).normalized();
    ePoint3 toSource = (static_cast<eTransform*>(hitSource)->world().pos - actor->world().pos).normalized();
    // A source more than about 134 degrees off the front counts as behind, and the flip keeps the
    // actor's back to it instead of turning it round.
    if (forward.dot(toSource) < BEHIND_COSINE) toSource = -toSource;
    newSRP.rot = turnTowards(buildYawQuatFromHeadingVec(-toSource));
    ePoint3& v = history->motionV;
    // v is the history's own motionV, so the drag builds up over the steps: with st 1 a sideways
    // speed of 10 drops to 9, then to 8.1.
    v += ePoint3{-HIT_DRAG * v.x, -HIT_DRAG * v.y, -gravity - HIT_DRAG * v.z} * st;
    if (collisionAction.groundCode != eCorboIA::NO_GROUND && v.z < 0) v.z = 0;
    newSRP.pos += v * st;
    return newSRP.pos - startSRP.pos;
  }
  clockRise = clockRate = 1;
  if (scaling && scaleTime > 0) {
    // With scaleTime 13 a clock up to 6.5 gives rise 0.5 and rate 1.5, and a clock of 13 gives 1
    // and 1, so early on the actor rises less and plays faster.
    jumpClock = std::max(jumpClock, scaleTime / 2);
    clockRise = jumpClock / scaleTime;
    clockRate = 2 - clockRise;
  }
  actor->anim().setRate((pad ? pad->getSpeedFactor() : 1) * clockRate, 0);
  ePoint3 input{0, -inertia, 0};
  eQuat rot;
  if (isParachute && pad) {
    const ePoint3 &a = pad->motionA(), &b = pad->motionB();
    const ePoint3 tilt = ePoint3{(a.x + b.x) / 2, -(a.y + b.y) / 2, 0}.normalized();
    eQuat q = pad->getStickRotationInCamera(tilt.x, tilt.y);
    q.normalize();
    rot = turnTowards(q);
    input = rot.rotateVector(input);
  } else if (!pad || !pad->isStickDeflected()) {
    rot = turnTowards(startSRP.rot);
    input = ePoint3{0, 0, 0};
  } else {
    const ePoint3& stick = pad->getStickVector();
    eQuat q = pad->getStickRotationInCamera(stick.x, stick.y);
    q.normalize();
    rot = turnTowards(pad->applyStickZoneTurn(startSRP.rot));
    if (useAnalog) input = input * pad->getLeftStickLength();
    input = q.rotateVector(input);
  }
  // Only the push is dropped against a wall; the turn in rot still applies.
  if (history->againstWall) input = ePoint3{0, 0, 0};
  accelerate(input.x, input.y, input.z);
  newSRP.pos += ePoint3{history->motionV.x, history->motionV.y, 0} * st;
  int32_t ceilType, groundType;
  ePoint3 ceilPoint, groundPoint;
  history->traceAround(ceilType, ceilPoint, groundType, groundPoint, startSRP.pos);
  if (gravity == 0) {
    const float k = groundType == GIRAFFE_WATER && ceilType == eHistory::NO_GROUND ? GIRAFFE_RISE : 1;
    // A root height of 8 at scale 1, with deltaScale 1 and clockRise 0.5, lifts the actor by 4, or
    // by 6 where GIRAFFE_RISE applies.
    newSRP.pos.z += k * deltaScale * clockRise * (animSRP.pos.z * newSRP.scale);
    // Keeps the animated rise as a speed, so that gravity has a current value to go on from when
    // it sets in.
    if (st > 0) history->motionV.z = (newSRP.pos.z - startSRP.pos.z) / st;
  } else {
    applyVerticalForces();
  }
  if (rotationEnabled) newSRP.rot = rot;
  ePoint3 carried{0, 0, 0};
  // Off a platform its last horizontal motion joins the returned displacement, not newSRP.pos, and
  // only while it points along the actor's own velocity: a motion of (3, 0) is added to a jump at
  // (5, 2) but dropped for one at (-5, 0).
  if (!history->standOnNode()) {
    const ePoint3& pm = history->getParentMotion();
    carried = ePoint3{pm.x, pm.y, 0} * st;
    if (carried.dot(history->motionV) <= 0) carried = ePoint3{0, 0, 0};
  }
  // Comes after the stick's turn, so an active strafe target sets the heading even while
  // rotationEnabled is false.
  if (strafeTarget && strafeTarget->isActive()) newSRP.rot = strafeTarget->computeRotation(dt);
  return newSRP.pos - startSRP.pos + carried;
}

// Probes from CLIMB_PROBE_HEIGHT above the actor's position along the heading it had at the start
// of the step. Zero gravity rules a wall out, so none is caught while the animation drives the
// rise. A hit turns the actor and leaves the wall's point and heading in the history for other
// gadgets.
bool eJumpPhysics::checkClimbWall() {
  if (gravity == 0) return false;
  Actor* actor = owner();
  eClimbWallChecker probe;
  const ePoint3 start = actor->world().pos + ePoint3{0, 0, CLIMB_PROBE_HEIGHT};
  const ePoint3 end = start + startSRP.rot.rotateVector(ePoint3{0, -CLIMB_PROBE_REACH, 0});
  probe.setSegment(start, end);
  if (eALBox* box = actor->getALBox()) probe.traverseColliders(*box);
  if (!probe.found()) return false;
  history->raiseEnvFlag(eHistory::CLIMB_WALL);
  newSRP.rot = probe.wallRotation();
  history->climbWallPoint = probe.wallPoint();
  history->climbWallRotation = probe.wallRotation();
  return true;
}
