/*
 * Drives one movement frame around two steps that a subclass supplies, computeMotion() and move().
 * update() takes the frame time from the animation and step() carries a working transform, newSRP,
 * from the actor's local transform through the move and back to the actor. begin() has to run
 * first: it finds the sibling gadgets and makes the body shape that the collision action links to.
 * Script messages and native procedures set flags and uncounted pointers that later steps read.
 * The history gadget is the shared store for body sizes, the motion vector and the node stood on.
 */
#include "hero/BasePhysics.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/gadgets/AddFX.h"
#include "engine/gadgets/ContactNotifier.h"
#include "engine/gadgets/ExtraAlbox.h"
#include "engine/gadgets/SplineExtension.h"
#include "engine/input/FrameState.h"
#include "engine/input/PadGadget.h"
#include "engine/model/BoneCtrl.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"
#include "hero/EdgePhysics.h"
#include "hero/History.h"

E_IMPLEMENT_TABLE_ABSTRACT(eBasePhysics, eBasePhysics, &eBasePhysics::handleClassMsg)

namespace {
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
constexpr float PI = 3.14159265f;

// The engine's 16-bit angles have 65536 units to a full turn, so a heading of half pi becomes
// about 16384. The cast drops the fraction of a unit.
eQuat yawQuat(float heading) {
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(heading * RADIANS_TO_ANGLE16));
  return q;
}

// The float of a float message or of a reference message holding an eFloat.
bool floatOf(eMsg* msg, float& out) {
  // A false result leaves out untouched, so callers set their own default first.
  if (msg->isKindOf<eFloatMsg>()) {
    out = static_cast<eFloatMsg*>(msg)->value;
    return true;
  }
  if (msg->isKindOf<eRefMsg>()) {
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
    if (v && v->isKindOf<eFloat>()) {
      out = static_cast<eFloat*>(v)->value;
      return true;
    }
  }
  return false;
}

// A message of another kind, an empty reference and a value of the wrong type all give null, so
// the caller has a single case to test.
template <typename T>
T* refOf(eMsg* msg) {
  if (!msg->isKindOf<eRefMsg>()) return nullptr;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  return v && v->isKindOf<T>() ? static_cast<T*>(v) : nullptr;
}

ScriptCell nativeIsToKill(eObject* object, ScriptCell) { return static_cast<eBasePhysics*>(object)->isToKill; }
ScriptCell nativeEndOfBasePhysics(eObject* object, ScriptCell) {
  // step() tests this flag: while it is set the motion is zero and move() is skipped, yet the
  // transform is still written back and the history synced. In this class reset() is what clears
  // it.
  static_cast<eBasePhysics*>(object)->endOfBasePhysics = true;
  return 0;
}
ScriptCell nativeIsActorMovingIntoWall(eObject* object, ScriptCell) {
  return static_cast<eBasePhysics*>(object)->actorMovingIntoWall;
}
ScriptCell nativeIsSensorMovingIntoWall(eObject* object, ScriptCell) {
  return static_cast<eBasePhysics*>(object)->sensorMovingIntoWall;
}
}  // namespace

eBasePhysics::eBasePhysics() = default;

