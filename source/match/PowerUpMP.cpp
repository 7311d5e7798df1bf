/*
 * Runs a multiplayer hero's weapons, ammunition, timed powers, energy and frags. Messages enter
 * through handleClassMsg(), button presses end in useWeapon(), and tickMP() advances the timers on
 * each update; results leave as named events to the owner's script. The cursor is the selected
 * weapon and indexes the ammunition, names and sounds alike. On a network the server decides:
 * clients get ammunition through apply() and energy and frags through replicatedCall(), while each
 * local player announces its own weapon choice. begin() must run before the rest, since it finds
 * the factory, history, pad and player index they use.
 */
#include "match/PowerUpMP.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "combat/EggsFactory.h"
#include "combat/MultiTargetThrower.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "core/text/MiscIni.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelSet.h"
#include "engine/input/PadGadget.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/SpatialEmiters.h"
#include "hero/History.h"
#include "match/ItemSelector.h"
#include "net/Replicator.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"
#include "ui/UIManager.h"

E_IMPLEMENT_TABLE_CLASS(ePowerUpManagerMP, ePowerUpManagerMP, &ePowerUpManagerMP::handleClassMsg)

namespace {
using M = ePowerUpManagerMP;
constexpr const char* ZOVUD_UDADOR_KEY = "zovudUdador";
// Element i names the property of weapon FIRST_FACTORY_WEAPON + i, so the order follows the
// factory's slots.
constexpr const char* INCREMENT_PROPS[M::MAX_FACTORY_ITEMS] = {
    "weaponIncrementCount01", "weaponIncrementCount02", "weaponIncrementCount03", "weaponIncrementCount04",
    "weaponIncrementCount05", "weaponIncrementCount06", "weaponIncrementCount07", "weaponIncrementCount08",
    "weaponIncrementCount09", "weaponIncrementCount10", "weaponIncrementCount11"};
// Indexed by weapon number, so the order must match the weapon constants. loadWeaponSounds() also
// builds sample file names from these words.
constexpr const char* WEAPON_NAMES[M::FIRST_FACTORY_WEAPON] = {
    "empty", "binoculars", "magnet", "mpgoal", "fire_flamer", "camera", "electrical_current", "chariot_wheels",
    "chariot_speedup"};
constexpr const char* EVENTS[] = {
    "magnetActivated", "magnetInactivated", "enterAngryMode", "leaveAngryMode", "fireFlamerActivated",
    "fireFlamerInactivated", "mushroomEaten", "mushroomStopWork", "hasteActivate", "hasteDeactivate",
    "quadDamageDisable", "quadDamageEnable", "throwItem", "enterSubjectiveView", "leaveSubjectiveView",
    "displayPowerArrow", "hideThePowerArrow", "takesGoal", "throwsGoal", "chariotWheelsActivated",
    "chariotWheelsInactivated", "chariotSpeedupActivated", "chariotSpeedupInactivated"};
// "decreaseGloveNum" and "reincarnateMe" are handled here too, but the base class declares them.
constexpr const char* PLAIN_MESSAGES[] = {"hideWeaponPanel", "showWeaponPanel", "electricityEnabled",
                                          "electricityDisabled", "mushroomEat", "throwCoins", "resetCoins",
                                          "resetChariotPowerUpsOnRespawn"};
constexpr const char* FLOAT_MESSAGES[] = {"setAttackMultiplier", "fakeHandlePadUse", "startToCountDown",
                                          "setIncrementCount", "decreaseEnergy", "setNumCoinsToThrow",
                                          "reincarnateMpGoal"};
constexpr int WATER_BUBBLE_WEAPON = 4;
// A creator chain is followed this far at most, so that a cycle of links cannot hang the hit.
constexpr int MAX_CREATOR_LINKS = 64;
constexpr const char* LIGHT_RED = "\x1b[1;31m";
constexpr const char* WHITE = "\x1b[0;37m";
constexpr const char* DEFAULT_COLOUR = "\x1b[0m";

// Takes a float or integer message, or a reference to an eFloat. Anything else reads as 0, which
// for fakeHandlePadUse means a release.
float floatOf(eMsg* msg) {
  if (msg->isKindOf<eFloatMsg>()) return static_cast<eFloatMsg*>(msg)->value;
  if (msg->isKindOf<eIntMsg>()) return float(static_cast<eIntMsg*>(msg)->value);
  if (msg->isKindOf<eRefMsg>())
    if (auto* f = dynamic_cast<eFloat*>(static_cast<eRefMsg*>(msg)->value.get())) return f->value;
  return 0;
}

// Null when the message carries no gadget; findWeaponIndex() turns that into -1 and giveWeapon()
// then does nothing.
Gadget* gadgetOf(eMsg* msg) {
  if (!msg->isKindOf<eRefMsg>()) return nullptr;
  return dynamic_cast<Gadget*>(static_cast<eRefMsg*>(msg)->value.get());
}

// Leads from a projectile to the hero behind it: if a missile's owner is the hero and the hero has
// no owner, the hero is returned. An actor without an owner is its own end.
Actor* creatorChainEnd(Actor* actor) {
  for (int links = 0; actor && actor->owner() && links < MAX_CREATOR_LINKS; ++links) actor = actor->owner();
  return actor;
}
}  // namespace

