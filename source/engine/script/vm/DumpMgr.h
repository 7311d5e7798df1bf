#pragma once
// The dump manager: selects actors by name, script file or class for message, state and animation dumps;
// and the class text dump of a compiled class.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class Gadget;
class Script;
class State;
class eMsg;
class eNode;

// Actor dump flags, in the actor's runFlags.
constexpr uint32_t DUMP_FLAG_SHIFT = 1;
constexpr uint32_t MESSAGE_DUMP = 1u << DUMP_FLAG_SHIFT;
constexpr uint32_t STATE_DUMP = 2u << DUMP_FLAG_SHIFT;
constexpr uint32_t ANIM_DUMP = 4u << DUMP_FLAG_SHIFT;

class DumperFilterList {
 public:
  enum Kind : int32_t { ACTOR_NAME = 0, SCRIPT_NAME = 1, CLASS_NAME = 2 };
  struct Entry {
    int32_t kind;
    eString pattern;  // lower case
  };

  // Items separated by ';': a quoted actor name, a script file (".def") or a class name; each echoed.
  void parse(const char* text);
  bool matches(const Actor* actor) const;

  int count() const { return m_entries.count(); }
  const Entry& at(int i) const { return m_entries[i]; }
  static const char* kindName(int kind);

 private:
  eArray<Entry> m_entries;
};

class eDumpMgr {
 public:
  void setMsgDumperFilter(const char* text) { m_msgFilter.parse(text); }
  void setStateDumperFilter(const char* text) { m_stateFilter.parse(text); }
  void setAnimDumperFilter(const char* text) { m_animFilter.parse(text); }

  // Sets the actor's dump flags by the lists; starts or ends its animation dumper.
  void updateActorFlags(Actor* actor);
  void restartDumpers();
  void restartDumpersAfterSceneEnd();
  static bool matchActor(const DumperFilterList& list, const Actor* actor);

  const DumperFilterList& stateFilter() const { return m_stateFilter; }
  const DumperFilterList& msgFilter() const { return m_msgFilter; }
  const DumperFilterList& animFilter() const { return m_animFilter; }
  int dumperCount() const { return m_dumpers.count(); }
  Gadget* dumper(int i) const { return m_dumpers[i].get(); }

 private:
  DumperFilterList m_stateFilter;
  DumperFilterList m_msgFilter;
  DumperFilterList m_animFilter;
  eArray<eRefPtr<Gadget>> m_dumpers;
};
extern eDumpMgr theDumpMgr;

// Makes every actor of the current scene follow the lists.
void dumpSceneScripts();
void dumpSceneScriptsDefault();

// The dump hooks; they print nothing.
void messageDumpHook(Actor* actor, eMsg* msg);
void stateDumpHook(Actor* actor, State* state);

void dumpClassText(const Script* script, std::ostream& os);
// The class text of one state and its children; the script names fields, strings and states.
void dumpStateText(const State* state, const Script* script, std::ostream& os);
