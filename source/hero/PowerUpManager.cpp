/*
 * Looks after a hero's energy, immunity, cause of death and eaten pickups. The energy itself lives
 * in a counter of the UI manager chosen by energyIndex, and energy and setEnergy are the way to
 * it. Damage messages end in hurt, which judges the hit by the current deathType, so the cause has
 * to be set before the damage arrives. tick ages the immortality and throw timers, and a static
 * initializer at the end connects engine classes to the hero's gadgets.
 */
#include "hero/PowerUpManager.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/gadgets/DirectionCtrl.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/PushableObject.h"
#include "engine/input/FrameState.h"
#include "engine/physics/ThrowableObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Trash.h"
#include "engine/render/GLUtil.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/State.h"
#include "hero/History.h"
#include "hero/PowerUp.h"
#include "hero/PushPhysics.h"
#include "hero/QuibKiller.h"
#include "hero/msgValues.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"
#include "ui/UIManager.h"

E_IMPLEMENT_TABLE_CLASS(ePowerUpManager, ePowerUpManager, &ePowerUpManager::handleClassMsg)

namespace {
// Pairs a script name with a death code. The same code may have different names in the tables
// below, so a new cause has to be added to each table that should know it.
struct DeathName {
  const char* name;
  int32_t code;
};
// The float constants; "setDieType" spells the hurt ground with an underscore.
constexpr DeathName DEATH_CONSTANTS[] = {
    {"DEATH_NORMAL", ePowerUpManager::DEATH_NORMAL},   {"DEATH_HURTGROUND", ePowerUpManager::DEATH_HURTGROUND},
    {"DEATH_LAVA", ePowerUpManager::DEATH_LAVA},       {"DEATH_WATER", ePowerUpManager::DEATH_WATER},
    {"DEATH_PRECIPICE", ePowerUpManager::DEATH_PRECIPICE}, {"DEATH_ENEMY", ePowerUpManager::DEATH_ENEMY},
};
// The bear and snowboard deaths have no text here; "setDieType" with an unlisted name gives
// DEATH_NORMAL.
constexpr DeathName DIE_TYPE_NAMES[] = {
    {"DEATH_NORMAL", ePowerUpManager::DEATH_NORMAL},   {"DEATH_HURT_GROUND", ePowerUpManager::DEATH_HURTGROUND},
    {"DEATH_LAVA", ePowerUpManager::DEATH_LAVA},       {"DEATH_WATER", ePowerUpManager::DEATH_WATER},
    {"DEATH_PRECIPICE", ePowerUpManager::DEATH_PRECIPICE}, {"DEATH_ENEMY", ePowerUpManager::DEATH_ENEMY},
};
// status compares deathType with these codes, so at most one distinct cause is true at a time.
constexpr DeathName DEATH_STATUSES[] = {
    {"isUnderKillWater", ePowerUpManager::DEATH_WATER}, {"isHurtGround", ePowerUpManager::DEATH_HURTGROUND},
    {"isPrecipice", ePowerUpManager::DEATH_PRECIPICE},  {"isLava", ePowerUpManager::DEATH_LAVA},
    {"isNormalDeath", ePowerUpManager::DEATH_NORMAL},   {"isEnemyDeath", ePowerUpManager::DEATH_ENEMY},
    {"isBearDeath", ePowerUpManager::DEATH_BEAR},       {"isSnowboardDeath", ePowerUpManager::DEATH_SNOWBOARD},
};
// Listed for enumeration only; the answers are worked out in status, so a name added here needs a
// branch there.
constexpr const char* PLAIN_STATUSES[] = {"isFrontAttack", "isBackAttack", "isImmortal", "wasReincarnate",
                                          "canPush",       "canThrowGlove", "canThrowBoomerang"};
constexpr const char* PLAIN_MESSAGES[] = {"kill", "reincarnateMe", "enableUnlimitedBommerangs",
                                          "disableEnergyDecrease", "enableEnergyDecrease", "decreaseGloveNum",
                                          "collectBlinkNodes", "starNotificationSuccess"};

// A view player of 0 or more means a network game, so local play is never a client.
bool isNetworkClient() { return theMPGame().viewPlayer() >= 0 && !theMPGame().isServer(); }
bool unlimitedEnergy() { return theGame().cheats().isFlagOn(CHEAT_UNLIMITED_ENERGY); }

}  // namespace

