/*
 * Script messages, touches and the frame meet here. handleClassMsg publishes the properties,
 * natives and events, begin looks up the level's nodes and builds the rail graph, and
 * computeMotion then advances the cart each frame, handing every sub-step to the frobsel, kestle
 * or player routine. The routines share newSRP, history->motionV and the graph's cursor, whose
 * time also drives the marks, the race lead and the finish. begin has to run before the first
 * frame, since the graph and the rest poses come from it.
 */
#include "rides/railway/RailwayTrackPhysics.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/input/Accelerometer.h"
#include "engine/input/PadGadget.h"
#include "engine/input/Vibrate.h"
#include "engine/render/Noise.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Trash.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/splineParamSearch.h"
#include "hero/History.h"
#include "rides/railway/findRideTransform.h"
#include "rides/railway/railMaths.h"
#include "session/LevelList.h"
#include "ui/IconList.h"

E_IMPLEMENT_TABLE_CLASS(eRailwayTrackPhysics, eRailwayTrackPhysics, &eRailwayTrackPhysics::handleClassMsg)

int32_t eRailwayTrackPhysics::startKnot = 0;
bool eRailwayTrackPhysics::quickFinish = false;

namespace {
constexpr float RADIANS_TO_DEGREES = 57.29578f;
// getLean divides by these, so 17.5 degrees reads as 0.5 on a mining truck and as 0.7 on the other
// carts.
constexpr float MINING_TRUCK_LEAN_SCALE = 35;
constexpr float CART_LEAN_SCALE = 25;
constexpr const char* KNOT_OPTION = "-knot=";
constexpr const char* QUICK_FINISH_OPTION = "-quickfinish";
// Some of these are sent by name from this file, such as "raceFinished" and "hitStudnia", so the
// spelling here and at the send must stay the same.
constexpr const char* EVENTS[] = {"truckJump", "succesTruckJump", "startSelfJump", "endJump",  "hitObstacle", "hitKestle",
                                  "hitPrzeszkoda", "hitStudnia", "respawn", "raceFinished", "startKestle"};

// The cast is unchecked: callers must pass an object of this class, as the type given with each
// native and the kind test before "resetVibration" provide for.
eRailwayTrackPhysics* self(eObject* object) { return static_cast<eRailwayTrackPhysics*>(object); }

// Script natives: values cross as ScriptCell, the argument cell is ignored where the script passes
// none, and a native without a result returns 0.
ScriptCell nativeGetLocVelocityY(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getLocVelocityY()); }
ScriptCell nativeGetLean(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getLean()); }
ScriptCell nativeGetCurve(eObject* o, ScriptCell) { return cellFromFloat(self(o)->getCurve()); }
ScriptCell nativeSetVelocityXYExtra(eObject* o, ScriptCell x) {
  self(o)->velocityXYExtra = cellToFloat(x);
  return 0;
}
ScriptCell nativeIsBraking(eObject* o, ScriptCell) { return cellFromInt(self(o)->finishBraking); }
ScriptCell nativeIsJumping(eObject* o, ScriptCell) { return cellFromInt(self(o)->inJump); }
ScriptCell nativeIsRailing(eObject* o, ScriptCell) { return cellFromInt(self(o)->onRails && !self(o)->derailed); }
// computeMotion stops refreshing this flag while raceFinished is set, so after the finish the
// script reads the lead of the finishing frame.
ScriptCell nativeSuccessFinish(eObject* o, ScriptCell) { return cellFromInt(self(o)->aheadOfKestle); }
ScriptCell nativeWasCrashed(eObject* o, ScriptCell) { return cellFromInt(self(o)->crashedByPoliceman); }
ScriptCell nativeEnterJump(eObject* o, ScriptCell) {
  self(o)->enterJump();
  return 0;
}
ScriptCell nativeRespawnOnSpline(eObject* o, ScriptCell) {
  self(o)->respawnOnSpline();
  return 0;
}
ScriptCell nativeSetSpeedUp(eObject* o, ScriptCell) {
  self(o)->speedUp = true;
  return 0;
}
ScriptCell nativeSetNormalSpeed(eObject* o, ScriptCell) {
  self(o)->speedUp = false;
  return 0;
}
ScriptCell nativeResetVibration(eObject* o, ScriptCell) {
  self(o)->resetVibration();
  return 0;
}

