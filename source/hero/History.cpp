/*
 * Keeps track of what the hero stands on, touches and falls into, and turns changes of it into
 * script events, sounds and movement. Ground, ceiling and environment exist twice, as current and
 * as latched values: updateEnvironment compares the two, sends the events and then latches, while
 * status answers from the latched ones. update opens a frame by measuring the platform's motion
 * and dropping short-lived flags, and carryByPlatform moves the hero along with the platform.
 * Placing methods trace for ground and set the actor on it. Live instances share one edge table,
 * collected by the first begin and freed with the last instance.
 */
#include "hero/History.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "camera/CameraTarget.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/geometry/Geometry.h"
#include "engine/input/FrameState.h"
#include "engine/input/PadGadget.h"
#include "engine/material/Material.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/State.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "hero/EnemyKiller.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eHistory, eHistory, &eHistory::handleClassMsg)

uint32_t eHistory::s_soundSeed = 0;

// One row per surface: its whole code, flag bits included, and the two names used both as status
// and as event. Enumeration, status and updateEnvironment all walk this table, so a new row
// reaches all three; SURFACE_NAME_COUNT must grow with it.
const eHistory::SurfaceName eHistory::SURFACE_NAMES[SURFACE_NAME_COUNT] = {
    {0, "ground_normal", "ceil_normal"},
    {1, "ground_ice", "ceil_ice"},
    {2, "ground_climb", "ceil_climb"},
    {3, "ground_ear", "ceil_ear"},
    {0x40000004, "ground_swampFloor", "ceil_swampFloor"},
    {0x40000005, "ground_swampWall", "ceil_swampWall"},
    {0x20000006, "ground_hurtGround", "ceil_hurtGround"},
    {0x20000007, "ground_hurtObject", "ceil_hurtObject"},
    {0x40000008, "ground_swampRamp", "ceil_swampRamp"},
    {0x30000009, "ground_killWater", "ceil_killWater"},
    {0x1000000a, "ground_giraffeWater", "ceil_giraffeWater"},
    {11, "ground_iceJump", "ceil_iceJump"},
    {0x4000000c, "ground_swampSlow", "ceil_swampSlow"},
    {0x2000000d, "ground_hurtLava", "ceil_hurtLava"},
    {0x2000000e, "ground_killObject", "ceil_killObject"},
    {DESTROYABLE, "ground_destroyable", "ceil_destroyable"},
    {0x20000010, "ground_hurtNoResponse", "ceil_hurtNoResponse"},
    {0x40000011, "ground_swampSpeed", "ceil_swampSpeed"},
    {18, "ground_precipice", "ceil_precipice"},
    {0x20000013, "ground_killLava", "ceil_killLava"},
    {20, "ground_marquise", "ceil_marquise"},
    {21, "ground_fat", "ceil_fat"},
    {22, "ground_slim", "ceil_slim"},
    {23, "ground_nmeshB", "ceil_nmeshB"},
    {24, "ground_nmeshC", "ceil_nmeshC"},
    {NO_GROUND, "ground_noGround", "ceil_noGround"},
};

namespace {
// The order is the sound index: begin reads name i into m_soundNames[i], and landingSoundID
// selects by the same number.
constexpr const char* SOUND_PROPERTIES[eHistory::SOUND_COUNT] = {"landingSound0", "landingSound1",
                                                                "intoWaterFallingSound"};
// 65536 / (2 * pi): a full turn is 65536 units, so a quarter turn of 1.5708 radians becomes about
// 16384.
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
constexpr float MIN_LANDING_SPEED = 0.01f;
constexpr float MIN_VOLUME = 0.3f;
constexpr float VOLUME_RANGE = 0.7f;
constexpr float PITCH_LOW = 0.9f;
constexpr float PITCH_RANGE = 0.2f;
constexpr float BOX_CENTRE_SLACK = 1;
constexpr uint32_t SEED_MULTIPLIER = 214013;
constexpr uint32_t SEED_INCREMENT = 2531011;

bool isNetworkGame() { return theMPGame().viewPlayer() >= 0; }

// The two sentinels are ruled out before the bit test, because they are not surface codes and
// their bits could match HURTING by chance.
bool harmful(int32_t code) { return code != eHistory::NO_GROUND && code != eHistory::SLIDING && (code & eSurfaceProps::HURTING); }

// Not zero for an unturned quaternion: the diagonal gives atan2(1, 1), a quarter of pi. Only the
// difference between two headings means something, and carryByPlatform uses it that way, so the
// offset cancels.
float headingOf(const eQuat& q) {
  const ePoint3 v = q.rotateVector(ePoint3{1, 1, 1});
  return std::atan2(v.x, v.y);
}

eQuat yawQuat(float heading) {
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(heading * RADIANS_TO_ANGLE16));
  return q;
}

