/*
 * Holds a pushable object on behalf of the hero and moves the two as a pair. tryAttach picks the
 * object and the side to hold, computeMotion first eases the hero into place and then turns the
 * stick, slope and friction into a shared velocity, and placePair writes both positions if the
 * object fits. The hero's own collision runs inside move(), which afterwards calls
 * keepPairTogether to settle any difference. A wish to let go is only noted in detachRequested
 * during the step and carried out in syncHistory. With no object held, eWalkingPhysics does the
 * work.
 */
#include "hero/PushPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/input/FrameState.h"
#include "engine/input/PadGadget.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "hero/PowerUpManager.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(ePushPhysics, ePushPhysics, &ePushPhysics::handleClassMsg)

namespace {
constexpr float PI = 3.14159265f;
constexpr float DEGREES = 57.29578f;
constexpr float GRAVITY_Z = -1;

// Brings an angle in radians into -PI..PI, so that a difference of two headings gives the short
// way round: 3.5 becomes about -2.78.
float wrapPi(float a) {
  while (a > PI) a -= 2 * PI;
  while (a < -PI) a += 2 * PI;
  return a;
}

eQuat yawRotation(float heading) {
  eQuat q;
  q.setAxisAngle(0, 0, 1, heading);
  return q;
}

// The rotation about z that turns the actor's forward axis (0, -1, 0) onto the horizontal of d.
eQuat facing(const ePoint3& d) { return yawRotation(std::atan2(-d.x, -d.y)); }

ePoint3 horizontal(const ePoint3& v) { return ePoint3{v.x, v.y, 0}; }
}  // namespace