int findGadgetIndexByType(const Actor* actor, const eTypeInfo* type) {
  if (!actor) return -1;
  for (int i = 0; i < actor->gadgets.count(); ++i)
    if (actor->gadgets[i] && actor->gadgets[i]->isKindOf(type)) return i;
  return -1;
}

int findGadgetIndex(const Actor* actor, const Gadget* gadget) {
  if (!actor) return -1;
  for (int i = 0; i < actor->gadgets.count(); ++i)
    if (actor->gadgets[i].get() == gadget) return i;
  return -1;
}

// Both tests are false without a network session. So "not a client" includes split screen and
// offline play, while "is server" leaves them out; swapping one for the other changes who decides
// offline.
bool isNetworkClient() { return theMPGame().viewPlayer() >= 0 && !theMPGame().isServer(); }
bool isNetworkServer() { return theMPGame().viewPlayer() >= 0 && theMPGame().isServer(); }

// The same defaults as handleClassMsg() declares for these two properties.
ePowerUpManagerMP::ePowerUpManagerMP() {
  gaugeSizes[WATER_BUBBLE_WEAPON] = 1;
  gaugeSizes[ELECTRICAL_CURRENT] = 1;
}

ePowerUpManagerMP::~ePowerUpManagerMP() = default;

// Answers an enumeration request with the gadget's properties, statuses, messages and events,
// otherwise carries out a message. A return of 1 marks the message as handled; setNumCoinsToThrow
// and resetChariotPowerUpsOnRespawn are passed to the base class as well.
int ePowerUpManagerMP::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("hurtGiveWeaponFeatureEnabled", offsetof(M, hurtGivesWeapons), false);
    e->enumFloatProp("throwVector.x", offsetof(M, throwVector.x), 4);
    e->enumFloatProp("throwVector.y", offsetof(M, throwVector.y), 4);
    e->enumFloatProp("throwVector.z", offsetof(M, throwVector.z), 40);
    e->enumStringProp("backIconRootName", offsetof(M, backIconRootName), "*/+item");
    e->enumBoolProp("magnetActive", offsetof(M, magnetActive), false);
    e->enumBoolProp("fireFlamerActive", offsetof(M, fireFlamerActive), false);
    e->enumBoolProp("angryModeEnable", offsetof(M, angryModeEnabled), false);
    e->enumGadgetProp("coinThrower", offsetof(M, coinThrower), eMultiTargetThrower::staticTypeInfo());
    e->enumFloatProp("quadMultiplier", offsetof(M, quadMultiplier), 3);
    e->enumGadgetProp("factory", offsetof(M, factory), eMultiEggsFactory::staticTypeInfo());
    // Each property points at one array element. With FIRST_FACTORY_WEAPON at 9, i = 2 gives
    // element 11, which lies 44 bytes into gaugeSizes.
    for (int i = 0; i < MAX_FACTORY_ITEMS; ++i)
      e->enumIntProp(INCREMENT_PROPS[i], int(offsetof(M, gaugeSizes) + sizeof(int32_t) * (FIRST_FACTORY_WEAPON + i)), 0);
    e->enumIntProp("weaponIncrementCountShaft", int(offsetof(M, gaugeSizes) + sizeof(int32_t) * ELECTRICAL_CURRENT), 1);
    e->enumIntProp("weaponIncrementCountWaterBuble", int(offsetof(M, gaugeSizes) + sizeof(int32_t) * WATER_BUBBLE_WEAPON), 1);