// Climbs to the root and tests its type; a branch cut from the scene ends at some other node. The
// node must not be null.
bool inScene(const eNode* node) {
  while (node->parent()) node = node->parent();
  return node->isKindOf<eScene>();
}

ScriptCell nativeUnlinkFromParent(eObject* object, ScriptCell) {
  static_cast<eHistory*>(object)->unlinkFromParent();
  return 0;
}
}  // namespace

eHistory::eHistory() = default;

// Covers an instance destroyed without end(). After end() the m_alive flag is already down and the
// call does nothing.
eHistory::~eHistory() { dropFromAlive(); }

// Gives back this instance's share of the edge table. m_alive ensures that an instance is counted
// off once, however often this is called.
void eHistory::dropFromAlive() {
  if (!m_alive) return;
  m_alive = false;
  if (--s_aliveCount == 0) freeEdgeTable();
}

int eHistory::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The three sounds have no member offset: begin polls them by name from the state.
    e->enumStringProp("landingSound0", Property::APPLY_POLL, "");
    e->enumStringProp("landingSound1", Property::APPLY_POLL, "");
    e->enumStringProp("intoWaterFallingSound", Property::APPLY_POLL, "");
    e->enumIntProp("landingSoundID", offsetof(eHistory, landingSoundID), -1);
    e->enumStringProp("waterPointName", offsetof(eHistory, waterPointName), "");
    e->enumFloatProp("detectWaterStart", offsetof(eHistory, detectWaterStart), 0);
    e->enumFloatProp("detectWaterEnd", offsetof(eHistory, detectWaterEnd), 110);
    e->enumFloatProp("ceilingHeight", offsetof(eHistory, ceilingHeight), 70);
    e->enumFloatProp("actorHeight", offsetof(eHistory, actorHeight), 100);
    e->enumFloatProp("maxSlopeTime", offsetof(eHistory, maxSlopeTime), 30);
    e->enumBoolProp("skipWater", offsetof(eHistory, skipWater), true);
    e->enumBoolProp("skipHurtObject", offsetof(eHistory, skipHurtObject), false);
    e->enumBoolProp("putOnTracePointEnabled", offsetof(eHistory, putOnTracePointEnabled), true);
    e->enumBoolProp("isSwimming", offsetof(eHistory, isSwimming), false);
    e->enumBoolProp("permuteActivePlayersOnly", offsetof(eHistory, permuteActivePlayersOnly), false);
    e->enumFloatProp("safeAreaRadius", offsetof(eHistory, safeAreaRadius), 1024);
    e->enumFloatProp("lowerConeH", offsetof(eHistory, lowerConeH), 25);
    e->enumFloatProp("cyliderH", offsetof(eHistory, cyliderH), 55);
    e->enumFloatProp("upperConeH", offsetof(eHistory, upperConeH), 20);
    e->enumFloatProp("traceH", offsetof(eHistory, traceH), 15);
    e->enumFloatProp("shapeR", offsetof(eHistory, shapeR), 30);
#pragma GCC diagnostic pop
    e->enumSimpleProc("unlinkFromParent", &nativeUnlinkFromParent, staticTypeInfo(), nativeSignature(TYPE_VOID));
    for (const SurfaceName& s : SURFACE_NAMES) e->enumStatus(s.ground, nullptr);
    for (const SurfaceName& s : SURFACE_NAMES) e->enumStatus(s.ceiling, nullptr);
    for (const char* name : {"isUnderKillWater", "isUnderGiraffeWater", "edge", "isLinked"}) e->enumStatus(name, nullptr);
    for (const SurfaceName& s : SURFACE_NAMES) e->enumEvent(s.ground, nullptr);
    for (const SurfaceName& s : SURFACE_NAMES) e->enumEvent(s.ceiling, nullptr);
    for (const char* name : {"intoGiraffeWaterFall", "outofGiraffeWater", "intoKillingWaterFall", "intoWaterFall",
                             "outofWaterFall", "intoPrecipiceFall", "wall_hurtLava", "wall_hurtObject",
                             "wall_killObject", "forceStandbyState"})
      e->enumEvent(name, nullptr);
    e->enumMessage("disablePuttingOnTracePoint", nullptr);
    e->enumMessage("setPos", eTransform::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eHistory>()) {
    eHistory* history = static_cast<eHistory*>(object);
    if (msg->is("disablePuttingOnTracePoint")) {
      history->putOnTracePointEnabled = false;
      return 1;
    }
    if (msg->is("setPos")) return onSetPos(history, msg);
  }
  return defaultClassHandler(object, msg);
}

