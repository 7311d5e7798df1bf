/*
 * Moves a cart that is pulled on a leash by a dog running along a track spline. begin() finds the
 * nodes, resetRide() clears the ride's state and launch() places the cart behind its dog. After
 * that computeMotion() runs once a frame: it tests the leash, sets the dog's speed, notes
 * checkpoints and advances the cart in sub-steps. A broken leash leads, after a delay, to a
 * "respawn" message, and respawnOnSpline() puts both back on the track. Pose is handed from
 * sub-step to sub-step through startSRP and newSRP.
 */
#include "rides/DogCartPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/gadgets/SplineWalk.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"
#include "engine/spline/splineParamSearch.h"
#include "hero/History.h"
#include "net/splitscreen/theMPGame.h"
#include "rides/DogCartSmycz.h"
#include "rides/railway/findRideTransform.h"
#include "rides/railway/railMaths.h"
#include "session/LevelList.h"

E_IMPLEMENT_TABLE_CLASS(eDogCartPhysics, eDogCartPhysics, &eDogCartPhysics::handleClassMsg)

namespace {
constexpr uint32_t ALL_VIEWS = 0xFFFFFFFFu;
// The first two act as accelerations: with the drag, a pull of 1.5 levels off at 1.5 / 0.002 = 750
// unless the cap in computeMotion() comes first.
constexpr float DOG_TARGET_SPEED = 1.5f, DOG_BACK_SPEED = -3, DOG_SPEED_DRAG = 0.002f;

eDogCartPhysics* self(eObject* object) { return static_cast<eDogCartPhysics*>(object); }

ScriptCell nativeSetVelocityXYExtra(eObject* o, ScriptCell x) {
  self(o)->velocityXYExtra = cellToFloat(x);
  return 0;
}
ScriptCell nativeGetLocVelocityY(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getLocVelocityY()); }
ScriptCell nativeGetVelocityXY(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getVelocityXY()); }
ScriptCell nativeGetVelocityZ(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getVelocityZ()); }
ScriptCell nativeGetAheadVel(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getAheadVel()); }
ScriptCell nativeGetSlideVel(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getSlideVel()); }
ScriptCell nativeIsJumping(eObject* o, ScriptCell) { return cellFromInt(self(o)->jumping); }
ScriptCell nativeIsInAir(eObject* o, ScriptCell) { return cellFromInt(self(o)->isInAir()); }
ScriptCell nativeEnterJump(eObject* o, ScriptCell) {
  self(o)->enterJump();
  return 0;
}
ScriptCell nativeRespawnOnSpline(eObject* o, ScriptCell) {
  self(o)->respawnOnSpline();
  return 0;
}

// Reaches the node and its direct children, no deeper. A null node is ignored.
void showInEveryView(eNode* node) {
  if (!node) return;
  node->setVisMask(ALL_VIEWS);
  if (!node->isKindOf<eGroup>()) return;
  auto* group = static_cast<eGroup*>(node);
  for (int i = 0; i < group->childCount(); ++i) group->child(i)->setVisMask(ALL_VIEWS);
}

bool isSecondPlayer(const Actor* actor) {
  eMPGame& players = theMPGame();
  return players.actorCount() > 1 && players.entry(1).actor.get() == actor;
}

bool isFirstPlayer(const Actor* actor) {
  eMPGame& players = theMPGame();
  return players.actorCount() > 0 && players.entry(0).actor.get() == actor;
}
}  // namespace

eDogCartPhysics::eDogCartPhysics() = default;

