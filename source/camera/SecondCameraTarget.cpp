/*
 * Second targets register with the application's game camera in restart() and leave it in end();
 * in between, influences() tells whether a hero's distance lies in their band and which point to
 * look at. Camera users go another way: findPlayerCamera() maps their owner to a player's
 * observer, or to none, and the shaker forwards its message there. The same lookup is installed as
 * a hook for cuts and blends that a hero requests.
 */
#include "camera/SecondCameraTarget.h"

#include <cmath>
#include <cstddef>

#include "camera/GameCamera.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eSecondCameraTarget, eSecondCameraTarget, &eSecondCameraTarget::classHandler)
E_IMPLEMENT_TABLE_CLASS(eVuzuvavev2ndTarget, eVuzuvavev2ndTarget, &eVuzuvavev2ndTarget::classHandler)
E_IMPLEMENT_TABLE_CLASS(eCameraUser, eCameraUser, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eCameraShaker, eCameraShaker, &eCameraShaker::classHandler)

namespace {
// Used by the constructor and as the declared property default, which keeps the two equal.
constexpr float DEFAULT_YAW_STEP = 0.01f;
// The bool exists only so that its initialiser installs the hook during static initialisation,
// without an explicit call.
const bool s_playerCamerasInstalled = [] {
  // A hero's cut or blend moves its own player's camera (none for a hero another machine steers).
  eCamera::requestedGameCamera = [](eObject* sender) -> eTransform* {
    // For a player's hero the result of findPlayerCamera() is passed on even when it is null, with
    // no fall back to the application's observer.
    if (sender && sender->isKindOf<Actor>() && theMPGame().findPlayerByActor(static_cast<Actor*>(sender)) >= 0)
      return findPlayerCamera(static_cast<Actor*>(sender));
    return theGadgetHost().getObserverNode();
  };
  return true;
}();
constexpr float TANGENT_MIN_DISTANCE = 1;

eGameCamera* applicationGameCamera() {
  eTransform* node = theGadgetHost().getObserverNode();
  return node && node->isKindOf<eGameCamera>() ? static_cast<eGameCamera*>(node) : nullptr;
}
}  // namespace

// In a network game only the local player's hero gets a camera; otherwise the player index from
// the actor's name decides. The result may be null, so callers have to test it.
eObserver* findPlayerCamera(const eNode* actor) {
  eMPGame& players = theMPGame();
  int index = players.getPlayerIndexFromName(actor);
  const eCameraNetworkHooks& net = theCameraNetworkHooks;
  if (net.isNetworkGame && net.isNetworkGame()) {
    // This machine draws its own player's view, which follows the hero the player steers; until the player has
    // chosen one, the hero of the player's own number.
    const int local = net.localNetworkPlayer ? net.localNetworkPlayer() : 0;
    const Actor* hero = net.localHero ? net.localHero() : nullptr;
    // Once a hero is chosen, the actor itself is compared and its name index no longer matters.
    // Before that, with local player 1, an actor of index 0 gets null.
    if (local < 0 || (hero ? actor != hero : index != local)) return nullptr;
    index = local;
  }
  // An actor without a player index is treated as belonging to the first player.
  if (index < 0) index = 0;
  if (index < players.actorCount()) return players.entry(index).observer.get();
  // Only player 0 may fall back to the application's observer when the player list has no entry.
  if (index != 0) return nullptr;
  eTransform* node = theGadgetHost().getObserverNode();
  return node && node->isKindOf<eObserver>() ? static_cast<eObserver*>(node) : nullptr;
}

// ---- second targets ----

eSecondCameraTarget::eSecondCameraTarget() { m_yawStep.set(DEFAULT_YAW_STEP); }

// A restarted target is registered but passive until it receives "activate".
void eSecondCameraTarget::restart() {
  if (eScene* scene = eScene::current()) m_yawStep.setClock(&scene->eventSys());
  m_active = false;
  if (eGameCamera* camera = applicationGameCamera()) {
    eRefMsg msg("set2ndTarget", this);
    camera->receiveMsg(&msg);
  }
}

// The camera drops this target before the gadget itself ends.
void eSecondCameraTarget::end() {
  if (eGameCamera* camera = applicationGameCamera()) camera->removeSecondTarget(this);
  Gadget::end();
}

ePoint3 eSecondCameraTarget::getPosition(const ePoint3&) { return owner() ? owner()->world().pos : ePoint3{0, 0, 0}; }