#pragma GCC diagnostic pop
    e->enumIntConst("MAGNET", MAGNET);
    e->enumIntConst("BINOCULARS", BINOCULARS);
    // Declared twice because status() accepts either a factory gadget or a weapon number.
    e->enumStatus("isCursorOn", Gadget::staticTypeInfo());
    e->enumStatus("isCursorOn", eFloat::staticTypeInfo());
    e->enumStatus("hasWeapon", Gadget::staticTypeInfo());
    e->enumStatus("areChariotWheelsActive", nullptr);
    for (const char* m : PLAIN_MESSAGES) e->enumMessage(m, nullptr);
    for (const char* m : FLOAT_MESSAGES) e->enumMessage(m, eFloat::staticTypeInfo());
    e->enumMessage("giveWeapon", Gadget::staticTypeInfo());
    e->enumMessage("giveHurtWeapon", Gadget::staticTypeInfo());
    for (const char* ev : EVENTS) e->enumEvent(ev, nullptr);
    return ePowerUpManager::handleClassMsg(object, msg);
  }
  // Past this test the object is known to be a manager, which the cast below relies on.
  if (!object || !object->isKindOf<ePowerUpManagerMP>()) return ePowerUpManager::handleClassMsg(object, msg);
  M* m = static_cast<M*>(object);
  if (msg->is("hideWeaponPanel") || msg->is("showWeaponPanel")) {
    if (m->m_panel) m->m_panel->setVisible(msg->is("showWeaponPanel"));
    return 1;
  }
  if (msg->is("setAttackMultiplier")) {
    if (m->owner()) m->owner()->setAttackMultiplier(floatOf(msg));
    return 1;
  }
  // A value above 0 is a press, anything else a release.
  if (msg->is("fakeHandlePadUse")) return m->useWeapon(floatOf(msg) > 0), 1;
  if (msg->is("startToCountDown")) return m->powerArrowCountdown = floatOf(msg), 1;
  // Stored for the giveWeapon that follows, so this message has to come first.
  if (msg->is("setIncrementCount")) return m->giveCount = int32_t(floatOf(msg)), 1;
  if (msg->is("giveWeapon")) return m->giveWeapon(gadgetOf(msg)), 1;
  if (msg->is("giveHurtWeapon")) {
    if (m->hurtGivesWeapons) m->giveWeapon(gadgetOf(msg));
    return 1;
  }
  if (msg->is("electricityEnabled")) return m->electricityBusy = 1, 1;
  if (msg->is("electricityDisabled")) return m->electricityBusy = 0, 1;
  if (msg->is("decreaseEnergy")) return m->hurt(int32_t(floatOf(msg)), false), 1;
  if (msg->is("mushroomEat")) {
    if (m->m_pad) m->m_pad->setReverseStick(1);
    m->sendToOwner("mushroomEaten");
    // Eating another mushroom while one works sets the full time again instead of adding to it.
    // tickMP() turns the stick back when the time is over.
    m->mushroomTimer = MUSHROOM_TICKS;
    return 1;
  }
  if (msg->is("setNumCoinsToThrow")) {
    m->coinsToThrow = int32_t(floatOf(msg));
    ePowerUpManager::handleClassMsg(object, msg);
    return 1;
  }
  // Consumed here, so the base class does not see it.
  if (msg->is("throwCoins")) return 1;
  if (msg->is("decreaseGloveNum")) return m->decreaseAmmo(), 1;
  if (msg->is("reincarnateMpGoal")) {
    if (!isNetworkClient()) printf(" if (msg->equals(reincarnateMpGoal)) \n");
    return 1;
  }
  if (msg->is("reincarnateMe")) return m->reincarnateMP(), 1;
  // Written directly, which bypasses the warm-up test, the printout and the frag limit check of
  // setFragCount().
  if (msg->is("resetCoins")) return m->fragCount = 0, 1;
  if (msg->is("resetChariotPowerUpsOnRespawn")) {
    // The event goes out only if the power was running, so the script is not told of an end
    // without a start.
    if (m->chariotWheelsActive) m->chariotWheelsActive = 0, m->sendToOwner("chariotWheelsInactivated");
    if (m->chariotSpeedupActive) m->chariotSpeedupActive = 0, m->sendToOwner("chariotSpeedupInactivated");
    ePowerUpManager::handleClassMsg(object, msg);
    return 1;
  }
  return ePowerUpManager::handleClassMsg(object, msg);
}

// Sent by the gadget, so that the owner's script handles it as this gadget's event.
void ePowerUpManagerMP::sendToOwner(const char* event) {
  if (owner()) sendMsgByName(owner(), event);
}

// The order matters in the second half: the player index and initial weapon come before
// resetAmmo() and selectWeapon(), which read them, and the sounds are loaded after the factory
// items have been counted.
void ePowerUpManagerMP::begin(Actor* actor, State* state) {
  ePowerUpManager::begin(actor, state);
  actor->registerMsgHandler(this, &onThrowOutTheGoal, "throwOutTheGoal", nullptr);
  actor->registerMsgHandler(this, &onTouch, "touch", Actor::staticTypeInfo());
  m_panel = nullptr;
  m_history = static_cast<eHistory*>(actor->findGadget(eHistory::staticTypeInfo()));
  if (!m_history) error("eHistory required.");
  m_history->addReplicationItem(this);
  canChangeWeapon = 1;
  zovudUdador = atoi(eMiscIni::getString(ZOVUD_UDADOR_KEY, "0")) != 0;
  if (Actor* coin = coinThrower ? coinThrower->attachedEgg.get() : nullptr) {
    if (!coin->findGadget(&eClassTable::record(eClassRow::eSphereBasedPhysics))) error("no eSphereBasedPhysics");
    if (!coin->findGadget(&eClassTable::record(eClassRow::ePowerUp))) error("no ePowerUp gadget in coin.");
  }
  if (!factory) error("no factory");
  // Counting stops at the first empty slot, so a factory behind a gap would not be found by
  // findWeaponIndex().
  factoryItemCount = 0;
  while (factoryItemCount < MAX_FACTORY_ITEMS && factory->factories[factoryItemCount]) ++factoryItemCount;
  // An emitter already in the actor is preferred. A new omnidirectional one is attached only when
  // there is none and the actor has no cached model.
  eNode* emitter = findNodeByNameAndType(actor, SOUND_EMITTER, eSndEmiter::staticTypeInfo());
  soundEmitter = static_cast<eSndEmiter*>(emitter);
  if (!soundEmitter && getModelCache(actor)) {
    checkModelSoundEmitters(actor, this);
  } else if (!soundEmitter) {
    eRefPtr<eSndEmiterOmni> omni(new eSndEmiterOmni);
    omni->setRadii(EMITTER_INNER_RADIUS, EMITTER_OUTER_RADIUS);
    actor->attachChild(omni.get(), -1);
    soundEmitter = omni.get();
  }
  eScene* scene = eScene::current();
  eNode* ortho = scene ? scene->findByName("OrthoNode") : nullptr;
  if (!ortho) error("Cannot find ortho node!");
  if (!theUIManager().playerContainer()) error("Cannot find eStaticSwitch!");
  // hurt() and setFragCount() use this index in other heroes' gadget lists too, which relies on
  // the heroes holding their gadgets in the same order. The type is checked there before the cast.
  gadgetIndex = findGadgetIndexByType(actor, staticTypeInfo());
  playerIndex = theMPGame().findPlayerByActor(actor);
  initialWeapon = INITIAL_WEAPON;
  initialCount = 0;
  if (playerIndex >= 0) theNetMgr().setPlayerWeapon(playerIndex, uint8_t(INITIAL_WEAPON));
  resetAmmo();
  loadWeaponSounds();
  cursor = 0;
  selectWeapon(initialWeapon, true);
  refreshPanel();
  m_pad = static_cast<ePadGadget*>(findSiblingGadget(state, ePadGadget::staticTypeInfo()));
  if (!m_pad) error("Need ePadGadget...");
  theNetMgr().attachPublicNetData(nullptr, &fragCount, sizeof fragCount);
  theNetMgr().attachPublicNetData(this, &spareNetData, sizeof spareNetData);
  // Registered with this gadget as receiver; apply() recognises the block by its address and size.
  theNetMgr().attachPublicNetData(this, ammo, sizeof ammo);
}

