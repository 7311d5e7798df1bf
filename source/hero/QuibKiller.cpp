/*
 * Connects an enemy with the attacks and the touch of the player heroes. begin caches the
 * eEnemyKiller of each hero by player slot and registers three message handlers. A starting attack
 * records its strength and attacker, a landed one goes through resolveHit, which raises script
 * events and reports back to the hero's killer, and a touch goes through hurtHero, which sends
 * damage to the hero. Scripts ask about the heroes' state through status(). end must take this
 * gadget's pointers back from the heroes before it forgets them.
 */
#include "hero/QuibKiller.h"

#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/navi/groupManager.h"
#include "engine/script/runtime/Actor.h"
#include "hero/EnemyKiller.h"
#include "hero/ParentListener.h"
#include "hero/PowerUpManager.h"
#include "hero/msgValues.h"
#include "session/LevelList.h"

E_IMPLEMENT_TABLE_CLASS(eQuibKiller, eQuibKiller, &eQuibKiller::handleClassMsg)

namespace {
// The event for a hit that lands, the event for an attack that begins, and the status name that
// asks whether a hero is in that attack.
struct AttackEvents {
  const char* landed;
  const char* starting;
  const char* status;
};
// By attack code; code 0 and 13 raise nothing of their own.
constexpr AttackEvents ATTACK_EVENTS[ATTACK_CODE_COUNT] = {
    {nullptr, nullptr, nullptr},
    {"punchAttack", "startingPunchAttack", "isPunching"},
    {"leftHandAttack", "startingLeftHandAttack", "isLeftHandAttack"},
    {"rightHandAttack", "startingRightHandAttack", "isRightHandAttack"},
    {"leftLegAttack", "startingLeftLegAttack", "isLeftLegAttack"},
    {"rightLegAttack", "startingRightLegAttack", "isRightLegAttack"},
    {"tailAttack", "startingTailAttack", "isTailAttacking"},
    {"legAttack", "startingLegAttack", "isLegAttacking"},
    {"jumpAttack", "startingJumpAttack", "isJumpAttacking"},
    {"rollAttack", "startingRollAttack", "isRollAttacking"},
    {"infinityRollAttack", "startingInfinityRollAttack", "isInfinityRollAttacking"},
    {"stealthMode", "startingStealthMode", "isStealthMode"},
    {"monumentMode", "startingMonumentMode", "isMonumentMode"},
    {nullptr, nullptr, nullptr},
};
// Names declared to the script system without an argument; the answers come from the branches in
// status(), so a new name needs a branch there too.
constexpr const char* PLAIN_STATUSES[] = {"isAttacking", "isAnticipating", "isImmortal", "isInvisibleForEnemies",
                                          "isDead", "isLinked", "isSteeringEnabled", "isHeroMoving",
                                          "isEasyKilling"};

// Null for a null hero, so the result of playerHero can be passed in unchecked.
ePowerUpManager* managerOf(Actor* hero) {
  return hero ? static_cast<ePowerUpManager*>(hero->findGadget(ePowerUpManager::staticTypeInfo())) : nullptr;
}

eParentListener* listenerOf(Actor* hero) {
  return hero ? static_cast<eParentListener*>(hero->findGadget(eParentListener::staticTypeInfo())) : nullptr;
}
}  // namespace

// Answers null for a slot out of range, which lets the loops below run over MAX_HEROES without
// checking how many players there are.
Actor* playerHero(int slot) {
  if (slot < 0 || slot >= eMPGame::MAX_LOCAL_PLAYERS || slot >= theMPGame().actorCount()) return nullptr;
  return theMPGame().entry(slot).actor.get();
}

// The slot also indexes heroKillers; a negative value means the actor is no player's hero.
int heroSlot(const Actor* actor) { return actor ? theMPGame().findPlayerByActor(actor) : -1; }