// Serves two purposes: an enumeration request is answered with the class's properties, messages,
// statuses and native procedures, and any other message is carried out on the object. A handled
// message returns 1; the rest go to the default handler.
int eBasePhysics::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Properties are reached through their byte offset, and the last argument is the default.
    // These defaults repeat the member initialisers in the header, so a change to one has to be
    // made to the other as well.
    e->enumBoolProp("isWii", offsetof(eBasePhysics, isWii), false);
    e->enumBoolProp("disableDirtyMoving", offsetof(eBasePhysics, disableDirtyMoving), false);
    e->enumBoolProp("targetingToLastEnemy", offsetof(eBasePhysics, targetingToLastEnemy), false);
    e->enumFloatProp("rotMomentScale", offsetof(eBasePhysics, rotMomentScale), 0.1f);
    e->enumFloatProp("maxVelocityXY", offsetof(eBasePhysics, maxVelocityXY), 17);
    e->enumFloatProp("inertia", offsetof(eBasePhysics, inertia), 1);
    e->enumFloatProp("gravity", offsetof(eBasePhysics, gravity), 0);
    e->enumFloatProp("dragCoeff", offsetof(eBasePhysics, dragCoeff), 1.0f / 1350);
    e->enumBoolProp("collision", offsetof(eBasePhysics, collision), true);
    e->enumFloatProp("dotDirSensor", offsetof(eBasePhysics, dotDirSensor), -0.1f);
    e->enumFloatProp("groundSnap", offsetof(eBasePhysics, groundSnap), 0.1f);
    e->enumFloatProp("edgeDetectorR", offsetof(eBasePhysics, edgeDetectorR), 0);
    e->enumFloatProp("edgeDetectorY", offsetof(eBasePhysics, edgeDetectorY), 0);
    e->enumFloatProp("edgeDetectorZ", offsetof(eBasePhysics, edgeDetectorZ), 0);
    e->enumFloatProp("edgeVCylR", offsetof(eBasePhysics, edgeVCylR), 15);
    e->enumFloatProp("edgeVCylH", offsetof(eBasePhysics, edgeVCylH), 27.5f);
    e->enumFloatProp("edgeVCylOffset", offsetof(eBasePhysics, edgeVCylOffset), 81.25f);
    e->enumBoolProp("skipExtraEdgeCheck", offsetof(eBasePhysics, skipExtraEdgeCheck), false);
    e->enumFloatProp("maxPrecipiceFallingTime", offsetof(eBasePhysics, maxPrecipiceFallingTime), 35);
    e->enumBoolProp("allowPrecipiceCheck", offsetof(eBasePhysics, allowPrecipiceCheck), true);
    e->enumBoolProp("isParachute", offsetof(eBasePhysics, isParachute), false);
    e->enumBoolProp("isDogCart", offsetof(eBasePhysics, isDogCart), false);
    e->enumBoolProp("isHorse", offsetof(eBasePhysics, isHorse), false);
    e->enumBoolProp("isBull", offsetof(eBasePhysics, isBull), false);
    e->enumBoolProp("startMove", offsetof(eBasePhysics, startMove), true);
    e->enumFloatProp("sensorOffsetX", offsetof(eBasePhysics, sensorOffsetX), 50);
    e->enumFloatProp("sensorOffsetZ", offsetof(eBasePhysics, sensorOffsetZ), 100);
    e->enumFloatProp("sensorSphereRadius", offsetof(eBasePhysics, sensorSphereRadius), 50);
