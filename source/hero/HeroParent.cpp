/*
 * Joins a carrying actor to the hero by way of the eParentListener gadget on the child actor,
 * which begin looks up and most methods then work through. Script messages arrive in
 * handleClassMsg and either change this gadget's own state or end in linkToMe, detachFromMe or a
 * call on the listener. begin also builds animationMap, which enterState uses to hand the child
 * the track that matches the parent's new state. commit notes whether the link holds, and restart
 * uses that note to set up the ride again, which the next update announces. Without a child there
 * is no listener, and the methods that need one return early.
 */
#include "hero/HeroParent.h"

#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/Anim.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/navi/NaviMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/State.h"
#include "hero/ParentListener.h"
#include "hero/PowerUpManager.h"
#include "hero/msgValues.h"

E_IMPLEMENT_TABLE_CLASS(eHeroParent, eHeroParent, &eHeroParent::handleClassMsg)

namespace {
// Pairs a script's text with the code sent as death_type. Code 0 must stay out of the table,
// because setDieType uses it to mean that no name matched.
struct DieTypeName {
  const char* name;
  uint8_t code;
};
constexpr DieTypeName DIE_TYPES[] = {{"DEATH_NORMAL", 1}, {"DEATH_HURT_GROUND", 2}, {"DEATH_LAVA", 3},
                                     {"DEATH_WATER", 4},  {"DEATH_PRECIPICE", 5},   {"DEATH_SNOWBOARD", 7}};
// Raised in the listener under the very name the message came in with, so these spellings have to
// stay equal to the ones in PLAIN_MESSAGES.
constexpr const char* RAISED_IN_HERO[] = {"throwBoomerang", "acquireTarget", "unacquireTarget"};
constexpr const char* PLAIN_MESSAGES[] = {"linkToMe",       "detachFromMe",   "forceJump",      "kill",
                                          "throwBoomerang", "acquireTarget",  "unacquireTarget", "enableOutNavi",
                                          "enableInNavi",   "disableNavi",    "reactivateZone", "forceReattach"};

char loopLetter(int32_t loop) { return loop == LOOP_SINGLE ? 'S' : loop == LOOP_REPEAT ? 'R' : 'Q'; }

}  // namespace