int eQuibKiller::handleClassMsg(eObject* object, eMsg* msg) {
  using Q = eQuibKiller;
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumIntConst("Hurt_FALLBACK", eEnemyKiller::HURT_FALLBACK);
    e->enumIntConst("Hurt_SPLASH", eEnemyKiller::HURT_SPLASH);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumIntProp("hurtType", offsetof(Q, hurtType), 1);
    e->enumFloatProp("energyDecrease", offsetof(Q, energyDecrease), 1);
    e->enumBoolProp("canHurt", offsetof(Q, canHurt), true);
    e->enumBoolProp("forceHurt", offsetof(Q, forceHurt), false);
    e->enumBoolProp("skipSideCheck", offsetof(Q, skipSideCheck), false);
    e->enumBoolProp("allowLeaderContactsOnly", offsetof(Q, allowLeaderContactsOnly), false);
    e->enumBoolProp("notifyEnemyContactToLeader", offsetof(Q, notifyEnemyContactToLeader), false);
    e->enumBoolProp("isBlocking", offsetof(Q, isBlocking), false);
    e->enumGadgetProp("groupCtrl", offsetof(Q, groupCtrl), eGroupCtrl::staticTypeInfo());
#pragma GCC diagnostic pop
    e->enumEvent("hit", nullptr);
    e->enumEvent("anyAttack", nullptr);
    e->enumEvent("startingAnyAttack", nullptr);
    for (const AttackEvents& a : ATTACK_EVENTS) {
      if (!a.landed) continue;
      e->enumEvent(a.landed, nullptr);
      e->enumEvent(a.starting, nullptr);
      e->enumStatus(a.status, nullptr);
    }
    e->enumStatus("breakQuibAttack", nullptr);
    e->enumMessage("breakQuibAttack", nullptr);
    for (const char* s : PLAIN_STATUSES) e->enumStatus(s, nullptr);
    e->enumStatus("isLinkedTo", eString2::staticTypeInfo());
    e->enumSimpleProc(
        "getAttackStrength", [](eObject* o, ScriptCell) { return cellFromInt(static_cast<Q*>(o)->recordedStrength); },
        staticTypeInfo(), nativeSignature(TYPE_INT));
    // Mixes two sources: the strength is the one recorded here, while type and time come from the
    // killer of hero 0, or zeros if there is none.
    e->enumSimpleProc(
        "printAttackInfo",
        [](eObject* o, ScriptCell text) {
          const Q* q = static_cast<Q*>(o);
          const eEnemyKiller* k = q->heroKiller(0);
          printf("#N# %s  strength=%d, type=%d, time=%.1f   \n", cellToString(text).c_str(), q->recordedStrength,
                 k ? k->attackType() : 0, k ? k->attackClock : 0.0f);
          return ScriptCell(0);
        },
        staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_STR));
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eQuibKiller>() && msg->is("breakQuibAttack")) eFatal("< NOT implemented!!! >");
  return defaultClassHandler(object, msg);
}

// The place of the eEnemyKiller is searched in the first hero found and reused for the others,
// which relies on heroes having their gadgets in the same order. A hero with something else at
// that place gets null, so users of heroKillers must check.
void eQuibKiller::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  registerValuedHandler(actor, this, &eQuibKiller::onHeroStartsAttack, "hero_starts_attack", eInt::staticTypeInfo());
  registerValuedHandler(actor, this, &eQuibKiller::onAttackedByCorbo, "attacked_by_corbo", eInt::staticTypeInfo());
  actor->registerMsgHandler(this, &eQuibKiller::onTouch, "touch", Actor::staticTypeInfo());
  int gadgetIndex = -1;
  for (int i = 0; i < MAX_HEROES; ++i) {
    heroKillers[i] = nullptr;
    Actor* hero = playerHero(i);
    if (!hero) continue;
    if (gadgetIndex < 0) {
      for (int g = 0; g < hero->gadgets.count() && gadgetIndex < 0; ++g)
        if (hero->gadgets[g]->isKindOf<eEnemyKiller>()) gadgetIndex = g;
      if (gadgetIndex < 0) error("no eEnemyKiller in hero.");
    }
    if (gadgetIndex < hero->gadgets.count() && hero->gadgets[gadgetIndex]->isKindOf<eEnemyKiller>())
      heroKillers[i] = static_cast<eEnemyKiller*>(hero->gadgets[gadgetIndex].get());
  }
  actor->setKillerActive(true);
}

// The killers and the managers keep plain pointers to this gadget or its actor, so they are told
// to drop them first, while owner() and heroKillers can still be used. dropHitSender clears the
// pointer only if it names this actor, so a later hit by someone else is kept.
void eQuibKiller::end() {
  for (eEnemyKiller* k : heroKillers)
    if (k) k->dropEnemy(this);
  for (int i = 0; i < MAX_HEROES; ++i)
    if (ePowerUpManager* m = managerOf(playerHero(i))) m->dropHitSender(owner());
  if (owner()) owner()->setKillerActive(false);
  for (eEnemyKiller*& k : heroKillers) k = nullptr;
  lastAttacker = nullptr;
  Gadget::end();
}