void ePowerUpManagerMP::restart() {
  ePowerUpManager::restart();
  coinsToThrow = INITIAL_COINS;
  canChangeWeapon = 1;
  resetAmmo();
  refreshPanel();
  m_lastAttacker = nullptr;
  fragCount = 0;
  selectWeapon(initialWeapon, true);
  // Kept equal to the weapon just selected, so that tickMP() reacts only when the network reports
  // a different one.
  lastNetworkWeapon = initialWeapon;
  if (m_panel) m_panel->setCurrentWeapon(cursor);
  electricityBusy = 0;
  powerArrowCountdown = 0;
  // Marks the press as used up, so a button still held across the restart throws nothing when it
  // is let go.
  thrownOnThisPress = 1;
  resetChariotPowerUps();
}

// Clears all counts, then gives the initial weapon its count. If that weapon burns fuel, its timer
// starts from the same number, taken as ticks.
void ePowerUpManagerMP::resetAmmo() {
  memset(ammo, 0, sizeof ammo);
  ammo[initialWeapon] = uint8_t(initialCount);
  if (initialWeapon == FIRE_FLAMER) flamerFuelTimer = float(initialCount);
  if (initialWeapon == MAGNET) magnetFuelTimer = float(initialCount);
}

void ePowerUpManagerMP::resetChariotPowerUps() {
  chariotWheelsActive = chariotSpeedupActive = 0;
  chariotWheelsTimer = chariotSpeedupTimer = 0;
}

// Null for built-in weapons, for numbers out of range and without a factory, so callers may pass
// the cursor unchecked. With FIRST_FACTORY_WEAPON at 9, weapon 12 is factories[3].
eEggsFactory* ePowerUpManagerMP::subFactory(int index) const {
  if (!factory || index < FIRST_FACTORY_WEAPON || index >= MAX_WEAPONS) return nullptr;
  return factory->factories[index - FIRST_FACTORY_WEAPON];
}

eString ePowerUpManagerMP::getWeaponName(int index) const {
  if (index >= 0 && index < FIRST_FACTORY_WEAPON) return WEAPON_NAMES[index];
  if (eEggsFactory* f = subFactory(index)) return f->name();
  return WEAPON_NAMES[EMPTY];
}

// Factories are matched by name and not by address, so a different gadget object with the same
// name finds the weapon. The shaft has no factory slot and is mapped to its built-in number first.
int ePowerUpManagerMP::findWeaponIndex(const Gadget* gadget) const {
  if (!gadget) return -1;
  if (gadget->name().equals(SHAFT)) return ELECTRICAL_CURRENT;
  for (int i = 0; factory && i < factoryItemCount; ++i)
    if (factory->factories[i] && factory->factories[i]->name() == gadget->name()) return FIRST_FACTORY_WEAPON + i;
  return -1;
}

bool ePowerUpManagerMP::hasWeapon(const Gadget* gadget) const {
  const int i = findWeaponIndex(gadget);
  return i >= 0 && ammo[i] != 0;
}

// Recognised by its factory's name, so the test holds wherever the factory lists it.
bool ePowerUpManagerMP::isDynamite(int index) const {
  const eEggsFactory* f = subFactory(index);
  return f && f->name().equals(DYNAMITE);
}

void ePowerUpManagerMP::loadWeaponSounds() {
  if (!theGame().isMPMode()) return;
  // The built-in weapons take numbers 0 to 8 and the factory items follow. Outside multiplayer
  // mode no samples are loaded here and selectWeapon() has nothing to play.
  for (int i = 0; i <= 8 + factoryItemCount && i < MAX_WEAPONS; ++i)
    selectionSounds[i] = findOrLoadSample(("powerUps\\mp\\" + getWeaponName(i) + ".wav").c_str(), false, false);
}