int eDogCartPhysics::handleClassMsg(eObject* object, eMsg* msg) {
  // The members are listed when the message asks for them. In either case the message then goes on
  // to the base class, which can add its own.
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    const uint32_t floatResult = nativeSignature(TYPE_FLOAT), boolResult = nativeSignature(TYPE_BOOL),
                   none = nativeSignature(TYPE_VOID);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("useSpline", offsetof(eDogCartPhysics, useSpline), true);
#pragma GCC diagnostic pop
    e->enumSimpleProc("setVelocityXYExtra", &nativeSetVelocityXYExtra, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("getLocVelocityY", &nativeGetLocVelocityY, type, floatResult);
    e->enumSimpleProc("getVelocityXY", &nativeGetVelocityXY, type, floatResult);
    e->enumSimpleProc("getVelocityZ", &nativeGetVelocityZ, type, floatResult);
    e->enumSimpleProc("getAheadVel", &nativeGetAheadVel, type, floatResult);
    e->enumSimpleProc("getSlideVel", &nativeGetSlideVel, type, floatResult);
    e->enumSimpleProc("isJumping", &nativeIsJumping, type, boolResult);
    e->enumSimpleProc("isInAir", &nativeIsInAir, type, boolResult);
    e->enumSimpleProc("enterJump", &nativeEnterJump, type, none);
    for (const char* event : {"raceFinished", "breakSmycz", "respawn", "truckJump", "raceAccomplished", "normalHit",
                              "sideHit", "hasLanded", "startJump"})
      e->enumEvent(event, nullptr);
    e->enumSimpleProc("respawnOnSpline", &nativeRespawnOnSpline, type, none);
  }
  return eBasePhysics::handleClassMsg(object, msg);
}

// Looks up what the ride needs and reports what is missing. Both players share the track, but the
// second one has a dog of its own name.
void eDogCartPhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  eScene* scene = eScene::current();
  splineNode = scene ? static_cast<eBezierSplineNode*>(
                           findNodeByNameAndType(scene, eString(TRACK_NODE), eBezierSplineNode::staticTypeInfo()))
                     : nullptr;
  if (!splineNode || !splineNode->firstSpline()) error("%s not found.", TRACK_NODE);
  const char* dogName = isSecondPlayer(actor) ? SECOND_DOG_NAME : DOG_NAME;
  dog = scene ? static_cast<Actor*>(findNodeByNameAndType(scene, eString(dogName), Actor::staticTypeInfo())) : nullptr;
  if (!dog) error("%s not found.", dogName);
  dogLeashNode =
      static_cast<eTransform*>(findNodeByNameAndType(dog, eString(DOG_LEASH_NODE), eTransform::staticTypeInfo()));
  if (!dogLeashNode) error("'%s' not found in '%s'.", DOG_LEASH_NODE, dogName);
  showInEveryView(dogLeashNode);
  showInEveryView(dog);
  leftWheel = findRideTransform(*this, actor, LEFT_WHEEL);
  rightWheel = findRideTransform(*this, actor, RIGHT_WHEEL);
  leashTarget = findRideTransform(*this, actor, LEASH_TARGET);
  dogSplineWalk = static_cast<eSplineWalk*>(dog->findGadget(eSplineWalk::staticTypeInfo()));
  if (!dogSplineWalk) error("eSplineWalk potrzebny w psie...");
  for (int i = 0; i < 3; ++i) {
    rotNodes[i] = findRideTransform(*this, actor, ROT_NODES[i]);
    // The rest poses are kept so that resetRide() and respawnOnSpline() can undo the swaying of
    // these nodes.
    rotRestRotations[i] = rotNodes[i]->local().rot;
    rotRestPositions[i] = rotNodes[i]->local().pos;
  }
  leashGadget = static_cast<eDogCartSmycz*>(actor->findGadget(eDogCartSmycz::staticTypeInfo()));
  if (!leashGadget) error("eDogCartSmycz potrzebny...");
  finishPoint = scene ? findNode(scene, eString(FINISH_NODE)) : nullptr;
  finishPoint2 = scene ? findNode(scene, eString(SECOND_FINISH_NODE)) : nullptr;
}

// Returns the ride to its state before the start, forgetting the checkpoints. respawnOnSpline()
// repeats much of this list but keeps checkpoints and raceFinished, so a new field has to be
// considered in both.
void eDogCartPhysics::resetRide() {
  eBasePhysics::reset();
  markDogParam = markCartParam = checkpointDogParam = 0;
  checkpointTracking = true;
  subStepCount = 1;
  brokenTime = 0;
  prevVelocity = {0, 0, 0};
  velocityXYExtra = 0;
  raceAccomplished = jumping = jumpStarted = crashed = false;
  leftWheelAngle = rightWheelAngle = dogSpeed = 0;
  leashTaut = true;
  leashBroken = false;
  referenceSpeed = REFERENCE_SPEED;
  swayRotation = eQuat::identity();
  swayRate = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    if (rotNodes[i]) {
      rotNodes[i]->setRotation(rotRestRotations[i]);
      rotNodes[i]->setPosition(rotRestPositions[i]);
      rotNodes[i]->invalidateBound();
    }
  bounceVelocity = bounceOffset = 0;
  inAir = false;
  finishTime = 0;
  atFinish = tiltPositive = tiltNegative = raceFinished = false;
  // The leash's chain is not built here: the flag has the next computeMotion() do it, when cart
  // and dog stand in place.
  startMove = chainInitPending = inContact = true;
}