// Both bounds are exclusive: with 256 and 1024, a distance of 300 influences while 256 and 1024 do
// not. The position is written in either case.
bool eSecondCameraTarget::influences(const ePoint3& hero, ePoint3& position) {
  position = getPosition(hero);
  const float d = (hero - position).length();
  return m_deadZone < d && d < m_maxRange;
}

int eSecondCameraTarget::classHandler(eObject* object, eMsg* msg) {
  static FloatValue declaration;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  using S = eSecondCameraTarget;
  const size_t yawStepPlace = offsetof(S, m_yawStep);
  if (eEnumMsg* e = enumRequest(msg)) {
    // These defaults repeat the member initialisers in the class, so a change has to be made in
    // both places.
    e->enumFloatProp("deadZone", offsetof(S, m_deadZone), 256);
    // Enumeration may come without an object, so a static FloatValue declares the property.
    declaration.handleClassMsg(nullptr, yawStepPlace, "yawStep", msg, DEFAULT_YAW_STEP);
    e->enumFloatProp("maxRange", offsetof(S, m_maxRange), 1024);
    e->enumFloatProp("lowerHeight", offsetof(S, m_lowerHeight), -128);
    e->enumFloatProp("upperHeight", offsetof(S, m_upperHeight), 128);
    e->enumBoolProp("useCollision", offsetof(S, m_useCollision), true);
    e->enumMessage("activate", nullptr);
    e->enumMessage("passivate", nullptr);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  if (!object || !object->isKindOf<eSecondCameraTarget>()) return defaultClassHandler(object, msg);
  auto* self = static_cast<eSecondCameraTarget*>(object);
  if (msg->is("activate")) {
    // Returns -1 when the state already matches, and 1 only for a real change.
    if (self->m_active) return -1;
    self->m_active = true;
    return 1;
  }
  if (msg->is("passivate")) {
    if (!self->m_active) return -1;
    self->m_active = false;
    return 1;
  }
  // A result of -1 means the value did not take the message, which then goes on to the default
  // handler.
  if (int r = self->m_yawStep.handleClassMsg(object, yawStepPlace, "yawStep", msg, DEFAULT_YAW_STEP); r != -1) return r;
  return defaultClassHandler(object, msg);
}

// Turns the line from hero to actor in the xy plane by the angle whose sine is radius / distance.
// With the hero at the origin, the actor at (2048, 0, 0) and a radius of 1024 the angle is 30
// degrees and the result about (1773.6, -1024, 0). The turn keeps the length, so the point lies on
// the tangent line at the actor's distance.
ePoint3 eVuzuvavev2ndTarget::getPosition(const ePoint3& hero) {
  const ePoint3 own = eSecondCameraTarget::getPosition(hero);
  const ePoint3 v = own - hero;
  const float e = v.length();
  if (e <= TANGENT_MIN_DISTANCE) {
    info("fail");
    return own;
  }
  // Inside the circle the ratio would exceed 1 and asin would yield NaN.
  if (e < m_radius) return own;
  const float a = std::asin(m_radius / e);
  const float c = std::cos(a), s = std::sin(a);
  return hero + ePoint3{v.x * c + v.y * s, v.y * c - v.x * s, v.z};
}

// Inside the radius the position is left unwritten, so it may be read only after a true result.
// Otherwise the base test sees the turned point, which is as far away as the actor; influence
// therefore needs a distance of at least m_radius and below m_maxRange.
bool eVuzuvavev2ndTarget::influences(const ePoint3& hero, ePoint3& position) {
  if (owner() && (owner()->world().pos - hero).length() < m_radius) return false;
  return eSecondCameraTarget::influences(hero, position);
}

int eVuzuvavev2ndTarget::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("radius", offsetof(eVuzuvavev2ndTarget, m_radius), 1024);
#pragma GCC diagnostic pop
  }
  // Enumeration also continues here, so that the inherited properties are listed after the radius.
  return eSecondCameraTarget::classHandler(object, msg);
}

// ---- camera users ----

eObserver* eCameraUser::getPlayerCamera() const { return owner() ? findPlayerCamera(owner()) : nullptr; }

// Accepts "shake" with no value, a float or three floats and forwards the message as it came.
// Without a camera, as for a hero steered by another machine, it returns -1.
int eCameraShaker::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("shake", nullptr);
    e->enumMessage("shake", eFloat::staticTypeInfo());
    e->enumMessage("shake", eFloatTriple::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eCameraShaker>() || !msg->is("shake")) return defaultClassHandler(object, msg);
  eObserver* camera = static_cast<eCameraShaker*>(object)->getPlayerCamera();
  return camera ? static_cast<eCameraShaker*>(object)->sendMsg(camera, msg) : -1;
}