// Moves the cursor, announces the choice and plays its sound unless silent. EMPTY moves the cursor
// and does nothing more; a number out of range changes nothing. Callers update the panel
// themselves.
void ePowerUpManagerMP::selectWeapon(int index, bool silent) {
  if (index < 0 || index >= MAX_WEAPONS) return;
  cursor = index;
  if (index == EMPTY) return;
  const int n = theNetMgr().findPlayerBySlot(playerIndex);
  // Only the local player's choice is announced. A remote hero's choice came from the network
  // through tickMP() and is not sent back.
  if (n >= 0 && n == theNetMgr().localIndex()) theNetMgr().setPlayerWeapon(n, uint8_t(index));
  if (silent || !selectionSounds[index]) return;
  if (soundEmitter) soundEmitter->playSample(selectionSounds[index], 1, 1, 0, nullptr);
}

void ePowerUpManagerMP::refreshPanel() {
  if (m_panel) m_panel->refreshCounts();
}

// A press starts a held weapon or arms a throw, and the release ends the one or carries out the
// other. tickMP() also calls it as a release when the power arrow's time is over.
void ePowerUpManagerMP::useWeapon(bool pressed) {
  const int c = cursor;
  if (pressed) {
    switch (c) {
      case BINOCULARS:
        sendToOwner("enterSubjectiveView");
        return;
      case ELECTRICAL_CURRENT:
        // Blocks further shots until the electricityDisabled message arrives.
        if (electricityBusy) return;
        sendToOwner("enableShaft");
        sendToOwner("throwItem");
        return;
      case MAGNET:
        // Locks the selection while the button is held, because the release acts on whatever
        // weapon the cursor shows then. Without the lock a change in between would leave the
        // magnet on.
        canChangeWeapon = 0;
        sendToOwner("magnetActivated");
        return;
      case FIRE_FLAMER:
        canChangeWeapon = 0;
        sendToOwner("fireFlamerActivated");
        return;
      case CHARIOT_WHEELS:
        // Pressing again while the power runs is ignored, so its timer is not refilled.
        if (chariotWheelsActive) return;
        chariotWheelsActive = 1, chariotWheelsTimer = CHARIOT_TICKS;
        sendToOwner("chariotWheelsActivated");
        return;
      case CHARIOT_SPEEDUP:
        if (chariotSpeedupActive) return;
        chariotSpeedupActive = 1, chariotSpeedupTimer = CHARIOT_TICKS;
        sendToOwner("chariotSpeedupActivated");
        return;
      default:
        if (c >= FIRST_FACTORY_WEAPON && c < MAX_WEAPONS && factory) {
          eEggsFactory* f = subFactory(c);
          // Arms the release only if there is ammunition and an egg to throw.
          if (ammo[c] != 0 && f && f->hasFreeEgg()) {
            sendToOwner("displayPowerArrow");
            thrownOnThisPress = 0;
          }
        }
        return;
    }
  }
  if (c >= FIRST_FACTORY_WEAPON && c < MAX_WEAPONS) {
    // One armed press gives at most one throw. If the countdown has already thrown, letting go of
    // the button afterwards ends here.
    if (!factory || thrownOnThisPress) return;
    // Has to come before factory->current is read below.
    factory->setIndex(float(c - FIRST_FACTORY_WEAPON));
    // Stops tickMP() from releasing a second time.
    powerArrowCountdown = 0;
    sendToOwner("hideThePowerArrow");
    if (isDynamite(c)) {
      if (factory->current && factory->current->hasFreeEgg()) {
        sendToOwner("throwItem");
        // The selection stays locked while the thrown dynamite waits; detonateThrown() opens it
        // again, as does a respawn.
        canChangeWeapon = 0;
      } else {
        detonateThrown();
        // onAmmoDecreased() leaves an empty dynamite selected, so moving on to another weapon is
        // made up for here.
        if (ammo[c] == 0 && m_panel) m_panel->selectLastAvailable();
        refreshPanel();
      }
    } else {
      sendToOwner("throwItem");
    }
    thrownOnThisPress = 1;
    return;
  }
  switch (c) {
    case BINOCULARS:
      sendToOwner("leaveSubjectiveView");
      return;
    case MAGNET:
      canChangeWeapon = 1;
      sendToOwner("magnetInactivated");
      return;
    case FIRE_FLAMER:
      canChangeWeapon = 1;
      sendToOwner("fireFlamerInactivated");
      return;
    default:
      return;
  }
}

// A network client does not send the command to the thrown object, but it still unlocks the
// selection.
void ePowerUpManagerMP::detonateThrown() {
  if (!isNetworkClient() && owner()) {
    eRefPtr<eString2> text(new eString2(eString("wybuch")));
    eRefMsg msg("forwardToThrown", text.get());
    msg.ref();
    owner()->receiveMsg(&msg);
  }
  canChangeWeapon = 1;
}