int eDogCartPhysics::subStepsForStep(float step) {
  // A step counts thirtieths of a second, so a step of 2 means 15 frames a second. A step of 0 is
  // treated as the fastest case and avoids the division.
  const float fps = step > 0 ? 30 / step : ONE_SUB_STEP_RATE;
  if (fps >= ONE_SUB_STEP_RATE) return 1;
  if (fps >= TWO_SUB_STEPS_RATE) return 2;
  if (fps >= THREE_SUB_STEPS_RATE) return 3;
  return MAX_SUB_STEPS;
}

float eDogCartPhysics::subStepTime() const {
  eScene* scene = eScene::current();
  const float step = scene ? scene->lastStep() : dt;
  return step / float(std::max(subStepCount, 1));
}

void eDogCartPhysics::probeGround(const ePoint3& point) {
  // Without a history the previous ground values stay in force.
  if (!history) return;
  int32_t ceilType, groundType;
  ePoint3 ceilPoint, ceilNormal, groundPoint, normal;
  history->traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, normal, point, nullptr);
  const bool found = groundType != eHistory::NO_GROUND;
  groundNormal = inContact && found && normal.length() > 0 ? normal.normalized() : ePoint3{0, 0, 1};
  // Neither ground below nor a surface above: the point's own height.
  groundHeight = found ? groundPoint.z : ceilType != eHistory::NO_GROUND ? ceilPoint.z : point.z;
  // Read by enterJump(), which refuses to jump from such a height.
  highAboveGround = point.z - groundHeight > HIGH_ABOVE_GROUND;
}

void eDogCartPhysics::trackAt(const ePoint3& point) {
  const eSpline3D* path = splineNode->firstSpline();
  // cartParam goes in as the search's starting point and comes out as the result. A tangent of
  // zero length further down leaves the last direction standing.
  findSplineParamClosest(cartParam, *splineNode, point, SPLINE_TOLERANCE, path->isClosed(), 0);
  splinePoint = splineNode->getWorldPointAt(cartParam);
  const ePoint3 t = splineNode->getWorldTangentAt(cartParam).normalized();
  if (t.length() > 0) splineTangent = t;
}

// Finds the track point one leash length from the dog, searching from the hint. The dog must
// already stand at its new place, and the hint selects between the points ahead of it and behind
// it.
void eDogCartPhysics::placeCartOnTrack(float hint) {
  const eSpline3D* path = splineNode->firstSpline();
  cartParam = hint;
  findSplineParamAtDistance(cartParam, *splineNode, dog->world().pos, LEASH_LENGTH, SPLINE_TOLERANCE, path->isClosed(),
                            0);
  splinePoint = splineNode->getWorldPointAt(cartParam);
  const ePoint3 t = splineNode->getWorldTangentAt(cartParam).normalized();
  if (t.length() > 0) splineTangent = t;
  if (eALBox* box = owner()->getALBox()) box->setCenter(splinePoint);
  probeGround(splinePoint);
}

