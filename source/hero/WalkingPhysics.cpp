/*
 * Moves the hero over ground and through water from the pad's stick, and drives the forward lunge
 * of attack states. Each motion step either runs the attack branch, or turns towards the stick and
 * then accelerates or coasts, follows the slope, applies swimming and finally the vertical forces.
 * The horizontal speed carries over between steps and is refreshed from the motion history shared
 * with the other physics. An attack relies on enterAttacking having fixed its direction before the
 * first attack step.
 */
#include "hero/WalkingPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Animate.h"
#include "engine/input/FrameState.h"
#include "engine/input/PadGadget.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/script/runtime/Actor.h"
#include "hero/EnemyKiller.h"
#include "hero/History.h"

E_IMPLEMENT_TABLE_CLASS(eWalkingPhysics, eWalkingPhysics, &eWalkingPhysics::handleClassMsg)

namespace {
constexpr int32_t GIRAFFE_WATER = 0x1000000a;
// Ground whose normal has a smaller z than this, steeper than 35 degrees, is treated as level by
// slopeMotion.
constexpr float COS_35 = 0.81915f;
constexpr float PI = 3.14159265f;
// The number of 16-bit angle units per radian, 65536 / (2 * pi), so pi becomes 32768.
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
constexpr float WATER_DRAG = 0.01f;
constexpr float SHALLOW_WATER = 50;
constexpr float MAX_LIFT = 4.5f;
constexpr float SINKING = 3;
constexpr float RISING_DRAG = 4;
constexpr float BOB_START = 5;
constexpr float BOB_END = 35;
constexpr float STICK_IDLE = 0.1f;
constexpr float BOB_DRIVEN = 0.3f;
constexpr float BOB_IDLE = 0.1f;

ScriptCell nativeEnterAttacking(eObject* object, ScriptCell) {
  static_cast<eWalkingPhysics*>(object)->enterAttacking();
  return 0;
}

eQuat yawQuat(float heading) {
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(heading * RADIANS_TO_ANGLE16));
  return q;
}
}  // namespace

int eWalkingPhysics::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("useAnalog", offsetof(eWalkingPhysics, useAnalog), true);
    e->enumBoolProp("doNotMove", offsetof(eWalkingPhysics, doNotMove), false);
    e->enumBoolProp("isAttack", offsetof(eWalkingPhysics, isAttack), false);
    for (const char* name : {"motionFast", "motionStand", "velocityRangeStand", "velocityRangeFast"})
      e->enumStatus(name, nullptr);
    e->enumFloatProp("slowModeStickRange", offsetof(eWalkingPhysics, slowModeStickRange), 0.95f);
    e->enumFloatProp("minFastRate", offsetof(eWalkingPhysics, minFastRate), 0.8f);
    e->enumFloatProp("maxFastRate", offsetof(eWalkingPhysics, maxFastRate), 1);
    e->enumIntProp("currVelocityRange", offsetof(eWalkingPhysics, currVelocityRange), 0);
    e->enumIntConst("MOTION_FAST", MOTION_FAST);
    e->enumFloatProp("easeMaxTime", offsetof(eWalkingPhysics, easeMaxTime), 100);
    e->enumFloatProp("easeFrom", offsetof(eWalkingPhysics, easeFrom), 0.7f);
    e->enumMessage("enterWalk", nullptr);
    e->enumSimpleProc("enterAttacking", &nativeEnterAttacking, staticTypeInfo(), nativeSignature(TYPE_VOID));
    e->enumEvent("swimOutOfWater", nullptr);
    e->enumBoolProp("usePrevSRPToQuant", offsetof(eWalkingPhysics, usePrevSRPToQuant), false);
#pragma GCC diagnostic pop
    return eBasePhysics::handleClassMsg(object, msg);
  }
  if (object && object->isKindOf<eWalkingPhysics>()) {
    eWalkingPhysics* walking = static_cast<eWalkingPhysics*>(object);
    // These messages re-read the speed from the motion history, so walking resumes with the
    // velocity the hero really has. None of them reaches the base handler.
    if (msg->is("enterWalk")) {
      walking->resetSpeedMemory();
      return 1;
    }
    if (msg->is("endSubjectiveView") || msg->is("forceStandbyState") || msg->is("quickLoadNotification")) {
      walking->resetSpeedMemory();
      return -1;
    }
  }
  return eBasePhysics::handleClassMsg(object, msg);
}

void eWalkingPhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  // The killer may be null; findTarget then finds nobody and attacks go without a target.
  killer = static_cast<eEnemyKiller*>(actor->findGadget(&eClassTable::record(eClassRow::eEnemyKiller)));
}

bool eWalkingPhysics::status(const eString& name, eRefCounter* argument) {
  if (name == "motionFast") return true;
  if (name == "motionStand") return false;
  // velocityRange is 1 after a step driven by the stick and 0 after a coasting one.
  if (name == "velocityRangeStand") return velocityRange == 0;
  if (name == "velocityRangeFast") return velocityRange == 1;
  return eBasePhysics::status(name, argument);
}

void eWalkingPhysics::restart() {
  reset();
  speed = easeTime = 0;
  velocityRange = 1;
  attackEntered = false;
  attackTarget = nullptr;
}

void eWalkingPhysics::resetSpeedMemory() {
  const ePoint3& v = history->motionV;
  speed = std::sqrt(v.x * v.x + v.y * v.y);
}

// Fixes the attack direction once, from the stick if it is deflected and from the current facing
// otherwise, so later stick movement does not bend the lunge. Clearing the target makes the next
// attack step search anew.
void eWalkingPhysics::enterAttacking() {
  if (pad && pad->isStickDeflected()) {
    const ePoint3& stick = pad->getStickVector();
    attackRotation = pad->getStickRotationInCamera(stick.x, stick.y);
  } else {
    attackRotation = owner()->local().rot;
  }
  attackRotation.normalize();
  attackEntered = true;
  attackTarget = nullptr;
}

float eWalkingPhysics::stickScale() const {
  if (!pad) return 0;
  const float s = pad->getLeftStickLength(), d = pad->getDeadZone();
  // Rescales the deflection so that it starts from 0 at the edge of the dead zone: length 0.6 with
  // a dead zone of 0.2 gives 0.5. A dead zone of 1 or more would divide by zero or flip the sign,
  // hence the test.
  return s <= d || d >= 1 ? 0 : (s - d) / (1 - d);
}

// Picks the enemy best aligned with the stick or facing direction, not the nearest one: at 10
// degrees and distance 150 it beats one at 40 degrees and distance 50. The limit cosine is that of
// 75 degrees. Height counts for the reach but not for the angle.
Actor* eWalkingPhysics::findTarget() {
  if (!killer) return nullptr;
  eQuat facing = owner()->local().rot;
  if (pad && pad->isStickDeflected()) {
    const ePoint3& stick = pad->getStickVector();
    facing = pad->getStickRotationInCamera(stick.x, stick.y);
  }
  const ePoint3 f = facing.rotateVector(ePoint3{0, -1, 0});
  const ePoint3 forward = ePoint3{f.x, f.y, 0}.normalized();
  const ePoint3 hero = owner()->world().pos;
  Actor* best = nullptr;
  float bestCosine = TARGET_MIN_COSINE;
  for (Actor* enemy : killer->enemies()) {
    const ePoint3 d = enemy->world().pos - hero;
    if (d.length() >= TARGET_REACH) continue;
    const float cosine = std::clamp(ePoint3{d.x, d.y, 0}.normalized().dot(forward), -1.0f, 1.0f);
    if (cosine > bestCosine) {
      bestCosine = cosine;
      best = enemy;
    }
  }
  return best;
}

ePoint3 eWalkingPhysics::slopeMotion(const eQuat& heading, float distance) const {
  ePoint3 n = collisionAction.groundNormal;
  if (std::fabs(n.z) < COS_35) n = ePoint3{0, 0, 1};
  const ePoint3 forward = heading.rotateVector(ePoint3{0, -1, 0});
  // The double cross product projects the heading onto the ground plane.
  const ePoint3 along = n.cross(forward).cross(n).normalized();
  const ePoint3 flat = ePoint3{along.x, along.y, 0}.normalized();
  // The horizontal part keeps the full distance and only the height follows the slope: distance 10
  // up a 30 degree slope gives 10 across and 5 up.
  return ePoint3{flat.x * distance, flat.y * distance, along.z * distance};
}

