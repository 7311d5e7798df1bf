/*
 * Keeps the symbols of one nesting level as heap objects that the scope frees, and looks them up
 * by hash first and text second. A repeated name is stored as well, but a lookup returns the
 * earlier symbol. The rest words a script type for messages.
 */
#include "engine/script/compiler/Scope.h"

#include <cstring>

#include "core/lang/ClassTable.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/scene/Node.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptType.h"

E_IMPLEMENT_TABLE_CLASS(Scope, Scope, &defaultClassHandler)

Scope::~Scope() {
  for (ScriptSymbol* symbol : symbols) delete symbol;
}

// Symbol pointers handed out earlier dangle after this.
void Scope::reset(State* state) {
  for (ScriptSymbol* symbol : symbols) delete symbol;
  symbols.clear();
  m_state = state;
}

ScriptSymbol* Scope::add(const char* name, ScriptType* type, int kind, int index) {
  auto* symbol = new ScriptSymbol;
  symbol->name = name;
  symbol->nameHash = scopeNameHash(name);
  symbol->type = type;
  symbol->kind = kind;
  symbol->index = index;
  symbols.append(symbol);
  return symbol;
}

ScriptSymbol* Scope::find(const char* name, uint32_t hash) const {
  for (ScriptSymbol* symbol : symbols) {
    // The text comparison settles hash collisions; a hash not made by scopeNameHash would miss the
    // symbol.
    if (symbol->nameHash == hash && std::strcmp(symbol->name.c_str(), name) == 0) return symbol;
  }
  return nullptr;
}

eString describeScriptType(const ScriptType* type) {
  if (!type) return "<error>";
  // The null type is a TYPE_REF too; without this test its native class eObject would get it
  // described as a C++ class.
  if (type->code != TYPE_REF || type == nullScriptType) return type->name;
  if (type->script) return eString::format("actor %s", type->script->name().c_str());
  if (!type->nativeClass) return eString::format("actor %s", type->name.c_str());
  const char* kind = "c++ class ";
  if (type->nativeClass->isKindOf(Gadget::staticTypeInfo())) {
    kind = "c++ gadget ";
  } else if (type->nativeClass->isKindOf(eNode::staticTypeInfo())) {
    kind = "c++ node ";
  }
  return eString::format("%s%s", kind, type->nativeClass->name);
}
