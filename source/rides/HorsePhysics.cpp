/*
 * Moves a ridden horse through each frame and offers its state to scripts. computeMotion splits
 * the frame into sub-steps, and each subStep turns input, ground and collisions into a new
 * velocity and pose. The velocity lives in history->motionV and carries over between sub-steps,
 * while startSRP and newSRP carry the pose. Touch messages record the actors that the next
 * sub-steps react to, and script calls set flags that switch subStep to a finish run or stop the
 * ride. restart must run after begin has looked up the spline, since it aligns the horse with it.
 */
#include "rides/HorsePhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/splineParamSearch.h"
#include "hero/History.h"
#include "net/splitscreen/theMPGame.h"
#include "rides/railway/railMaths.h"
#include "rides/rideNodes.h"
#include "session/LevelList.h"

E_IMPLEMENT_TABLE_CLASS(eHorsePhysics, eHorsePhysics, &eHorsePhysics::handleClassMsg)

namespace {
constexpr float RADIANS_TO_DEGREES = 57.295776f;
constexpr float FINISH_NEAR = 2100, FINISH_SPEED = 40, FINISH_SLOW_SPEED = 1, FINISH_HEADING_LIMIT = 5;
constexpr float FINISH_APPROACH = 100, FINISH_APPROACH_RATE = 50, FINISH_STOP_SPEED = 5;
constexpr float FINISH_OVERSPEED_DRAG = 0.4f, FINISH_GRAVITY = 3;
constexpr float KNOCK_DOWN_COSINE = 0.8f;
constexpr float DRIFT_LIMIT_DEGREES = 20;
constexpr float DRIFT_ZERO = 0.001f;
constexpr float HEAD_ON_SPEED = 5, HEAD_ON_COSINE = 0.8f, HIT_SPEED = 20;
constexpr float SLIDE_HIT_MOMENTUM = 0.01f, SLIDE_HIT_SPEED = 1;
constexpr float FLAT_DIRECTION = 0.001f;

eHorsePhysics* self(eObject* object) { return static_cast<eHorsePhysics*>(object); }

ScriptCell nativeEnterJump(eObject* o, ScriptCell) {
  self(o)->enterJump();
  return 0;
}
ScriptCell nativeGetLocVelocityY(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getLocVelocityY()); }
ScriptCell nativeGetLocVelocityX(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getLocVelocityX()); }
ScriptCell nativeIsBraking(eObject* o, ScriptCell) { return cellFromInt(self(o)->braking); }
ScriptCell nativeIsDeath(eObject* o, ScriptCell) { return cellFromInt(self(o)->dead); }
// Reports the contact flag that subStep sets for a wall ahead, a head-on stop or a facing hit; the
// direction of travel is not looked at.
ScriptCell nativeIsMovingBack(eObject* o, ScriptCell) { return cellFromInt(self(o)->inContact); }
ScriptCell nativeRespawnAtPos(eObject* o, ScriptCell) {
  self(o)->respawnAtPos();
  return 0;
}
// Not a mere query: it switches subStep to the finish run, where player input no longer counts.
ScriptCell nativeLastRingTouched(eObject* o, ScriptCell) {
  self(o)->finishing = true;
  return cellFromInt(1);
}
// Also changes state: with stopped set, computeMotion keeps the pose unchanged until restart
// clears the flag.
ScriptCell nativeIsDolina(eObject* o, ScriptCell) {
  self(o)->stopped = true;
  return cellFromInt(1);
}

// The message may carry a node deep inside an actor, so the parents are climbed to the nearest
// Actor. Payloads that are not nodes, or have no actor above them, are ignored.
int onHorseTouch(eObject* receiver, eMsg* msg) {
  eRefCounter* payload = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  if (payload && payload->isKindOf<eNode>())
    for (eNode* n = static_cast<eNode*>(payload); n; n = n->parent())
      if (n->isKindOf<Actor>()) {
        self(receiver)->onTouch(static_cast<Actor*>(n));
        break;
      }
  return -1;
}