ePowerUpManager::~ePowerUpManager() = default;

int ePowerUpManager::handleClassMsg(eObject* object, eMsg* msg) {
  using M = ePowerUpManager;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("initialEnergyCount", offsetof(M, initialEnergyCount), 100);
    e->enumIntProp("energyIndex", offsetof(M, energyIndex), DEFAULT_ENERGY_INDEX);
    e->enumBoolProp("sendHurtButDoNotDecreaseEnergy", offsetof(M, sendHurtButDoNotDecreaseEnergy), false);
    e->enumBoolProp("isStaticEnergy", offsetof(M, isStaticEnergy), false);
    e->enumBoolProp("enemyHurtDisabled", offsetof(M, enemyHurtDisabled), false);
    e->enumFloatProp("periodShow", offsetof(M, periodShow), 0);
    e->enumFloatProp("periodHide", offsetof(M, periodHide), 0);
#pragma GCC diagnostic pop
    for (const DeathName& d : DEATH_CONSTANTS) e->enumFloatConst(d.name, float(d.code));
    for (const char* ev : {"takeObject", "die", "hurt"}) e->enumEvent(ev, nullptr);
    e->enumMessage("setDieType", eString2::staticTypeInfo());
    for (const char* m : {"takeEnergy", "giveEnergy", "setImmortal", "disableThrowForTime", "transferMedals"})
      e->enumMessage(m, eFloat::staticTypeInfo());
    for (const char* m : PLAIN_MESSAGES) e->enumMessage(m, nullptr);
    for (const DeathName& d : DEATH_STATUSES) e->enumStatus(d.name, nullptr);
    for (const char* s : PLAIN_STATUSES) e->enumStatus(s, nullptr);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<ePowerUpManager>()) return defaultClassHandler(object, msg);
  M* m = static_cast<M*>(object);
  if (msg->is("setDieType")) {
    const eString text = msgString(msg);
    // Reset before the search, so unknown text does not leave the previous cause in place.
    m->deathType = DEATH_NORMAL;
    for (const DeathName& d : DIE_TYPE_NAMES)
      if (text.equals(d.name)) m->deathType = d.code;
    return 1;
  }
  // Declared for scripts and registered with the actor: a script's call reaches the gadget.
  if (msg->is("giveEnergy")) return onGiveEnergy(m, msg);
  if (msg->is("takeEnergy")) return onTakeEnergy(m, msg);
  // The comma form performs the action and then answers 1 for handled.
  if (msg->is("setImmortal")) return m->setImmortal(msgFloat(msg)), 1;
  if (msg->is("disableThrowForTime")) return m->throwLockTimer = msgFloat(msg), 1;
  if (msg->is("kill")) {
    // Only the key prevents this. Timed immortality and disabled energy decrease do not, because
    // die does not look at them.
    if (!isKeyToggled(IMMORTAL_KEY)) m->die();
    return 1;
  }
  if (msg->is("reincarnateMe")) return m->reincarnate(), 1;
  if (msg->is("enableUnlimitedBommerangs")) return m->unlimitedBoomerangs = true, 1;
  if (msg->is("disableEnergyDecrease")) return m->energyDecreaseDisabled = true, 1;
  if (msg->is("enableEnergyDecrease")) return m->energyDecreaseDisabled = false, 1;
  if (msg->is("beginInvisibleForEnemyMode") || msg->is("endInvisibleForEnemyMode")) return onInvisibleMode(m, msg);
  // Accepted without any effect, so these names do not reach the default handler.
  if (msg->is("decreaseGloveNum") || msg->is("collectBlinkNodes")) return 1;
  return defaultClassHandler(object, msg);
}

void ePowerUpManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  registerValuedHandler(actor, this, &onDeathType, "death_type", eInt::staticTypeInfo());
  registerValuedHandler(actor, this, &onDecreaseEnergyPosition, "decrease_energy_position",
                        eFloatTriple::staticTypeInfo());
  registerValuedHandler(actor, this, &onDecreaseEnergy, "decrease_energy", eInt::staticTypeInfo());
  registerValuedHandler(actor, this, &onTakeEnergy, "takeEnergy", eFloat::staticTypeInfo());
  registerValuedHandler(actor, this, &onGiveEnergy, "giveEnergy", eFloat::staticTypeInfo());
  registerValuedHandler(actor, this, &onTransferMedals, "transferMedals", eFloat::staticTypeInfo());
  actor->registerMsgHandler(this, &onInvisibleMode, "beginInvisibleForEnemyMode", nullptr);
  actor->registerMsgHandler(this, &onInvisibleMode, "endInvisibleForEnemyMode", nullptr);
  // Without a state the default constants apply, not the 0 given in the enumeration. With both
  // periods at 0, tick would switch the flag off and on again in the same pass, and no blinking
  // would be seen.
  periodShow = state ? state->getGadgetFloatProp(this, "periodShow", DEFAULT_PERIOD_SHOW) : DEFAULT_PERIOD_SHOW;
  periodHide = state ? state->getGadgetFloatProp(this, "periodHide", DEFAULT_PERIOD_HIDE) : DEFAULT_PERIOD_HIDE;
  immortalElapsed = throwLockTimer = blinkSwitchTime = 0;
  immortal = invisibleForEnemies = wasReincarnated = blinkFlag = energyDecreaseDisabled = false;
  pushPhysics = nullptr;
}

// Returns the hit, timer and immunity state to neutral. wasReincarnated is left alone, so the
// status still answers true after a restart, until begin clears it. The energy is not touched
// either.
void ePowerUpManager::restart() {
  m_pushableIds.clear();
  unlimitedBoomerangs = immortal = invisibleForEnemies = blinkFlag = energyDecreaseDisabled = false;
  throwLockTimer = immortalDuration = immortalElapsed = blinkSwitchTime = 0;
  deathType = DEATH_NORMAL;
  hitPosition = ePoint3{0, 0, 0};
  m_hitSender = nullptr;
}

// Answers -1 for an unknown call and 1 for a known one, even when its parameter is not a pickup or
// eat refuses it.
int ePowerUpManager::replicatedCall(int id, eRefCounter* parameter) {
  if (id != CALL_EAT) return -1;
  if (!parameter || !parameter->isKindOf<ePowerUp>()) {
    warning("replicated eat without a pickup: ignored");
    return 1;
  }
  eat(static_cast<ePowerUp*>(parameter));
  return 1;
}

// Indices below MAX_NUM_POWERUPTYPES are open to any owner; higher ones need an owner that is a
// registered player. eat applies the same split to the pickup's type, so the two must change
// together.
bool ePowerUpManager::hasEnergyCounter() const {
  if (!owner()) return false;
  return energyIndex < eUIManager::MAX_NUM_POWERUPTYPES || theMPGame().findPlayerByActor(owner()) >= 0;
}

// Answers 0 without a counter as well, so a caller that must tell this from empty energy has to
// ask hasEnergyCounter.
int32_t ePowerUpManager::energy() const {
  return hasEnergyCounter() ? int32_t(theUIManager().getCountFor(energyIndex, owner())) : 0;
}

void ePowerUpManager::setEnergy(int32_t e) {
  if (!hasEnergyCounter()) return;
  const int32_t before = energy();
  theUIManager().setCountFor(energyIndex, float(e), owner());
  // Compares what the counter really holds before and after, not the requested value, so a write
  // without effect reports no change.
  if (energy() != before) energyChanged();
}