#pragma GCC diagnostic pop
    for (const char* name : {"resetYaw", "discardRollPitch", "discardFX", "playFX", "playFXAtGroundPoint"})
      e->enumMessage(name, nullptr);
    e->enumMessage("setAnimRate", eFloat::staticTypeInfo());
    e->enumMessage("setContactNotifier", &eClassTable::record(eClassRow::eContactNotifier));
    e->enumMessage("setSplineExtension", &eClassTable::record(eClassRow::eSplineExtension));
    e->enumMessage("setFX", &eClassTable::record(eClassRow::eAddFX));
    e->enumMessage("playFXAt", eTransform::staticTypeInfo());
    e->enumStatus("overGroundHeightGT", eFloat::staticTypeInfo());
    const eTypeInfo* self = &eClassTable::record(eClassRow::eBasePhysics);
    e->enumSimpleProc("isToKill", &nativeIsToKill, self, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("endOfBasePhysics", &nativeEndOfBasePhysics, self, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("isActorMovingIntoWall", &nativeIsActorMovingIntoWall, self, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("isSensorMovingIntoWall", &nativeIsSensorMovingIntoWall, self, nativeSignature(TYPE_BOOL));
    return defaultClassHandler(object, msg);
  }
  // The static handler can be entered with a null object or one of another class, so this test
  // must precede the cast.
  if (!object || !object->isKindOf<eBasePhysics>()) return defaultClassHandler(object, msg);
  eBasePhysics* p = static_cast<eBasePhysics*>(object);
  float value = 0;
  if (msg->is("resetYaw")) {
    p->resetYaw();
  } else if (msg->is("discardRollPitch")) {
    p->discardRollPitch();
  } else if (msg->is("setAnimRate") && floatOf(msg, value)) {
    // A setAnimRate message that carries no float fails the combined test, matches no later name
    // and ends in the default handler, leaving the rate as it was.
    p->animRate = value;
  } else if (msg->is("setContactNotifier")) {
    // A message without a contact notifier in it stores null, which is how a script switches the
    // notifier off.
    p->contactNotifier = refOf<eContactNotifier>(msg);
  } else if (msg->is("setSplineExtension")) {
    eRefCounter* v = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
    p->splineExtension = v && v->isKindOf(&eClassTable::record(eClassRow::eSplineExtension))
                             ? static_cast<eSplineExtension*>(v)
                             : nullptr;
  } else if (msg->is("setFX")) {
    p->fx = refOf<eAddFX>(msg);
  } else if (msg->is("playFXAt")) {
    eTransform* at = refOf<eTransform>(msg);
    if (p->fx && at) p->fx->applySRP(at->world());
  } else if (msg->is("playFX")) {
    if (p->fx) p->fx->applySRP(eSRP::identity());
  } else if (msg->is("discardFX")) {
    // Playing at the ground point is just a request held in this flag, so discarding it before it
    // is served cancels the effect without touching fx.
    p->fxAtGroundPending = false;
  } else if (msg->is("playFXAtGroundPoint")) {
    if (p->fx) p->fxAtGroundPending = true;
  } else {
    return defaultClassHandler(object, msg);
  }
  return 1;
}

void eBasePhysics::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!actor->getALBox()) error("Need eALBox...");
  history = static_cast<eHistory*>(findSiblingGadget(state, eHistory::staticTypeInfo()));
  if (!history) error("Need eHistory...");
  pad = static_cast<ePadGadget*>(findSiblingGadget(state, ePadGadget::staticTypeInfo()));
  if (!pad) error("Need ePadGadget...");
  neck = static_cast<eGiraffeNeck*>(findSiblingGadget(state, eGiraffeNeck::staticTypeInfo()));
  actor->clearFlags(NODE_FLAG_CLEARED);
  // The shape must be attached before linkToActor() below, which looks it up among the actor's
  // nodes and would otherwise keep a null shape.
  getOrCreateHShape();
  collisionAction.linkToActor(actor, history->skipWater, history->skipHurtObject);
  collisionAction.setNearlyLevelEdgesOnly(false);
  collisionAction.setWaterRange(history->detectWaterStart, history->detectWaterEnd);
  actorMovingIntoWall = false;
  history->motionV = ePoint3{0, 0, 0};
  animRate = 1;
  contactNotifier = nullptr;
  // Notifier, spline extension and effect are uncounted pointers set by messages, so they are
  // dropped here and have to be sent again after each begin.
  splineExtension = nullptr;
  edgeMover = static_cast<eEdgePhysics*>(actor->findGadget(&eClassTable::record(eClassRow::eEdgePhysics)));
  precipiceGuard = static_cast<eExtraAlbox*>(findSiblingGadget(state, eExtraAlbox::staticTypeInfo()));
  precipiceFallTime = 0;
  fxAtGroundPending = false;
  fx = nullptr;
  overSteepSlope = false;
  precipiceMode = 0;
}

