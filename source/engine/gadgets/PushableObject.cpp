/*
 * Moves a cylindrical block that holders push or drag and that can slide and fall by itself.
 * begin() takes a slot in a shared table, cuts the actor loose from its parent's transform and
 * settles it, and startPush() and endPush() then keep the list of holders and tell the actor's
 * script. update() handles the scrape sound, gravity, friction and the ride on moving ground. Its
 * own steps pass through computePushMove(), which listens for contacts through onContact(), where
 * the wall and falling flags are set. After begin(), poses are written here through setPosition().
 */
#include "engine/gadgets/PushableObject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/input/FrameState.h"
#include "engine/physics/CurrentHero.h"
#include "engine/physics/TraceVariants.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(ePushableObject, ePushableObject, &ePushableObject::classHandler)

namespace {
// Debug key that lets a missing arrow pass.
constexpr int MISSING_ARROW_KEY = '7';
constexpr float PROBE_BELOW = -60, PROBE_ABOVE = 1128, PROBE_THRESHOLD = 50;
constexpr float FLAT_GROUND_Z = 0.9f;
// Ground whose normal has a z below this in size is nearly vertical: update() then treats the body
// as airborne although a ground node was found.
constexpr float NO_GROUND_Z = 0.1f;
constexpr float VERTICAL_FALL_DAMPING = 0.9f, SLIDE_DAMPING = 0.99f;
constexpr float AIR_DRAG = 0.002f;
constexpr float FRICTION_GROWTH = 0.025f;
constexpr float RESTING_SPEED = 1;
constexpr float OPPOSING_PUSH = 0.5f;
constexpr float MIN_PUSH = 1e-6f;
constexpr float MIN_STEP_SPEED = 3;

// One response object serves all pushables, so each computePushMove() must set its own callback,
// mask and queries, and must not be entered again while another one is still using it.
eSphereResponseIA s_pushResponse;

// Without a current scene a step of 1 is used, so the motion formulas still advance.
float sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 1.0f;
}
}  // namespace

namespace {
// The index is the pushable id. The table does not own its objects, so end() and the destructor
// must empty the slot, or byPushableId() would answer a dead pointer.
ePushableObject* s_pushables[ePushableObject::MAX_PUSHABLE_OBJECTS] = {};
}  // namespace

// Covers an object destroyed while it still has a slot. After end() the id is -1, so a slot that
// has since gone to another object is left alone.
ePushableObject::~ePushableObject() {
  if (m_pushableId >= 0) s_pushables[m_pushableId] = nullptr;
}

ePushableObject* ePushableObject::byPushableId(int32_t id) {
  return id >= 0 && id < MAX_PUSHABLE_OBJECTS ? s_pushables[id] : nullptr;
}

// The heroes are told while the id is still valid, because the callback gets only the object and
// has to read the id from it. Setting the id to -1 afterwards makes a second end() skip this part.
void ePushableObject::end() {
  if (m_pushableId >= 0) {
    if (registerWithHeroes) registerWithHeroes(this, false);
    s_pushables[m_pushableId] = nullptr;
    m_pushableId = -1;
  }
  Gadget::end();
}

// An object without handles accepts any direction and leaves the holder untouched. With handles,
// the dot product must be above 0, so the hero has to face less than 90 degrees away from the
// handle direction; exactly sideways is refused.
bool ePushableObject::checkHeroAlignment(const ePoint3& heroForward, const ePoint3& handleDirection,
                                         ePushHolder& holder) {
  if (m_numHandles <= 0) return true;
  printf("checkHeroAlignment\n");
  if (heroForward.dot(handleDirection) <= 0) return false;
  holder.computeHoldPosition(owner() ? owner()->world().rot : eQuat::identity());
  return true;
}