// ---- life ----

void eHistory::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // These handlers catch messages sent to the actor, while handleClassMsg takes those sent to the
  // gadget itself; setPos ends in onSetPos by both ways.
  actor->registerMsgHandler(this, &eHistory::onSetPos, "setPos", eTransform::staticTypeInfo());
  actor->registerMsgHandler(this, &eHistory::onJumpToNaviPoint, "jumpToNaviPoint", eTransform::staticTypeInfo());
  m_groundSurface = nullptr;
  m_waterTopNode = nullptr;
  if (!waterPointName.isEmpty()) {
    m_waterTopNode = actor->findByName(waterPointName);
    if (!m_waterTopNode) error(" no water top xform named: '%s'", waterPointName.c_str());
  }
  m_cameraTarget = static_cast<eCameraTarget*>(actor->findGadget(&eClassTable::record(eClassRow::eCameraTarget)));
  // Must be found before the sound loop, because getSoundEmitter falls back to it.
  m_soundEmitter = static_cast<eSndEmiter*>(actor->findByType(eSndEmiter::staticTypeInfo()));
  for (int i = 0; i < SOUND_COUNT; ++i) {
    m_soundNames[i] = eString();
    // Without an emitter the names stay empty, so no sample is requested and playSound has nothing
    // to play.
    if (!getSoundEmitter()) continue;
    if (state) m_soundNames[i] = state->getGadgetStringProp(this, SOUND_PROPERTIES[i], eString());
    if (!m_soundNames[i].isEmpty()) findOrLoadSample(m_soundNames[i].c_str(), false, false);
  }
  m_parentMotion = ePoint3{0, 0, 0};
  eALBox* box = actor->getALBox();
  if (!box) error("Need eALBox. use 'prop misc.radius = 300'");
  if (eScene* scene = eScene::current()) {
    // The collision manager gets the actor with its present box as a queued request, so nothing
    // here may rely on it having been carried out.
    eRefPtr<AxisListEntryRequest> request = new AxisListEntryRequest;
    request->requester = this;
    request->node = actor;
    request->box = box->getBox();
    scene->collisionMgr().queueAxisListRequest(request.get());
  }
  m_enemyKiller = static_cast<eEnemyKiller*>(actor->findGadget(&eClassTable::record(eClassRow::eEnemyKiller)));
  m_naviTarget = nullptr;
  m_gadgetIndex = -1;
  for (int i = 0; i < actor->gadgets.count(); ++i)
    if (actor->gadgets[i].get() == this) m_gadgetIndex = i;
  m_replicationItemCount = 0;
  actor->setMovementController(this);
  m_playerIndex = theMPGame().findPlayerByActor(actor);
  // A negative index means that the actor is no player; then no replication client is set and the
  // pad is not added.
  if (m_playerIndex >= 0) {
    theNetMgr().setReplicationClient(m_playerIndex, this);
    if (ePadGadget* pad = static_cast<ePadGadget*>(actor->findGadget(ePadGadget::staticTypeInfo())))
      addReplicationItem(pad);
  }
  if (isNetworkGame()) handSoundSlots(&m_soundSlots);
  // A second begin without an end must not count again, or the last instance to go would never
  // bring the count to 0 and free the table.
  if (!m_alive) {
    m_alive = true;
    if (s_aliveCount++ == 0) collectAndNumerizeEdges();
  }
}

// Clears current and previous together, so the next carryByPlatform sees no change of actor and
// sends no message. Whoever wants corbo_stepped_out sent has to do it first, as unlinkFromParent
// does.
void eHistory::dropStandOn() {
  m_standOnNode = m_prevStandOnNode = nullptr;
  m_standOnActor = m_prevStandOnActor = nullptr;
}

// The model link takes the slots if there is one, otherwise the emitter found by begin. Null takes
// them back.
void eHistory::handSoundSlots(eSoundWindowMemory* slots) {
  Actor* actor = owner();
  if (eActorModelLink* link = actor ? actor->modelLink() : nullptr)
    link->setSoundWindowMemory(slots);
  else if (m_soundEmitter)
    m_soundEmitter->setWindowMemory(slots);
  m_soundSlotsHanded = slots != nullptr;
}

