/*
 * Binds a chariot's rigid bodies to its scene nodes, scripts and network slot. begin() must run
 * first: it builds the rig, swaps the wheel and hitch nodes for pivots and hands the rig to the
 * horses' controllers. From then on update() copies body poses out to the nodes, so the bodies
 * lead and the nodes follow. handleMsg() takes script requests and touches, while write() and
 * read() carry the control record between machines. end() drops the body handles, and a null
 * chassis is what tells the other methods that there is no rig.
 */
#include "rides/OdeTest.h"

#include <cstddef>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/physics/OdeWorld.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "net/Replicator.h"
#include "net/splitscreen/theMPGame.h"
#include "rides/HorseCtrl.h"
#include "rides/SplineRespawner.h"
#include "rides/chariotPad.h"

E_IMPLEMENT_TABLE_CLASS(eOdeTest, eOdeTest, &eOdeTest::handleMsg)

namespace {
// 180 / pi, used for the printout only: a steering of 0.3 shows as about 17.19 degrees.
constexpr float RADIANS_TO_DEGREES = 57.295776f;
// These offsets are in the frame of the single body that stands for both horses, so the pair
// mirrors in x and turns with that body.
constexpr ePoint3 LEFT_HORSE_OFFSET{60, 40, -84};
constexpr ePoint3 RIGHT_HORSE_OFFSET{-60, 40, -84};
constexpr ePoint3 HITCH_OFFSET{0, 12, 36.24f};
constexpr const char* AUTO_PIVOT_NAME = "#autoPivot";

// ODE rotates the offset by the body's attitude and adds the body's position, so the result is in
// world space.
ePoint3 bodyPointToWorld(dBodyID body, const ePoint3& offset) {
  dVector3 p;
  dBodyGetRelPointPos(body, offset.x, offset.y, offset.z, p);
  return fromOde(p);
}

// The node's local pose becomes the body's pose moved by the offset in the body's frame.
void syncNodeToBodyOffset(eTransform* node, dBodyID body, const ePoint3& offset) {
  if (!node || !body) return;
  node->setPosition(bodyPointToWorld(body, offset));
  node->setRotation(quatFromOde(dBodyGetQuaternion(body)));
}

// An actor carried as the payload wins; the sender is used only when the payload is missing or is
// not an actor.
Actor* touchingActor(eMsg* msg) {
  eRefCounter* payload = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  if (payload && payload->isKindOf<Actor>()) return static_cast<Actor*>(payload);
  eObject* sender = msg->sender();
  return sender && sender->isKindOf<Actor>() ? static_cast<Actor*>(sender) : nullptr;
}

// Accepts a plain integer message or a reference message holding a boxed eInt. On false, value is
// left as the caller set it.
bool messageInt(eMsg* msg, int32_t& value) {
  if (msg->isKindOf<eIntMsg>()) {
    value = static_cast<eIntMsg*>(msg)->value;
    return true;
  }
  eRefCounter* v = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  if (v && v->isKindOf<eInt>()) {
    value = static_cast<eInt*>(v)->value;
    return true;
  }
  return false;
}

const char* scriptClassName(const Actor* actor) { return actor->script() ? actor->script()->name().c_str() : ""; }

// Only a crash timer of exactly 0 counts as crashed. The timer starts at -1, so a new rig answers
// 0.
ScriptCell nativeIsCrashed(eObject* object, ScriptCell) {
  return cellFromInt(static_cast<eOdeTest*>(object)->isCrashed() ? 1 : 0);
}

// The script can call this with its float, but the call changes nothing and returns 0.
ScriptCell nativeSetCenterOfGravityX(eObject*, ScriptCell) { return 0; }
}  // namespace

// Raw pointers: begin() adds the rig and end() must take it out, or the list would keep a pointer
// to a gadget that is gone.
eArray<eOdeTest*> eOdeTest::s_rigs;

eOdeTest::eOdeTest() = default;

eOdeTest::~eOdeTest() = default;