// The "-knot=" value; false for text that is no whole number.
bool parseKnotOption(const char* option, int32_t& knot) {
  // The caller has already matched the prefix, so skipping its length lands on the first digit.
  const char* digits = option + strlen(KNOT_OPTION);
  char* end = nullptr;
  const long value = strtol(digits, &end, 10);
  // end equals digits when nothing was read and points at the first leftover character otherwise:
  // "-knot=12" gives 12, while "-knot=" and "-knot=12a" fail and leave knot as it was.
  if (end == digits || *end != '\0') return false;
  knot = int32_t(value);
  return true;
}

// The actor a touch reports: the touched node's nearest actor.
Actor* touchedActor(eMsg* msg) {
  eRefCounter* payload = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  if (!payload || !payload->isKindOf<eNode>()) return nullptr;
  // The walk starts at the node itself, so a touched Actor is its own answer.
  for (eNode* n = static_cast<eNode*>(payload); n; n = n->parent())
    if (n->isKindOf<Actor>()) return static_cast<Actor*>(n);
  return nullptr;
}

// True when at least one knot carries either name; a missing path counts as having no marks.
bool hasMark(const eSpline3D* path, const char* a, const char* b) {
  if (!path) return false;
  for (const eSplineKnot& k : path->knots)
    if (k.naviPoint == a || k.naviPoint == b) return true;
  return false;
}
}  // namespace

eRailwayTrackPhysics::eRailwayTrackPhysics() = default;
eRailwayTrackPhysics::~eRailwayTrackPhysics() = default;

int eRailwayTrackPhysics::handleClassMsg(eObject* object, eMsg* msg) {
  // Option text ends here: 1 when it is taken, -1 when it is unknown or does not parse. The parent
  // class is not asked.
  if (const char* option = optionText(object, msg)) {
    if (strncmp(option, KNOT_OPTION, strlen(KNOT_OPTION)) == 0) return parseKnotOption(option, startKnot) ? 1 : -1;
    if (strcmp(option, QUICK_FINISH_OPTION) == 0) return quickFinish = true, 1;
    return -1;
  }
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using T = eRailwayTrackPhysics;
    e->enumFloatProp("wheelOffsetX", offsetof(T, wheelOffsetX), 90);
    e->enumFloatProp("wheelOffsetY", offsetof(T, wheelOffsetY), 180);
    e->enumFloatProp("wheelRadius", offsetof(T, wheelRadius), 60);
    e->enumFloatProp("bodySphereRadius", offsetof(T, bodySphereRadius), 170);
    e->enumFloatProp("gravityInJump", offsetof(T, gravityInJump), 5);
    e->enumFloatProp("minVelToRoll", offsetof(T, minVelToRoll), 20);
    e->enumFloatProp("handRollForce", offsetof(T, handRollForce), 0.3f);
    e->enumBoolProp("canMoveBack", offsetof(T, canMoveBack), true);
    e->enumBoolProp("isRollNoise", offsetof(T, isRollNoise), true);
    e->enumBoolProp("useBounce", offsetof(T, useBounce), true);
    e->enumBoolProp("isMiningTruck", offsetof(T, isMiningTruck), false);
    e->enumBoolProp("isFrobsel", offsetof(T, isFrobsel), false);
    e->enumBoolProp("isKestle", offsetof(T, isKestle), false);
#pragma GCC diagnostic pop
    const eTypeInfo* type = staticTypeInfo();
    const uint32_t floatResult = nativeSignature(TYPE_FLOAT), boolResult = nativeSignature(TYPE_BOOL);
    const uint32_t none = nativeSignature(TYPE_VOID);
    e->enumSimpleProc("getLocVelocityY", &nativeGetLocVelocityY, type, floatResult);
    e->enumSimpleProc("getLean", &nativeGetLean, type, floatResult);
    e->enumSimpleProc("setVelocityXYExtra", &nativeSetVelocityXYExtra, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("getCurve", &nativeGetCurve, type, floatResult);
    e->enumSimpleProc("isBraking", &nativeIsBraking, type, boolResult);
    e->enumSimpleProc("isJumping", &nativeIsJumping, type, boolResult);
    e->enumSimpleProc("isRailing", &nativeIsRailing, type, boolResult);
    e->enumSimpleProc("successFinish", &nativeSuccessFinish, type, boolResult);
    e->enumSimpleProc("wasCrashedByPoliceman", &nativeWasCrashed, type, boolResult);
    e->enumSimpleProc("enterJump", &nativeEnterJump, type, none);
    e->enumSimpleProc("respawnOnSpline", &nativeRespawnOnSpline, type, none);
    e->enumSimpleProc("setSpeedUp", &nativeSetSpeedUp, type, none);
    e->enumSimpleProc("setNormalSpeed", &nativeSetNormalSpeed, type, none);
    e->enumSimpleProc("resetVibration", &nativeResetVibration, type, none);
    for (const char* event : EVENTS) e->enumEvent(event, nullptr);
    // The parent gets the request too, so that its own members are listed beside these.
    return eWalkingPhysics::handleClassMsg(object, msg);
  }
  // The reset also works as a plain message; object is tested first because it may be null and
  // self does not check.
  if (object && object->isKindOf<eRailwayTrackPhysics>() && msg->is("resetVibration")) {
    self(object)->resetVibration();
    return 1;
  }
  return eWalkingPhysics::handleClassMsg(object, msg);
}