void eHistory::end() {
  // Another gadget may have become the movement controller since begin; that one is left in place.
  if (owner() && owner()->movementController() == this) owner()->setMovementController(nullptr);
  // The slots are a member of this object, so the receiver must let go of the pointer before the
  // object goes away.
  if (m_soundSlotsHanded) handSoundSlots(nullptr);
  dropStandOn();
  // Needs the player index, which is reset only on the next line.
  if (m_playerIndex >= 0) theNetMgr().setReplicationClient(m_playerIndex, nullptr);
  m_playerIndex = -1;
  dropFromAlive();
  Gadget::end();
}

// Accepts an eFloat only; -1 says that the call was not taken.
int eHistory::replicatedCall(int type, eRefCounter* parameter) {
  if (!parameter || !parameter->isKindOf<eFloat>()) return -1;
  return onReplicatedMsg(type, static_cast<eFloat*>(parameter)->value);
}

void eHistory::restart() {
  m_parentMotion = motionV = ePoint3{0, 0, 0};
  yawRate = levelRates[0] = levelRates[1] = 0;
  blocked = againstWall = false;
  m_envState = m_latchedEnvState = 0;
  dropStandOn();
  if (Actor* actor = owner()) {
    savedPosition = actor->world().pos;
    savedRotation = actor->world().rot;
  }
  topHeight = 0;
  // Current and latched ground both go back to 0, so a hero who restarts on code 0 sends no
  // ground_normal and plays no landing sound.
  m_groundType = m_latchedGroundType = 0;
  m_naviTarget = nullptr;
  m_naviTargetRef = nullptr;
  // Emptied in place: the address handed out by handSoundSlots stays valid.
  m_soundSlots = eSoundWindowMemory{};
  putOnGroundAtRestart();
}

bool eHistory::status(const eString& name, eRefCounter* argument) {
  for (const SurfaceName& s : SURFACE_NAMES) {
    if (name == s.ground) return m_latchedGroundType == s.code;
    if (name == s.ceiling) return m_latchedCeilType == s.code;
  }
  if (name == "isUnderKillWater") return (m_latchedEnvState & UNDER_KILL_WATER) != 0;
  if (name == "isUnderGiraffeWater") return (m_latchedEnvState & UNDER_GIRAFFE_WATER) != 0;
  if (name == "edge") return (m_latchedEnvState & EDGE_FOUND) != 0;
  if (name == "isLinked") return false;
  return Gadget::status(name, argument);
}

// ---- the frame ----

void eHistory::update(eAnimate* anim) {
  const float step = anim ? anim->lastStep() : 0;
  if (m_standOnNode) {
    eTransform* t = m_standOnNode->getParentTransform();
    // Velocity of the platform: 6 units in a step of 0.5 give 12 per unit of time. With a step of
    // 0 the last velocity is kept, which also avoids dividing by zero.
    if (t && step > 0) m_parentMotion = (t->world().pos - t->previousWorld().pos) / step;
  } else {
    // Off the platform its velocity fades exponentially. Two half steps fade it as much as one
    // whole step, so the result does not depend on the frame rate.
    m_parentMotion = m_parentMotion * std::exp(-PARENT_MOTION_FADE * step);
  }
  m_latchedEnvState &= ~PULSE_BITS;
  // Forgetting a harmful ground makes it look new to updateEnvironment, so its event is sent again
  // while the hero stays on it. Water is forgotten this way only with skipWater set.
  if (harmful(m_latchedGroundType) && (!(m_latchedGroundType & eSurfaceProps::WATER) || skipWater))
    m_latchedGroundType = 0;
  m_envState &= ~PULSE_BITS;
  if (harmful(m_groundType)) {
    if (!(m_groundType & eSurfaceProps::WATER))
      m_latchedGroundType = 0;
    else if (skipWater)
      m_groundType = 0;
  }
}

void eHistory::sendEvent(const char* name) {
  if (owner()) sendMsgByName(owner(), name);
}