void ePowerUpManagerMP::giveWeapon(const Gadget* gadget) {
  // Read before the count changes: the given weapon may be the selected one, and afterwards it
  // would no longer look empty.
  const bool wasEmpty = cursor >= 1 && ammo[cursor] == 0;
  const int i = findWeaponIndex(gadget);
  if (i < 0) return;
  // Replaces the count instead of adding to it: with 3 left and a giveCount of 5 the hero has 5.
  ammo[i] = uint8_t(giveCount);
  if (wasEmpty) {
    selectWeapon(i, false);
    if (m_panel) m_panel->setCurrentWeapon(i);
  }
  refreshPanel();
}

// Takes one unit from the selected weapon. Clients leave their counts alone, since the server's
// block brings them, and an unlimited weapon is not reduced.
void ePowerUpManagerMP::decreaseAmmo() {
  if (isNetworkClient()) return;
  const int c = cursor;
  const uint8_t a = ammo[c];
  if (a == UNLIMITED) return;
  ammo[c] = a > 0 ? uint8_t(a - 1) : 0;
  // The last unit switches the flamer off as a release would, and the selection opens again. The
  // magnet below is handled likewise.
  if (a == 1 && fireFlamerActive) {
    canChangeWeapon = 1;
    sendToOwner("fireFlamerInactivated");
  }
  if (ammo[c] == 0 && magnetActive) {
    canChangeWeapon = 1;
    sendToOwner("magnetInactivated");
  }
  onAmmoDecreased();
}

void ePowerUpManagerMP::onAmmoDecreased() {
  if (!m_panel) return;
  // An empty dynamite stays selected, because the one already thrown still has to be detonated
  // with it.
  if (ammo[cursor] == 0 && !isDynamite(cursor)) m_panel->selectLastAvailable();
  refreshPanel();
}

// Switches to the refilled weapon only if the selected one is empty and the selection is open, so
// a hero with ammunition keeps the weapon in hand.
void ePowerUpManagerMP::onAmmoIncreased(int i) {
  if (canChangeWeapon == 1 && cursor >= 1 && ammo[cursor] == 0) {
    selectWeapon(i, false);
    if (m_panel) m_panel->setCurrentWeapon(i);
  }
  refreshPanel();
}

// Compares the received block with the own counts and reacts to the differences. A count going
// from 0 to 3 calls onAmmoIncreased(), one going from 3 to 2 calls onAmmoDecreased(). The new
// value is stored before the call, because both handlers read the array.
void ePowerUpManagerMP::apply(void* buffer, const uint8_t* received, int size) {
  if (buffer != ammo || size != int(sizeof ammo)) return;
  for (int i = 0; i < MAX_WEAPONS; ++i) {
    const uint8_t now = received[i];
    if (now > ammo[i]) {
      ammo[i] = now;
      onAmmoIncreased(i);
    } else if (now < ammo[i]) {
      ammo[i] = now;
      onAmmoDecreased();
    }
  }
}

// Writes one byte; read() and dump() depend on the same layout.
int ePowerUpManagerMP::write(uint8_t* out) {
  out[0] = canChangeWeapon;
  return 1;
}

void ePowerUpManagerMP::read(const uint8_t* bytes, int count) {
  // With no bytes received, the present lock stays.
  if (count >= 1) canChangeWeapon = bytes[0];
}

void ePowerUpManagerMP::dump(FILE* stream, const uint8_t* bytes, int count) {
  fprintf(stream, "pummp.canChangeWeapon = %s\n", count >= 1 && bytes[0] ? "T" : "F");
}

bool ePowerUpManagerMP::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isCursorOn")) {
    // A number is compared with the cursor, a gadget with the selected weapon's factory. Built-in
    // weapons have no factory, so the gadget form is false for them.
    if (auto* f = dynamic_cast<eFloat*>(argument)) return cursor == int(f->value);
    const eEggsFactory* sub = subFactory(cursor);
    return sub && sub == argument;
  }
  if (name.equals("hasWeapon")) return hasWeapon(dynamic_cast<Gadget*>(argument));
  if (name.equals("areChariotWheelsActive")) return chariotWheelsActive != 0;
  // A locked selection is enough even at zero ammunition, but in either case the throw lock must
  // have run out.
  if (name.equals("canThrowGlove")) return (canChangeWeapon == 0 || ammo[cursor] != 0) && throwLockTimer <= 0;
  return ePowerUpManager::status(name, argument);
}

void ePowerUpManagerMP::update(eAnimate* anim) {
  ePowerUpManager::update(anim);
  // Carries out the move that reincarnateMP() asked for, once, on the next update after the
  // respawn.
  if (m_startPointPending && m_history) {
    m_history->moveToStartPoint();
    m_history->settle();
  }
  m_startPointPending = false;
  tickMP(eScene::current() ? eScene::current()->lastStep() : 0);
}

// Serves both chariot powers through references to their state. One unit lasts CHARIOT_TICKS, and
// the power ends when the last one is used up.
void ePowerUpManagerMP::tickChariot(uint8_t& active, float& timer, int weapon, const char* inactivated, float step) {
  if (!active || !isNetworkServer()) return;
  timer -= step;
  if (timer > 0) return;
  if (ammo[weapon] > 0) --ammo[weapon];
  // Adding keeps the overshoot: a timer at 2 with a step of 5 ends at -3, and the next unit lasts
  // three ticks less.
  timer += CHARIOT_TICKS;
  if (ammo[weapon] == 0) {
    active = 0;
    sendToOwner(inactivated);
  }
  onAmmoDecreased();
}