void eOdeTest::begin(Actor* actor, State* state) {
  ePhysicable::begin(actor, state);
  m_pad = findChariotPad(actor);
  if (!m_pad) error("Need ePadGadget...");
  // The loop doesn't stop at a match, so with several respawners the last one in the gadget list
  // is kept.
  for (int i = 0; i < actor->gadgets.count(); ++i) {
    Gadget* g = actor->gadgets[i].get();
    if (g && g->isKindOf<eSplineRespawner>()) m_respawner = static_cast<eSplineRespawner*>(g);
  }
  if (!m_respawner) error("Need eSplineRespawner...");
  // The comma operator runs handleMsg for its effect and discards its result, so this handler
  // returns -1 whatever happened.
  actor->registerMsgHandler(
      this, [](eObject* self, eMsg* msg) { return handleMsg(self, msg), -1; }, "touch", Actor::staticTypeInfo());

  const int player = theMPGame().findPlayerByActor(actor);
  if (player < 0) {
    warning("not a player...");
    m_playerIndex = 0;
  } else {
    // A chariot of no player leaves player 0's replication slot to that player's own client.
    m_playerIndex = player;
    theNetMgr().setReplicationClient(m_playerIndex, this);
  }

  buildRig(theOdeWorld.world(), theOdeWorld.topSpace());
  s_rigs.append(this);

  m_hitchPivot = replaceWithAutoPivot(findOrCreateXform(actor, m_jointName));
  const eString* horseNames[2] = {&m_leftHorseName, &m_rightHorseName};
  for (int side = 0; side < 2; ++side) {
    m_horseActors[side] = static_cast<Actor*>(findXform(actor, *horseNames[side], Actor::staticTypeInfo()));
    // update() writes world-space body poses into the horses' local poses. If they still inherited
    // from the actor, which is itself moved to the chassis, that motion would be added twice.
    m_horseActors[side]->clearFlags(ePivot::SRP_INHERITANCE);
  }
  // Each model gets its own wheel pivots here, so a later model change only has to switch an
  // index.
  for (int i = 0; i < MODEL_COUNT; ++i) {
    eNode* group = findNodeByNameAndType(actor, MODEL_NAMES[i], eGroup::staticTypeInfo());
    if (!group) error("group '%s' not found.", MODEL_NAMES[i]);
    m_models[i] = static_cast<eGroup*>(group);
    m_wheelPivots[i][0] = replaceWithAutoPivot(findOrCreateXform(m_models[i], m_leftWheelName));
    m_wheelPivots[i][1] = replaceWithAutoPivot(findOrCreateXform(m_models[i], m_rightWheelName));
    m_bigWheelScales[i][0] =
        static_cast<ePivot*>(findXform(m_models[i], m_leftBigWheelScaleName, ePivot::staticTypeInfo()));
    m_bigWheelScales[i][1] =
        static_cast<ePivot*>(findXform(m_models[i], m_rightBigWheelScaleName, ePivot::staticTypeInfo()));
  }
  for (Actor* horse : m_horseActors)
    for (int i = 0; i < horse->gadgets.count(); ++i)
      if (Gadget* g = horse->gadgets[i].get(); g && g->isKindOf<eHorseCtrl>()) static_cast<eHorseCtrl*>(g)->setRig(this);
  // Comes after the loop above because selectModel() skips model slots that are still null.
  selectModel(SPORT_MODEL);
}

// The bodies go with the world when this was its last user; either way the rig is no longer this gadget's.
void eOdeTest::end() {
  if (const int i = s_rigs.indexOf(this); i >= 0) s_rigs.removeOrdered(i);
  // The handles are only forgotten, not destroyed. With m_chassis null, update() returns early and
  // carriedVelocity() answers false.
  m_space = nullptr;
  m_chassis = m_horses = nullptr;
  m_wheels[0] = m_wheels[1] = nullptr;
  m_wheelGeoms[0] = m_wheelGeoms[1] = nullptr;
  m_wheelHinges[0] = m_wheelHinges[1] = nullptr;
  m_hitch = nullptr;
  ePhysicable::end();
}