// Builds three stacked sections starting at traceH: a cone widening from 0 to shapeR, a cylinder
// of radius shapeR, and a cone narrowing back to 0. The radius given to a section is the one at
// its upper end.
void eBasePhysics::shapeFromHistory(eHShape* shape, float cylinderHeight) const {
  shape->markDirty();
  shape->setBase(history->traceH, 0);
  shape->setSegment(0, history->shapeR, history->lowerConeH);
  shape->setSegment(1, history->shapeR, cylinderHeight);
  shape->setSegment(2, 0, history->upperConeH);
  shape->rebuild();
}

eHShape* eBasePhysics::getOrCreateHShape() {
  Actor* actor = owner();
  // An existing shape is returned with the sizes it has; just a newly made one is sized here.
  // updateShape() is the way to resize.
  if (eNode* found = actor->findByType(eHShape::staticTypeInfo())) return static_cast<eHShape*>(found);
  eHShape* shape = new eHShape;
  shapeFromHistory(shape, history->cyliderH);
  actor->attachChild(shape);
  return shape;
}

// Records the height in the history and rebuilds the shape. When a neck gadget is present and the
// hero is submerged, the cylinder is stretched; otherwise it keeps the history's height.
void eBasePhysics::updateShape(float topHeight, bool submerged) {
  history->topHeight = topHeight;
  if (submerged) history->raiseEnvFlag(eHistory::UNDER_GIRAFFE_WATER);
  float cylinder = history->cyliderH;
  if (neck) {
    neck->setMinHeight(topHeight, submerged);
    if (submerged) {
      // The upper cone is left out of the sum, so the stretched cylinder itself ends at topHeight.
      // With 150 for the sum, the actor at z 20 and topHeight 200, the cylinder grows by 30. A
      // lower topHeight adds nothing, because of the clamp at 0.
      const float below = history->lowerConeH + history->traceH + history->cyliderH;
      cylinder += std::fmax(0.0f, topHeight - owner()->local().pos.z - below);
    }
  }
  shapeFromHistory(getOrCreateHShape(), cylinder);
}

void eBasePhysics::checkPrecipice() {
  // The clock runs even without a guard and after the final mode is reached, so it measures time
  // since reset() and not time at a precipice.
  precipiceClock += dt;
  // The final mode is latched: no further result of the guard can replace it until begin() or
  // reset() sets the mode to 0.
  if (!precipiceGuard || precipiceMode == PRECIPICE_FINAL) return;
  const int r = precipiceGuard->checkPrecipice(precipiceClock, gravity);
  if (r != 0 && precipiceMode == 0) {
    precipiceFallTime = 0;
    printf("precipice at %g\n", owner()->world().pos.z);
  }
  precipiceMode = r;
}

void eBasePhysics::syncHistory() { history->updateEnvironment(); }

bool eBasePhysics::status(const eString& name, eRefCounter* argument) {
  if (name == "overGroundHeightGT") {
    // A missing or non-float argument counts as height 0. The slope clause needs exactly 35: over
    // a steep slope at height 20, a query for 35 is true while one for 30 is false.
    const float h = argument && argument->isKindOf<eFloat>() ? static_cast<eFloat*>(argument)->value : 0;
    return heightOverGround > h || (overSteepSlope && h == STEEP_SLOPE_HEIGHT);
  }
  return Gadget::status(name, argument);
}

void eBasePhysics::update(eAnimate* anim) {
  // Until it has begun (or once it has ended) the gadget has no actor to move.
  if (!owner()) return;
  dt = anim ? anim->lastStep() : 0;
  if ((getKeyPressCount(START_POSITION_KEY) + 1) % 3 == 0) {
    const ePoint3& p = owner()->local().pos;
    printfAt(START_POSITION_X, START_POSITION_Y, "%5.2f %5.2f %5.2f", double(p.x), double(p.y), double(p.z));
  }
  step(dt);
  if (debugGraphPage() == MOTION_GRAPH_PAGE) plotMotion();
}