// Reports the differences between current and latched values, then latches. Sounds and events must
// come before the copies at the end, after which no difference is left.
void eHistory::updateEnvironment() {
  if (eSndEmiter* emitter = getSoundEmitter(); emitter && m_groundType >= 0 && m_groundSurface)
    emitter->setVariantSelector(m_groundSurface->soundKind);
  // Only a touchdown on code 0 after air or sliding is heard here; a negative landingSoundID, the
  // default, turns it off.
  if (m_groundType == 0 && (m_latchedGroundType == NO_GROUND || m_latchedGroundType == SLIDING) && landingSoundID >= 0)
    playLandingSound(landingSoundID);
  // Stands still while the ground code is negative, so it keeps the last place where the hero had
  // ground.
  if (m_groundType >= 0 && owner()) lastGroundPoint = owner()->world().pos;
  for (const SurfaceName& s : SURFACE_NAMES)
    if (m_groundType == s.code && m_latchedGroundType != s.code) sendEvent(s.ground);
  for (const SurfaceName& s : SURFACE_NAMES)
    if (m_ceilType == s.code && m_latchedCeilType != s.code) sendEvent(s.ceiling);
  if (flagJustSet(KILL_CONTACT)) sendEvent("wall_killObject");
  if (flagJustSet(LAVA_CONTACT)) sendEvent("wall_hurtLava");
  if (flagJustSet(HURT_CONTACT)) sendEvent("wall_hurtObject");
  if (flagJustSet(UNDER_GIRAFFE_WATER)) sendEvent("intoGiraffeWaterFall");
  if (flagJustCleared(UNDER_GIRAFFE_WATER)) sendEvent("outofGiraffeWater");
  if (flagJustSet(UNDER_KILL_WATER)) sendEvent("intoKillingWaterFall");
  if (flagJustSet(PRECIPICE_FALL)) sendEvent("intoPrecipiceFall");
  if (flagJustSet(IN_WATER)) {
    if (!m_soundNames[WATER_SOUND].isEmpty()) playLandingSound(WATER_SOUND);
    sendEvent("intoWaterFall");
  }
  if (flagJustCleared(IN_WATER)) sendEvent("outofWaterFall");
  m_latchedGroundType = m_groundType;
  m_latchedCeilType = m_ceilType;
  m_latchedEnvState = m_envState;
  // The flags are collected afresh each time, whereas ground and ceiling codes keep their values
  // until they are set again.
  m_envState = 0;
}

// ---- standing on things ----

void eHistory::setStandOnNode(eNode* node) {
  // The search for the actor starts at the node's parent, so the node itself is not considered
  // even if it is an actor. A null node clears both members.
  m_standOnNode = node;
  Actor* actor = nullptr;
  for (eNode* n = node ? node->parent() : nullptr; n && !actor; n = n->parent())
    if (n->isKindOf<Actor>()) actor = static_cast<Actor*>(n);
  m_standOnActor = actor;
}

// Takes the actor from m_standOnActor, so call it while that still belongs to the given node.
void eHistory::rememberStandOn(eNode* node) {
  m_prevStandOnNode = node;
  m_prevStandOnActor = m_standOnActor;
}

// Applies to srp the motion the platform made since its previous transform, then tells the actors
// involved if the hero changed from one to another.
void eHistory::carryByPlatform(eSRP& srp) {
  // A platform taken out of the scene carries nothing and hears nothing more.
  if (m_standOnNode && !inScene(m_standOnNode.get())) m_standOnNode = m_standOnActor = nullptr;
  if (m_prevStandOnActor && !inScene(m_prevStandOnActor.get())) m_prevStandOnActor = nullptr;
  // Stepping off into the air ends here, before the actors are compared; the message for leaving
  // is then sent by unlinkFromParent.
  if (!m_standOnNode) return;
  eTransform* t = m_standOnNode->getParentTransform();
  if (t) {
    const eQuat& qc = t->world().rot;
    const eQuat& qp = t->previousWorld().rot;
    const ePoint3 p0 = srp.pos;
    const eQuat inverse{-qp.x, -qp.y, -qp.z, qp.w};
    // The hero's offset is taken into the platform's old frame and out of its new one. A platform
    // going from (0,0,0) to (10,0,0) without turning takes a hero at (2,3,1) to (12,3,1); a
    // turning one swings him around its origin.
    srp.pos = t->world().pos + qc.rotateVector(inverse.rotateVector(p0 - t->previousWorld().pos));
    if (m_cameraTarget) m_cameraTarget->addOffset(p0, srp.pos);
    // Only the turn about the vertical axis is passed on, so a tilting platform shifts the hero
    // but does not tilt him.
    const eQuat turn = yawQuat(headingOf(qc)).multiplyConjugate(yawQuat(headingOf(qp)));
    srp.rot = srp.rot * turn;
    // The product is stored and multiplied again next time; without this, rounding errors would
    // add up.
    srp.rot.normalize();
  }
  if (m_standOnNode != m_prevStandOnNode && isKeyToggled(STAND_ON_DEBUG_KEY)) {
    const eMaterial* material =
        m_standOnNode->isKindOf<eGeometry>() ? static_cast<eGeometry*>(m_standOnNode.get())->material() : nullptr;
    printf("stand on : %s %s\n", m_standOnNode->name().c_str(),
           material ? surfacePropsToTag(material->surface()).c_str() : "null");
  }
  // Compared by actor, not by node: walking between two parts of one actor sends nothing. The old
  // actor hears of it before the new one, and a null on either side is skipped.
  if (m_standOnActor != m_prevStandOnActor) {
    sendSteppedOut();
    sendSteppedOnto();
  }
}