// ---- set-up ----

void eRailwayTrackPhysics::begin(Actor* actor, State* state) {
  eWalkingPhysics::begin(actor, state);
  actor->registerMsgHandler(this, &onTrackTouch, "touch", eNode::staticTypeInfo());
  eScene* scene = eScene::current();
  auto splineNode = [scene](const char* name) {
    return scene ? static_cast<eBezierSplineNode*>(
                       findNodeByNameAndType(scene, eString(name), eBezierSplineNode::staticTypeInfo()))
                 : nullptr;
  };
  rightRailSpline = splineNode(RIGHT_RAIL_SPLINE);
  interfaceSpline = splineNode(INTERFACE_SPLINE);
  // The kestle cart rides a spline of its own. The build comes before the reset and before the
  // mark search, which reads graph.spline.
  graph.build(isKestle ? KESTLE_TRACK_SPLINE : TRACK_SPLINE);
  graph.lookAhead = wheelOffsetY;
  graph.reset(0);
  hasCheckpointMarks = hasMark(graph.spline->firstSpline(), MARK_CHECKPOINT_OFF, MARK_CHECKPOINT_ON);
  for (int i = 0; i < ROT_NODE_COUNT; ++i) {
    // The rest pose is kept because bounceBody sets each node to rest position plus offset;
    // without it the offsets would pile up from step to step.
    RestNode& r = rotNodes[i];
    r.node = findRideTransform(*this, actor, ROT_NODES[i]);
    r.position = r.node->local().pos;
    r.rotation = r.node->local().rot;
  }
  eNode* kestle = scene ? findNodeByNameAndType(scene, eString(KESTLE_ACTOR), Actor::staticTypeInfo()) : nullptr;
  kestleActor = static_cast<Actor*>(kestle);
  // Without a kestle actor both pointers stay null, and computeMotion then skips the start event
  // and the race lead. An actor that lacks the gadget is reported as an error.
  kestleCart = kestleActor ? static_cast<eRailwayTrackPhysics*>(kestleActor->findGadget(staticTypeInfo())) : nullptr;
  if (kestleActor && !kestleCart) error("no eRailwayTrackPhysics in Kestlon.");
  initNoise();
  // The same condition guards spinWheels, so the other carts need no wheel nodes.
  if (isMiningTruck && !isFrobsel)
    for (int i = 0; i < WHEEL_COUNT; ++i) {
      wheels[i].node = findRideTransform(*this, actor, WHEEL_NODES[i]);
      wheels[i].position = wheels[i].node->local().pos;
      wheels[i].rotation = wheels[i].node->local().rot;
    }
  accelerometer = static_cast<eAccelerometer*>(actor->findGadget(eAccelerometer::staticTypeInfo()));
  hintIcons = static_cast<eUIIconList*>(actor->findGadget(eUIIconList::staticTypeInfo()));
}