void ePushableObject::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // An object that begins again without an end() keeps its id. Otherwise the lowest empty slot is
  // taken, so the id of an ended object can be given to a new one.
  if (m_pushableId < 0) {
    int id = 0;
    while (id < MAX_PUSHABLE_OBJECTS && s_pushables[id]) ++id;
    if (id == MAX_PUSHABLE_OBJECTS) error("too many pushable objects (MAX_PUSHABLE_OBJECTS = %d)", MAX_PUSHABLE_OBJECTS);
    m_pushableId = id;
    s_pushables[id] = this;
  }
  if (!actor->getALBox())
    error("Unable to create eALBox:ENTRY - no source ALBox.\nuse prop misc.sphere.r or CollisionMesh\n");
  if (!m_arrowName.isEmpty()) {
    eNode* arrow = findNodeByNameAndType(actor, m_arrowName, eTransform::staticTypeInfo());
    m_arrow = arrow ? static_cast<eTransform*>(arrow) : nullptr;
    if (m_arrow) m_arrow->setCtrl(nullptr);
    if (!m_arrow && !isKeyToggled(MISSING_ARROW_KEY)) error("arrowXform '%s' not found.", m_arrowName.c_str());
  }
  if (eScene* scene = eScene::current()) {
    eRefPtr<AxisListEntryRequest> request = new AxisListEntryRequest;
    request->requester = this;
    request->node = actor;
    scene->collisionMgr().queueAxisListRequest(request.get());
  }
  // The end point comes from the parent's controller, evaluated at a very late time and combined
  // with the parent's world pose. The controller is then taken off the parent, and is handed to
  // the actor only if copyAnimationFromProxy is set. Without a controller the flag is switched
  // off, and the object behaves like an ordinary pushable from here on.
  if (m_takeEndPtFromAnim) {
    eTransform* parent = actor->getParentTransform();
    eSRPCtrl* ctrl = parent ? parent->getCtrl() : nullptr;
    if (ctrl && !ctrl->isKindOf<eSRPCombineCtrl>())
      error("%s: need eSRPCombineCtrl (got %s).", actor->name().c_str(), ctrl->getTypeInfo()->name);
    if (ctrl) {
      eSRP end = ctrl->evaluate(ANIMATION_END_TIME);
      end.multiply(parent->world());
      m_endPoint = end.pos;
      if (m_copyAnimationFromProxy) actor->setCtrl(ctrl);
      parent->setCtrl(nullptr);
    } else {
      setConsoleColor(CONSOLE_YELLOW);
      printf("WARNING: %s: _takeEndPtFromAnim: no animation\n", actor->name().c_str());
      consoleColorDefault();
      m_takeEndPtFromAnim = false;
    }
  }
  // The world pose must be read while the parent still counts. It then becomes the local pose as
  // inheritance is switched off, so the actor stays where it was, and from now on its local and
  // world poses can be written with the same values.
  actor->computeWorldSRP();
  const eSRP world = actor->world();
  actor->clearFlags(ePivot::SRP_INHERITANCE);
  actor->setSRP(world);
  actor->setInitialSRP(world);
  m_restRotation = world.rot;
  if (!m_takeEndPtFromAnim) m_endPoint = world.pos;
  // Settles the block out of whatever it overlaps at its start. With step 1 and no velocity the
  // limit is 1 x 3, so it shifts by at most 3 units; the end point set above keeps the unsettled
  // position.
  ePoint3 target = world.pos;
  computePushMove(world.pos, target, 1, ePoint3{0, 0, 0});
  eSRP settled = world;
  settled.pos = target;
  actor->setSRP(settled);
  actor->setWorldSRP(settled);
  actor->setInitialSRP(settled);
}

// Drops the holders without calling them and sends no script events. The slot and the id survive a
// restart.
void ePushableObject::restart() {
  m_pushed = m_soundOn = m_wallResponse = m_movedByPush = false;
  m_holderCount = 0;
  m_endReached = m_fallVertical = m_falling = m_freeFall = false;
  m_velocity = {0, 0, 0};
  m_groundNode = nullptr;
  if (m_arrow) m_arrow->clearFlags(eNode::SHOWN);
}

// A null pusher starts a push without being listed, a pusher already in the list is not added
// twice, and one beyond MAX_HOLDERS is not recorded. Only the call that really starts the push
// sends the event, stops the body and clears its fall flags, so a second hero joining does not
// disturb a running push.
void ePushableObject::startPush(ePushHolder* pusher) {
  const bool holding = std::find(m_holders, m_holders + m_holderCount, pusher) != m_holders + m_holderCount;
  if (pusher && !holding && m_holderCount < MAX_HOLDERS) m_holders[m_holderCount++] = pusher;
  if (m_pushed) return;
  sendMsgByName(owner(), "startPush");
  m_pushed = true;
  m_wallResponse = m_stable = m_falling = m_fallVertical = m_freeFall = false;
  m_velocity = {0, 0, 0};
}