void eHistory::sendSteppedOut() {
  if (m_prevStandOnActor && owner()) owner()->sendFloatMsg(m_prevStandOnActor.get(), "corbo_stepped_out", motionV.z);
}

void eHistory::sendSteppedOnto() {
  if (m_standOnActor && owner()) owner()->sendFloatMsg(m_standOnActor.get(), "corbo_stepped_onto", motionV.z);
}

void eHistory::unlinkFromParent() {
  // Must come first, since dropStandOn clears the actor that the message goes to.
  sendSteppedOut();
  dropStandOn();
}

// ---- sounds ----

eSndEmiter* eHistory::getSoundEmitter() const {
  // The emitter of the model link is preferred, so a sound follows the linked model; the one found
  // by begin is the fallback and may be null.
  const eActorModelLink* link = owner() ? owner()->modelLink() : nullptr;
  eNode* own = link ? link->soundEmitterNode() : nullptr;
  if (own && own->isKindOf<eSndEmiter>()) return static_cast<eSndEmiter*>(own);
  return m_soundEmitter;
}

float eHistory::nextPitch() {
  s_soundSeed = s_soundSeed * SEED_MULTIPLIER + SEED_INCREMENT;
  return float(double(s_soundSeed) / 4294967296.0) * PITCH_RANGE + PITCH_LOW;
}

void eHistory::playSound(int index, float volume) {
  eSndEmiter* emitter = getSoundEmitter();
  if (!emitter || index < 0 || index >= SOUND_COUNT || !owner()) return;
  eSRP world;
  // Places the emitter from the owner's present world transform, so the sound starts where the
  // hero is now.
  emitter->local().multiplyInto(owner()->world(), world);
  emitter->setWorldSRP(world);
  // Drawn before the test for an empty name, so the shared sequence moves on even when this slot
  // is silent.
  const float pitch = nextPitch();
  if (m_soundNames[index].isEmpty()) return;
  if (eSample* sample = findOrLoadSample(m_soundNames[index].c_str(), false, false))
    emitter->playSample(sample, volume, pitch, 0, nullptr);
}

void eHistory::playLandingSound(int index) {
  // In a network game only the server decides on the sound; the others play it when its message
  // reaches onReplicatedMsg.
  if (isNetworkGame() && !theMPGame().isServer()) return;
  if (std::fabs(motionV.z) < MIN_LANDING_SPEED) return;
  // Falling at half of FULL_VOLUME_FALL gives 0.5 and a volume of 0.65. Upward motion is clamped
  // to 0 and gives the minimum of 0.3, faster falls stop at 1.
  const float fall = std::fmin(std::fmax(-motionV.z / FULL_VOLUME_FALL, 0.0f), 1.0f);
  const float volume = fall * VOLUME_RANGE + MIN_VOLUME;
  playSound(index, volume);
  if (isNetworkGame() && theMPGame().isServer()) {
    // Packs two values into one float: index 1 at volume 0.65 becomes 1.325. Half the volume is at
    // most 0.5, so the fraction cannot spill into the next index.
    eRefPtr<eFloat> value = new eFloat(float(index) + 0.5f * volume);
    eRplBuffer::putMsg(owner(), this, LANDING_SOUND_MSG, value.get(), false);
  }
}

int eHistory::onReplicatedMsg(int type, float value) {
  if (type != LANDING_SOUND_MSG) return -1;
  // Written as a negated range test so that NaN fails it too; the conversion to int below needs a
  // value in range. A rejected value still counts as handled.
  if (!(value >= 0 && value < float(SOUND_COUNT))) {
    warning("landing sound %g of a peer is out of range", value);
    return 1;
  }
  const int index = int(value);
  // Reverses the packing: 1.325 gives index 1 and volume 0.65. A fraction above one half would
  // exceed full volume and is capped at 1.
  playSound(index, std::fmin(2 * (value - float(index)), 1.0f));
  return 1;
}