ePoint3 eWalkingPhysics::computeMotion() {
  collisionAction.setAllowNegativeGroundAdjust(!history->isSwimming);
  const bool driven = pad && pad->isStickDeflected();
  eQuat target = startSRP.rot;
  if (driven) {
    const ePoint3& stick = pad->getStickVector();
    target = pad->getStickRotationInCamera(stick.x, stick.y);
  }
  // Measures the speed from the displacement actually built, so the next coasting step starts from
  // real movement rather than from the requested speed. The attack branch returns without it and
  // leaves speed alone.
  auto finish = [&]() {
    const ePoint3 d = newSRP.pos - startSRP.pos;
    history->motionV = dt > 0 ? d / dt : ePoint3{0, 0, 0};
    speed = std::sqrt(history->motionV.x * history->motionV.x + history->motionV.y * history->motionV.y);
    return d;
  };
  if (isAttack) {
    const ePoint3& v = history->motionV;
    // The first attack step carries on with the horizontal speed the hero brought along; later
    // steps use the length of the animation's displacement. Only the length matters, since the
    // direction comes from the attack rotation.
    const ePoint3 lunge = attackEntered ? ePoint3{0, -std::sqrt(v.x * v.x + v.y * v.y) * dt, 0} : animSRP.pos * newSRP.scale;
    newSRP.rot = turnTowards(attackRotation);
    newSRP.pos += newSRP.rot.rotateVector(ePoint3{0, -1, 0}) * lunge.length();
    applyVerticalForces();
    attackEntered = false;
    // The search repeats on each attack step until it succeeds; the target is then kept until the
    // next enterAttacking or restart.
    if (!attackTarget) attackTarget = findTarget();
    if (targetingToLastEnemy && attackTarget) {
      // The vector points from the enemy to the hero because the hero faces along -y: turning its
      // y axis away from the enemy makes it face the enemy.
      const ePoint3 away = owner()->world().pos - attackTarget->world().pos;
      newSRP.rot = turnTowards(yawQuat(std::atan2(away.x, away.y)));
    }
    const ePoint3 d = newSRP.pos - startSRP.pos;
    history->motionV = dt > 0 ? d / dt : ePoint3{0, 0, 0};
    return d;
  }
  newSRP.rot = turnTowards(target);
  float rate = 1, distance = 0;
  eQuat heading = newSRP.rot;
  if (driven && !doNotMove) {
    float scale = stickScale();
    float ease = 1;
    if (easeMaxTime > 0) {
      easeTime += dt;
      ease = easeInOut(std::clamp(easeTime / easeMaxTime, 0.0f, 1.0f), easeFrom, 0);
      scale *= ease;
    }
    velocityRange = 1;
    // Below slowModeStickRange the rate stays at minFastRate. With the defaults, a scale of 0.97
    // gives f = 0.02 / 0.05 = 0.4 and a rate of 0.88. The rate affects animation playback, not the
    // distance.
    const float f = slowModeStickRange < 1 ? std::max(0.0f, (scale - slowModeStickRange) / (1 - slowModeStickRange)) : 0;
    rate = minFastRate + (maxFastRate - minFastRate) * f;
    const ePoint3 a = startSRP.rot.rotateVector(ePoint3{0, -inertia * pad->getLeftStickLength(), 0});
    accelerate(a.x, a.y, a.z);
    speed = std::sqrt(history->motionV.x * history->motionV.x + history->motionV.y * history->motionV.y);
    distance = speed * dt * (easeMaxTime > 0 ? ease : 1);
    // The driven hero still moves along the heading it started the step with, while its body
    // already turns; coasting uses the new rotation.
    heading = startSRP.rot;
    if (debugGraphPage() == SPEED_GRAPH_PAGE && maxVelocityXY > 0 && dt > 0) {
      setDebugGraphChannel(0, "20.f*_velocityXY/_maxVelocityXY", 20.0f * speed / maxVelocityXY);
      setDebugGraphChannel(1, "20.f*distance/(dt*_maxVelocityXY)", 20.0f * distance / (dt * maxVelocityXY));
      setDebugGraphChannel(2, "20.f*stickScale", 20.0f * scale);
    }
  } else {
    velocityRange = 0;
    // Coasting also covers a deflected stick under doNotMove, so the hero can turn while it slows
    // down. At dt 1 a speed of 100 drops to 55.
    speed -= speed * COAST_DECAY * dt;
    distance = speed * dt;
    rate = animRate;
    easeTime = 0;
  }
  const ePoint3 step = slopeMotion(heading, distance);
  owner()->anim().setRate((pad ? pad->getSpeedFactor() : 1) * rate, 0);
  // From here on the displacement and velocity are measured from the previous world placement
  // instead of the step's own start.
  if (usePrevSRPToQuant) startSRP = owner()->previousWorld();
  if (history->isSwimming) swim(newSRP.pos);
  newSRP.pos += step;
  applyVerticalForces();
  return finish();
}