// Removing a pusher that is not listed leaves the list as it was. The push then ends whenever the
// list is empty, which is why endPush(nullptr) can finish a push that has no holders. The sound
// stops first, so the script gets "endSnd" before "endPush".
void ePushableObject::endPush(ePushHolder* pusher) {
  ePushHolder** end = std::remove(m_holders, m_holders + m_holderCount, pusher);
  m_holderCount = int(end - m_holders);
  if (m_holderCount > 0) return;
  m_pushed = false;
  setSoundActive(false);
  sendMsgByName(owner(), "endPush");
  if (m_arrow) m_arrow->clearFlags(eNode::SHOWN);
}

// Sends a message only when the state changes, so calling it on every update does not restart the
// sound.
void ePushableObject::setSoundActive(bool on) {
  if (on == m_soundOn) return;
  m_soundOn = on;
  sendMsgByName(owner(), on ? "startSnd" : "endSnd");
}

// In free fall any contact counts as a wall response. Otherwise the surface must be steep and its
// plane more than 50 away: at 60, a normal z of 0.3 sets only the wall response, while 0.05 also
// starts a fall if the scrape sound is on.
void ePushableObject::onContact(const eSphereContact& contact) {
  if (m_freeFall) m_wallResponse = true;
  if (contact.plane.z < STEEP_NORMAL_Z && std::fabs(contact.distanceFromPlane) > WALL_DISTANCE) {
    m_wallResponse = true;
    if (contact.plane.z < WALL_NORMAL_Z && m_soundOn) m_falling = true;
  }
}

// Two spheres of the cylinder's radius are queried, one centred a radius above the target and one
// a radius below, and their contacts are resolved into a single displacement. Objects that follow
// an animation do not move here at all: their target becomes the start.
void ePushableObject::computePushMove(const ePoint3& start, ePoint3& target, float step, const ePoint3& velocity) {
  if (m_takeEndPtFromAnim) {
    target = start;
    return;
  }
  Actor* actor = owner();
  eSphereResponseIA& response = s_pushResponse;
  response.setContactCallback(this);
  response.setExcludeMask(MOVE_EXCLUDE_MASK);
  response.beginQuery(m_cylinderR, target.x, target.y, target.z + m_cylinderR);
  response.traverseColliders(*actor->getALBox());
  response.beginQuery(m_cylinderR, target.x, target.y, target.z - m_cylinderR);
  response.traverseColliders(*actor->getALBox());
  response.resolveContacts();
  response.setContactCallback(nullptr);
  ePoint3 d = response.getDisplacement();
  // A body that has not probed its ground yet (it has stood still since it began) looks for it first, so that the
  // floor under a still body does not count as a wall to be pushed out of.
  if (m_groundNormal.isZero() && !m_freeFall) probeGround();
  // On flat ground a body that is not falling ignores the displacement, though not the flags its
  // contacts have set.
  if (m_groundNormal.z > FLAT_NORMAL_Z && !m_falling) d = {0, 0, 0};
  const float length = d.length();
  // A push-out against the motion that is not mainly upward turns the move into a fall that keeps
  // the given velocity. For example, d = (4, 0, 3) has length 5 and a z share of 0.6, below 0.72,
  // so it counts; (3, 0, 4) gives 0.8 and does not. The length test comes before the division, so
  // a zero displacement is never divided.
  if (d.dot(velocity) < 0 && length > OPPOSING_PUSH && !m_falling && d.z / length < SLOPE_LIMIT_Z) {
    m_falling = true;
    m_velocity = velocity;
  }
  if (length > MIN_PUSH) target = target + d;
  ePoint3 move = target - start;
  const float speed = velocity.length();
  // For example, step 2 at speed 10 allows 20 units, and at speed 1 it still allows 6, so a slow
  // body can be moved out of an overlap.
  const float limit = step * (speed > MIN_STEP_SPEED ? speed : MIN_STEP_SPEED);
  if (move.length() > limit) {
    move = move.normalized() * limit;
    target = start + move;
  }
  // A falling body must not be lifted by its contacts; such a step is cancelled as a whole.
  if (m_freeFall && move.z > 0) target = start;
}