eNode* eOdeTest::findXform(eGroup* group, const eString& name, const eTypeInfo* type) {
  eNode* node = findNodeByNameAndType(group, name, type);
  if (!node) error("xform '%s' not found in '%s'.", name.c_str(), group->name().c_str());
  return node;
}

// A found pivot loses its controllers so that no animation competes with the poses update()
// writes. A missing one is reported and created, so callers get a node either way.
eNode* eOdeTest::findOrCreateXform(eGroup* group, const eString& name) {
  if (eNode* node = findNodeByNameAndType(group, name, ePivot::staticTypeInfo())) {
    auto* pivot = static_cast<ePivot*>(node);
    pivot->setCtrl(nullptr);
    pivot->setPivotCtrl(nullptr);
    return pivot;
  }
  consoleColorLightYellow();
  printf("WARNING: xform '%s' not found.\n", name.c_str());
  consoleColorWhite();
  return new eTransform(name, owner());
}

// The new pivot takes over the node's controller, local pose, children and place in the parent,
// but not its name. Later code must therefore use the stored pointer rather than look up the old
// name. The returned pointer is not counted.
ePivot* eOdeTest::replaceWithAutoPivot(eNode* node) {
  auto* xform = static_cast<eTransform*>(node);
  eRefPtr<ePivot> pivot = new ePivot;
  pivot->setName(AUTO_PIVOT_NAME);
  pivot->clearFlags(ePivot::SRP_INHERITANCE);
  pivot->setAnimInheritance(true);
  pivot->setCtrl(xform->getCtrl());
  xform->setCtrl(nullptr);
  pivot->setSRP(xform->local());
  // Child 0 is taken each time because detaching shortens the list. The counted reference keeps
  // the child alive between leaving one parent and joining the other.
  while (xform->childCount() > 0) {
    eRefPtr<eNode> child = xform->child(0);
    xform->detachChild(child.get());
    pivot->attachChild(child.get());
  }
  if (eGroup* parent = xform->parent()) parent->attachChild(pivot.get(), parent->indexOfChild(xform));
  return pivot.get();
}

// The index is not checked here, so callers must pass 0 to MODEL_COUNT - 1. It also decides which
// pair of wheel pivots update() moves.
void eOdeTest::selectModel(int model) {
  m_modelIndex = model;
  for (int i = 0; i < MODEL_COUNT; ++i) {
    if (!m_models[i]) continue;
    if (i == model)
      m_models[i]->setFlags(eNode::ENABLED);
    else
      m_models[i]->clearFlags(eNode::ENABLED);
  }
  if (m_models[model] && owner()) m_models[model]->restart(&owner()->anim());
}

void eOdeTest::update(eAnimate*) {
  Actor* actor = owner();
  if (!actor || !m_chassis) return;
  alignWheelsToAxle();
  syncNodeToBodyOffset(actor, m_chassis, {0, 0, 0});
  // The wheel nodes are shifted along their body's x by the amount the axle exceeds the
  // small-wheel offset. With the defaults, an offset of 89 gives s = 0, and 159 gives 70: the left
  // node at -70, the right at +70.
  const float s = m_wheelOffset - m_smallWheelOffsetX;
  syncNodeToBodyOffset(m_wheelPivots[m_modelIndex][0], m_wheels[0], {-s, 0, 0});
  syncNodeToBodyOffset(m_wheelPivots[m_modelIndex][1], m_wheels[1], {s, 0, 0});
  syncNodeToBodyOffset(m_horseActors[0], m_horses, LEFT_HORSE_OFFSET);
  syncNodeToBodyOffset(m_horseActors[1], m_horses, RIGHT_HORSE_OFFSET);
  syncNodeToBodyOffset(m_hitchPivot, m_horses, HITCH_OFFSET);
}