bool ePowerUpManager::eat(ePowerUp* p) {
  if (!p || !owner()) return false;
  // Both ends are allowed: 0 and MAX_COUNTER_ID pass, while the unset type -1 is refused here.
  if (p->type < 0 || p->type > eUIManager::MAX_COUNTER_ID) {
    warning("pickup type %d out of range [0..%d]: not eaten", p->type, eUIManager::MAX_COUNTER_ID);
    return false;
  }
  if (p->type >= eUIManager::MAX_NUM_POWERUPTYPES && theMPGame().findPlayerByActor(owner()) < 0) return false;
  p->eatenBy = owner();
  // The counter update wants a place, so a pickup without an actor uses the identity.
  const eSRP where = p->owner() ? p->owner()->world() : eSRP::identity();
  // The pickup may feed the very counter that holds the energy, so the energy is compared around
  // the call and a change is reported just as in setEnergy.
  const int32_t before = energy();
  theUIManager().powerupEaten(owner(), p->type, float(p->incrementCount), where);
  if (energy() != before) energyChanged();
  return true;
}

// Applies a hit in fixed order: immunity, the enemy exemption, the event-only mode, then the
// counter. An earlier return means that no energy is lost.
void ePowerUpManager::hurt(int32_t amount, bool sendHurtEvent) {
  // Causes within this range get past immortality and disabled decrease. The test relies on the
  // numeric order of the codes, so a new code placed between these two would get past them as
  // well.
  const bool groundDeath = deathType >= DEATH_HURTGROUND && deathType <= DEATH_PRECIPICE;
  if (!groundDeath && (energyDecreaseDisabled || immortal)) return;
  if (deathType == DEATH_ENEMY && enemyHurtDisabled) return;
  if (!hasEnergyCounter()) return;
  // The script hears of the hit but the counter stays. sendHurtEvent is not asked in this mode.
  if (sendHurtButDoNotDecreaseEnergy) {
    sendMsgByName(owner(), "hurt");
    return;
  }
  theUIManager().modifyCountFor(energyIndex, -float(amount), owner());
  const bool cheat = unlimitedEnergy();
  // Death replaces the hurt event: with 20 energy, a hit of 20 or 30 raises "die" only, while a
  // hit of 5 leaves 15 and may raise "hurt". Setting 0 also lifts a count that fell below zero.
  if (theUIManager().getCountFor(energyIndex, owner()) <= 0) {
    setEnergy(0);
    sendMsgByName(owner(), "die");
  } else {
    // Writing the count back through the integer getter drops any fraction. With the cheat on this
    // is skipped, and tick refills the counter instead.
    if (!cheat) setEnergy(energy());
    if (sendHurtEvent) sendMsgByName(owner(), "hurt");
  }
  if (!cheat) setEnergy(energy());
}

// The energy is emptied on a network client too, but the event is left to the server or to local
// play.
void ePowerUpManager::die() {
  setEnergy(0);
  if (!isNetworkClient() && owner()) sendMsgByName(owner(), "die");
}

// A new call replaces the time left rather than adding to it: 2 seconds given after 3 of 5 have
// passed leaves 2, not 4. The switch time must return to 0 together with the elapsed time, since
// tick subtracts one from the other.
void ePowerUpManager::setImmortal(float seconds) {
  immortal = true;
  immortalDuration = seconds;
  immortalElapsed = 0;
  blinkSwitchTime = 0;
}

// Serves the status query. hurt tests its flags directly and does not call this, so a new kind of
// immunity has to be added in both places.
bool ePowerUpManager::isImmortal() const { return isKeyToggled(IMMORTAL_KEY) || immortal || energyDecreaseDisabled; }

void ePowerUpManager::reincarnate() {
  wasReincarnated = true;
  theGadgetHost().scheduleRestart();
  if (eApplication* app = theApplication) {
    Actor* hero = app->getHero();
    if (Actor* checkpoint = app->activeCheckpoint(); checkpoint && hero) {
      eSRP srp = hero->world();
      // Only the rotation comes from the checkpoint; the position written back is the hero's own.
      srp.rot = checkpoint->world().rot;
      hero->setWorldSRP(srp);
    }
  }
  setEnergy(int32_t(initialEnergyCount));
}

// Tries the registered objects in list order and stops at the first that attaches. Ids that no
// longer resolve to an object are skipped. begin clears pushPhysics, so the answer is false until
// it is set again.
bool ePowerUpManager::canPush() const {
  if (!pushPhysics) return false;
  for (int i = 0; i < m_pushableIds.count(); ++i)
    if (ePushableObject* o = ePushableObject::byPushableId(m_pushableIds[i]); o && pushPhysics->tryAttach(o))
      return true;
  return false;
}

