/*
 * Moves a strafing hero sideways, forwards or backwards while its heading follows a strafe target.
 * Each motion step turns the pad's stick into the hero's own frame, lets stepForStick build a
 * local step and set the direction bits, then rotates that step by the new heading and adds it to
 * the start position. The status questions read the direction bits left by the latest step. The
 * jump variant keeps the jump's own motion and replaces the resulting rotation.
 */
#include "hero/StrafePhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/input/PadGadget.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"

E_IMPLEMENT_TABLE_CLASS(eStrafePhysics, eStrafePhysics, &eStrafePhysics::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(eStrafeJumpPhysics, eStrafeJumpPhysics, nullptr)

using namespace strafeAngles;

int eStrafePhysics::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("useDummy", offsetof(eStrafePhysics, useDummy), true);
    e->enumFloatProp("velocity", offsetof(eStrafePhysics, velocity), 15);
    e->enumFloatProp("floatVelocity", offsetof(eStrafePhysics, floatVelocity), 2);
    e->enumBoolProp("useFluentMode", offsetof(eStrafePhysics, useFluentMode), false);
    e->enumFloatProp("directionYawVel", offsetof(eStrafePhysics, directionYawVel), 3);
    e->enumFloatProp("dirChangedMaxTime", offsetof(eStrafePhysics, dirChangedMaxTime), 10);
    e->enumFloatProp("targetingRotInterpFactor", offsetof(eStrafePhysics, targetingRotInterpFactor), 0.15f);
#pragma GCC diagnostic pop
    for (const char* name : {"moveForward", "moveBackward", "moveLeft", "moveRight", "moveStandby"})
      e->enumStatus(name, nullptr);
  }
  return eBasePhysics::handleClassMsg(object, msg);
}

void eStrafePhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  // A missing target is reported but tolerated: computeMotion then keeps the starting rotation.
  target = static_cast<eStrafeTarget*>(actor->findGadget(eStrafeTarget::staticTypeInfo()));
  if (!target) error("no eStrafeTarget found.");
  directions = 0;
}

bool eStrafePhysics::status(const eString& name, eRefCounter* argument) {
  if (name == "moveForward") return directions & SD_FORWARD;
  if (name == "moveBackward") return directions & SD_BACKWARD;
  if (name == "moveLeft") return directions & SD_LEFT;
  if (name == "moveRight") return directions & SD_RIGHT;
  if (name == "moveStandby") return directions == 0;
  return eBasePhysics::status(name, argument);
}

void eStrafePhysics::restart() {
  reset();
  fluentYaw = owner() ? headingDegrees(owner()->local().rot, ePoint3{0, 1, 0}) : 0;
  fluentTime = 0;
  directionChanged = false;
}

ePoint3 eStrafePhysics::stepForStick(float x, float y, bool deflected, float d) {
  const uint32_t previous = directions;
  directions = 0;
  if (deflected) {
    if (x > d) directions |= SD_RIGHT;
    if (x < -d) directions |= SD_LEFT;
    if (y < -d) directions |= SD_FORWARD;
    if (y > d) directions |= SD_BACKWARD;
  }
  float side = 0;
  // A diagonal counts as a sideways move: the forward and backward bits are dropped so that one
  // side status answers, and the lost y deflection survives only as the small drift added at the
  // end.
  if ((directions & (SD_LEFT | SD_RIGHT)) && (directions & (SD_FORWARD | SD_BACKWARD))) {
    side = y;
    directions &= ~(SD_FORWARD | SD_BACKWARD);
  }
  ePoint3 step{0, 0, 0};
  if (useFluentMode) {
    fluentTime += dt;
    const uint32_t both = previous | directions;
    // Starting from rest or flipping to the opposite side restarts the easing. Left (4) then right
    // (8) gives 12 and restarts it; left then forward gives 5, so the yaw turns gradually instead.
    directionChanged = (previous == 0 && directions != 0) ||
                       ((both & SD_FORWARD) && (both & SD_BACKWARD)) || ((both & SD_LEFT) && (both & SD_RIGHT));
    const float stickAngle = std::atan2(x, -y) * DEGREES;
    if (directionChanged) {
      fluentTime = 0;
      fluentYaw = stickAngle;
    }
    if (deflected) {
      const float t = dirChangedMaxTime > 0 ? std::clamp(fluentTime / dirChangedMaxTime, 0.0f, 1.0f) : 1;
      const float speed = easeInOut(t, 0.5f, 0.5f) * velocity;
      const float turn = directionYawVel * dt;
      // The yaw chases the stick by the shorter way. With directionYawVel 3 and dt 1, a 90 degree
      // change takes 30 steps.
      fluentYaw += std::clamp(wrapDegrees(stickAngle - fluentYaw), -turn, turn);
      step = yawDegrees(fluentYaw).rotateVector(ePoint3{0, -speed * dt, 0});
    }
  } else if (useDummy) {
    step = animSRP.pos * newSRP.scale;
  } else {
    // The hero faces local -y, so its right is -x; that is why a stick to the right gives a
    // negative x step.
    step.x = x > 0 ? -velocity : x < 0 ? velocity : 0;
    step.y = y > 0 ? velocity : y < 0 ? -velocity : 0;
    // Both axes at full velocity would be about 1.41 times too fast, so 15 and 15 (length 21.2)
    // are cut back to a length of 15.
    const float length = std::min(step.length(), velocity);
    step = step.normalized() * (dt * length);
  }
  step.y += side * floatVelocity * dt;
  return step;
}

ePoint3 eStrafePhysics::computeMotion() {
  ePoint3 stick{0, 0, 0};
  bool deflected = false;
  float deadZone = 0;
  if (pad) {
    deflected = pad->isStickDeflected();
    deadZone = pad->getDeadZone();
    const float hero = std::atan2(startSRP.rot.rotateVector(ePoint3{0, 1, 0}).x, startSRP.rot.rotateVector(ePoint3{0, 1, 0}).y);
    const ePoint3 camera = pad->getCameraYawRotation().rotateVector(ePoint3{0, 1, 0});
    // The half turn accounts for the hero facing along -y: when its y axis points opposite to the
    // camera's, the turn is 0 and the stick passes unrotated.
    const float turn = hero - (std::atan2(camera.x, camera.y) + PI);
    eQuat q;
    q.setAxisAngle(0, 0, 1, turn);
    stick = q.rotateVector(pad->getStickVector());
  }
  const ePoint3 step = stepForStick(stick.x, stick.y, deflected, deadZone) * (pad ? pad->getSpeedFactor() : 1);
  newSRP.rot = eQuat::slerp(startSRP.rot, target ? target->computeRotation(dt) : startSRP.rot, targetingRotInterpFactor);
  // The step is rotated by the already updated heading, so newSRP.rot must be set first.
  const ePoint3 world = newSRP.rot.rotateVector(step);
  newSRP.pos = startSRP.pos + world;
  history->motionV = dt > 0 ? world / dt : ePoint3{0, 0, 0};
  return world;
}

// ---- the strafe jump ----

void eStrafeJumpPhysics::begin(Actor* actor, State* state) {
  eJumpPhysics::begin(actor, state);
  if (!strafeTarget) error("no eStrafeTarget found.");
}

ePoint3 eStrafeJumpPhysics::computeMotion() {
  const ePoint3 m = eJumpPhysics::computeMotion();
  // This runs after the jump so that the target has the last word on the heading; unlike strafing,
  // the rotation is taken over at once, without blending.
  if (strafeTarget) newSRP.rot = strafeTarget->computeRotation(dt);
  return m;
}