void eRailwayTrackPhysics::restart() {
  eWalkingPhysics::restart();
  // The graph is drawn and printed only when its debug category's bit is set in the trash mask.
  if (theTrash.enableMask() & (1u << eRailGraph::DEBUG_CATEGORY)) {
    theTrash.beginPersistentShapes();
    graph.drawGraph();
    theTrash.endPersistentShapes();
    graph.printGraph();
  }
  graph.reset(0);
  checkpointTime = 0;
  checkpointTracking = true;
  for (int32_t& k : jumpKnots) k = 0;
  // Clearing this lets the next moving frame send "startKestle" again.
  kestleStarted = false;
  // interfaceHints renames a jump mark once an obstacle was hit; the name is put back here so that
  // the hint shows again in the new run.
  if (eSpline3D* path = interfaceSpline ? interfaceSpline->firstSpline() : nullptr)
    for (eSplineKnot& k : path->knots)
      if (k.naviPoint == MARK_JUMP_USED) k.naviPoint = MARK_JUMP;
}

int eRailwayTrackPhysics::onTrackTouch(eObject* receiver, eMsg* msg) {
  // The result is -1 either way, so it does not tell whether the touch was used.
  if (Actor* touched = touchedActor(msg)) self(receiver)->onTouch(touched);
  return -1;
}

void eRailwayTrackPhysics::onTouch(Actor* touched) {
  Actor* actor = owner();
  // The cart's own nodes can report touches as well; those are dropped.
  if (!actor || touched == actor) return;
  // Each of the three slots keeps the first actor of its class. While a slot is filled, further
  // touches of that class change nothing and send no event.
  if (!manhole && touched->hasScriptClass(eString(MANHOLE_CLASS))) {
    sendMsgByName(actor, "hitStudnia");
    manholeTime = MANHOLE_TIME;
    manhole = touched;
  }
  if (!obstacleCart && touched->hasScriptClass(eString(OBSTACLE_CLASS))) {
    sendMsgByName(actor, "hitPrzeszkoda");
    obstacleTime = OBSTACLE_TIME;
    obstacleCart = touched;
  }
  // A mining truck looks for the kestle cart, the other carts for the police engine. The position
  // stored with it is the starting value that computeMotion renews each frame.
  if (!otherCart && touched->hasScriptClass(eString(isMiningTruck ? KESTLE_CLASS : POLICE_CLASS))) {
    otherCart = touched;
    otherCartLastPosition = touched->world().pos;
  }
}

// ---- the frame ----

int eRailwayTrackPhysics::subStepsForStep(float step) {
  // A step of 1 is a thirtieth of a second, so 30 / step is the frame rate: step 0.5 gives 60 and
  // one sub-step, 1 gives 30 and two, 1.5 gives 20 and three, 2 gives 15 and four. A zero step
  // counts as the fast rate, which avoids the division.
  const float rate = step > 0 ? 30 / step : ONE_SUB_STEP_RATE;
  if (rate >= ONE_SUB_STEP_RATE) return 1;
  if (rate >= TWO_SUB_STEPS_RATE) return 2;
  if (rate >= THREE_SUB_STEPS_RATE) return 3;
  return MAX_SUB_STEPS;
}

