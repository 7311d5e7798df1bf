#include "engine/script/runtime/Actor.h"

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "engine/scene/ActorHooks.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/Script.h"

// Interim: the actor as a plain pivot that knows its class by name, until the script machine links.
E_IMPLEMENT_TABLE_CLASS(Actor, Actor, &Actor::classHandler)

eArray<Actor*> theActors;

namespace {
struct InstallActorHooks {
  InstallActorHooks() {
    theActorHooks.hasScriptClass = [](const ePivot* actor, const eString& name) {
      return static_cast<const Actor*>(actor)->hasScriptClass(name);
    };
  }
} s_installActorHooks;
}  // namespace

Actor::Actor() : stackTop(stack), frameTop(frames) { ++s_liveCount; }
Actor::Actor(const eString& name, eGroup* parent) : ePivot(name, parent), stackTop(stack), frameTop(frames) {
  ++s_liveCount;
}
Actor::Actor(const Actor* source, Cloner& cloner)
    : ePivot(source, cloner), className(source->className), stackTop(stack), frameTop(frames) {
  ++s_liveCount;
}
Actor::~Actor() { --s_liveCount; }

void Actor::setScriptClasses(std::initializer_list<const char*> names) {
  m_scriptClasses.freeStorage();
  for (const char* n : names) m_scriptClasses.append(eString(n));
}

bool Actor::hasScriptClass(const eString& name) const {
  for (const eString& c : m_scriptClasses)
    if (c == name) return true;
  return false;
}

int Actor::receiveMsg(eMsg* msg) { return handleMsg(this, msg); }
int Actor::classHandler(eObject* object, eMsg* msg) {
  return handleMsg(object && object->isKindOf<Actor>() ? static_cast<Actor*>(object) : nullptr, msg);
}
int Actor::handleMsg(Actor* actor, eMsg* msg) { return ePivot::handlePivotMsg(actor, msg); }
void Actor::serialize(Archive& ar) { ePivot::serialize(ar); }
bool Actor::queryFlag() { return true; }
void Actor::print(std::ostream& os, int indent) { ePivot::print(os, indent); }
void Actor::outerDraw(eDrawContext& ctx) { ePivot::outerDraw(ctx); }
void Actor::begin() { ePivot::begin(); }
void Actor::end() { ePivot::end(); }
void Actor::restart(eAnimate* anim) { ePivot::restart(anim); }
void Actor::updateDrawPassFlags() { ePivot::updateDrawPassFlags(); }
uint8_t Actor::computeCollisionMask() { return ePivot::computeCollisionMask(); }
void Actor::onAnimTime(float) {}
void Actor::updateKeepFlag() { ePivot::updateKeepFlag(); }