// Answers two kinds of call: an enumeration request, which describes the class, and a message for
// one instance. The instance tests are ordered by need: the first group works without an owner,
// the next needs the owner, the last needs the listener. A handled message returns 1, even when
// there was nothing to do.
int eHeroParent::handleClassMsg(eObject* object, eMsg* msg) {
  using H = eHeroParent;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Properties are bound by member offset, so each call must match the type of its member. The
    // defaults repeat the initialisers in the header and have to change together with them.
    e->enumBoolProp("checkRanges", offsetof(H, checkRanges), true);
    e->enumStringProp("childName", offsetof(H, childName), "hero");
    e->enumStringProp("linkBone", offsetof(H, linkBone), "+quib");
    e->enumBoolProp("checkPowerUps", offsetof(H, checkPowerUps), true);
    e->enumBoolProp("playAnims", offsetof(H, playAnims), true);
    e->enumBoolProp("skipSRPSetupWhenReataching", offsetof(H, skipSRPSetupWhenReataching), false);
    e->enumBoolProp("isHeroInvisibleForEnemies", offsetof(H, isHeroInvisibleForEnemies), false);
    e->enumBoolProp("enableNoCollide", offsetof(H, enableNoCollide), false);
    e->enumIntProp("expect", offsetof(H, expect), -1);
    e->enumBoolProp("warnIfNoAnims", offsetof(H, warnIfNoAnims), true);
    e->enumBoolProp("lnkInterpEnabled", offsetof(H, lnkInterpEnabled), false);
    e->enumBoolProp("autoLink", offsetof(H, autoLink), false);
#pragma GCC diagnostic pop
    for (const char* m : PLAIN_MESSAGES) e->enumMessage(m, nullptr);
    e->enumMessage("decreaseEnergy", eFloat::staticTypeInfo());
    e->enumMessage("setHeroImmortal", eFloat::staticTypeInfo());
    e->enumMessage("setDieType", eString2::staticTypeInfo());
    e->enumMessage("forward", eString2::staticTypeInfo());
    e->enumStatus("pressOToUse", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eHeroParent>()) return defaultClassHandler(object, msg);
  H* h = static_cast<H*>(object);
  Actor* me = h->owner();
  eParentListener* l = h->m_listener;
  if (msg->is("#setParentChild")) {
    eRefCounter* v = msgRef(msg);
    if (v && v->isKindOf<Actor>()) h->child = static_cast<Actor*>(v);
    return 1;
  }
  // The zone is the sender of the message, not its parameter. It is kept until reactivateZone
  // answers it.
  if (msg->is("waitForOOn")) {
    eObject* s = msg->sender();
    if (s && s->isKindOf<eZone>()) h->zone = static_cast<eZone*>(s);
    return 1;
  }
  if (msg->is("setDieType")) {
    const eString text = msgString(msg);
    // "DEATH_LAVA" gives 3; a text not in the table leaves 0, which is warned about and becomes 1,
    // so 0 does not outlast this branch.
    h->dieType = 0;
    for (const DieTypeName& d : DIE_TYPES)
      if (text.equals(d.name)) h->dieType = d.code;
    if (!h->dieType) {
      h->warning("unknown death type");
      h->dieType = 1;
    }
    return 1;
  }
  if (msg->is("linkToMe")) return h->linkToMe(), 1;
  if (msg->is("detachFromMe")) return h->detachFromMe(), 1;
  if (msg->is("reactivateZone")) return h->reactivateZone(), 1;
  if (msg->is("forceReattach")) return h->forceReattach(), 1;
  // Passes on the same message object and returns the child's own answer; without a child the
  // message counts as handled.
  if (msg->is("setModel")) return h->child ? h->child->receiveMsg(msg) : 1;
  if (!me) return defaultClassHandler(object, msg);
  if (msg->is("decreaseEnergy")) {
    if (h->child) {
      // The kind of death goes out ahead of the energy loss, so the child is told the cause first.
      // The kill branch keeps the same order.
      me->sendIntMsg(h->child, "death_type", h->dieType);
      me->sendIntMsg(h->child, "decrease_energy", msgInt(msg));
    }
    return 1;
  }
  if (msg->is("forward")) {
    if (h->child) me->sendMsgByName(h->child, msgString(msg).c_str());
    return 1;
  }
  if (!l) return defaultClassHandler(object, msg);
  if (msg->is("forceJump")) return l->forcedJump(), 1;
  if (msg->is("kill")) {
    // Only the carrier that the listener names as its parent can kill; a message to another
    // carrier is accepted without effect.
    if (l->parent == me) {
      me->sendIntMsg(h->child, "death_type", h->dieType);
      l->getKilled();
    }
    return 1;
  }
  for (const char* name : RAISED_IN_HERO)
    if (msg->is(name)) return l->raiseEvent(name), 1;
  // Aims at the place the carrier has at this moment, while enableOutNavi uses the point that
  // begin stored. The owner is passed as second argument only when enableNoCollide is set.
  if (msg->is("enableInNavi")) return l->jumpToParentNavi(me->world().pos, h->enableNoCollide ? me : nullptr), 1;
  if (msg->is("enableOutNavi")) {
    if (h->hasOutNaviPoint) l->jumpToParentNavi(h->outNaviPoint, h->enableNoCollide ? me : nullptr);
    return 1;
  }
  if (msg->is("disableNavi")) {
    l->jumpToNavi = false;
    l->naviNode = nullptr;
    return 1;
  }
  if (msg->is("setHeroImmortal")) {
    if (l->powerUpManager) l->powerUpManager->setImmortal(msgFloat(msg));
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eHeroParent::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // An empty linkBone links to the actor itself instead of one of its bones.
  if (linkBone.isEmpty()) {
    linkNode = actor;
  } else {
    eNode* n = actor->findByName(linkBone);
    if (!n || !n->isKindOf<eTransform>()) error("no bone named '%s' found.", linkBone.c_str());
    linkNode = static_cast<eTransform*>(n);
  }
  // A child that is already set wins over childName. The name "hero" is answered by the gadget
  // host; other names are searched in the current scene.
  if (!child) {
    if (childName.equals("hero")) {
      child = theGadgetHost().getHero();
    } else {
      eNode* n = eScene::current() ? eScene::current()->findByName(childName) : nullptr;
      if (!n || !n->isKindOf<Actor>()) error("no node named '%s' found in scene.", childName.c_str());
      child = static_cast<Actor*>(n);
    }
  }
  parentAnim = static_cast<Anim*>(actor->findGadget(Anim::staticTypeInfo()));
  if (!parentAnim) error("no Anim in parent.");
  m_listener = nullptr;
  if (child) {
    m_listener = static_cast<eParentListener*>(child->findGadget(eParentListener::staticTypeInfo()));
    if (!m_listener) error("no parentListener in child: '%s'.", childName.c_str());
    // Has to come after child and parentAnim are set, since the map is built from both.
    buildAnimationMap();
  }
  linkedAtCommit = false;
  if (eScene* scene = eScene::current()) scene->addCommitListener(this);
  hasOutNaviPoint = false;
  // The exit point is optional, and its world position is read once here, so it does not follow a
  // carrier that moves later.
  if (eNode* p = actor->findByType(eNaviPoint::staticTypeInfo())) {
    outNaviPoint = static_cast<eNaviPoint*>(p)->world().pos;
    hasOutNaviPoint = true;
  }
  zone = nullptr;
  dieType = 1;
  actor->registerMsgHandler(this, &handleClassMsg, "waitForOOn", nullptr);
  actor->registerMsgHandler(this, &handleClassMsg, "#setParentChild", Actor::staticTypeInfo());
}

// Undoes begin: the scene must not keep a commit listener that has ended. Clearing child also
// makes the next begin look it up again.
void eHeroParent::end() {
  if (eScene* scene = eScene::current()) scene->removeCommitListener(this);
  m_listener = nullptr;
  child = nullptr;
  Gadget::end();
}

namespace {
// Marks the tracks that the states of a script play.
class RequiredTracks : public StateAction {
 public:
  // Both pointers are borrowed and must outlive the traversal. The marks need one entry per track
  // beforehand, as visitState sets entries but adds none.
  RequiredTracks(Anim* anim, eArray<bool>* marks) : m_anim(anim), m_marks(marks) {}
  void visitState(State* state) override {
    const int i = m_anim->trackOfState(state);
    if (i >= 0 && i < m_marks->count()) (*m_marks)[i] = true;
  }

 private:
  Anim* m_anim;
  eArray<bool>* m_marks;
};
}  // namespace

// Leaves one entry per parent track, so enterState can index it with the parent's track number. If
// the script plays tracks 0 and 2 of three, and the child has only the latter, as its track 5, the
// map is -1, -1, 5.
void eHeroParent::buildAnimationMap() {
  animationMap.clear();
  // An empty map is a valid result: the bounds test in enterState then turns down each index.
  if (!child || !playAnims || !owner() || !parentAnim) return;
  const eAnimate& mine = owner()->anim();
  const eAnimate& theirs = child->anim();
  eArray<bool> required;
  for (int i = 0; i < mine.trackCount(); ++i) required.append(false);
  if (Script* script = owner()->script()) {
    RequiredTracks mark(parentAnim, &required);
    script->traverse(mark);
  }
  eString missing;
  int missingCount = 0;
  for (int i = 0; i < mine.trackCount(); ++i) {
    const eTrack* t = mine.tracks()[i].get();
    // Tracks that no state plays are not searched for; they get -1 and cause no warnings.
    const int c = required[i] ? theirs.findTrack(t->name.c_str()) : -1;
    animationMap.append(c);
    if (!required[i]) continue;
    if (c >= 0) {
      const eTrack* u = theirs.tracks()[c].get();
      if (checkRanges && t->length() != u->length())
        warning("Inconsistent anim range in anim \"%s\". parent:[%5.2f], child:[%5.2f] ", t->name.c_str(),
                t->length(), u->length());
      if (t->loopType != u->loopType)
        warning("Inconsistent loop type in anim \"%s\". parent: %c, child: %c.", t->name.c_str(),
                loopLetter(t->loopType), loopLetter(u->loopType));
      continue;
    }
    // Also skips the counting, so with warnIfNoAnims off missingCount stays 0 and the error below
    // cannot occur.
    if (!warnIfNoAnims) continue;
    // A negative expect warns for each missing track. From 0 up it is a tolerance: with 2, two
    // missing tracks pass silently and a third raises one error that lists all three.
    if (expect < 0) {
      warning("no animation %s in actor %s.", t->name.c_str(), child->name().c_str());
      continue;
    }
    char line[256];
    snprintf(line, sizeof line, "%i: %s\n", missingCount, t->name.c_str());
    missing = missing + eString(line);
    ++missingCount;
  }
  if (expect >= 0 && missingCount > expect)
    error("More than %i animation(s) not found in actor '%s'.\nMissing animation(s) list:\n\n%s", expect,
          child->name().c_str(), missing.c_str());
}

// Translates the parent's track to the child's and passes on the parent's four timing values, so
// both play with the same timing. A state without a track, or one mapped to -1, leaves the child's
// animation alone.
void eHeroParent::enterState(State* state) {
  if (!playAnims || !m_listener || !parentAnim || !owner()) return;
  const int i = parentAnim->trackOfState(state);
  if (i < 0 || i >= animationMap.count() || animationMap[i] < 0) return;
  float values[4];
  parentAnim->lastTiming(values);
  m_listener->playParentAnim(animationMap[i], values);
}

void eHeroParent::linkToMe() {
  eParentListener* l = m_listener;
  if (!l || !owner()) return;
  // No smoothing while a ride is being set up again. update calls linkToMe before it clears
  // rideStarting, so an automatic link in that same update sees the flag too.
  l->smoothing = lnkInterpEnabled && !rideStarting;
  l->parent = owner();
  l->attachNode = linkNode;
  l->collideAlongPath = checkPowerUps;
  if (!hasOutNaviPoint) {
    l->jumpToNavi = false;
    l->naviNode = nullptr;
  }
  // link() takes no arguments: parent, attachNode and the flags must be in the listener before
  // this call.
  l->link();
  if (isHeroInvisibleForEnemies && child) owner()->sendMsgByName(child, "beginInvisibleForEnemyMode");
}

void eHeroParent::detachFromMe() {
  if (!m_listener || !owner()) return;
  if (isHeroInvisibleForEnemies && child) owner()->sendMsgByName(child, "endInvisibleForEnemyMode");
  reactivateZone();
  m_listener->unlink();
}

// Answers the waiting zone once and forgets it; a second call does nothing until another
// waitForOOn arrives.
void eHeroParent::reactivateZone() {
  if (zone && owner()) owner()->sendMsgByName(zone, "emptyInsideInfo");
  zone = nullptr;
}

void eHeroParent::forceReattach() {
  // Set before the early return, so skipSRPSetupWhenReataching drops the move but not the
  // startRide message.
  rideStarting = true;
  if (skipSRPSetupWhenReataching || !child || !owner()) return;
  eSRP srp = owner()->local();
  // The carrier is brought to the child's initial place, not the child to the carrier. Only
  // position and rotation are replaced; the rest of the local transform stays.
  srp.pos = child->initialSRP().pos;
  srp.rot = child->initialSRP().rot;
  owner()->setSRP(srp);
  owner()->setWorldSRP(srp);
}

bool eHeroParent::status(const eString& name, eRefCounter* argument) {
  if (name.equals("pressOToUse")) return m_listener && m_listener->pressOtoUseEnabled && m_listener->steering;
  return Gadget::status(name, argument);
}

void eHeroParent::update(eAnimate*) {
  if (!m_listener) return;
  if (autoLink && !m_listener->linked) linkToMe();
  if (rideStarting && owner()) {
    sendMsgByName(owner(), "startRide");
    rideStarting = false;
  }
}

// A hero linked to a different carrier does not count, so on restart only the right carrier claims
// him.
void eHeroParent::commit() { linkedAtCommit = m_listener && m_listener->linked && m_listener->parent == owner(); }

void eHeroParent::restart() {
  dieType = 1;
  zone = nullptr;
  if (linkedAtCommit)
    forceReattach();
  else
    rideStarting = false;
}