ePoint3 eRailwayTrackPhysics::computeMotion() {
  eScene* scene = eScene::current();
  const float step = scene ? scene->lastStep() : dt;
  subStepCount = subStepsForStep(step);
  const float h = step / float(subStepCount);
  newSRP = startSRP;
  // Below this top speed the ride stands still: no sub-steps, marks, timers or finish test run,
  // but newSRP and subStepCount are already set for this frame.
  if (maxVelocityXY < MIN_RIDE_VELOCITY) return ePoint3{0, 0, 0};
  // The flag is set even when there is no kestle cart, so this is tried once per start.
  if (isMiningTruck && !kestleStarted) {
    kestleStarted = true;
    // Sent as the kestle cart's own ride event, so that its script's "when ride.startKestle()" answers it.
    if (kestleActor && kestleCart) kestleCart->sendMsgByName(kestleActor, "startKestle");
  }
  if (isKestle) kestleAheadProbe();
  // Taken after the kestle's probe, so the returned motion counts only position changes made from
  // here on.
  const ePoint3 kept = newSRP.pos;
  for (int i = 0; i < subStepCount; ++i) {
    newSRP.rot = lastRotation;
    if (!isKestle) {
      // The frame and the body push are renewed before each sub-step, as the cart has moved since
      // the last one. The sphere's centre is raised by its own radius, so it just touches the
      // local origin.
      computeCartFrame();
      bodyPush = bodyProbe(ePoint3{0, 0, bodySphereRadius}, bodySphereRadius);
    }
    // isFrobsel is tested first, so a cart with both flags set runs as a frobsel.
    if (isFrobsel)
      frobselSubStep(h);
    else if (isKestle)
      kestleSubStep(h);
    else
      playerSubStep(h);
    // Checked per sub-step, not per frame: getNaviPoint gives back one name for a range, and short
    // ranges make it less likely that two marks share one.
    trackMarks();
  }
  // Renewed after the sub-steps, so that during the next frame it still holds where the other cart
  // was at the end of this one.
  if (otherCart) otherCartLastPosition = otherCart->world().pos;
  if (isMiningTruck && onRails && !isKestle) bodyContacts();
  if (hitKestle) {
    hitKestleTime += step;
    // The test is strict: with a step of 1 the timer reads 5 after five frames and the flag falls
    // in the sixth.
    if (hitKestleTime > HIT_KESTLE_TIME) {
      hitKestle = false;
      hitKestleTime = 0;
    }
  }
  // The carts may ride different splines, so their graph times are compared and not their
  // distances. Equal times do not count as ahead.
  if (kestleCart && !isKestle && !isFrobsel && !raceFinished)
    aheadOfKestle = graph.getTime() - kestleCart->graph.getTime() > 0;
  const float finish = quickFinish ? QUICK_FINISH_TIME : FINISH_TIME;
  // In multiplayer a frobsel past the finish only starts to brake. In the other cases raceFinished
  // guards the event, so it goes out once.
  if (isFrobsel && theGame().isMPMode()) {
    if (graph.getTime() > finish) finishBraking = true;
  } else if (!raceFinished && graph.getTime() > finish) {
    raceFinished = true;
    sendMsgByName(owner(), "raceFinished");
    stopVibration();
  }
  if (isMiningTruck && !isFrobsel) spinWheels(step);
  // Stopped after the sub-steps, since they may have switched the vibration on again; this repeats
  // each frame while the flag is set.
  if (vibrationReset) stopVibration();
  return newSRP.pos - kept;
}

void eRailwayTrackPhysics::trackMarks() {
  const float t = graph.getTime();
  // The two times are sorted because the cart may roll backwards, which makes t the smaller one.
  const eString name = graph.spline->getNaviPoint(std::fmin(prevTime, t), std::fmax(prevTime, t));
  if (interfaceSpline && !isKestle) interfaceHints();
  // The checkpoint marks depend on direction. Going from 0.40 to 0.41 over "-" turns tracking off,
  // and rolling back over it turns tracking on again; "+" works the other way round. The remaining
  // names set the lean and jump commands for the AI carts whichever way they are passed.
  if (!name.isEmpty()) {
    if (name == MARK_CHECKPOINT_OFF)
      checkpointTracking = prevTime > t;
    else if (name == MARK_CHECKPOINT_ON)
      checkpointTracking = prevTime <= t;
    else if (name == MARK_RIGHT)
      aiLean = -1;
    else if (name == MARK_LEFT)
      aiLean = 1;
    else if (name == MARK_STRAIGHT)
      aiLean = 0;
    else if (name == MARK_JUMP)
      jumpRequest = true, aiLean = 0;
  }
  // With tracking off the time stays at the last value reached before the "-" mark.
  if (checkpointTracking) checkpointTime = t;
  prevTime = t;
}