ePoint3 flat(const ePoint3& v) { return {v.x, v.y, 0}; }
float flatLength(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
}  // namespace

int eHorsePhysics::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    const uint32_t none = nativeSignature(TYPE_VOID), floatResult = nativeSignature(TYPE_FLOAT),
                   boolResult = nativeSignature(TYPE_BOOL);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumSimpleProc("enterJump", &nativeEnterJump, type, none);
    e->enumSimpleProc("getLocVelocityY", &nativeGetLocVelocityY, type, floatResult);
    e->enumSimpleProc("getLocVelocityX", &nativeGetLocVelocityX, type, floatResult);
    e->enumSimpleProc("isBraking", &nativeIsBraking, type, boolResult);
    e->enumSimpleProc("isDeath", &nativeIsDeath, type, boolResult);
    e->enumSimpleProc("isMovingBack", &nativeIsMovingBack, type, boolResult);
    e->enumBoolProp("useSpline", offsetof(eHorsePhysics, useSpline), false);
    e->enumSimpleProc("respawnAtPos", &nativeRespawnAtPos, type, none);
    for (const char* event : {"respawn", "horseWhich", "koniec", "normalHit", "slideHit"}) e->enumEvent(event, nullptr);
    e->enumBoolProp("isSpeedUp", offsetof(eHorsePhysics, isSpeedUp), false);
#pragma GCC diagnostic pop
    e->enumSimpleProc("lastRingTouched", &nativeLastRingTouched, type, boolResult);
    e->enumSimpleProc("isDolina", &nativeIsDolina, type, boolResult);
  }
  return eWalkingPhysics::handleClassMsg(object, msg);
}

void eHorsePhysics::begin(Actor* actor, State* state) {
  eWalkingPhysics::begin(actor, state);
  eScene* scene = eScene::current();
  splineNode = useSpline && scene ? static_cast<eBezierSplineNode*>(findNodeByNameAndType(
                                        scene, eString(COURSE_SPLINE), eBezierSplineNode::staticTypeInfo()))
                                  : nullptr;
  actor->registerMsgHandler(this, &onHorseTouch, "touch", eNode::staticTypeInfo());
  camera = static_cast<eTransform*>(findNodeByNameAndType(actor, eString(CAMERA_NODE), eTransform::staticTypeInfo()));
  if (camera) cameraRest = camera->local().pos;
  finishPoint = scene ? findNode(scene, eString(FINISH_NODE)) : nullptr;
}

// The base restart runs first, then the multiplayer start position is set, and only then is the
// spline searched, because the search begins from the actor's final position.
void eHorsePhysics::restart() {
  eWalkingPhysics::restart();
  subSteps = 1;
  Actor* actor = owner();
  eMPGame& players = theMPGame();
  if (actor && theGame().isMPMode() && players.actorCount() > 0 && players.entry(0).actor) {
    Actor* first = players.entry(0).actor.get();
    const eSRP start = first->initialSRP();
    // Both sides are measured from the first player's initial pose, so the riders start next to
    // each other along its local x axis instead of at their own placements.
    const float side = actor == first ? MP_START_OFFSET : -MP_START_OFFSET;
    ePoint3 p = start.pos + start.rot.rotateVector(ePoint3{side, 0, 0});
    if (history) {
      int32_t ceilType, groundType;
      ePoint3 ceilPoint, ceilNormal, groundPoint, groundNormal;
      history->traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, groundNormal, p,
                                     nullptr);
      p.z = groundType != eHistory::NO_GROUND ? groundPoint.z : ceilPoint.z;
    }
    actor->setRotation(start.rot);
    actor->setPosition(p);
    actor->invalidateBound();
  }
  splineParam = 0;
  jumpRequest = braking = false;
  previousVelocity = {0, 0, 0};
  deathTime = 0;
  locomotive = coach = citizen = nullptr;
  driftAngle = driftRate = 0;
  dead = inContact = boosting = false;
  boostTime = bobRate = bobOffset = 0;
  wiiAngle = wiiRate = 0;
  finishing = finished = stopped = wiiMirror = onSwampWall = facingHit = false;
  if (splineNode && actor) {
    // The tangent at the closest spline point replaces any rotation set above, so the horse faces
    // along the course.
    findSplineParamClosest(splineParam, *splineNode, actor->world().pos, SPLINE_TOLERANCE, true, 0);
    splineTangent = splineNode->getWorldTangentAt(splineParam).normalized();
    actor->setRotation(eQuat::fromDirection(splineTangent));
    actor->invalidateBound();
  }
}