void eDogCartPhysics::launch() {
  ePhysics::launch();
  Actor* actor = owner();
  if (!actor || !dog || !splineNode) return;
  dogSplineWalk->setSpeed(0);
  const eSpline3D* path = splineNode->firstSpline();
  const float length = path->length;
  // On a closed track the cart starts behind the parameter's wrap: a leash of a twentieth of the
  // track gives a hint of 0.95. An open track has nothing before 0.
  placeCartOnTrack(path->isClosed() && length > 0 ? 1 - LEASH_LENGTH / length : 0);
  const eQuat R = eQuat::fromDirection(splineTangent);
  actor->setRotation(R);
  actor->invalidateBound();
  actor->setPosition(ePoint3{splinePoint.x, splinePoint.y, groundHeight});
  actor->invalidateBound();
  if (theGame().isMPMode() && (isFirstPlayer(actor) || isSecondPlayer(actor))) {
    const float side = isFirstPlayer(actor) ? 1.0f : -1.0f;
    const ePoint3 start = splinePoint + R.rotateVector(ePoint3{side, 0, 0}) * MP_SIDE_OFFSET;
    const ePoint3 dogPosition = dog->world().pos;
    const eQuat turned = eQuat::fromDirection((dogPosition - start).normalized());
    // Shifting sideways alone would change the distance to the dog. The cart is therefore turned
    // towards the dog and set one leash length back along its own +y, its rear.
    const ePoint3 placed = dogPosition + turned.rotateVector(ePoint3{0, 1, 0}) * LEASH_LENGTH;
    // The ground height still belongs to the point on the track, so it is measured again for the
    // shifted one.
    probeGround(placed);
    actor->setPosition(ePoint3{placed.x, placed.y, groundHeight});
    actor->invalidateBound();
    actor->setRotation(turned);
    actor->invalidateBound();
  }
  // The start parameter is also the limit behind which respawnOnSpline() doesn't put the dog.
  startDogParam = prevDogParam = dogSplineWalk->currentParam();
  prevDogPosition = dog->world().pos;
  prevDogVelocity = {0, 0, 0};
}

// The second argument is the offset to the dog, not its position. Without a box the leash counts
// as holding.
bool eDogCartPhysics::leashHolds(const ePoint3& from, const ePoint3& toDog) const {
  eALBox* box = owner() ? owner()->getALBox() : nullptr;
  if (!box) return true;
  eClosestDistanceTracer tracer(TRACE_EXCLUDED_GROUPS);
  return tracer.traceHit(eColliderList(*box), from, from + toDog);
}

// Puts dog and cart back near the last checkpoint, stepping further back while the leash has no
// free line there, and resets the ride's motion.
void eDogCartPhysics::respawnOnSpline() {
  Actor* actor = owner();
  if (!actor || !dog || !splineNode) return;
  brokenTime = 0;
  if (history) {
    history->motionV = {0, 0, 0};
    history->yawRate = history->levelRates[0] = history->levelRates[1] = 0;
  }
  dogSplineWalk->setSpeed(0);
  float d = checkpointDogParam;
  bool markUsed = false;
  if (checkpointTracking) {
    d = checkpointDogParam - CHECKPOINT_BACK_OFF;
    // The mark from a '+' knot wins when it lies beyond the backed-off checkpoint: were the
    // back-off 0.02, a checkpoint at 0.50 and a mark at 0.49 would give 0.49. The cart's parameter
    // then comes from the same mark, so the two stay a pair.
    if (markDogParam > d) {
      d = markDogParam;
      markUsed = true;
    }
  }
  d = std::max(d, startDogParam);
  float c = checkpointCartParam;
  if (checkpointTracking) c = markUsed ? markCartParam : checkpointCartParam - CHECKPOINT_BACK_OFF;
  // The leash's fastening in the cart's frame, to test the leash of each place tried.
  const ePoint3 fastening =
      leashTarget ? toLocal(actor->world().rot, leashTarget->world().pos - actor->world().pos) : ePoint3{0, 0, 0};
  ePoint3 base;
  eQuat facing = actor->local().rot;
  for (int back = 0; back <= RESPAWN_STEPS_BACK; ++back) {
    const float stepBack = float(back) * RESPAWN_STEP_BACK;
    // The dog moves first, since placeCartOnTrack() measures the leash from it.
    dogSplineWalk->setParam(std::max(d - stepBack, startDogParam));
    placeCartOnTrack(std::max(c - stepBack, 0.0f));
    base = ePoint3{splinePoint.x, splinePoint.y, groundHeight};
    const ePoint3 toDog = (dog->world().pos - base).normalized();
    if (toDog.length() > 0) facing = eQuat::fromDirection(toDog);
    // Ends at the first place where the leash holds, or at the start of the ride. If the steps run
    // out, the last place tried is used as it is.
    if (leashHolds(base + facing.rotateVector(fastening), dog->world().pos - base) || d - stepBack <= startDogParam)
      break;
  }
  sendMsgByName(dog, "respawn");
  actor->setRotation(facing);
  actor->setPosition(base);
  actor->invalidateBound();
  // Answered from within the frame's motion ("respawn" reaches the script at once): the frame then ends here, so
  // that the family's move keeps the new place instead of the one the frame began at.
  startSRP = newSRP = actor->local();
  // Tells computeMotion(), which may be running further up the call chain, to end the frame
  // without motion.
  respawnedInFrame = true;
  // Without this the next frame would take the dog's jump back along the track for a huge
  // velocity.
  prevDogPosition = dog->world().pos;
  prevDogVelocity = {0, 0, 0};

  subStepCount = 1;
  prevVelocity = {0, 0, 0};
  velocityXYExtra = 0;
  raceAccomplished = jumping = jumpStarted = crashed = false;
  leftWheelAngle = rightWheelAngle = dogSpeed = 0;
  leashTaut = true;
  leashBroken = false;
  referenceSpeed = REFERENCE_SPEED;
  swayRotation = eQuat::identity();
  swayRate = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    rotNodes[i]->setRotation(rotRestRotations[i]);
    rotNodes[i]->setPosition(rotRestPositions[i]);
    rotNodes[i]->invalidateBound();
  }
  bounceVelocity = bounceOffset = 0;
  inAir = false;
  finishTime = 0;
  atFinish = tiltPositive = tiltNegative = false;
  startMove = chainInitPending = inContact = true;
}