void eRailwayTrackPhysics::interfaceHints() {
  eSpline3D* path = interfaceSpline->firstSpline();
  if (!path || path->knotCount() < 2) return;
  float param = interfaceParam;
  // The search starts from the last parameter found and writes the new one into param.
  findSplineParamClosest(param, *interfaceSpline, newSRP.pos, SPLINE_TOLERANCE, path->isClosed(), 0);
  const float previous = prevInterfaceParam;
  const eString name = interfaceSpline->getNaviPoint(std::fmin(previous, param), std::fmax(previous, param));
  // The index of the knot that opens the current span: with 5 knots and param 0.6, 4 * 0.6 = 2.4
  // gives knot 2.
  const int k = int(std::floor(float(path->knotCount() - 1) * param));
  const bool forwards = param >= previous;
  auto hideIcons = [this] {
    if (hintIcons) hintIcons->hideIcon();
  };
  // Entry 0 holds the span recorded last, so later sub-steps in the same span do not shift the
  // history. After jumps at 4 and then 9, entry 1 is 9 and entry 2 is 4.
  if (name == MARK_JUMP && k != jumpKnots[0]) {
    jumpKnots[2] = jumpKnots[1];
    jumpKnots[1] = k;
    jumpKnots[0] = k;
  }
  // The flags and the mark names are paired by index, so both arrays must keep the same order.
  bool* const hintFor[3] = {&hintRight, &hintLeft, &hintJump};
  const char* const marks[3] = {MARK_RIGHT, MARK_LEFT, MARK_JUMP};
  for (int i = 0; i < 3; ++i) {
    if (name != marks[i]) continue;
    // A hint comes on only when its mark is passed forwards, on the rails, with the hint still
    // off. Passing it in any other way clears the hint.
    if (onRails && !*hintFor[i] && param > previous) {
      *hintFor[i] = true;
    } else {
      hideIcons();
      *hintFor[i] = false;
    }
  }
  if (name == MARK_HINT_END) {
    if (forwards) {
      // Passing the end mark forwards turns a lean hint into a pending one, so that rolling back
      // over the mark can restore it. If both leans are on, the left one wins because it is
      // handled last.
      if (hintRight) {
        hintRight = false;
        pendingRight = true;
        pendingLeft = false;
      }
      if (hintLeft) {
        hintLeft = false;
        pendingLeft = true;
        pendingRight = false;
      }
      // A jump hint is not remembered, and it drops the pending leans as well.
      if (hintJump) hintJump = pendingLeft = pendingRight = false;
    } else {
      if (pendingRight) {
        hintRight = true;
        hintLeft = pendingRight = false;
      }
      if (pendingLeft) {
        hintLeft = true;
        hintRight = pendingLeft = false;
      }
    }
    hideIcons();
  }
  if (obstacleCart && isMiningTruck) {
    const int older = jumpKnots[2], newer = jumpKnots[1];
    // The recorded jump knot nearer to the cart is marked as used: with 4 and 9 recorded and the
    // cart at 6, the distances are 2 and 3, so knot 4 is renamed. A tie goes to the older one. The
    // knot belongs to the level's spline, so the change lasts until restart.
    const int used = std::abs(older - k) <= std::abs(newer - k) ? older : newer;
    if (used >= 0 && used < path->knotCount()) path->knots[used].naviPoint = MARK_JUMP_USED;
    hintJump = false;
    hideIcons();
  }
  if (hintIcons) {
    if (hintRight) hintIcons->showIcon(ICON_RIGHT);
    if (hintLeft) hintIcons->showIcon(ICON_LEFT);
    if (hintJump) hintIcons->showIcon(ICON_JUMP);
    // This comes after the show calls and overrides them: no icon stays while the cart rolls back
    // or has been off the rails for more than one step unit.
    if (!forwards || offRailTime > 1) hintIcons->hideIcon();
  }
  // The first value seeds the next search, the second is the near end of the next range of marks.
  interfaceParam = param;
  prevInterfaceParam = param;
}

