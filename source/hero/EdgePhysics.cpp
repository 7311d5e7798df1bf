/*
 * Pins the hero to the edge held in the history while hanging is set, and otherwise lets the
 * animation carry him and lets go of the edge. computeHangTransform derives the pose from the edge
 * point each time, so the hero follows an edge owner that moves. interpClock, zeroed on entering a
 * state and advanced by move, drives both the blend from the entry pose and the moment the camera
 * is told.
 */
#include "hero/EdgePhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "camera/CameraTarget.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eEdgePhysics, eEdgePhysics, &eEdgePhysics::handleClassMsg)

namespace {
// 65536 units to a full turn, so a quarter turn of pi/2 becomes 16384.
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;

bool isNetworkClient() { return theMPGame().viewPlayer() >= 0 && !theMPGame().isServer(); }

float sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 0;
}
}  // namespace

int eEdgePhysics::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("hanging", offsetof(eEdgePhysics, hanging), false);
    e->enumFloatProp("d", offsetof(eEdgePhysics, d), 0);
    e->enumFloatProp("H", offsetof(eEdgePhysics, H), 0);
    e->enumStatus("wasCameraNotified", nullptr);
    e->enumFloatProp("interpTotal", offsetof(eEdgePhysics, interpTotal), 3);
#pragma GCC diagnostic pop
  }
  return eJumpPhysics::handleClassMsg(object, msg);
}

void eEdgePhysics::begin(Actor* actor, State* state) {
  eJumpPhysics::begin(actor, state);
  ownState = state;
  cameraTarget = static_cast<eCameraTarget*>(actor->findGadget(&eClassTable::record(eClassRow::eCameraTarget)));
}

bool eEdgePhysics::status(const eString& name, eRefCounter* argument) {
  // True from the second notification on, or at once when there is no camera target to wait for.
  if (name == "wasCameraNotified") return !cameraTarget || cameraNotifyCount >= CAMERA_NOTIFIED_COUNT;
  return eJumpPhysics::status(name, argument);
}

void eEdgePhysics::enterState(State* state) {
  eJumpPhysics::enterState(state);
  interpClock = 0;
  if (Actor* actor = owner()) {
    startPosition = actor->local().pos;
    startRotation = actor->local().rot;
  }
  if (history && history->edgeOwner) {
    // The clock was just zeroed, so this notifies the camera only when interpTotal is zero or
    // less; p and q are not filled in this mode.
    ePoint3 p;
    eQuat q;
    computeHangTransform(p, q, NOTIFY_ONLY);
  }
}

void eEdgePhysics::leaveState(State* state) {
  eJumpPhysics::leaveState(state);
  if (state == ownState && cameraTarget) {
    cameraTarget->replicateOffsetReset();
    cameraNotifyCount = 0;
  }
}

void eEdgePhysics::restart() {
  eJumpPhysics::restart();
  cameraNotifyCount = 0;
}

// Without an edge owner the outputs are left as they were, so a caller must fill them beforehand,
// as move does.
void eEdgePhysics::computeHangTransform(ePoint3& outPosition, eQuat& outRotation, int mode) {
  eGeoEdge* owner = history ? history->edgeOwner : nullptr;
  if (!owner) return;
  const eTransform* t = owner->getParentTransform();
  const eSRP frame = t ? t->world() : eSRP::identity();
  const ePoint3 p = frame.transformPoint(history->edgeNavyPoint);
  if (cameraTarget && mode != POSE_ONLY && interpTotal <= interpClock) {
    cameraTarget->replicateHeightOffset(p);
    ++cameraNotifyCount;
  }
  if (mode == NOTIFY_ONLY) return;
  const ePoint3 n = ePoint3{history->edgeNormal.x, history->edgeNormal.y, 0}.normalized();
  outRotation.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(std::atan2(n.x, n.y) * RADIANS_TO_ANGLE16));
  // For a normal along +y the rotation is zero: an edge point (0, 0, 200) with d 30 and H 100
  // gives (0, 30, 100).
  outPosition = p - outRotation.rotateVector(ePoint3{0, -d, H});
}

// Only horizontal distance counts: (30, 40, 200) is 50 across and gives 5 probes, while a straight
// drop gives 1. Beyond 100 units the probes spread wider than PROBE_SPACING.
int eEdgePhysics::pathProbeCount(const ePoint3& delta) {
  const float horizontal = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  return std::clamp(int(std::ceil(horizontal / PROBE_SPACING)), 1, MAX_PATH_PROBES);
}

bool eEdgePhysics::isHangPathBlocked(const ePoint3& from, const ePoint3& to) {
  const ePoint3 delta = to - from;
  const int n = pathProbeCount(delta);
  const ePoint3 s = delta / float(n);
  ePoint3 cur = from;
  eALBox* box = owner() ? owner()->getALBox() : nullptr;
  for (int i = 0; i < n; ++i) {
    // Stepping before probing leaves out the start point and makes the last probe land on the
    // target. Pushes are not added to cur, so the probes stay on the straight line.
    cur.z += s.z;
    cur.x += s.x;
    cur.y += s.y;
    collisionAction.setPosition(cur);
    collisionAction.prepare();
    if (box) collisionAction.traverseColliders(*box);
    collisionAction.processContacts(0);
    collisionAction.resolveWalls(0, 0);
    if (collisionAction.push().length() > FREE_PUSH || collisionAction.corner()) return true;
  }
  return false;
}

ePoint3 eEdgePhysics::computeMotion() {
  if (!hanging) {
    eSRP moved = animSRP;
    moved.multiply(newSRP);
    newSRP = moved;
    if (!history->standOnNode()) newSRP.pos += history->getParentMotion() * dt;
  }
  return newSRP.pos - startSRP.pos;
}

void eEdgePhysics::move() {
  if (!hanging || !history->edgeOwner) {
    ePhysics::move();
    history->setStandOnNode(nullptr);
    if (!isNetworkClient()) history->edgeOwner = nullptr;
    return;
  }
  interpClock += sceneStep();
  ePoint3 pos = newSRP.pos;
  eQuat rot = newSRP.rot;
  computeHangTransform(pos, rot, POSE_AND_NOTIFY);
  // Halfway through, at 1.5 of 3, t is 0.5. The strict comparison also skips the division when
  // interpTotal is 0.
  if (interpClock < interpTotal) {
    const float t = std::min(interpClock / interpTotal, 1.0f);
    rot = eQuat::slerp(startRotation, rot, t);
    pos = startPosition + (pos - startPosition) * t;
  }
  newSRP.rot = rot;
  newSRP.pos = pos;
  motion = ePoint3{0, 0, 0};
  ePhysics::move();
  // The base move runs with zero motion, and the position is written again afterwards so that the
  // edge has the last word.
  newSRP.pos = pos;
  history->setStandOnNode(history->edgeOwner);
  history->againstWall = false;
}