// Until someone attacks, the host's current hero stands in as the last attacker, with strength 0.
void eQuibKiller::restart() {
  lastAttacker = theGadgetHost().getHero();
  recordedStrength = 0;
}

int eQuibKiller::heroCount() const {
  int n = 0;
  for (int i = 0; i < MAX_HEROES; ++i) n += playerHero(i) != nullptr;
  return n;
}

int eQuibKiller::onHeroStartsAttack(eObject* receiver, eMsg* msg) {
  eQuibKiller* q = static_cast<eQuibKiller*>(receiver);
  const int c = msgInt(msg);
  // Stealth and monument are modes, not blows: they raise their event and leave the recorded
  // strength and attacker untouched.
  if (c == ATTACK_STEALTH || c == ATTACK_MONUMENT) {
    q->sendMsgByName(q->owner(), ATTACK_EVENTS[c].starting);
    return 1;
  }
  if (!isAttackCode(c)) return -1;
  eObject* s = msg->sender();
  // The sender must be the hero's eEnemyKiller gadget, since the strength is read from it;
  // anything else is answered as not handled.
  if (!s || !s->isKindOf<eEnemyKiller>()) return -1;
  const eEnemyKiller* k = static_cast<const eEnemyKiller*>(s);
  // Stored before the events go out, so a script that calls getAttackStrength in its handler reads
  // this attack's value.
  q->recordedStrength = k->attackStrength;
  q->lastAttacker = k->owner();
  q->sendMsgByName(q->owner(), "startingAnyAttack");
  q->sendMsgByName(q->owner(), ATTACK_EVENTS[c].starting);
  return 1;
}

// Unlike the starting message, this one must come from the hero actor itself, from which the slot
// is found. An actor that is no player's hero causes a warning, and the message still counts as
// handled.
int eQuibKiller::onAttackedByCorbo(eObject* receiver, eMsg* msg) {
  eQuibKiller* q = static_cast<eQuibKiller*>(receiver);
  eObject* s = msg->sender();
  if (!s || !s->isKindOf<Actor>()) return -1;
  const int slot = heroSlot(static_cast<Actor*>(s));
  if (slot < 0)
    q->warning("msg 'attacked_by_corbo' was sent by non-hero object");
  else
    q->resolveHit(msgInt(msg), slot);
  return 1;
}

// The signed distance of the enemy along the hero's view. For a hero at the origin facing (0, -1,
// 0), an enemy at (3, -5, 0) gives 5 and one at (0, 4, 0) gives -4.
float eQuibKiller::sideValue(const Actor* hero) const {
  const ePoint3 forward = hero->world().rot.rotateVector(ePoint3{0, -1, 0});
  return forward.dot(owner()->world().pos - hero->world().pos);
}

// Decides whether an attack counts. The attacker is stored before the side test, so it changes
// even when the blow misses; the strength comes from the earlier starting message.
void eQuibKiller::resolveHit(int code, int slot) {
  Actor* hero = playerHero(slot);
  if (!hero || !owner()) return;
  if (allowLeaderContactsOnly && hero != theGadgetHost().getHero()) return;
  lastAttacker = hero;
  const bool inFront = sideValue(hero) > 0;
  // An enemy beside or behind the hero is missed, except by tail and jump attacks or when
  // skipSideCheck is set. The strength is zeroed so that scripts do not read that of a blow that
  // missed.
  if (!inFront && code != ATTACK_TAIL && code != ATTACK_JUMP && !skipSideCheck) {
    recordedStrength = 0;
    return;
  }
  if (code != ATTACK_STEALTH && code != ATTACK_MONUMENT) sendMsgByName(owner(), "anyAttack");
  // The code comes from a message, so its range is checked before it indexes the table; codes
  // without a name raise no event of their own.
  if (code >= 0 && code < ATTACK_CODE_COUNT && ATTACK_EVENTS[code].landed)
    sendMsgByName(owner(), ATTACK_EVENTS[code].landed);
  // Reports the hit to the hero's killer. lastEnemy is one of the pointers that end() takes back
  // through dropEnemy.
  if (eEnemyKiller* k = heroKiller(slot)) {
    k->hitLanded = true;
    k->notifyLeader = notifyEnemyContactToLeader;
    k->lastEnemy = this;
  }
}

// Actors without the script class Hero are ignored. The answer is -1 even when the hero was hurt,
// the same value the other handlers give for a message they do not take.
int eQuibKiller::onTouch(eObject* receiver, eMsg* msg) {
  eQuibKiller* q = static_cast<eQuibKiller*>(receiver);
  eRefCounter* v = msgRef(msg);
  if (v && v->isKindOf<Actor>() && static_cast<Actor*>(v)->hasScriptClass(eString("Hero")))
    q->hurtHero(static_cast<Actor*>(v));
  return -1;
}