// ---- probes and placing ----

void eHistory::traceGroundAndCeiling(int32_t& ceilType, ePoint3& ceilPoint, ePoint3& ceilNormal, int32_t& groundType,
                                     ePoint3& groundPoint, ePoint3& groundNormal, const ePoint3& origin, eNode*,
                                     GroundHit* groundHit) {
  // One trace serves both directions around origin. Without a box no colliders are visited. The
  // points are passed on as the trace holds them, so callers have to check for NO_GROUND before
  // using one.
  eHeroVerticalTrace trace;
  trace.setVerticalRange(origin, -PROBE_BELOW, PROBE_ABOVE, ceilingHeight);
  trace.setExcludeMask(PROBE_EXCLUDED_GROUPS);
  trace.setBelowFilters(skipWater, false);
  if (owner() && owner()->getALBox()) trace.traverseColliders(*owner()->getALBox());
  ceilType = trace.aboveCode();
  ceilPoint = trace.abovePoint();
  ceilNormal = trace.aboveNormal();
  groundType = trace.belowCode();
  groundPoint = trace.belowPoint();
  groundNormal = trace.belowNormal();
  if (groundHit) *groundHit = GroundHit{trace.belowNode(), trace.belowTriangle()};
}

void eHistory::traceAround(int32_t& ceilType, ePoint3& ceilPoint, int32_t& groundType, ePoint3& groundPoint,
                           const ePoint3& origin) {
  // Unlike traceGroundAndCeiling it sets no exclude mask or filters, and replaces a missing point
  // with origin, so the points can be used without a test.
  eVerticalTrace trace;
  trace.setVerticalRange(origin, -AROUND_BELOW, AROUND_ABOVE, ceilingHeight);
  if (owner() && owner()->getALBox()) trace.traverseColliders(*owner()->getALBox());
  ceilType = trace.aboveCode();
  groundType = trace.belowCode();
  ceilPoint = ceilType == NO_GROUND ? origin : trace.abovePoint();
  groundPoint = groundType == NO_GROUND ? origin : trace.belowPoint();
}

void eHistory::putOnTracePoint() {
  Actor* actor = owner();
  if (!putOnTracePointEnabled || !actor) return;
  const ePoint3 p = actor->local().pos;
  if (eALBox* box = actor->getALBox()) {
    const eALBoxCoords c = box->getBox();
    const ePoint3 centre{(c.v[0] + c.v[3]) / 2, (c.v[1] + c.v[4]) / 2, (c.v[2] + c.v[5]) / 2};
    // The trace collects colliders by the actor's box. After a jump the box may still be at the
    // old place and would find the ground there, so it is moved first; offsets up to
    // BOX_CENTRE_SLACK are left.
    if ((centre - p).length() > BOX_CENTRE_SLACK) box->setCenter(p);
  }
  int32_t ceilType, groundType;
  ePoint3 ceilPoint, ceilNormal, groundPoint, groundNormal;
  traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, groundNormal, p, nullptr);
  // With no ground below, the actor stays where it is and keeps its motion.
  if (groundType == NO_GROUND) return;
  motionV = ePoint3{0, 0, 0};
  actor->setPosition(groundPoint);
  // The world transform is written as well, so code that reads it next does not see the old place.
  eSRP world = actor->world();
  world.pos = groundPoint;
  actor->setWorldSRP(world);
  actor->invalidateBound();
}

void eHistory::putOnGroundAtRestart() {
  Actor* actor = owner();
  if (!putOnTracePointEnabled || !actor) return;
  // Measured from the initial position, not from where the hero is now.
  const ePoint3 start = actor->initialSRP().pos;
  if (eALBox* box = actor->getALBox()) box->setCenter(start);
  int32_t ceilType, groundType;
  ePoint3 ceilPoint, ceilNormal, groundPoint, groundNormal;
  traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, groundNormal, start, nullptr);
  // Only ground closer than RESTART_GROUND_REACH counts; a hero meant to start high above it is
  // not pulled down.
  if (groundType != NO_GROUND && std::fabs(start.z - groundPoint.z) < RESTART_GROUND_REACH)
    actor->setPosition(groundPoint);
}