// Tests the destination without moving anything. The point given to the cylinder lies half its
// height plus 120 above the destination, which is 170 for the default height of 100.
bool ePushableObject::testMoveCollision(float x, float y, float z, float dx, float dy, float dz, uint32_t mask) {
  if (m_takeEndPtFromAnim) return false;
  eCylinderIsectAction action;
  action.setFindAll(true);
  action.setExcludeMask(mask);
  action.setCylinder(m_cylinderR, m_cylinderH, ePoint3{x + dx, y + dy, z + dz + m_cylinderH / 2 + MOVE_TEST_RAISE});
  action.traverseColliders(*owner()->getALBox());
  return action.hasHit();
}

// Writes one point and rotation as both local and world pose, which holds only because begin()
// switched off inheritance from the parent. The collision box is centred on the new point too,
// since the queries here start from that box and would otherwise search around the old place.
void ePushableObject::setPosition(const ePoint3& point, const eQuat& rotation) {
  Actor* actor = owner();
  eSRP local = actor->local();
  local.pos = point;
  local.rot = rotation;
  actor->setSRP(local);
  eSRP world = actor->world();
  world.pos = point;
  world.rot = rotation;
  actor->setWorldSRP(world);
  actor->invalidateBound();
  if (eALBox* box = actor->getALBox()) box->setCenter(point);
}

// Answers 0 when there is no current hero, the same as for a hero exactly at the point.
float ePushableObject::distanceToHero(const ePoint3& point) const {
  Actor* hero = currentHero();
  return hero ? (point - hero->initialSRP().pos).length() : 0;
}

bool ePushableObject::checkWorldCollision() {
  Actor* actor = owner();
  eSphereIsectAction action;
  action.setFindAll(true);
  action.setSphere(m_radiusCollision, actor->world().pos + ePoint3{0, 0, m_offsetCollisionZ});
  action.setExcludeMask(WORLD_EXCLUDE_MASK);
  action.setHitListener(actor);
  action.traverseColliders(*actor->getALBox());
  return action.hasHit();
}

// Carries the body by the distance the ground's parent transform has moved since the last call:
// from x = 10 to x = 12 shifts it by 2. Only the position is followed, not a rotation.
// m_groundPosition must belong to the current ground node, or the body would jump.
void ePushableObject::followGround() {
  if (!m_groundNode) return;
  eTransform* holder = m_groundNode->getParentTransform();
  const ePoint3 now = holder ? holder->world().pos : ePoint3{0, 0, 0};
  const ePoint3 d = now - m_groundPosition;
  m_groundPosition = now;
  Actor* actor = owner();
  setPosition(actor->local().pos + d, actor->local().rot);
}

eNode* ePushableObject::probeGround() {
  Actor* actor = owner();
  eFreeDirTrace trace;
  trace.setVerticalRange(actor->local().pos, PROBE_BELOW, PROBE_ABOVE, PROBE_THRESHOLD);
  trace.setBelowFilters(true, false);
  trace.traverseColliders(*actor->getALBox());
  eNode* ground = trace.belowNode();
  if (!ground) {
    m_freeFall = m_wallResponse = true;
    m_groundNormal = {0, 0, 0};
  } else {
    m_groundNormal = trace.belowNormal();
    // The normal is turned to point upward, because the flatness test in computePushMove()
    // compares z with its sign.
    if (m_groundNormal.z < 0) m_groundNormal = -m_groundNormal;
    m_freeFall = false;
  }
  return ground;
}