void ePowerUpManagerMP::tickMP(float step) {
  // Forgets who touched an immortal hero, so that a later hit is not credited to that actor.
  if (isImmortal()) m_lastAttacker = nullptr;
  if (powerArrowCountdown > 0) {
    powerArrowCountdown -= step;
    if (powerArrowCountdown <= 0 && !isNetworkClient()) {
      sendToOwner("hideThePowerArrow");
      useWeapon(false);
    }
  }
  if (playerIndex >= 0 && theGame().isMPMode()) {
    const int n = theNetMgr().findPlayerBySlot(playerIndex);
    // Follows a remote player's weapon choice. One that arrives while the selection is locked is
    // not lost: lastNetworkWeapon changes only when a choice is applied, so the difference is
    // still there when the lock opens.
    if (n >= 0 && n != theNetMgr().localIndex() && canChangeWeapon == 1) {
      const int w = theNetMgr().playerWeapon(n);
      // The arrays hold MAX_WEAPONS entries; a larger byte from a peer is never taken.
      if (w != lastNetworkWeapon && w < MAX_WEAPONS) {
        selectWeapon(w, false);
        if (m_panel) m_panel->setCurrentWeapon(w);
        lastNetworkWeapon = w;
      }
    }
  }
  if (mushroomTimer > 0) {
    mushroomTimer -= step;
    if (mushroomTimer <= 0) {
      mushroomTimer = 0;
      if (m_pad) m_pad->setReverseStick(0);
      sendToOwner("mushroomStopWork");
    }
  }
  // Fuel and chariot units run out only on the network server; its ammunition block carries the counts to the
  // clients. Without a network session they are not consumed.
  const bool decides = isNetworkServer();
  if (fireFlamerActive && decides) {
    // The timer stands still while the flamer is off, so several short bursts burn as much as one
    // long one.
    flamerFuelTimer -= step;
    if (flamerFuelTimer < 0) {
      flamerFuelTimer = FUEL_TICKS;
      decreaseAmmo();
    }
  }
  if (magnetActive && decides) {
    magnetFuelTimer -= step;
    if (magnetFuelTimer < 0) {
      magnetFuelTimer = FUEL_TICKS;
      decreaseAmmo();
    }
  }
  tickChariot(chariotWheelsActive, chariotWheelsTimer, CHARIOT_WHEELS, "chariotWheelsInactivated", step);
  tickChariot(chariotSpeedupActive, chariotSpeedupTimer, CHARIOT_SPEEDUP, "chariotSpeedupInactivated", step);
}

// ---- damage, frags and respawn ----

void ePowerUpManagerMP::hurt(int32_t amount, bool sendHurtEvent) {
  if (isNetworkClient()) return;
  const bool hadEnergy = energy() > 0;
  Actor* killer = nullptr;
  int killerIndex = -1;
  if (m_lastAttacker) {
    killer = creatorChainEnd(m_lastAttacker);
    killerIndex = theMPGame().findPlayerByActor(killer);
    float scaled = killer->getAttackMultiplier() * float(amount);
    // Kept within 0 and MAX_HIT, then cut to a whole number: 7 with a multiplier of 1.5 gives 10.
    // Without an attacker the amount stays as given.
    scaled = scaled < 0 ? 0 : scaled > MAX_HIT ? MAX_HIT : scaled;
    amount = int32_t(scaled);
  }
  // The hero may respawn with full energy inside the base call. The counter reveals that death,
  // which the energy alone would hide.
  const uint32_t respawnsBefore = m_respawns;
  ePowerUpManager::hurt(amount, sendHurtEvent);
  if (angryModeEnabled) {
    const int e = energy();
    // Sent after each hit while the mode is enabled, not just on a change, so the script may get
    // the same event repeatedly.
    sendToOwner(e >= 1 && e < ANGRY_ENERGY_LIMIT ? "enterAngryMode" : "leaveAngryMode");
  }
  if (hadEnergy && (energy() <= 0 || m_respawns != respawnsBefore)) {
    printf("heroIndex: %i killer: %s\n", killerIndex, killer ? killer->name().c_str() : "null");
    // A kill counts for another player's hero. A death by one's own hand, or with no known player
    // behind it, costs the victim a frag.
    if (killerIndex >= 0 && killer && killer != owner()) {
      Gadget* g = gadgetIndex >= 0 && gadgetIndex < killer->gadgets.count() ? killer->gadgets[gadgetIndex].get() : nullptr;
      if (g && g->isKindOf<ePowerUpManagerMP>()) {
        auto* killerManager = static_cast<ePowerUpManagerMP*>(g);
        if (arePartnerActors(killer, owner())) {
          // Killing a partner costs a frag, but not below LOWEST_PARTNER_FRAGS.
          if (killerManager->fragCount > LOWEST_PARTNER_FRAGS) killerManager->setFragCount(killerManager->fragCount - 1);
        } else {
          killerManager->setFragCount(killerManager->fragCount + 1);
        }
      }
    } else {
      setFragCount(fragCount - 1);
    }
  }
  m_lastAttacker = nullptr;
  if (isNetworkServer()) sendEnergy();
}