int ePushPhysics::handleClassMsg(eObject* object, eMsg* msg) {
  using P = ePushPhysics;
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumEvent("pushableObjectDetached", nullptr);
    e->enumMessage("link", nullptr);
    e->enumMessage("detachFromObject", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("holdOfs", offsetof(P, holdOfs), 60);
    e->enumFloatProp("correctionTime", offsetof(P, correctionTime), 0);
    e->enumBoolProp("interpRot", offsetof(P, interpRot), false);
#pragma GCC diagnostic pop
    // The velocity is kept in radians; scripts receive degrees.
    e->enumSimpleProc(
        "getLocalAngularVel",
        [](eObject* o, ScriptCell) { return cellFromFloat(static_cast<P*>(o)->angularVelocity * DEGREES); },
        staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc(
        "getLocalLinearVel",
        [](eObject* o, ScriptCell) { return cellFromFloat(static_cast<P*>(o)->_wVelocity.length()); },
        staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc(
        "canDetachByJumping",
        [](eObject* o, ScriptCell) {
          const P* p = static_cast<P*>(o);
          return ScriptCell(p->pushed && p->pushed->canDetachByJumping());
        },
        staticTypeInfo(), nativeSignature(TYPE_BOOL));
    return eWalkingPhysics::handleClassMsg(object, msg);
  }
  if (object && object->isKindOf<ePushPhysics>()) {
    P* p = static_cast<P*>(object);
    // tryAttach has chosen and checked the object by setting pushed; startPush is called on it
    // when this message arrives. With nothing held the message is still answered as handled.
    if (msg->is("link")) {
      if (p->pushed) p->pushed->startPush(p);
      return 1;
    }
    if (msg->is("detachFromObject")) return p->detach(), 1;
  }
  return eWalkingPhysics::handleClassMsg(object, msg);
}

// Leaves a plain pointer to this gadget in the hero's manager, which must therefore be a gadget of
// the same actor.
void ePushPhysics::begin(Actor* actor, State* state) {
  eWalkingPhysics::begin(actor, state);
  auto* m = static_cast<ePowerUpManager*>(actor->findGadget(ePowerUpManager::staticTypeInfo()));
  if (!m) error("need ePowerUpManager...");
  m->pushPhysics = this;
}

// Forgets the object directly: unlike detach(), this calls no endPush and sends no
// pushableObjectDetached.
void ePushPhysics::restart() {
  eWalkingPhysics::restart();
  lastStickAngle = 0;
  pushed = nullptr;
  detachRequested = pushStartedSent = stickWasActive = angleWrapped = pairPlaced = false;
}

// While an object is held the hero's collision has to ignore it, or the hero would be stopped by
// the thing it is pushing. The ignored node goes back to the hero itself straight after the move.
void ePushPhysics::move() {
  collisionAction.setIgnoredNode(pushed ? static_cast<eNode*>(pushed->owner()) : owner());
  ePhysics::move();
  collisionAction.setIgnoredNode(owner());
  if (pairPlaced) keepPairTogether();
}

// Runs after the hero's collision. If the planned motion was 10 along x and the hero got 6, the
// shortfall is -4 along x, and the object and _woffset are both moved back by 4. Height is left
// out of the comparison.
void ePushPhysics::keepPairTogether() {
  pairPlaced = false;
  if (!pushed || !pushed->owner()) return;
  Actor* obj = pushed->owner();
  // Where the hero's own collision left it short of (or past) its step, the object goes only as far as the hero.
  const ePoint3 shortfall = horizontal(newSRP.pos - startSRP.pos - motion);
  if (shortfall.length() <= PAIR_TOLERANCE) return;
  const ePoint3 from = obj->world().pos;
  // A true answer means the way is blocked, so the object is shifted only when the correction
  // itself is free.
  if (!pushed->testMoveCollision(from.x, from.y, from.z, shortfall.x, shortfall.y, 0, ePushableObject::MOVE_EXCLUDE_MASK)) {
    pushed->setPosition(from + shortfall, obj->world().rot);
    _woffset = _woffset + shortfall;
    return;
  }
  // The object cannot follow the correction, so the whole step is undone: the hero returns to its
  // start, the object to objectStart, and _woffset is derived again from the two.
  newSRP.pos = startSRP.pos;
  if (history) history->motionV = ePoint3{0, 0, 0};
  pushed->setPosition(objectStart, obj->world().rot);
  _woffset = objectStart - holdVector;
}

// The object is released here and not where the wish arises, because computeMotion goes on using
// pushed after setting detachRequested.
void ePushPhysics::syncHistory() {
  eWalkingPhysics::syncHistory();
  if (detachRequested) detach();
}

// Sets pushed early because computeHoldPosition reads it; the later failure exits put it back to
// null. A true answer means the easing phase is prepared and starts with the next computeMotion.
bool ePushPhysics::tryAttach(ePushableObject* object) {
  Actor* hero = owner();
  if (!object || !object->owner() || !hero) return false;
  pushed = object;
  Actor* obj = object->owner();
  const ePoint3 forward = hero->world().rot.rotateVector(ePoint3{0, -1, 0});
  const ePoint3 toObject = horizontal(obj->world().pos - hero->world().pos);
  // Both headings use the same swapped atan2 order, so their difference is still right up to its
  // sign, which fabs drops. Headings of 170 and -170 degrees differ by 340, wrapped to 20, and
  // pass the limit of 30.
  const float angle = std::fabs(wrapPi(std::atan2(toObject.x, toObject.y) - std::atan2(forward.x, forward.y)));
  // With the default holdOfs of 60, an object holdOfs of 20 and a radius of 40, the hero may stand
  // up to 240 away.
  const float reach = ATTACH_REACH * (object->holdOfs() + holdOfs + object->cylinderR());
  if (angle * DEGREES > FACING_DEGREES || std::fabs(obj->world().pos.z - hero->world().pos.z) > MAX_HEIGHT_DIFFERENCE ||
      toObject.length() > reach) {
    pushed = nullptr;
    return false;
  }
  const int handles = object->numHandles();
  bool side2 = false;
  if (handles < 1) {
    _lPushingDir = ePoint3{0, -1, 0};
  } else {
    // The number of handles opens the sides in the order -y, +y, -x, +x. The search follows the
    // array order instead, and the first side that passes both tests wins, even if a later one
    // faces the hero better.
    struct Side {
      ePoint3 local;
      bool allowed;
    } sides[] = {{{0, 1, 0}, handles > 1}, {{0, -1, 0}, handles > 0}, {{1, 0, 0}, handles > 3}, {{-1, 0, 0}, handles > 2}};
    bool found = false;
    for (const Side& s : sides) {
      if (!s.allowed) continue;
      const ePoint3 axis = obj->world().rot.rotateVector(s.local);
      if (axis.dot(forward) <= ATTACH_COSINE) continue;
      // Lateral is how far the hero stands sideways from the object's centre, compared with two
      // grip offsets. With offsets -30 and 30 and a limit of 10, a lateral of 25 misses the first
      // by 55 and fits the second by 5. If both fit, the first is taken.
      const ePoint3 across{-axis.y, axis.x, 0};
      const float lateral = across.dot(hero->world().pos - obj->world().pos);
      const bool fits1 = std::fabs(lateral - object->sideOffset1()) <= object->sideLimit();
      const bool fits2 = std::fabs(lateral - object->sideOffset2()) <= object->sideLimit();
      if (!fits1 && !fits2) continue;
      side2 = !fits1;
      _lPushingDir = s.local;
      holdRotation = facing(axis);
      found = true;
      break;
    }
    if (!found) {
      pushed = nullptr;
      return false;
    }
  }
  // Must be stored before computeHoldPosition runs, which reads it back to choose the grip offset.
  object->setSide2Chosen(side2);
  if (!object->checkHeroAlignment(forward, obj->world().rot.rotateVector(_lPushingDir), *this)) {
    pushed = nullptr;
    return false;
  }
  if (handles < 1) computeHoldPosition(hero->world().rot);
  // The way left to the holding position, measured once; the height is dropped so that easing does
  // not lift or lower the hero.
  attachMove = _woffset - hero->local().pos;
  attachMove.z = 0;
  attachRotation = hero->world().rot;
  attachTime = 0;
  attachProgress = ePoint3{0, 0, 0};
  _wVelocity = ePoint3{0, 0, 0};
  return true;
}

// With handles the direction follows the object's rotation, so the hero goes to a fixed side;
// without them it follows the given rotation, so the object is held from where the hero faces it.
void ePushPhysics::computeHoldPosition(const eQuat& rotation) {
  if (!pushed || !pushed->owner()) return;
  Actor* obj = pushed->owner();
  const eQuat r = pushed->numHandles() > 0 ? obj->world().rot : rotation;
  const ePoint3 dir = r.rotateVector(_lPushingDir);
  const ePoint3 side{-dir.y, dir.x, 0};
  holdDistance = pushed->holdOfs() + holdOfs + pushed->cylinderR();
  const float offset = pushed->isSide2Choosen() ? pushed->sideOffset2() : pushed->sideOffset1();
  // Points from the hero to the object. With dir (0, -1, 0), distance 120 and offset 10 it is (10,
  // -120, 0), so for an object at the origin the hero belongs at (-10, 120, 0).
  holdVector = dir * holdDistance + side * offset;
  _woffset = obj->world().pos - holdVector;
  const ePoint3 back = holdVector * -1;
  holdAngle = PI / 2 - std::atan2(back.x, back.y);
  objectCorrection = ePoint3{0, 0, obj->world().pos.z - (owner() ? owner()->world().pos.z : 0)};
}

// Does nothing when no object is held, so repeated calls are harmless. The pointer is cleared
// after endPush but before the event, so handlers of pushableObjectDetached already find the hero
// free.
void ePushPhysics::detach() {
  if (!pushed) return;
  collisionAction.setIgnoredNode(owner());
  pushed->endPush(this);
  pushed = nullptr;
  detachRequested = stickWasActive = angleWrapped = false;
  if (owner()) sendMsgByName(owner(), "pushableObjectDetached");
}

ePoint3 ePushPhysics::applyFriction(const ePoint3& velocity, float dt, bool* reversed) {
  const float L = velocity.length();
  if (reversed) *reversed = false;
  if (L <= 0) return ePoint3{0, 0, 0};
  // The loss of speed is dt * (1 + 0.05 * L) along the velocity: at speed 20 and dt 0.1 it is 0.2,
  // leaving 19.8. If the loss exceeds the speed the result would point backwards, and zero is
  // returned instead.
  const ePoint3 v = velocity - velocity * (dt * (FRICTION_BASE + FRICTION_PER_SPEED * L) / L);
  if (v.dot(velocity) < 0) {
    if (reversed) *reversed = true;
    return ePoint3{0, 0, 0};
  }
  // Speeds under 0.1 count as standing, so the pair comes to rest instead of creeping.
  return v.dot(v) < MIN_SQUARED_SPEED ? ePoint3{0, 0, 0} : v;
}

// With dt 1, a hold at 170 degrees and a stick at -170, the short way is +20, cut to +2, giving
// 172. A dt of zero yields no turn and avoids the division.
float ePushPhysics::orbit(float stickAngle, float dt) {
  const float limit = dt * MAX_TURN_DEGREES / DEGREES;
  const float delta = std::clamp(wrapPi(stickAngle - holdAngle), -limit, limit);
  angularVelocity = dt > 0 ? delta / dt : 0;
  holdAngle = wrapPi(holdAngle + delta);
  return delta;
}

ePoint3 ePushPhysics::handleDirection() const {
  return pushed && pushed->owner() ? pushed->owner()->world().rot.rotateVector(_lPushingDir) : _lPushingDir;
}

// Tests the object's move before anything is written. On success the hero's and the object's new
// positions are set together and pairPlaced tells move() to compare them with the hero's
// collision; on refusal the flag stays false and the hero stays at its start.
ePoint3 ePushPhysics::placePair(const ePoint3& heroTarget, const ePoint3& objectTarget, const eQuat& objectRotation) {
  Actor* obj = pushed->owner();
  const ePoint3 step = heroTarget - startSRP.pos;
  auto fits = [&](const ePoint3& target) {
    const ePoint3 d = target - obj->world().pos;
    return !pushed->testMoveCollision(obj->world().pos.x, obj->world().pos.y, obj->world().pos.z, d.x, d.y, d.z,
                                      ePushableObject::MOVE_EXCLUDE_MASK);
  };
  auto apply = [&](const ePoint3& target) {
    newSRP.pos = heroTarget;
    if (history && dt > 0) history->motionV = step / dt;
    pushed->setPosition(target, objectRotation);
    pairPlaced = true;
    return step;
  };
  if (fits(objectTarget)) return apply(objectTarget);
  // If the object fits where it stands, the blocked move is tried once more at 20 times its
  // length, so a step of 0.5 is tested as 10. The hero's step keeps its normal length.
  if (fits(obj->world().pos)) {
    printf("ok 2\n");
    const ePoint3 further = obj->world().pos + (objectTarget - obj->world().pos) * RETRY_FACTOR;
    if (fits(further)) {
      printf("ok 3\n");
      return apply(further);
    }
  }
  printf(" reject end\n");
  newSRP.pos = startSRP.pos;
  if (history) history->motionV = ePoint3{0, 0, 0};
  return ePoint3{0, 0, 0};
}

// One step of the pair: ground under the object, then either easing or pushing. The order matters,
// as the force needs the normal and placePair needs the final velocity.
ePoint3 ePushPhysics::computeMotion() {
  pairPlaced = false;
  if (!pushed || !pushed->owner() || !owner()) return eWalkingPhysics::computeMotion();
  Actor* obj = pushed->owner();
  if (history) {
    int32_t ceilType = 0, groundType = 0;
    ePoint3 ceilPoint, ceilNormal, groundPoint, normal{0, 0, 1};
    history->traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, normal, obj->world().pos, obj);
    // The slope force expects a normal that points up, so a downward one is flipped and a zero one
    // is replaced by flat ground.
    groundNormal = normal.z < 0 ? normal * -1 : normal;
    if (groundNormal.length() == 0) groundNormal = ePoint3{0, 0, 1};
  }
  dt = eScene::current() ? eScene::current()->lastStep() : dt;
  angularVelocity = 0;
  // While easing, the stick is not read and the object is not moved. With the default
  // correctionTime of 0 a single step with t = 1 covers the whole way.
  if (attachTime <= correctionTime) {
    attachTime += dt;
    const float t = attachTime > correctionTime || correctionTime <= 0 ? 1 : easeInOut(attachTime / correctionTime, 0, 1);
    newSRP.rot = interpRot ? eQuat::slerp(attachRotation, holdRotation, t) : holdRotation;
    const ePoint3 d = attachMove * t;
    // Takes the difference to the progress already made, so the steps add up to attachMove: for a
    // way of 40, going from t 0.25 to 0.5 moves the hero by 10.
    const ePoint3 step = d - attachProgress;
    newSRP.pos = startSRP.pos + step;
    attachProgress = d;
    if (history && dt > 0) history->motionV = step / dt;
    return step;
  }
  float s = pad ? pad->getLeftStickLength() : 0;
  if (!useAnalog && s > 0) s = 1;
  newSRP.rot = startSRP.rot;
  ePoint3 dir{0, -1, 0};
  float angle = 0;
  if (pad) {
    const ePoint3& stick = pad->getStickVector();
    const eQuat r = pad->getStickRotationInCamera(stick.x, stick.y);
    dir = r.rotateVector(ePoint3{0, -1, 0});
    angle = r.getHeading();
  }
  const bool active = s > 0;
  // Keeps the angle continuous across the half turn. After 170 degrees, a new -170 becomes 190, so
  // the blend below travels 20 degrees and not 340 the other way.
  if ((angle > 0) != (lastStickAngle > 0) && std::fabs(angle) > PI / 2 && std::fabs(lastStickAngle) > PI / 2) {
    angle += angle < 0 ? 2 * PI : -2 * PI;
    angleWrapped = true;
  }
  // Covers dt / 16 of the way to the new angle; a stick just pushed from rest counts at once. dir
  // is not smoothed, so the force follows the raw stick.
  if (active && stickWasActive) angle = lastStickAngle + (angle - lastStickAngle) * (dt / STICK_BLEND_TIME);
  if (pushed->autoContinue()) {
    if (pushed->numHandles() == 0) {
      printf("WARNING: canPushInAnyDirection(): _numHandles=0 && _autoContinue=true: NOT SUPPORTED. TODO: _lPushingDir = "
             "???? _woffset.normalize() or sth like this.\n");
      const ePoint3 h = horizontal(holdVector);
      if (h.length() > 0) _lPushingDir = obj->world().rot.inverse().rotateVector(h * (1 / h.length()));
    }
    const ePoint3 stickDir = dir;
    dir = handleDirection();
    // An object that continues by itself waits until the stick first points along its handle. If
    // it answers pushStarted, this step stands still. From then on s is 1, and letting go of the
    // stick no longer stops the push.
    if (active && !pushStartedSent && !pushed->disableMoving() && dir.dot(stickDir) > 0) {
      pushStartedSent = true;
      if (sendMsgByName(obj, "pushStarted") >= 0) return ePoint3{0, 0, 0};
    }
    if (!pushStartedSent) return ePoint3{0, 0, 0};
    s = 1;
  }
  const float k = INPUT_STRENGTH * s;
  if (pushed->canRotate() && !pushed->isWallResponse() && active) {
    orbit(angle, dt);
    holdVector = ePoint3{-holdDistance * std::sin(holdAngle), -holdDistance * std::cos(holdAngle), holdVector.z};
    newSRP.rot = facing(horizontal(holdVector));
  }
  // The hero keeps its holding distance from wherever the object now stands, also when something else (another
  // holder, the object's own slide, moving ground) moved it since the hero's last step.
  objectStart = obj->world().pos;
  ePoint3 heroTarget = objectStart - holdVector;
  // The holding vector fixes only the horizontal place; the hero keeps its own height.
  heroTarget.z = startSRP.pos.z;
  lastStickAngle = angle;
  stickWasActive = active;
  const ePoint3 gravity{0, 0, GRAVITY_Z};
  // Gravity along the ground, scaled by how level it is. Flat ground gives zero; a normal of
  // (0.707, 0, 0.707) gives about (0.354, 0, -0.354).
  const ePoint3 slope = (gravity - groundNormal * gravity.dot(groundNormal)) * groundNormal.z;
  ePoint3 force = slope;
  if (!pushed->canRotate()) {
    force = dir * k + slope;
  } else if (active) {
    // An object that can turn is pushed only by the part of the stick that points at it. At a
    // cosine below -0.9, more than about 154 degrees away, the hero is pulling off and asks to let
    // go.
    const ePoint3 towards = horizontal(obj->world().pos - startSRP.pos);
    const float f = towards.length() > 0 ? dir.dot(towards * (1 / towards.length())) : 0;
    if (f > 0) force = dir * (k * f) + slope;
    if (f < DETACH_COSINE) detachRequested = true;
  }
  _wVelocity = _wVelocity + force * dt;
  // Handles allow movement along one axis, so the velocity is reduced to its signed speed there:
  // positive pushes, negative drags. Speeds under 0.1 are zeroed in each step, so starting from
  // rest takes a gain of at least 0.1 in one step.
  if (pushed->numHandles() > 0) {
    const ePoint3 handle = handleDirection();
    float v = _wVelocity.dot(handle);
    if (std::fabs(v) < MIN_HANDLE_SPEED) v = 0;
    if ((v > 0 && !pushed->canPush()) || (v < 0 && !pushed->canDrag())) {
      detachRequested = true;
      v = 0;
    }
    if (pushed->disableMoving()) v = 0;
    _wVelocity = handle * v;
  }
  bool reversed = false;
  _wVelocity = applyFriction(_wVelocity, dt, &reversed);
  static bool s_toldReversal = false;
  if (reversed && !s_toldReversal) {
    printf("ONCE: PushPhysics: wFrictionForce integration - velocity sign changed.\n");
    s_toldReversal = true;
  }
  ePoint3 step = _wVelocity * dt;
  // The object sounds while a pair moves it.
  pushed->notePushStep(!step.isZero());
  const float degreesPerStep = 2 * angularVelocity * DEGREES;
  // Standing still gives 0.5, a speed of 10 without turning gives 1.5.
  animRate = std::sqrt(_wVelocity.dot(_wVelocity) + degreesPerStep * degreesPerStep) * 0.5f / 5 + 0.5f;
  // On this step's animation, not only from the next step's start.
  owner()->anim().setRate(animRate, 0);
  if (debugGraphPage() == SPEED_GRAPH_PAGE) {
    const float planeSpeed = ePoint3{_wVelocity.x, _wVelocity.y, 0}.length();
    setDebugGraphChannel(0, "5.f * length2D(_wVelocity) + 30.f", 5.0f * planeSpeed + 30.0f);
    setDebugGraphChannel(1, "80.f - 20.f * (_wVelocity.norm() == 0.f)", _wVelocity.isZero() ? 60.0f : 80.0f);
    setDebugGraphChannel(2, "50.f * animRate", 50.0f * animRate);
  }
  if (eTransform* arrow = pushed->arrow()) {
    if (active) {
      eSRP srp = arrow->local();
      // The arrow's rotation is local, so the object's heading is taken off: a stick at 90 degrees
      // on an object at 30 gives 60.
      srp.rot = yawRotation(angle - obj->world().rot.getHeading());
      arrow->setSRP(srp);
      arrow->setFlags(eNode::SHOWN);
    } else {
      arrow->clearFlags(eNode::SHOWN);
    }
  }
  if (pushed->takeEndPtFromAnim()) {
    // Shortens the last step to the distance left: a step of 5 with 2 remaining is scaled by 0.4.
    // Lengths alone are compared, not directions.
    const ePoint3 remaining = pushed->endPoint() - obj->world().pos;
    if (remaining.length() < step.length()) {
      const float L = step.length();
      if (L > 0) step = step * (remaining.length() / L);
      pushed->setEndReached(true);
    }
  }
  // The object's move starts where it stands, so that it is never drawn back toward a place it did not stay at.
  const ePoint3 asked = objectStart + step;
  ePoint3 objectTarget = asked;
  pushed->computePushMove(objectStart, objectTarget, dt, _wVelocity);
  // Records what computePushMove changed. The hero's target does not include it; the next step
  // picks it up by measuring from the object's real position.
  objectCorrection = objectTarget - asked;
  eQuat objectRotation = obj->world().rot;
  if (!pushed->canRotate() && !pushed->takeEndPtFromAnim()) {
    const ePoint3 up = objectRotation.rotateVector(ePoint3{0, 0, 1});
    const ePoint3 axis = up.cross(groundNormal);
    const float sine = axis.length();
    // Nearly parallel vectors give no usable axis and would divide by almost zero. The min guards
    // asin against rounding above 1.
    if (sine > 1e-6f) {
      eQuat tilt;
      tilt.setAxisAngle(axis.x / sine, axis.y / sine, axis.z / sine, std::asin(std::min(sine, 1.0f)));
      // Takes a tenth of the remaining tilt per step, so the object leans into a slope gradually.
      objectRotation = eQuat::slerp(objectRotation, objectRotation * tilt, GROUND_TILT);
    }
  }
  _woffset = heroTarget + step;
  return placePair(heroTarget + step, objectTarget, objectRotation);
}
