#pragma once
// FunctionSlots: the function slots of the classes a compile looks functions up in, by the names of the functions
// that the states' function maps reach there. A slot's name never changes once a map reaches a function through
// it, so a slot is looked at once, when a search first meets it.
#include <string>
#include <unordered_map>
#include <vector>

class Script;
class State;

class FunctionSlots {
 public:
  // The first slot through which the state's function map reaches a function of the name; -1 when none does.
  int find(const Script* script, const State* state, const char* name);

 private:
  struct Index {
    int indexed = 0;  // the slots looked at
    std::unordered_map<std::string, std::vector<int>> slots;  // by name, in order
  };
  // The search slot by slot, for a state that is not in its class's table.
  static int scan(const Script* script, const State* state, const char* name);
  // Looks at the slots below count: every name that a state reaches through a slot lists the slot.
  static void extend(Index& index, const Script* script, int count);

  std::unordered_map<const Script*, Index> m_indexes;
};