// Contact damage. A hero in the middle of an attack is spared unless forceHurt is set.
void eQuibKiller::hurtHero(Actor* hero) {
  const int slot = heroSlot(hero);
  eEnemyKiller* k = heroKiller(slot);
  if (!k || !canHurt || !owner()) return;
  if (k->attackType() != ATTACK_NONE && !forceHurt) return;
  k->lastHurtType = hurtType;
  Actor* me = owner();
  // The value 1 is DEATH_NORMAL in ePowerUpManager. Type and position go ahead of the energy
  // message they belong to, so keep this order.
  me->sendIntMsg(hero, "death_type", 1);
  me->sendFloatTripleMsg(hero, "decrease_energy_position", me->world().pos);
  // The fraction is cut off: 1.9 takes 1 and 0.5 takes nothing.
  me->sendIntMsg(hero, "decrease_energy", int(energyDecrease));
  sendMsgByName(me, "hit");
}

// Without a group controller the first hero is watched; with one, its group number is used as the
// hero's slot, and a negative group watches nobody.
eEnemyKiller* eQuibKiller::watchedKiller() const {
  if (!groupCtrl) return heroKiller(0);
  return groupCtrl->group < 0 ? nullptr : heroKiller(groupCtrl->group);
}

// Tries the attack names first, then the others by branch, and hands unknown names to Gadget. Most
// questions about several heroes are answered true as soon as one of them fits.
bool eQuibKiller::status(const eString& name, eRefCounter* argument) {
  for (int c = ATTACK_PUNCH; c <= ATTACK_MONUMENT; ++c) {
    if (!name.equals(ATTACK_EVENTS[c].status)) continue;
    // The killers were cached in begin, so the slot is checked for a hero again before its pointer
    // is used.
    for (int i = 0; i < MAX_HEROES; ++i)
      if (playerHero(i) && heroKillers[i] && heroKillers[i]->attackType() == c) return true;
    return false;
  }
  if (name.equals("isAttacking") || name.equals("isAnticipating")) {
    const eEnemyKiller* k = watchedKiller();
    if (!k) return false;
    return name.equals("isAttacking") ? k->isAttacking() : k->isAnticipating();
  }
  if (name.equals("isImmortal")) return false;
  if (name.equals("isInvisibleForEnemies") || name.equals("isDead")) {
    const bool dead = name.equals("isDead");
    for (int i = 0; i < MAX_HEROES; ++i) {
      const ePowerUpManager* m = managerOf(playerHero(i));
      // Energy below 1 counts as dead, and with two heroes one dead hero is enough.
      if (m && (dead ? m->energy() < 1 : m->invisibleForEnemies)) return true;
    }
    return false;
  }
  if (name.equals("isSteeringEnabled")) {
    // Has an answer only with exactly two heroes: a persistent value of -1 asks the hero in slot
    // 0, any other value the one in slot 1.
    if (heroCount() != 2) return false;
    const int which = theGame().getPersistentFloat(STEERING_HERO_PERSISTENT_FLOAT) == -1 ? 0 : 1;
    const eEnemyKiller* k = heroKiller(which);
    return k && k->isSteeringEnabled();
  }
  if (name.equals("isLinked") || name.equals("isLinkedTo")) {
    // Defined for a single hero. isLinked needs just a parent, while isLinkedTo also compares the
    // parent's script class with the string argument and is false without one.
    if (heroCount() > 1) return false;
    const eParentListener* l = listenerOf(playerHero(0));
    if (!l || !l->parent) return false;
    if (name.equals("isLinked")) return true;
    return argument && argument->isKindOf<eString2>() &&
           l->parent->hasScriptClass(static_cast<eString2*>(argument)->getValue());
  }
  if (name.equals("isHeroMoving")) {
    const Actor* hero = theGadgetHost().getHero();
    if (!hero) return false;
    // Expresses the previous placement relative to the current one, so its length is the distance
    // moved between the two; turning on the spot does not count.
    eSRP relative = hero->previousWorld();
    relative.multiplyInverse(hero->world());
    return relative.pos.length() > MOVING_DISTANCE;
  }
  if (name.equals("isEasyKilling")) return theGame().cheats().isFlagOn(CHEAT_EASY_KILLING);
  if (name.equals("breakQuibAttack")) return false;
  return Gadget::status(name, argument);
}