void eBasePhysics::plotMotion() const {
  const Actor* actor = owner();
  // The zero case keeps a first or paused frame, where dt is 0, from dividing by zero.
  const ePoint3 vel = dt > 0 ? (actor->world().pos - actor->previousWorld().pos) / dt : ePoint3{0, 0, 0};
  const ePoint3 xyMotion{history->motionV.x, history->motionV.y, 0};
  const ePoint3 xyVel{vel.x, vel.y, 0};
  setDebugGraphChannel(0, "vel.z/(5.0f) + 50.0f", vel.z / 5.0f + 50.0f);
  setDebugGraphChannel(1, "xyMotion.length()/5", xyMotion.length() / 5);
  setDebugGraphChannel(2, "xyVel.length()/5 + 5.0f", xyVel.length() / 5 + 5.0f);
  setDebugGraphChannel(3, "_history->getParentMotion().length()/1.0f", history->getParentMotion().length() / 1.0f);
}

// The order matters: the platform's carry, the animation's transform, the motion, the move, then
// the write-back. Subclasses read startSRP and animSRP and leave their result in newSRP.
void eBasePhysics::step(float stepDt) {
  Actor* actor = owner();
  dt = stepDt;
  startSRP = actor->local();
  history->carryByPlatform(startSRP);
  newSRP = startSRP;
  // The rate is set before the animation's transform is read in the next line, so a rate changed
  // by a message counts in the same step.
  actor->anim().setRate(animRate, 0);
  animSRP = actor->getAnimSRP();
  motion = endOfBasePhysics ? ePoint3{0, 0, 0} : computeMotion();
  // The node stood on is saved as the previous one before it is cleared. move() then has to set it
  // anew, so a hero who has left the ground does not keep an old platform.
  history->rememberStandOn(history->standOnNode());
  history->setStandOnNode(nullptr);
  // beginFrame() and sendContactMessages() bracket the move, so the contacts sent are those of
  // this step, and they go out before the actor has its new transform.
  if (contactNotifier) contactNotifier->beginFrame();
  if (!endOfBasePhysics) move();
  if (contactNotifier) contactNotifier->sendContactMessages(newSRP.rot);
  actor->setSRP(newSRP);
  actor->invalidateBound();
  // Runs last because the environment update should find the actor at its new transform.
  syncHistory();
}

// Returns the per-run state to its starting values but keeps the links found by begin(), such as
// history, pad, neck and precipiceGuard, so it can serve as restart() without a new begin.
void eBasePhysics::reset() {
  actorMovingIntoWall = sensorMovingIntoWall = endOfBasePhysics = false;
  collisionAction.clearPush();
  animRate = 1;
  contactNotifier = nullptr;
  splineExtension = nullptr;
  fx = nullptr;
  heightOverGround = 0;
  isToKill = overSteepSlope = fxAtGroundPending = false;
  precipiceMode = 0;
  precipiceClock = precipiceFallTime = 0;
}

void eBasePhysics::resetYaw() {
  Actor* actor = owner();
  eTransform* observer = theApplication ? theApplication->getObserverNode() : nullptr;
  if (!actor || !observer) return;
  const ePoint3 d = observer->world().pos - actor->world().pos;
  // The heading is measured from +Y: 0 when the observer lies along +Y of the actor, a quarter
  // turn when along +X. The height difference plays no part.
  const eQuat r = yawQuat(std::atan2(d.x, d.y));
  actor->setRotation(r);
  // Both working transforms get the new rotation too; otherwise a step under way would write the
  // old one back through newSRP.
  startSRP.rot = newSRP.rot = r;
}

void eBasePhysics::discardRollPitch() {
  Actor* actor = owner();
  if (!actor) return;
  const ePoint3 forward = actor->local().rot.rotateVector(ePoint3{0, -1, 0});
  // Rebuilds the rotation from the flattened forward direction. Forward is -Y, hence the added
  // half turn: an unrotated actor gives atan2(0, -1), which is pi, and the sum is a full turn, the
  // same as no rotation.
  actor->setRotation(yawQuat(std::atan2(forward.x, forward.y) + PI));
}