void eHistory::formatStartPointName(int playerIndex, char (&out)[START_POINT_NAME_CHARS]) {
  // Names count from 1: player 0 gets "quib01", player 11 gets "quib12".
  snprintf(out, sizeof out, "quib%02i", playerIndex + 1);
}

void eHistory::moveToStartPoint() {
  Actor* actor = owner();
  if (!actor) return;
  char name[START_POINT_NAME_CHARS];
  formatStartPointName(theMPGame().findPlayerByActor(actor), name);
  eNode* start = theApplication ? theApplication->listedStartPoint(name) : nullptr;
  if (!start) eFatal("startPoint '%s' not found.", name);
  printf("startPoint: %s - %s\n", name, actor->getFullName().c_str());
  eTransform* t = start->getParentTransform();
  // A start point that is not a transform itself takes the place of the transform above it, or the
  // identity if there is none.
  const eSRP world = start->isKindOf<eTransform>() ? static_cast<eTransform*>(start)->world()
                                                    : (t ? t->world() : eSRP::identity());
  actor->setPosition(world.pos);
  actor->setRotation(world.rot);
  actor->setWorldSRP(actor->local());
}

void eHistory::settle() {
  putOnTracePoint();
  // putOnTracePoint clears the motion only when it finds ground, so it is cleared here for the
  // other cases too.
  m_parentMotion = motionV = ePoint3{0, 0, 0};
  yawRate = 0;
  dropStandOn();
  // Read after the placing, so the saved position is the settled one.
  if (Actor* actor = owner()) savedPosition = actor->world().pos;
}

// Moves the actor to the transform in the message and then onto the ground below it. Anything
// other than an eTransform is ignored but still answered with 1.
int eHistory::onSetPos(eObject* receiver, eMsg* msg) {
  eHistory* history = static_cast<eHistory*>(receiver);
  Actor* actor = history->owner();
  eRefMsg* ref = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg) : nullptr;
  eObject* target = ref ? ref->value.get() : nullptr;
  if (!actor || !target || !target->isKindOf<eTransform>()) return 1;
  const eSRP& world = static_cast<eTransform*>(target)->world();
  actor->setPosition(world.pos);
  actor->setRotation(world.rot);
  // Starts from the actor's own world transform, so only position and rotation come from the
  // target.
  eSRP placed = actor->world();
  placed.pos = world.pos;
  placed.rot = world.rot;
  actor->setWorldSRP(placed);
  actor->invalidateBound();
  history->putOnTracePoint();
  // Sent last, when the hero is already at the new place.
  history->sendEvent("forceStandbyState");
  return 1;
}

// Two forms are accepted: a message that carries the target node, and a plain one from an
// eBoxZone, whose navigation point is looked up next to it.
int eHistory::onJumpToNaviPoint(eObject* receiver, eMsg* msg) {
  eHistory* history = static_cast<eHistory*>(receiver);
  if (msg->isKindOf<eRefMsg>()) {
    eObject* target = static_cast<eRefMsg*>(msg)->value.get();
    // A value that is not a node clears an earlier target instead of keeping it.
    history->m_naviTarget = target && target->isKindOf<eNode>() ? static_cast<eNode*>(target) : nullptr;
    history->m_naviTargetRef = msg->sender();
    if (history->m_naviTarget) printf("jumpToNaviPoint: %s\n", history->m_naviTarget->getFullName().c_str());
    return -1;
  }
  eObject* sender = msg->sender();
  if (!sender || !sender->isKindOf<eBoxZone>())
    history->error("jumpToNaviPoint: sender not a 'eBoxZone' (got '%s').\n",
                   sender ? sender->getTypeInfo()->name : "null");
  eBoxZone* zone = static_cast<eBoxZone*>(sender);
  // A zone holds no children: its navigation point hangs beside it, below the zone's group.
  eNode* point = zone->parent() ? zone->parent()->findByType(&eClassTable::record(eClassRow::eNaviPoint)) : nullptr;
  if (!point) history->error("jumpToNaviPoint: eNaviPoint not found bellow eBoxZone '%s'.", zone->getFullName().c_str());
  history->m_naviTarget = point;
  // No reference is kept in this form, and one left by an earlier message is dropped.
  history->m_naviTargetRef = nullptr;
  const ePoint3 at = point->isKindOf<eTransform>() ? static_cast<eTransform*>(point)->world().pos : ePoint3{0, 0, 0};
  printf("jumpToNaviPoint: %s at (%g, %g, %g)\n", point->getFullName().c_str(), at.x, at.y, at.z);
  return -1;
}