void ePowerUpManagerMP::sendEnergy() {
  eRefPtr<eFloat> value(new eFloat(float(energy())));
  eRplBuffer::putMsg(owner(), this, CALL_ENERGY, value.get(), true);
}

void ePowerUpManagerMP::die() {
  // A hero without energy is already dead, so a second call does not take another frag.
  if (energy() < 1) return;
  ePowerUpManager::die();
  if (!isNetworkClient()) setFragCount(fragCount - 1);
}

void ePowerUpManagerMP::setEnergy(int32_t value) {
  ePowerUpManager::setEnergy(value);
  // The event goes out only on the machine whose own hero this is. Values from the server also
  // pass here, so that machine learns of the death this way.
  if (owner() && owner() == theNetMgr().localHero() && value < 1) sendToOwner("die");
}

void ePowerUpManagerMP::energyChanged() {
  // Clients do not answer, so an energy value received from the server is not sent back.
  if (isNetworkServer()) sendEnergy();
}

int ePowerUpManagerMP::replicatedCall(int index, eRefCounter* parameter) {
  auto* f = dynamic_cast<eFloat*>(parameter);
  if (index == CALL_FRAG_COUNT || index == CALL_ENERGY) {
    // A call without a number is treated as done and changes nothing.
    if (!f) return 1;
    if (index == CALL_FRAG_COUNT)
      setFragCount(int(f->value));
    else
      setEnergy(int32_t(f->value));
    return 1;
  }
  return ePowerUpManager::replicatedCall(index, parameter);
}

void ePowerUpManagerMP::setFragCount(int n) {
  // Ignored during warm-up. A value that does not fit 16 bits is dropped, not clamped, so the old
  // count stays.
  if (theNetMgr().hostInfo().mode == eNetMgr::MODE_WARMUP || n < INT16_MIN || n > INT16_MAX) return;
  fragCount = int16_t(n);
  printf("fragCount: ");
  for (int i = 0; i < theMPGame().localPlayerCount(); ++i) {
    const Actor* hero = theMPGame().entry(i).actor.get();
    const Gadget* g = hero && gadgetIndex >= 0 && gadgetIndex < hero->gadgets.count() ? hero->gadgets[gadgetIndex].get() : nullptr;
    const auto* manager = g && g->isKindOf<ePowerUpManagerMP>() ? static_cast<const ePowerUpManagerMP*>(g) : nullptr;
    printf("%s[%s%u%s] ", WHITE, LIGHT_RED, unsigned(uint16_t(manager ? manager->fragCount : 0)), WHITE);
  }
  printf("%s\n", DEFAULT_COLOUR);
  endMatchAtFragLimit();
}

void ePowerUpManagerMP::endMatchAtFragLimit() const {
  eNetMgr& net = theNetMgr();
  const int limit = net.currentGame().fragLimit;
  // A limit of 0 means none. Otherwise reaching it is enough: with a limit of 20 the twentieth
  // frag ends the match. The mode test keeps later frags from sending the command again.
  if (isNetworkClient() || limit == 0 || fragCount < limit || net.hostInfo().mode == eNetMgr::MODE_FINISHED) return;
  printf("frag limit %i reached\n", limit);
  // A text of the server's own (no player's index): it reaches every machine's vote as it is, this one's included.
  net.handleCommand(MATCH_FINISHED, NO_SENDER);
}

void ePowerUpManagerMP::reincarnateMP() {
  // Lets hurt() notice a respawn that happens during its base call.
  ++m_respawns;
  canChangeWeapon = 1;
  giveCount = 0;
  // Split screen is a match too: its heroes go back to their start points rather than restart the level.
  if (theMPGame().viewPlayer() < 0 && theMPGame().actorCount() < 2) {
    reincarnate();
  } else {
    wasReincarnated = true;
    // Network clients do not move the hero themselves.
    m_startPointPending = !isNetworkClient() && m_history;
  }
  setEnergy(int32_t(initialEnergyCount));
  // Zeroed without a mushroomStopWork event, since tickMP() ignores a timer at 0; the stick is set
  // right below instead.
  mushroomTimer = 0;
  if (m_pad) {
    m_pad->setSpeedFactor(1);
    m_pad->setReverseStick(0);
  }
  sendToOwner("quadDamageDisable");
  // Ammunition comes before the panel and the selection, so that the icons show the fresh counts.
  resetAmmo();
  refreshPanel();
  selectWeapon(initialWeapon, true);
  if (m_panel) m_panel->setCurrentWeapon(cursor);
  electricityBusy = 0;
  resetChariotPowerUps();
}

int ePowerUpManagerMP::onThrowOutTheGoal(eObject*, eMsg*) { return 1; }

int ePowerUpManagerMP::onTouch(eObject* receiver, eMsg* msg) {
  auto* m = static_cast<ePowerUpManagerMP*>(receiver);
  if (msg->isKindOf<eRefMsg>())
    if (auto* actor = dynamic_cast<Actor*>(static_cast<eRefMsg*>(msg)->value.get())) m->m_lastAttacker = actor;
  return -1;
}