void eDogCartPhysics::enterJump() {
  if (highAboveGround || atFinish || crashed || !history) return;
  ePoint3 local = toLocal(startSRP.rot, history->motionV);
  // The upward speed is set equal to the forward one, a launch at 45 degrees: local (0, -20, 0)
  // becomes (0, -20, 20). Turning it back by the ground's frame makes the jump follow the slope.
  local.z = std::fabs(local.y);
  history->motionV = groundFrame.rotateVector(local);
  sendMsgByName(owner(), "startJump");
  jumping = jumpStarted = true;
}

float eDogCartPhysics::getLocVelocityY() const {
  // While the leash holds, the dog's speed stands for the cart's; afterwards the cart's own
  // forward speed counts, negated because forward is -y.
  if (!leashBroken) return dogSpeed;
  return history ? -toLocal(startSRP.rot, history->motionV).y : 0;
}

float eDogCartPhysics::getVelocityXY() const {
  if (!history) return 0;
  const ePoint3& v = history->motionV;
  return std::sqrt(v.x * v.x + v.y * v.y);
}

float eDogCartPhysics::getVelocityZ() const { return history ? history->motionV.z : 0; }

float eDogCartPhysics::getAheadVel() const {
  return history ? std::fabs(toLocal(startSRP.rot, history->motionV).y) : 0;
}

float eDogCartPhysics::getSlideVel() const {
  return history ? std::fabs(toLocal(startSRP.rot, history->motionV).x) : 0;
}

bool eDogCartPhysics::isInAir() {
  // Depends on the ground height of the last probeGround() and also stores the answer in inAir.
  inAir = startSRP.pos.z >= groundHeight + IN_AIR_HEIGHT;
  return inAir;
}