// The first actor touched under each name is kept until it is cleared: locomotive when a sub-step
// finds no collision push, citizen at the end of computeMotion, coach in restart.
void eHorsePhysics::onTouch(Actor* toucher) {
  if (!toucher || toucher == owner()) return;
  const eString& name = toucher->name();
  if (!locomotive && name == LOCOMOTIVE_NAME) locomotive = toucher;
  if (!coach && name == COACH_NAME) {
    coach = toucher;
    coachLastPosition = toucher->world().pos;
  }
  if (!citizen && name == CITIZEN_NAME) citizen = toucher;
}

// Turns forward speed into lift: a local y of -20 gives a local z of 20, unless MAX_JUMP_SPEED is
// lower. The request also makes the next normal sub-step use airModel even while the ground is
// still in reach.
void eHorsePhysics::enterJump() {
  jumpRequest = true;
  if (!history) return;
  const eQuat r = startSRP.rot;
  ePoint3 v = toLocal(r, history->motionV);
  v.z = std::min(std::fabs(v.y), MAX_JUMP_SPEED);
  history->motionV = r.rotateVector(v);
}

// Forward is local -y, so the sign is flipped to make forward speed positive.
float eHorsePhysics::getLocVelocityY() const { return history ? -toLocal(startSRP.rot, history->motionV).y : 0; }

// Returns the drift angle in degrees with its sign flipped, not a speed: 0.1 radians gives about
// -5.73.
float eHorsePhysics::getLocVelocityX() const { return driftAngle * -RADIANS_TO_DEGREES; }

// Puts the horse back at the pose subStep saved when the locomotive knocked it down, with velocity
// and turning rates at zero. Clearing dead lets subStep take the normal path again.
void eHorsePhysics::respawnAtPos() {
  if (history) {
    history->motionV = {0, 0, 0};
    history->yawRate = history->levelRates[0] = history->levelRates[1] = 0;
  }
  splineParam = 0;
  previousVelocity = {0, 0, 0};
  locomotive = nullptr;
  dead = inContact = boosting = false;
  deathTime = boostTime = bobRate = bobOffset = 0;
  if (Actor* actor = owner()) {
    actor->setRotation(respawnRotation);
    actor->invalidateBound();
    actor->setPosition(respawnPosition);
    actor->invalidateBound();
  }
}

// A step counts thirtieths of a second, so a step of 2 means 15 frames per second. A zero or
// negative step is treated as the fastest rate and gets one sub-step.
int eHorsePhysics::subStepsForStep(float step) {
  const float fps = step > 0 ? 30 / step : ONE_SUB_STEP_RATE;
  if (fps >= ONE_SUB_STEP_RATE) return 1;
  if (fps >= TWO_SUB_STEPS_RATE) return 2;
  if (fps >= THREE_SUB_STEPS_RATE) return 3;
  return MAX_SUB_STEPS;
}

ePoint3 eHorsePhysics::computeMotion() {
  eScene* scene = eScene::current();
  const float step = scene ? scene->lastStep() : dt;
  subSteps = subStepsForStep(step);
  // startSRP is advanced after each sub-step so that the next one continues from there. It is
  // restored at the end, and the result is the displacement over the whole frame.
  const eSRP saved = startSRP;
  const float h = step / float(subSteps);
  for (int i = 0; i < subSteps; ++i) {
    if (maxVelocityXY > MIN_RIDE_VELOCITY && !stopped && history)
      subStep(h);
    else
      newSRP = startSRP;
    startSRP = newSRP;
  }
  // Forgotten every frame, so a touched citizen suppresses the head-on test only for the motion
  // that follows the touch.
  citizen = nullptr;
  if (coach) coachLastPosition = coach->world().pos;
  startSRP = saved;
  return newSRP.pos - saved.pos;
}