void ePushableObject::update(eAnimate*) {
  Actor* actor = owner();
  // Decided once a frame, so that one hero holding the object still does not silence another one's push.
  if (m_pushed) setSoundActive(m_movedByPush);
  m_movedByPush = false;
  if (m_takeEndPtFromAnim || !actor || !actor->getALBox()) return;
  // A body at rest and silent only rides its ground; it is neither probed nor simulated until it
  // gets a velocity or its sound starts.
  if (m_velocity.length() == 0 && !m_soundOn) {
    followGround();
    return;
  }
  const float dt = sceneStep();
  const ePoint3 P = actor->local().pos;
  ePoint3& v = m_velocity;
  ePoint3& n = m_groundNormal;
  eNode* ground = probeGround();
  const float g = m_gravity;
  if (g != 0 || m_freeFall) {
    // For a unit normal this removes the part of v that points into or out of the ground. In free
    // fall the normal is zero and the product would wipe out the velocity, hence the test.
    if (!m_freeFall) v = n.cross(v).cross(n);
    // On the ground s points against the motion, T is the downhill part of gravity's direction and
    // F is a friction that grows with speed, from 1 at rest to 2 at speed 40. On level ground T is
    // zero, so only friction and damping are left.
    const ePoint3 s = v.cross(n).cross(n).normalized();
    const float N = std::fabs(g * n.z);
    const ePoint3 down = ePoint3{0, 0, -g}.normalized();
    const ePoint3 T = n.cross(down).cross(n);
    const ePoint3 A = T * N;
    const ePoint3 F = s * (1 + FRICTION_GROWTH * v.length());
    // This damping is applied once per update and is not scaled by dt. It is stronger after a
    // fall, since m_fallVertical stays set on landing until a push or a restart clears it.
    if (std::fabs(n.z) > FLAT_GROUND_Z) {
      const float damping = m_fallVertical ? VERTICAL_FALL_DAMPING : SLIDE_DAMPING;
      v.x *= damping;
      v.y *= damping;
    }
    if (!ground) m_fallVertical = true;
    if (std::fabs(n.z) < NO_GROUND_Z || !ground) {
      const ePoint3 u = v.normalized();
      // Drag grows with the square of each component and works against it: falling at 100 gives
      // 0.002 x 10000 = 20 upward, against the gravity g.
      v = v + ePoint3{-AIR_DRAG * v.x * v.x * u.x, -AIR_DRAG * v.y * v.y * u.y, -g - AIR_DRAG * v.z * v.z * u.z} * dt;
    } else {
      v = v + A * dt;
      const ePoint3 w = v;
      v = v + F * dt;
      // Friction may stop the body but not send it backwards: if it has reversed the velocity, the
      // body comes to rest.
      if (v.dot(w) < 0) v = {0, 0, 0};
    }
    if (v.length() < RESTING_SPEED && std::fabs(n.z) > FLAT_GROUND_Z && ground) m_falling = false;
    ePoint3 target = P + v * dt;
    computePushMove(P, target, dt, v);
    setPosition(target, actor->local().rot);
  }
  if (!ground) return;
  // New ground is only recorded in this update. Following starts with the next one, when there is
  // an earlier position of the same ground to compare with.
  if (ground != m_groundNode) {
    m_groundNode = ground;
    eTransform* holder = ground->getParentTransform();
    m_groundPosition = holder ? holder->world().pos : ePoint3{0, 0, 0};
    return;
  }
  followGround();
}