void ePowerUpManager::addPushableId(int32_t id) {
  // An id is kept only once, so a single removal is enough to forget it.
  if (m_pushableIds.indexOf(id) < 0) m_pushableIds.append(id);
}

void ePowerUpManager::removePushableId(int32_t id) {
  const int i = m_pushableIds.indexOf(id);
  if (i < 0) return;
  m_pushableIds.removeSwap(i);
}

bool ePowerUpManager::status(const eString& name, eRefCounter* argument) {
  for (const DeathName& d : DEATH_STATUSES)
    if (name.equals(d.name)) return deathType == d.code;
  if (name.equals("isFrontAttack")) return hitSide == 0;
  if (name.equals("isBackAttack")) return hitSide == 1;
  if (name.equals("isImmortal")) return isImmortal();
  if (name.equals("wasReincarnate")) return wasReincarnated;
  if (name.equals("canPush")) return canPush();
  if (name.equals("canThrowGlove") || name.equals("canThrowBoomerang")) return false;
  return Gadget::status(name, argument);
}

// Without a scene the step is 0: the timers stand still, but the cheat and key handling in tick
// still run.
void ePowerUpManager::update(eAnimate*) { tick(eScene::current() ? eScene::current()->lastStep() : 0); }

void ePowerUpManager::tick(float dt) {
  // Checked before the time is advanced, so the end shows one tick late: with a duration of 1 and
  // steps of 0.5, the ticks see 0, 0.5 and 1, and the third ends it. A duration of 0 ends at the
  // next tick.
  if (immortalDuration <= immortalElapsed) {
    immortal = blinkFlag = false;
    blinkSwitchTime = 0;
  }
  if (immortal) {
    // The flag stays on for periodHide and off for periodShow. With 0.1 and 0.2 it goes on at 0.2,
    // off at 0.3 and on again at 0.5. Storing the switch time makes the second test start from 0,
    // so a positive periodShow prevents two flips in one tick.
    if (blinkFlag && immortalElapsed - blinkSwitchTime >= periodHide) {
      blinkFlag = false;
      blinkSwitchTime = immortalElapsed;
    }
    if (!blinkFlag && immortalElapsed - blinkSwitchTime >= periodShow) {
      blinkFlag = true;
      blinkSwitchTime = immortalElapsed;
    }
  }
  immortalElapsed += dt;
  // Not clamped, so it keeps falling below 0; compare it with 0 rather than testing for equality.
  throwLockTimer -= dt;
  // The comparison avoids rewriting a counter that is already full.
  if (unlimitedEnergy() && energy() != CHEAT_ENERGY) setEnergy(CHEAT_ENERGY);
  if (isKeyToggled(IMMORTAL_KEY)) {
    setEnergy(int32_t(initialEnergyCount));
    printfAt(0, 0, "immortal.");
  }
  // The added 1 shifts the cycle: with a period of N the text first appears after N - 1 presses
  // and then at every Nth press.
  if (theTrash.isMaskSet() && (getKeyPressCount(ENERGY_TEXT_KEY) + 1) % ENERGY_TEXT_PERIOD == 0) {
    printfAt(ENERGY_TEXT_X, ENERGY_TEXT_Y, "enErgy : %5d", int(energy()));
    if (immortal)
      printfAt(ENERGY_TEXT_X, IMMORTAL_TEXT_Y, "immortal : %5.2f / %5.2fd", double(immortalElapsed),
               double(immortalDuration));
  }
}

int ePowerUpManager::onDeathType(eObject* receiver, eMsg* msg) {
  // The code is stored unchecked and stays for later hits until another message or a restart
  // replaces it.
  static_cast<ePowerUpManager*>(receiver)->deathType = msgInt(msg);
  return 1;
}