void eHorsePhysics::subStep(float dt) {
  Actor* actor = owner();
  const eQuat R = startSRP.rot;
  const ePoint3 p = startSRP.pos;
  // A reference, so every change to v below is written to the history at once and survives the
  // early returns.
  ePoint3& v = history->motionV;
  newSRP = startSRP;

  if (locomotive) {
    const ePoint3 d = (p - locomotive->world().pos).normalized();
    const ePoint3 b = locomotive->world().rot.rotateVector(ePoint3{0, -1, 0});
    // d points from the locomotive to the horse and b along its forward axis. The limit of 0.8 is
    // about 37 degrees: straight ahead gives 1 and knocks down, 45 degrees to the side gives 0.71
    // and does not.
    if (d.dot(b) > KNOCK_DOWN_COSINE && !dead) {
      dead = true;
      respawnPosition = actor->local().pos;
      respawnRotation = actor->local().rot;
    }
  }

  const float r = probeRadius();
  // Lifting the centre by the radius plus PROBE_LIFT keeps the bottom of the sphere PROBE_LIFT
  // above the horse's origin.
  const ePoint3 probeCentre = p + actor->world().rot.rotateVector(ePoint3{0, 0, r + PROBE_LIFT});
  const ePoint3 push = groundProbe(r, r + PROBE_LIFT);
  const ePoint3 bodyCentre = p + R.rotateVector(ePoint3{0, 0, r + PROBE_LIFT});

  if (finishing) {
    if (finished) return;
    const ePoint3 toFinish = nodePosition(finishPoint, p) - p;
    const float D = toFinish.length();
    newSRP.rot = attitude(dt);
    const ePoint3 f = newSRP.rot.rotateVector(ePoint3{0, -1, 0}) * inertia;
    float heading = 0;
    if (flatLength(toFinish) > FLAT_DIRECTION)
      heading = eulerAnglesFromQuat(eQuat::fromDirection(toFinish) * quatConjugate(R)).e3 * RADIANS_TO_DEGREES;
    // Target speed. Far away it is 40, or 1 while the heading is more than 5 degrees off, so the
    // horse turns before it runs. Nearer, it falls with distance: 2100 gives 40, 350 gives 5, and
    // from 150 down it stays at 1.
    float E;
    if (D >= FINISH_NEAR)
      E = std::fabs(heading) > FINISH_HEADING_LIMIT ? FINISH_SLOW_SPEED : FINISH_SPEED;
    else
      E = std::max((D - FINISH_APPROACH) / FINISH_APPROACH_RATE, FINISH_SLOW_SPEED);
    // Chosen so that the drag s * s * k equals the thrust when s reaches E: with a thrust of 10
    // and E of 5, k is 0.4 and the drag at speed 5 is 10. E is at least 1, so the division is
    // defined.
    const float k = f.length() / (E * E);
    if (flatLength(push) > 0) collisionResponse(bodyCentre, push, r);
    const float s = flatLength(v);
    if (s > E)
      v = v - v * (FINISH_OVERSPEED_DRAG * dt);
    else
      v = v + (f - ePoint3{0, 0, FINISH_GRAVITY} - v.normalized() * (s * s * k)) * dt;
    const ePoint3 n = collisionAction.groundNormal;
    // For a unit normal this double cross product removes the part of v along n and leaves motion
    // along the ground.
    v = n.cross(v).cross(n);
    newSRP.pos = p + v * dt;
    // The distance test matters because a badly turned horse far away also has a target speed of
    // 1. Setting finished makes the event go out once, and later sub-steps return early with the
    // pose unchanged.
    if (E < FINISH_STOP_SPEED && !finished && D < FINISH_NEAR) {
      finished = true;
      sendMsgByName(actor, "koniec");
    }
    return;
  }

  // A dead horse takes no input and moves only as collisions push it. The push is turned into a
  // velocity first so that collisionResponse can correct it before the final position is computed.
  if (dead) {
    deathTime += dt;
    newSRP.pos = newSRP.pos + push;
    v = (newSRP.pos - p) / dt;
    collisionResponse(probeCentre, push, r);
    newSRP.pos = p + v * dt;
    return;
  }

  ePoint3 input = isWii ? wiiInput(dt) : stickInput(dt);
  speedUpInput(input, dt);
  // Input that points into the obstacle loses its part along the push normal, so the rider can
  // still steer along the surface.
  if (input.dot(push) <= 0 && push.length() > 0) {
    const ePoint3 n = push.normalized();
    input = input - n * input.dot(n);
  }
  // With a wall ahead only sideways input remains, and any boost ends.
  if (sensorMovingIntoWall) {
    ePoint3 local = toLocal(R, input);
    local.y = local.z = 0;
    input = R.rotateVector(local);
    boostTime = 0;
    boosting = false;
  }

  const bool onGround = history->groundType() != eHistory::NO_GROUND;
  if (!onGround || jumpRequest)
    airModel(input, dt);
  else
    groundModel(input, dt);

  // The new rotation must be known before the drift limit, which measures v in the turned frame.
  newSRP.rot = attitude(dt);

  ePoint3 local = toLocal(newSRP.rot, v);
  // Caps sideways speed at tan(20 degrees), about 0.364, of the forward speed: a local velocity of
  // x 8 and y -10 becomes x 3.64 and y -10.
  const float limit = std::tan(DRIFT_LIMIT_DEGREES / RADIANS_TO_DEGREES);
  if (std::fabs(std::atan2(local.x, std::fabs(local.y))) > DRIFT_LIMIT_DEGREES / RADIANS_TO_DEGREES) {
    local.x = std::fabs(local.x) < DRIFT_ZERO ? 0 : std::copysign(limit * std::fabs(local.y), local.x);
    v = newSRP.rot.rotateVector(local);
  }

  if (isBull) {
    const ePoint3 pushOut = collisionAction.push();
    const float momentum = pushOut.dot(v);
    // inContact still holds the previous sub-step's result here, so the event marks a new contact.
    // Moving this test below the update would break that.
    if (pushOut.length() > 0 && momentum < -SLIDE_HIT_MOMENTUM && std::fabs(momentum) > SLIDE_HIT_SPEED && !inContact)
      sendMsgByName(actor, "slideHit");
  }

  bool headOn = false;
  if (flatLength(push) > 0) {
    boostTime = 0;
    boosting = false;
    collisionResponse(bodyCentre, push, r);
    // Tested after the response: a horse left with little speed, and not moving away along the
    // push, has run straight into something. Swamp walls and citizens are exempt.
    if (flatLength(v) < HEAD_ON_SPEED && !onSwampWall && !citizen &&
        push.normalized().dot(v.normalized()) < HEAD_ON_COSINE)
      headOn = true;
  }

  if (sensorMovingIntoWall || headOn || facingHit) {
    // Sent only when contact begins and the horse is still fast, so leaning on a wall does not
    // repeat it. The speed must be read before v is zeroed below.
    if (!inContact && flatLength(v) > HIT_SPEED) sendMsgByName(actor, "normalHit");
    inContact = true;
  } else {
    inContact = false;
  }
  if (facingHit && !onSwampWall && !coach) v = {0, 0, 0};
  if (locomotive && collisionAction.push().length() == 0) locomotive = nullptr;

  newSRP.pos = p + v * dt;
  const ePoint3 secondCentre = newSRP.pos + newSRP.rot.rotateVector(ePoint3{0, 0, r + PROBE_LIFT});
  // Probes again at the new position to catch what this move ran into. Only the horizontal part
  // shifts the horse, leaving its height alone, while the response corrects v for the next
  // sub-step.
  const ePoint3 second = secondProbe(secondCentre, r);
  newSRP.pos = newSRP.pos + flat(second);
  collisionResponse(secondCentre, second, r);

  previousVelocity = v;
  jumpRequest = false;
}