// Logs are only remembered, while a bomb also pushes the rig. Being listed stops repeated touches
// from pushing again until pruneTouchList() removes the bomb.
void eOdeTest::touchedBy(Actor* toucher) {
  const char* cls = scriptClassName(toucher);
  if (strcmp(cls, "ChariotLog") == 0) {
    if (m_logs.indexOf(toucher) < 0) m_logs.append(toucher);
  } else if (strcmp(cls, "ChariotBomb") == 0) {
    if (m_bombs.indexOf(toucher) < 0) {
      m_bombs.append(toucher);
      bombPush(toucher->world().pos);
    }
  }
}

void eOdeTest::respawnOnSpline() {
  const bool client = theNetMgr().isClientJoined();
  // A joined client acts only while replaying a network message, and any other machine only when
  // not replaying, so a client never respawns the chariot on its own.
  if (client != isReplayingNetMessages) return;
  if (!m_respawner) return;
  ePoint3 position;
  eQuat rotation;
  // Tries 61 points, from 0 to 6000 units back in steps of 100, and keeps the first clear one. If
  // the last is blocked too, the point is asked for again without a distance. A failed lookup
  // inside the loop leaves the chariot where it is.
  for (int step = 0; step <= RESPAWN_STEPS; ++step) {
    if (!m_respawner->getRespawnPoint(position, rotation, float(step) * RESPAWN_STEP)) return;
    if (isClearOfOtherRigs(position, rotation)) break;
    if (step == RESPAWN_STEPS) m_respawner->getRespawnPoint(position, rotation);
  }
  Actor* actor = owner();
  actor->setPosition(position);
  actor->setRotation(rotation);
  // Copies the new pose into the world pose at once, so that restart() does not run with the old
  // one.
  actor->setWorldSRP(actor->local());
  restart();
}

void eOdeTest::pruneTouchList(eArray<Actor*>& list, float distance) {
  const ePoint3 here = owner() ? owner()->world().pos : ePoint3{0, 0, 0};
  // The index moves on only when an entry stays, because removeSwap() fills the slot with another
  // entry that still has to be tested. Hidden actors go, as do those beyond the distance; one
  // exactly at the distance stays.
  for (int i = 0; i < list.count();) {
    Actor* a = list[i];
    if (a->hasFlags(eNode::SHOWN) && (a->world().pos - here).length() <= distance)
      ++i;
    else
      list.removeSwap(i);
  }
}

// Packs 4 + 16 + 1 = 21 bytes field by field, which leaves out the struct's tail padding. The
// layout must match read() and dump(), and out must have room for CONTROL_BYTES.
int eOdeTest::write(uint8_t* out) {
  std::memcpy(out, &m_control.leftSteering, 4);
  std::memcpy(out + 4, m_control.omega, 16);
  out[20] = m_control.hasSpeedup;
  return CONTROL_BYTES;
}

void eOdeTest::read(const uint8_t* bytes, int count) {
  // A short record is ignored whole, so the last control values stay in force rather than being
  // half overwritten.
  if (count < CONTROL_BYTES) return;
  std::memcpy(&m_control.leftSteering, bytes, 4);
  std::memcpy(m_control.omega, bytes + 4, 16);
  m_control.hasSpeedup = bytes[20];
}

void eOdeTest::dump(FILE* stream, const uint8_t* bytes, int count) {
  // Works on a copy, so printing a received record never alters the live controls. Without a full
  // record the current controls are printed.
  Control c = m_control;
  if (bytes && count >= CONTROL_BYTES) {
    std::memcpy(&c.leftSteering, bytes, 4);
    std::memcpy(c.omega, bytes + 4, 16);
    c.hasSpeedup = bytes[20];
  }
  fprintf(stream, "cp.lsteer = %g degrees\n", double(c.leftSteering * RADIANS_TO_DEGREES));
  fprintf(stream, "cp.omega[] = %g, %g, %g, %g\n", double(c.omega[0]), double(c.omega[1]), double(c.omega[2]),
          double(c.omega[3]));
  fprintf(stream, "cp.hasSpeedup = %i\n", int(c.hasSpeedup));
}

