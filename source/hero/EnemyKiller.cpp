/*
 * Keeps the state of the hero's current attack: its type, a clock since its start and the frame
 * window in which it counts. startAttack resets the clock and raises a flag, and the next tick
 * uses that flag to tell the touched actors once before advancing the clock. The window queries
 * compare the same clock with startFrame and endFrame. An incoming "break_attack" message is
 * passed on to the owner as the "breakAttack" event.
 */
#include "hero/EnemyKiller.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/input/PadGadget.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "hero/ParentListener.h"
#include "hero/PowerUpManager.h"
#include "hero/QuibKiller.h"

E_IMPLEMENT_TABLE_CLASS(eEnemyKiller, eEnemyKiller, &eEnemyKiller::handleClassMsg)

namespace {
struct AttackConstant {
  const char* name;
  int32_t code;
};
// Names under which scripts see the attack codes. eCorboIA repeats some of these codes as its own
// constants, so the two sets must agree.
constexpr AttackConstant ATTACK_CONSTANTS[] = {
    {"NONE", ATTACK_NONE},         {"PUNCH", ATTACK_PUNCH},       {"LEFT_HAND", ATTACK_LEFT_HAND},
    {"RIGHT_HAND", ATTACK_RIGHT_HAND}, {"LEFT_LEG", ATTACK_LEFT_LEG}, {"RIGHT_LEG", ATTACK_RIGHT_LEG},
    {"TAIL", ATTACK_TAIL},         {"LEG", ATTACK_LEG},           {"JUMP", ATTACK_JUMP},
    {"ROLL", ATTACK_ROLL},         {"INFINITY_ROLL", ATTACK_INFINITY_ROLL}, {"STEALTH", ATTACK_STEALTH},
    {"MONUMENT", ATTACK_MONUMENT}, {"BLOCK", ATTACK_BLOCK},
};

float lastSceneStep() { return eScene::current() ? eScene::current()->lastStep() : 0; }
}  // namespace

int eEnemyKiller::handleClassMsg(eObject* object, eMsg* msg) {
  using K = eEnemyKiller;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumIntProp("attackType", offsetof(K, m_attackType), 0);
    e->enumIntProp("attackStrength", offsetof(K, attackStrength), 0);
    e->enumFloatProp("startFrame", offsetof(K, startFrame), 0);
    e->enumFloatProp("endFrame", offsetof(K, endFrame), -1);
    e->enumBoolProp("canAttackLeader", offsetof(K, canAttackLeader), false);
#pragma GCC diagnostic pop
    for (const AttackConstant& c : ATTACK_CONSTANTS) e->enumIntConst(c.name, c.code);
    e->enumEvent("breakAttack", nullptr);
    e->enumStatus("splashHurt", nullptr);
    e->enumStatus("fallBackHurt", nullptr);
    e->enumSimpleProc(
        "startAttack", [](eObject* o, ScriptCell) { return cellFromInt(static_cast<K*>(o)->startAttack()); },
        staticTypeInfo(), nativeSignature(TYPE_INT));
    e->enumSimpleProc(
        "clearLastEnemy", [](eObject* o, ScriptCell) { return static_cast<K*>(o)->lastEnemy = nullptr, ScriptCell(0); },
        staticTypeInfo(), nativeSignature(TYPE_VOID));
    e->enumSimpleProc(
        "isLastEnemyBlocking",
        [](eObject* o, ScriptCell) { return ScriptCell(static_cast<K*>(o)->isLastEnemyBlocking()); },
        staticTypeInfo(), nativeSignature(TYPE_BOOL));
    return defaultClassHandler(object, msg);
  }
  // The handler serves both class enumeration and the registration made in begin, so the object's
  // kind is checked before the cast.
  if (object && object->isKindOf<eEnemyKiller>() && msg->is("break_attack")) {
    K* k = static_cast<K*>(object);
    if (k->owner()) k->sendMsgByName(k->owner(), "breakAttack");
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eEnemyKiller::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  powerUpManager = static_cast<ePowerUpManager*>(actor->findGadget(ePowerUpManager::staticTypeInfo()));
  if (!powerUpManager) error("No ePowerUpManager.");
  parentListener = static_cast<eParentListener*>(actor->findGadget(eParentListener::staticTypeInfo()));
  pad = static_cast<ePadGadget*>(actor->findGadget(&eClassTable::record(eClassRow::ePadGadget)));
  actor->registerMsgHandler(this, &handleClassMsg, "break_attack", nullptr);
}

bool eEnemyKiller::status(const eString& name, eRefCounter* argument) {
  if (name.equals("splashHurt")) return lastHurtType == HURT_SPLASH;
  if (name.equals("fallBackHurt")) return lastHurtType == HURT_FALLBACK;
  return Gadget::status(name, argument);
}

// The clock restarts for every type, but NONE and BLOCK raise no flag and leave hitLanded as it
// was, so no actor hears of them.
int32_t eEnemyKiller::startAttack() {
  attackClock = 0;
  if (m_attackType != ATTACK_NONE && m_attackType != ATTACK_BLOCK) {
    hitLanded = false;
    notifyLeader = false;
    attackStarted = true;
  }
  return m_attackType;
}

// Without an animation the clock stands still, yet a pending attack start is still sent.
void eEnemyKiller::update(eAnimate* anim) { tick(anim ? anim->lastStep() : 0); }

void eEnemyKiller::tick(float dt) {
  if (attackStarted) {
    for (int i = 0; i < m_touchedActors.count(); ++i) {
      Actor* a = m_touchedActors[i];
      if (a->isCollidable() && a->hasFlags(Actor::KILLER_ACTIVE)) sendIntMsg(a, "hero_starts_attack", m_attackType);
    }
    // Cleared after one pass, so actors touched later in the attack get no message, and two starts
    // before a tick give one message with the latest type.
    attackStarted = false;
  }
  attackClock += dt;
}

// A negative endFrame means the window is always open. Half a step of slack on each side keeps a
// narrow window from falling between two ticks: with start and end at 5 and a step of 2, clocks 4
// and 6 both count.
bool eEnemyKiller::isInAttackWindow() const {
  if (endFrame < 0) return true;
  const float h = lastSceneStep() * 0.5f;
  return startFrame - h <= attackClock && attackClock <= endFrame + h;
}

bool eEnemyKiller::isAnticipating() const {
  // The slack is not applied here, so both queries can be true: with startFrame 10, a step of 2
  // and the clock at 9.5, the window is already open.
  return endFrame >= 0 && m_attackType != ATTACK_NONE && startFrame > attackClock;
}

// canAttackLeader overrides a pad that has steering disabled, and a missing pad counts as enabled.
bool eEnemyKiller::isSteeringEnabled() const { return !pad || !pad->isSteeringDisabled() || canAttackLeader; }

bool eEnemyKiller::isLastEnemyBlocking() const { return lastEnemy && lastEnemy->isBlocking; }