// Returns the cart's displacement for the frame and leaves startSRP as it was at the frame's
// beginning. With a piece missing or a step of 0 the cart stays put.
ePoint3 eDogCartPhysics::computeMotion() {
  Actor* actor = owner();
  eScene* scene = eScene::current();
  const float step = scene ? scene->lastStep() : dt;
  if (!actor || !dog || !splineNode || !history || step <= 0) return {0, 0, 0};
  const ePoint3 dogPosition = dog->world().pos;
  const ePoint3 dogVelocity = (dogPosition - prevDogPosition) / step;
  const ePoint3 dogAcceleration = (dogVelocity - prevDogVelocity) / step;
  const eSRP frameStart = startSRP;
  respawnedInFrame = false;
  if (chainInitPending) {
    initChain();
    chainInitPending = false;
  }

  if (leashTarget && !leashBroken) {
    // Tested once a frame until it fails. A broken leash stays broken until a respawn or reset,
    // and its chain points, except the first, are lifted onto the surface.
    if (!leashHolds(leashTarget->world().pos, dogPosition - frameStart.pos)) {
      leashBroken = true;
      sendMsgByName(actor, "breakSmycz");
      for (int k = 1; k < CHAIN_POINTS; ++k) chainPoints[k] = liftOntoSurface(chainPoints[k]);
    }
  }

  if (leashBroken) {
    brokenTime += step;
    // Sent in each frame past the delay until a respawn sets brokenTime back to 0. The script can
    // answer at once, which the next test catches.
    if (brokenTime > RESPAWN_DELAY && !raceAccomplished) sendMsgByName(actor, "respawn");
    crashed = false;
  }
  if (respawnedInFrame) {
    respawnedInFrame = false;
    // Moves the knot search on to the new parameter, so that the stretch jumped over isn't
    // reported as passed.
    prevDogParam = dogSplineWalk->currentParam();
    return {0, 0, 0};
  }

  const float target = (crashed || raceAccomplished) && !leashBroken && !atFinish ? DOG_BACK_SPEED : DOG_TARGET_SPEED;
  // After a crash the pull is -3, which slows the dog until its speed would drop below 0. It is
  // then held at 0 and the crash flag cleared, so the pull turns forwards again.
  dogSpeed += (target - DOG_SPEED_DRAG * dogSpeed) * step;
  dogSpeed = std::min(dogSpeed, velocityXYExtra + maxVelocityXY);
  if (dogSpeed < 0) {
    dogSpeed = 0;
    crashed = false;
  }
  // A maximum near zero means the cart is parked: the dog stands, and the loop further down just
  // lays out the chain.
  if (std::fabs(maxVelocityXY) < MIN_RIDE_VELOCITY) dogSpeed = 0;
  dogSplineWalk->setSpeed(dogSpeed);

  const float p = dogSplineWalk->currentParam();
  // Asks for a named knot between last frame's parameter and this one. A leading '-' suspends
  // checkpoints and a leading '+' resumes them, also marking this spot if the leash is whole.
  const eString knot = splineNode->getNaviPoint(prevDogParam, p);
  if (!knot.isEmpty()) {
    const char first = knot.c_str()[0];
    if (first == '-') checkpointTracking = false;
    if (first == '+') {
      checkpointTracking = true;
      if (!leashBroken) {
        markDogParam = p;
        markCartParam = cartParam;
      }
    }
    if (knot == KNOT_FINISH) {
      atFinish = true;
      checkpointTracking = false;
    }
    if (knot == KNOT_JUMP) sendMsgByName(dog, KNOT_JUMP);
    if (knot == KNOT_STRAIGHT) sendMsgByName(dog, KNOT_STRAIGHT);
  }
  if (!leashBroken && checkpointTracking) {
    // Renewed every frame while tracking is on, so after a '-' knot the checkpoint stays at the
    // last place before it.
    checkpointCartParam = cartParam;
    checkpointDogParam = p;
  }

  subStepCount = subStepsForStep(step);
  for (int i = 1; i <= subStepCount; ++i) {
    probeGround(startSRP.pos);
    computeGroundFrame();
    // The dog has already moved for the whole frame, so its path is divided up: with four
    // sub-steps the first sees it a quarter of the way along.
    const ePoint3 dogNow = prevDogPosition + (dogPosition - prevDogPosition) * (float(i) / float(subStepCount));
    newSRP = startSRP;
    if (std::fabs(maxVelocityXY) > MIN_RIDE_VELOCITY)
      subStep(dogVelocity, dogAcceleration, dogNow);
    else if (leashGadget)
      leashGadget->placeChain(chainPoints);
    startSRP = newSRP;
  }
  // The sub-steps advanced startSRP. It is put back so that it means the frame's start again, and
  // the result is the difference from newSRP.
  startSRP = frameStart;
  prevDogPosition = dogPosition;
  prevDogVelocity = dogVelocity;
  jumpStarted = false;
  prevDogParam = dogSplineWalk->currentParam();
  return newSRP.pos - frameStart.pos;
}