// An enumeration request gets the properties, events and script procedures; other messages are
// handled below, and 1 is returned for those this class knows. The property defaults repeat the
// member initialisers, so change both together.
int ePushableObject::classHandler(eObject* object, eMsg* msg) {
  using P = ePushableObject;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("cylinder.r", offsetof(P, m_cylinderR), 100);
    e->enumFloatProp("cylinder.h", offsetof(P, m_cylinderH), 100);
    e->enumIntProp("numHandles", offsetof(P, m_numHandles), 0);
    e->enumBoolProp("canPush", offsetof(P, m_canPush), true);
    e->enumBoolProp("canDrag", offsetof(P, m_canDrag), true);
    e->enumBoolProp("canRotate", offsetof(P, m_canRotate), false);
    e->enumFloatProp("sideLimit", offsetof(P, m_sideLimit), 15);
    e->enumFloatProp("sideOffset1", offsetof(P, m_sideOffset1), 0);
    e->enumFloatProp("sideOffset2", offsetof(P, m_sideOffset2), 0);
    e->enumStringProp("arrowName", offsetof(P, m_arrowName), "");
    e->enumBoolProp("canBeLinked", offsetof(P, m_canBeLinked), true);
    e->enumBoolProp("takeEndPtFromAnim", offsetof(P, m_takeEndPtFromAnim), false);
    e->enumBoolProp("canDetachByJumping", offsetof(P, m_canDetachByJumping), false);
    e->enumBoolProp("copyAnimationFromProxy", offsetof(P, m_copyAnimationFromProxy), false);
    e->enumBoolProp("doNotInheritParentPos", offsetof(P, m_doNotInheritParentPos), false);
    e->enumBoolProp("autoContinue", offsetof(P, m_autoContinue), false);
    e->enumFloatProp("holdOfs", offsetof(P, m_holdOfs), 0);
#pragma GCC diagnostic pop
    for (const char* event : {"startPush", "endPush", "startSnd", "endSnd", "pushStarted"}) e->enumEvent(event, nullptr);
    for (const char* message : {"register", "unregister", "detachMe", "putAtEndPt"}) e->enumMessage(message, nullptr);
    const uint32_t flag = nativeSignature(TYPE_BOOL);
    e->enumSimpleProc(
        "isWallResponse", [](eObject* o, ScriptCell) { return ScriptCell(static_cast<P*>(o)->m_wallResponse); },
        staticTypeInfo(), flag);
    e->enumSimpleProc(
        "isEndPtReached", [](eObject* o, ScriptCell) { return ScriptCell(static_cast<P*>(o)->m_endReached); },
        staticTypeInfo(), flag);
    e->enumSimpleProc(
        "isFalling", [](eObject* o, ScriptCell) { return ScriptCell(static_cast<P*>(o)->m_falling); },
        staticTypeInfo(), flag);
    e->enumSimpleProc(
        "isFallVertical", [](eObject* o, ScriptCell) { return ScriptCell(static_cast<P*>(o)->m_fallVertical); },
        staticTypeInfo(), flag);
    e->enumSimpleProc(
        "isStable", [](eObject* o, ScriptCell) { return ScriptCell(static_cast<P*>(o)->m_stable); },
        staticTypeInfo(), flag);
    e->enumSimpleProc(
        "isSide2Choosen", [](eObject* o, ScriptCell) { return ScriptCell(static_cast<P*>(o)->m_side2Chosen); },
        staticTypeInfo(), flag);
    // Forgetting the ground node makes the next update that finds ground by probing record its
    // position afresh, so a jump of that ground in between does not drag the body along.
    e->enumSimpleProc(
        "resetPrevGeo", [](eObject* o, ScriptCell) { return static_cast<P*>(o)->m_groundNode = nullptr, ScriptCell(0); },
        staticTypeInfo(), nativeSignature(TYPE_VOID));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("gravity", offsetof(P, m_gravity), 0);
    e->enumBoolProp("disableMoving", offsetof(P, m_disableMoving), false);
    e->enumFloatProp("radiusCollision", offsetof(P, m_radiusCollision), 70);
    e->enumFloatProp("offsetCollisionZ", offsetof(P, m_offsetCollisionZ), 120);
#pragma GCC diagnostic pop
    e->enumSimpleProc(
        "checkWorldCollision", [](eObject* o, ScriptCell) { return ScriptCell(static_cast<P*>(o)->checkWorldCollision()); },
        staticTypeInfo(), flag);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<ePushableObject>()) return defaultClassHandler(object, msg);
  auto* self = static_cast<P*>(object);
  if (msg->is("register") || msg->is("unregister")) {
    if (registerWithHeroes && self->m_pushableId >= 0) registerWithHeroes(self, msg->is("register"));
    return 1;
  }
  if (msg->is("detachMe")) {
    if (!self->m_pushed) return 1;
    // Each holder lets go through its own push (which ends the push with the last one).
    ePushHolder* holders[MAX_HOLDERS];
    // The loop runs over a copy because releasePushed() can lead to endPush(), which shifts the
    // entries of m_holders.
    const int count = self->m_holderCount;
    std::copy(self->m_holders, self->m_holders + count, holders);
    for (int i = 0; i < count; ++i) holders[i]->releasePushed();
    // Still pushed here means that no release ended it, for instance when the push was started
    // with a null pusher. The list is emptied first so that endPush() cannot return early.
    if (self->m_pushed) {
      self->m_holderCount = 0;
      self->endPush(nullptr);
    }
    return 1;
  }
  if (msg->is("putAtEndPt")) {
    self->setPosition(self->m_endPoint, self->owner()->local().rot);
    return 1;
  }
  return defaultClassHandler(object, msg);
}
