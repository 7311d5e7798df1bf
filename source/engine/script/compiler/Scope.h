#pragma once
// Scope: one nesting level of declarations (the class, a state or a block) and the symbols declared in it.
#include <cstdint>
#include <cstring>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

class State;
struct ScriptType;

// A declared name; kinds are the feature kinds (FEATURE_PROP .. FEATURE_NATIVE_FNCT).
struct ScriptSymbol {
  eString name;
  uint32_t nameHash = 0;  // scopeNameHash(name)
  ScriptType* type = nullptr;
  int32_t kind = 0;
  int32_t index = 0;  // gadget slot, node index or field index
  bool overridden = false;
  bool declaredHere = true;  // false for symbols inherited from extends-bases
};

// The hash that Scope::find compares before the names.
inline uint32_t scopeNameHash(const char* name) {
  uint32_t h = 2166136261u;
  for (; *name; ++name) h = (h ^ uint8_t(*name)) * 16777619u;
  return h;
}

// Whether two names are equal; the cheap tests first.
inline bool sameName(const char* a, const char* b) { return a == b || (a[0] == b[0] && std::strcmp(a, b) == 0); }
// Whether two texts of the given length are equal, last characters first (names often share a prefix).
inline bool sameText(const char* a, const char* b, int length) {
  return length == 0 || (a[length - 1] == b[length - 1] && std::memcmp(a, b, size_t(length)) == 0);
}

class Scope : public eRefCounter {
  E_DECLARE_CLASS(Scope)
 public:
  Scope() = default;
  explicit Scope(State* state) : m_state(state) {}
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope() override;

  // The state the scope belongs to; null for a block.
  State* state() const { return m_state; }
  // Drops the symbols; the scope then belongs to the state.
  void reset(State* state);

  // Called through addSymbol, which notes the name for the lookups of findSymbol.
  ScriptSymbol* add(const char* name, ScriptType* type, int kind, int index);
  // The first symbol of the name in declaration order, or null; case-sensitive.
  ScriptSymbol* find(const char* name) const { return find(name, scopeNameHash(name)); }
  ScriptSymbol* find(const char* name, uint32_t hash) const;

  int count() const { return symbols.count(); }
  ScriptSymbol* symbol(int i) const { return symbols[i]; }

  eArray<ScriptSymbol*> symbols;  // owned, in declaration order

 private:
  State* m_state = nullptr;
};

// The description of a type in messages: the type name, or "actor ", "c++ gadget ", "c++ node " or
// "c++ class " followed by the class name.
eString describeScriptType(const ScriptType* type);
