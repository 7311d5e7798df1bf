#include "engine/script/runtime/Actor.h"

#include "core/lang/ClassTable.h"
#include "engine/scene/ActorHooks.h"

eTypeInfo* Actor::staticTypeInfo() { return &eClassTable::record(eClassRow::Actor); }

void Actor::setScriptClasses(std::initializer_list<const char*> names) {
  m_scriptClasses.freeStorage();
  for (const char* n : names) m_scriptClasses.append(eString(n));
}

bool Actor::hasScriptClass(const eString& name) const {
  for (const eString& c : m_scriptClasses)
    if (c == name) return true;
  return false;
}

void Actor::startScript() {}

void Actor::postRestart() {}

namespace {
struct InstallActorHooks {
  InstallActorHooks() {
    theActorHooks.hasScriptClass = [](const ePivot* actor, const eString& name) {
      return static_cast<const Actor*>(actor)->hasScriptClass(name);
    };
    theActorHooks.startScript = [](ePivot* actor) { static_cast<Actor*>(actor)->startScript(); };
    theActorHooks.postRestart = [](ePivot* actor) { static_cast<Actor*>(actor)->postRestart(); };
  }
} s_installActorHooks;
}  // namespace
