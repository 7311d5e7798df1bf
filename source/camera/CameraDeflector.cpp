/*
 * Ties a deflection timer to the actor's wall nodes and to the game camera's list of deflectors.
 * begin registers and looks up the walls, startDeflection opens them and advances the timer,
 * deflectionValue reads the fade, and stopDeflection ends it. Running out of time does not end a
 * deflection by itself: a stop or restart is needed.
 */
#include "camera/CameraDeflector.h"

#include <algorithm>
#include <cstddef>

#include "camera/GameCamera.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/scene/Group.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eCameraDeflector, eCameraDeflector, &eCameraDeflector::classHandler)

namespace {
// The node at the path of names below the start, each name searched in the subtree under the previous node.
eNode* findByPath(eNode* start, const char* const (&path)[2]) {
  eNode* node = start;
  for (const char* name : path) {
    if (!node || !node->isKindOf<eGroup>()) return nullptr;
    eGroup* group = static_cast<eGroup*>(node);
    eNode* found = nullptr;
    // The search starts at the children, so a path that repeats a name finds a node nested below
    // the first match rather than that node again.
    for (int i = 0; i < group->childCount() && !found; ++i) found = findNode(group->child(i), eString(name));
    node = found;
  }
  return node;
}
}  // namespace

eCameraDeflector::~eCameraDeflector() {
  // Covers destruction without end, which clears m_camera after unregistering.
  if (m_camera) m_camera->removeDeflector(this);
}

void eCameraDeflector::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eTransform* observer = theGadgetHost().getObserverNode();
  if (observer && observer->isKindOf<eGameCamera>() && !m_camera) {
    m_camera = static_cast<eGameCamera*>(observer);
    m_camera->addDeflector(this);
  }
  eNode* parent = actor ? actor->parent() : nullptr;
  m_woodWall = findByPath(parent, WOOD_WALL_PATH);
  m_wall = findByPath(parent, WALL_PATH);
}

void eCameraDeflector::end() {
  if (m_camera) m_camera->removeDeflector(this);
  m_camera = nullptr;
  Gadget::end();
}

void eCameraDeflector::restart() {
  m_deflectAmount = 0;
  m_deflectTime = 0;
  stopDeflection(true);
}

void eCameraDeflector::setWallsBlocking(bool blocking) {
  for (eNode* w : {m_woodWall, m_wall}) {
    if (!w) continue;
    const uint16_t mask = w->collisionMask();
    // A set bit means not blocking: mask 3 becomes 11 when a deflection starts and 3 again
    // afterwards.
    w->setCollisionMask(blocking ? uint16_t(mask & ~CAMERA_WALL_GROUP) : uint16_t(mask | CAMERA_WALL_GROUP));
  }
}

void eCameraDeflector::startDeflection(float dt, float amount) {
  if (!isActive()) {
    // Amount and duration are fixed by the first call: 100 gives 10 + 15 = 25, and 400 is capped
    // at 30 + 15 = 45. Later calls just add time until a stop.
    m_deflectAmount = amount;
    m_deflectDuration = std::min(amount * AMOUNT_TO_DURATION, MAX_FADE) + MIN_FADE;
    m_deflectTime = 0;
    setWallsBlocking(false);
  }
  m_deflectTime += dt;
}

void eCameraDeflector::stopDeflection(bool restoreWalls) {
  m_deflectTime = INACTIVE;
  if (restoreWalls) setWallsBlocking(true);
}

float eCameraDeflector::deflectionValue() const {
  if (!isActive() || m_deflectAmount <= 0) return 0;
  const float b = m_deflectTime / m_deflectDuration;
  return b >= 1 ? 0 : (1 - easeInOut(b, 0.5f, 0.5f)) * m_deflectAmount;
}

int eCameraDeflector::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using D = eCameraDeflector;
    // These defaults repeat the member initialisers in the header, so change both together.
    e->enumFloatProp("r1", offsetof(D, m_r1), 470);
    e->enumFloatProp("h1", offsetof(D, m_h1), 180);
    e->enumFloatProp("h12", offsetof(D, m_h12), -30);
    e->enumFloatProp("r2", offsetof(D, m_r2), 750);
    e->enumFloatProp("h2", offsetof(D, m_h2), 500);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}