int ePowerUpManager::onDecreaseEnergyPosition(eObject* receiver, eMsg* msg) {
  auto* m = static_cast<ePowerUpManager*>(receiver);
  const ePoint3 p = msgPoint(msg);
  if (Actor* hero = m->owner()) {
    const ePoint3 forward = hero->world().rot.rotateVector(ePoint3{0, -1, 0});
    // The sign of the dot product picks the side. For an unrotated hero at the origin, a hit at
    // (0, -2, 0) gives 2 and side 1, and (0, 2, 0) gives -2 and side 0. Exactly sideways is 0 and
    // counts as side 1. Without an owner the old side remains.
    m->hitSide = forward.dot(p - hero->world().pos) >= 0 ? 1 : 0;
  }
  m->hitPosition = p;
  eObject* s = msg->sender();
  // A sender that is not a node stores null, so the sender of an earlier hit is not kept.
  m->m_hitSender = s && s->isKindOf<eNode>() ? static_cast<eNode*>(s) : nullptr;
  return 1;
}

int ePowerUpManager::onDecreaseEnergy(eObject* receiver, eMsg* msg) {
  static_cast<ePowerUpManager*>(receiver)->hurt(msgInt(msg), true);
  return 1;
}

int ePowerUpManager::onTakeEnergy(eObject* receiver, eMsg* msg) {
  // The amount is truncated, so 2.9 takes 2 and 0.9 takes nothing, yet it still runs through hurt
  // and can raise its events.
  static_cast<ePowerUpManager*>(receiver)->hurt(int32_t(msgFloat(msg)), true);
  return 1;
}

int ePowerUpManager::onGiveEnergy(eObject* receiver, eMsg* msg) {
  auto* m = static_cast<ePowerUpManager*>(receiver);
  int32_t e = m->energy() + msgInt(msg);
  // Caps the sum at the initial energy: 90 plus 30 with a limit of 100 gives 100. Energy already
  // above the limit is brought down to it.
  if (e > int32_t(m->initialEnergyCount)) e = int32_t(m->initialEnergyCount);
  m->setEnergy(e);
  return 1;
}

int ePowerUpManager::onTransferMedals(eObject*, eMsg*) { return 1; }

int ePowerUpManager::onInvisibleMode(eObject* receiver, eMsg* msg) {
  // One handler serves both messages, and anything but the begin name switches the mode off.
  static_cast<ePowerUpManager*>(receiver)->invisibleForEnemies = msg->is("beginInvisibleForEnemyMode");
  return 1;
}

namespace {
// Tells the local heroes that a pushable can or can no longer be reached. Entries without an actor
// or a manager are skipped, and both loop limits are needed, as the game may hold fewer or more
// actors than local slots.
void registerPushable(ePushableObject* object, bool on) {
  for (int i = 0; i < eMPGame::MAX_LOCAL_PLAYERS && i < theMPGame().actorCount(); ++i) {
    Actor* hero = theMPGame().entry(i).actor.get();
    auto* m = hero ? static_cast<ePowerUpManager*>(hero->findGadget(ePowerUpManager::staticTypeInfo())) : nullptr;
    if (!m) continue;
    if (on)
      m->addPushableId(object->pushableId());
    else
      m->removePushableId(object->pushableId());
  }
}

// True says only that the gadget exists. On false the output is left unwritten, so the caller must
// not read it.
bool killerLastAttacker(const Actor* actor, const Actor** attacker) {
  auto* k = static_cast<eQuibKiller*>(actor->findGadget(eQuibKiller::staticTypeInfo()));
  if (!k) return false;
  *attacker = k->getLastAttacker();
  return true;
}

// Follows the same contract: velocity is written only when the thrower has a history gadget.
bool historyVelocity(const Actor* thrower, ePoint3* velocity) {
  auto* h = static_cast<eHistory*>(thrower->findGadget(eHistory::staticTypeInfo()));
  if (!h) return false;
  *velocity = h->motionV;
  return true;
}

// The constant exists for its initializer, which sets the engine's function pointers during static
// initialization, before any of these hooks is needed in play.
const bool s_hooksInstalled = [] {
  ePushableObject::registerWithHeroes = &registerPushable;
  eDirectionCtrl::killerLastAttacker = &killerLastAttacker;
  eThrowableObject::moverVelocity = &historyVelocity;
  return true;
}();
}  // namespace