void eWalkingPhysics::swim(ePoint3& p) {
  collisionAction.setKindEntry(GIRAFFE_WATER, collisionAction.kindEntry(GIRAFFE_WATER) | eMaterialService::SWITCH_28 |
                                                  eMaterialService::SWITCH_29);
  // This is a reference into the motion history, so the changes to motionV below also change vz.
  float& vz = history->motionV.z;
  if (history->groundType() == 0 && vz < 0) vz = 0;
  // Drag grows with the square of the speed and carries its sign: vz -10 gives -1, and subtracting
  // that at dt 1 slows the descent to -9.
  ePoint3 drag{0, 0, (vz > 0 ? 1.0f : vz < 0 ? -1.0f : 0.0f) * WATER_DRAG * vz * vz};
  int32_t topCode, groundCode;
  ePoint3 top, ground, topNormal, groundNormal;
  if (!doNotMove) {
    history->traceGroundAndCeiling(topCode, top, topNormal, groundCode, ground, groundNormal, p, nullptr);
    // Out of the water or in water that is too shallow, the event is sent and the step ends
    // without buoyancy. With doNotMove set this exit is not taken.
    if (topCode != GIRAFFE_WATER || top.z - p.z < SHALLOW_WATER) {
      sendMsgByName(owner(), "swimOutOfWater");
      return;
    }
  } else {
    history->traceAround(topCode, top, groundCode, ground, p);
  }
  const float h = history->actorHeight;
  const float depth = top.z - p.z;
  float lift = 0;
  // Lift grows with the submerged part of the body and balances SINKING at two thirds of the
  // height (4.5 * 2/3 = 3). From full depth on it stays 0 and the hero sinks.
  if (topCode == GIRAFFE_WATER && depth < h && h > 0) {
    const float w = depth / h;
    lift = MAX_LIFT * w;
    drag = drag * (vz >= 0 ? (2 - w * w) * RISING_DRAG : w);
  }
  ePoint3 buoyancy{0, 0, lift - SINKING};
  const eBlendSlot& slot = owner()->anim().newestSlot();
  const float length = slot.intervalEnd - slot.intervalStart;
  float g = 0;
  if (length > 0) {
    const float x = slot.inTime / length;
    const float window = BOB_START / length;
    // A cosine pulse that fades out after the start of the animation interval and swells again
    // towards its end. With a length of 40 it falls from 1 to 0 over the first 5 and climbs back
    // from 35 to 40, so it joins smoothly across a loop.
    if (x > 0 && x < window) g = (std::cos(x * PI / window) + 1) / 2;
    else if (x > BOB_END / length && x < 1) g = (std::cos((x - 1) * PI / window) + 1) / 2;
  }
  const float stick = pad ? pad->getLeftStickLength() : 0;
  const float k = stick > STICK_IDLE && !doNotMove ? BOB_DRIVEN : BOB_IDLE;
  buoyancy.z += g * k * lift;
  const float before = vz;
  history->motionV += buoyancy * dt;
  history->motionV -= drag * dt;
  // A velocity that changes sign is stopped at 0 first, which damps jitter around the balance
  // depth.
  if ((before > 0 && vz < 0) || (before < 0 && vz > 0)) vz = 0;
  if (stick <= STICK_IDLE && !doNotMove && depth > h)
    p += history->motionV * dt;
  else
    p.z += dt * vz;
}
