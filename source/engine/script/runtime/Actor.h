#pragma once
// Actor: the scene node that a compiled script class drives. Until the script machine is built, an actor knows
// its script class only by the names of the class and of the classes it extends.
#include <initializer_list>

#include "engine/scene/Pivot.h"

class Actor : public ePivot {
 public:
  static eTypeInfo* staticTypeInfo();
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  Actor() = default;
  Actor(const eString& name, eGroup* parent) : ePivot(name, parent) {}

  // Binds the script class: its name first, then the classes it extends; none unbinds it.
  void setScriptClasses(std::initializer_list<const char*> names);
  bool hasScriptClass(const eString& name) const;
  // Nothing while the actor is kept on restart; the script's begin code runs once scripts exist.
  void startScript();
  void postRestart();

  eString className;

 private:
  eArray<eString> m_scriptClasses;
};
