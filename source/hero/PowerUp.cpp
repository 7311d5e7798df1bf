/*
 * Decides whether a pickup is taken and tells its script the outcome. begin caches the power-up
 * managers of the local heroes by player slot, so it must run before a touch or forced eat can
 * succeed; end empties that cache because the pointers are not counted. Touches and forced eats
 * both end in the manager's eat, whose answer decides whether "eaten" is raised. In a network game
 * only the server judges a touch, and it passes the result on as a replicated call.
 */
#include "hero/PowerUp.h"

#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/app/Application.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/script/runtime/Actor.h"
#include "hero/PowerUpManager.h"
#include "hero/QuibKiller.h"
#include "hero/msgValues.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"
#include "session/LevelList.h"

E_IMPLEMENT_TABLE_CLASS(ePowerUp, ePowerUp, &ePowerUp::handleClassMsg)

namespace {
bool isNetworkGame() { return theMPGame().viewPlayer() >= 0; }
bool isOnePlayerLocalGame() {
  return theMPGame().playersInGame() <= 1 && theMPGame().viewPlayer() == eMPGame::ALL_VIEWS;
}
}  // namespace

// An enumeration request is answered before the object is checked, so the properties and messages
// can be listed without an instance.
int ePowerUp::handleClassMsg(eObject* object, eMsg* msg) {
  using P = ePowerUp;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumIntProp("type", offsetof(P, type), -1);
    e->enumIntProp("incrementCount", offsetof(P, incrementCount), 1);
    e->enumIntProp("cost", offsetof(P, cost), 0);
    e->enumBoolProp("denyEatToGurdan", offsetof(P, denyEatToGurdan), false);
    e->enumBoolProp("canCollideOthers", offsetof(P, canCollideOthers), false);
#pragma GCC diagnostic pop
    for (const char* ev : {"eaten", "costTooHigh", "forbidden"}) e->enumEvent(ev, nullptr);
    e->enumMessage("setInvisible", nullptr);
    e->enumMessage("forceEat", nullptr);
    e->enumMessage("forceEatByActor", Actor::staticTypeInfo());
    e->enumStatus("isNumPlayers", eFloat::staticTypeInfo());
    e->enumStatus("isActiveChkpnt", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<ePowerUp>()) return defaultClassHandler(object, msg);
  P* p = static_cast<P*>(object);
  // The type is written into whatever can hold it: the message's own value, or the eInt or eFloat
  // it refers to.
  if (msg->is("getItemToCollectTypeTo")) {
    if (msg->isKindOf<eIntMsg>()) static_cast<eIntMsg*>(msg)->value = p->type;
    if (msg->isKindOf<eFloatMsg>()) static_cast<eFloatMsg*>(msg)->value = float(p->type);
    if (eRefCounter* v = msgRef(msg); v && v->isKindOf<eInt>()) static_cast<eInt*>(v)->value = p->type;
    if (eRefCounter* v = msgRef(msg); v && v->isKindOf<eFloat>()) static_cast<eFloat*>(v)->value = float(p->type);
    return 1;
  }
  if (msg->is("setInvisible")) {
    if (Actor* a = p->owner()) {
      // Hiding alone would leave the pickup touchable, so its collisions go too.
      a->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
      a->clearFlags(eNode::SHOWN);
    }
    return 1;
  }
  if (msg->is("forceEat")) return onForceEat(p, msg);
  if (msg->is("forceEatByActor")) {
    eRefCounter* v = msgRef(msg);
    // Goes straight to offerTo, so the denied slot and the other conditions of onTouch do not
    // apply. A slot outside the range yields no manager, and nothing happens.
    if (v && v->isKindOf<Actor>()) p->offerTo(heroSlot(static_cast<Actor*>(v)));
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void ePowerUp::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->registerMsgHandler(this, &onTouch, "touch", Actor::staticTypeInfo());
  actor->registerMsgHandler(this, &onForceEat, "forceEat", nullptr);
  for (int i = 0; i < MAX_HEROES; ++i) {
    // Cleared first, so a slot without a hero never keeps a pointer from an earlier begin.
    managers[i] = nullptr;
    Actor* hero = playerHero(i);
    if (!hero) continue;
    managers[i] = static_cast<ePowerUpManager*>(hero->findGadget(ePowerUpManager::staticTypeInfo()));
    if (!managers[i]) warning("no ePowerUpManager in hero");
  }
  actor->setCollisionMask(canCollideOthers ? NO_COLLIDE_WITH_OTHERS : NO_COLLIDE_OTHERS);
}

void ePowerUp::end() {
  for (ePowerUpManager*& m : managers) m = nullptr;
  eatenBy = nullptr;
  Gadget::end();
}

void ePowerUp::restart() {
  spare = 0;
  eatenBy = nullptr;
  Actor* a = owner();
  if (!a) return;
  a->setFlags(eNode::SHOWN);
  // Only pickups with a price are switched off here: in that game type a cost of 5 disables the
  // pickup, while a cost of 0 leaves it as it was.
  if (isNetworkGame() && theNetMgr().currentGame().gameType == COST_GAME_TYPE && cost > 0)
    a->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
}

bool ePowerUp::offerTo(int slot) {
  ePowerUpManager* m = manager(slot);
  if (!m || !m->eat(this)) return false;
  sendMsgByName(owner(), "eaten");
  return true;
}

// Answers -1 on every path, taken or not. The refusals come before eat, so a refused touch changes
// no counter.
int ePowerUp::onTouch(eObject* receiver, eMsg* msg) {
  ePowerUp* p = static_cast<ePowerUp*>(receiver);
  eRefCounter* v = msgRef(msg);
  if (!v || !v->isKindOf<Actor>() || !p->owner()) return -1;
  // A client does not judge touches; it gets the eat through ePowerUpManager::replicatedCall.
  if (isNetworkGame() && !theMPGame().isServer()) return -1;
  Actor* a = static_cast<Actor*>(v);
  if (isOnePlayerLocalGame() && a != theGadgetHost().getHero()) return -1;
  const int slot = heroSlot(a);
  if (p->denyEatToGurdan && slot == DENIED_SLOT) {
    p->sendMsgByName(p->owner(), "forbidden");
    return -1;
  }
  ePowerUpManager* m = p->manager(slot);
  if (!m || !m->eat(p)) return -1;
  // Sent only after the server's own eat succeeded. The replicated call repeats the eat but does
  // not raise "eaten".
  if (isNetworkGame() && theMPGame().isServer())
    eRplBuffer::putMsg(a, m, ePowerUpManager::CALL_EAT, p, true);
  p->sendMsgByName(p->owner(), "eaten");
  return -1;
}

int ePowerUp::onForceEat(eObject* receiver, eMsg*) {
  ePowerUp* p = static_cast<ePowerUp*>(receiver);
  if (theGame().isMPMode()) {
    // Static, so the notice is printed once for the whole run, not once per pickup.
    static bool s_told = false;
    if (!s_told) printf("ePowerUp.forceEat() not supported in mp-game\n");
    s_told = true;
    return 1;
  }
  p->offerTo(heroSlot(theGadgetHost().getHero()));
  return 1;
}

bool ePowerUp::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isNumPlayers")) {
    // The float is truncated, so 2.0 is true with exactly two enabled heroes. Without a float
    // argument n is 0, which is true only when no hero is enabled.
    const int n = argument && argument->isKindOf<eFloat>() ? int(static_cast<eFloat*>(argument)->value) : 0;
    int enabled = 0;
    for (int i = 0; i < MAX_HEROES; ++i)
      if (Actor* h = playerHero(i); h && h->hasFlags(eNode::ENABLED)) ++enabled;
    return enabled == n;
  }
  if (name.equals("isActiveChkpnt")) {
    return theApplication && owner() && theApplication->activeCheckpoint() == owner();
  }
  return Gadget::status(name, argument);
}
