/*
 * Answers which slot of a state's function map reaches a function of a given name, from a
 * per-class index that is extended as longer maps come in, or by a plain walk for a state outside
 * its class's table.
 */
#include "engine/script/compiler/FunctionSlots.h"

#include <cstring>

#include "engine/script/vm/Script.h"
#include "engine/script/vm/State.h"

int FunctionSlots::find(const Script* script, const State* state, const char* name) {
  const int count = state->functionMap().count();
  if (script->stateAt(state->index()) != state) return scan(script, state, name);
  Index& index = m_indexes[script];
  if (index.indexed < count) extend(index, script, count);
  const auto it = index.slots.find(name);
  if (it == index.slots.end()) return -1;
  for (const int k : it->second) {
    // Slots are listed in ascending order, so the first one beyond this state's map ends the
    // search.
    if (k >= count) break;
    // The index mixes all states of the class: with a name listed under 3 and 5, this state may
    // reach another function through 3, and 5 is returned.
    const Fnct* fnct = script->function(state->functionSlot(k));
    if (fnct && std::strcmp(fnct->name.c_str(), name) == 0) return k;
  }
  return -1;
}

int FunctionSlots::scan(const Script* script, const State* state, const char* name) {
  for (int k = 0; k < state->functionMap().count(); ++k) {
    const Fnct* fnct = script->function(state->functionSlot(k));
    if (fnct && std::strcmp(fnct->name.c_str(), name) == 0) return k;
  }
  return -1;
}

void FunctionSlots::extend(Index& index, const Script* script, int count) {
  std::vector<const char*> names;
  for (int k = index.indexed; k < count; ++k) {
    names.clear();
    for (int i = 0; i < script->stateCount(); ++i) {
      const Fnct* fnct = script->function(script->stateAt(i)->functionSlot(k));
      if (!fnct) continue;
      bool known = false;
      for (const char* n : names) known |= std::strcmp(n, fnct->name.c_str()) == 0;
      if (known) continue;
      names.push_back(fnct->name.c_str());
      index.slots[fnct->name.c_str()].push_back(k);
    }
  }
  index.indexed = count;
}