bool eOdeTest::carriedVelocity(ePoint3& velocity) const {
  if (!m_chassis) return false;
  velocity = getChassisVelocity();
  return true;
}

int eOdeTest::handleMsg(eObject* object, eMsg* msg) {
  // Enumeration is answered before the object's type is checked, since it describes the class and
  // reads no instance.
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using T = eOdeTest;
    // The defaults given here repeat the member initialisers in the header; change both together.
    e->enumBoolProp("isEnabled", offsetof(T, m_isEnabled), true);
    e->enumStringProp("leftWheel", offsetof(T, m_leftWheelName), "+kolo_lewe");
    e->enumStringProp("rightWheel", offsetof(T, m_rightWheelName), "+kolo_prawe");
    e->enumStringProp("leftBigWheelScale", offsetof(T, m_leftBigWheelScaleName), "+kolo_lewe2_skala");
    e->enumStringProp("rightBigWheelScale", offsetof(T, m_rightBigWheelScaleName), "+kolo_prawe2_skala");
    e->enumStringProp("leftHorse", offsetof(T, m_leftHorseName), "+kon_lewy");
    e->enumStringProp("rightHorse", offsetof(T, m_rightHorseName), "+kon_prawy");
    e->enumStringProp("jointName", offsetof(T, m_jointName), "+zaczep");
    e->enumFloatProp("smallWheelRadius", offsetof(T, m_smallWheelRadius), 30);
    e->enumFloatProp("bigWheelRadius", offsetof(T, m_bigWheelRadius), 150);
    e->enumFloatProp("wheelWidth", offsetof(T, m_wheelWidth), 12);
    e->enumFloatProp("smallWheelOffsetX", offsetof(T, m_smallWheelOffsetX), 89);
    e->enumFloatProp("bigWheelOffsetX", offsetof(T, m_bigWheelOffsetX), 159);
    e->enumFloatProp("smallMass", offsetof(T, m_smallMass), 400);
    e->enumFloatProp("bigMass", offsetof(T, m_bigMass), 1200);
    e->enumFloatProp("brakeTimeout", offsetof(T, m_brakeTimeout), 30);
#pragma GCC diagnostic pop
    e->enumSimpleProc("setCenterOfGravityX", &nativeSetCenterOfGravityX, staticTypeInfo(),
                      nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("isCrashed", &nativeIsCrashed, staticTypeInfo(), nativeSignature(TYPE_BOOL));
    for (const char* name : {"beginSpeedup", "endSpeedup", "respawnOnSpline"}) e->enumMessage(name, nullptr);
    e->enumMessage("setModel", eInt::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eOdeTest>()) return defaultClassHandler(object, msg);
  auto* self = static_cast<eOdeTest*>(object);
  // A touch still goes on to the default handler afterwards, unlike the speed-up and respawn
  // messages, which end here with 1.
  if (msg->is("touch")) {
    if (Actor* toucher = touchingActor(msg)) {
      printf("%6s: %s\n", msg->name().c_str(), toucher->name().c_str());
      self->touchedBy(toucher);
    }
    return defaultClassHandler(object, msg);
  }
  if (msg->is("beginSpeedup") || msg->is("endSpeedup")) {
    // One test serves both messages: beginSpeedup stores true, endSpeedup false.
    self->m_speedUp = msg->is("beginSpeedup");
    return 1;
  }
  if (msg->is("respawnOnSpline")) {
    self->respawnOnSpline();
    return 1;
  }
  int32_t model = 0;
  // A setModel without an integer falls through to the default handler. With one, the range is
  // checked here on behalf of selectModel(): 0 to 2 switch the model, anything else is only
  // printed, and -1 shows as 4294967295.
  if (msg->is("setModel") && messageInt(msg, model)) {
    if (model >= 0 && model < MODEL_COUNT)
      self->selectModel(model);
    else
      printf("mdl %u out of range.\n", uint32_t(model));
    return -1;
  }
  return defaultClassHandler(object, msg);
}