void eRailwayTrackPhysics::spinWheels(float step) {
  const ePoint3 v = toLocal(newSRP.rot, history->motionV);
  const float omega = history->yawRate;
  for (int i = 0; i < WHEEL_COUNT; ++i) {
    RestNode& w = wheels[i];
    if (!w.node) continue;
    const ePoint3& p = w.position;
    // Yaw adds its own speed at the wheel, the cross product of the turn rate and the wheel's
    // offset: at x = 90 a rate of 0.1 adds 9 to the y speed.
    const ePoint3 contact = v + ePoint3{-omega * p.y, omega * p.x, 0};
    const float radius = std::fabs(p.z);
    // Rolling without slip: a y speed of 30 on a radius of 60 turns the wheel 0.5 radians per step
    // unit. The lower limit avoids dividing by almost zero.
    const float rate = radius < MIN_WHEEL_RADIUS ? 0 : contact.y / radius;
    wheelSpin[i] += rate * step;
    // The summed angle is applied to the rest rotation each time, so rounding errors do not build
    // up in the node.
    w.node->setRotation(rotationAbout(ePoint3{1, 0, 0}, wheelSpin[i]) * w.rotation);
  }
}

// ---- the script interface ----

float eRailwayTrackPhysics::getLocVelocityY() const {
  // The cart's forward axis is its negative y, hence the minus sign. Before the finish the speed
  // is measured along the rail instead.
  if (raceFinished) return -toLocal(newSRP.rot, history->motionV).y;
  return history->motionV.dot(railTangent);
}

float eRailwayTrackPhysics::getLean() const {
  const float degrees = eulerAnglesFromQuat(owner() ? owner()->local().rot : newSRP.rot).e3 * RADIANS_TO_DEGREES;
  return degrees / (isMiningTruck ? MINING_TRUCK_LEAN_SCALE : CART_LEAN_SCALE);
}

float eRailwayTrackPhysics::getCurve() const {
  const float e1 = eulerAnglesFromQuat(owner() ? owner()->local().rot : newSRP.rot).e1;
  // The curve takes the sign of the cart's e1 angle: 0.3 with an angle of -0.2 is returned as
  // -0.3. At a zero angle it is returned unchanged.
  return curve * e1 < 0 ? -curve : curve;
}

void eRailwayTrackPhysics::resetVibration() {
  // The pad is stopped at once, and the flag makes computeMotion repeat the stop after its
  // sub-steps.
  stopVibration();
  vibrationReset = true;
}

void eRailwayTrackPhysics::vibrate(float power) {
  if (eVibrate::vibrationEnabled && pad) pad->vibrate(power);
}

float eRailwayTrackPhysics::speedAlongTrack() const { return history->motionV.dot(railTangent); }

// The floor of 1 keeps the result positive when a script sets a large negative extra: 20 with -30
// gives 1.
float eRailwayTrackPhysics::topSpeed() const { return std::fmax(velocityXYExtra + maxVelocityXY, 1); }

ePoint3 eRailwayTrackPhysics::rates() const { return ePoint3{history->levelRates[0], history->levelRates[1], history->yawRate}; }

// The inverse of rates(), with the same component order, so a value read there can be written back
// unchanged.
void eRailwayTrackPhysics::setRates(const ePoint3& r) {
  history->levelRates[0] = r.x;
  history->levelRates[1] = r.y;
  history->yawRate = r.z;
}
