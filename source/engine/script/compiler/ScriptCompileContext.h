#pragma once
// ScriptCompileContext: the working state of one class compile: the Script being built, scopes, tables and
// the lists the checks fill for the code generator.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/scanner/SymbolTable.h"
#include "engine/script/compiler/FunctionSlots.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptType.h"

class Scope;

// A class named by an import, by the class itself or by one of its superclasses.
struct ImportEntry {
  eString key;   // class key path, without ".def" for the class chain
  eString name;  // the visible name
  ScriptType* type = nullptr;
};

// A routine the checks recorded for the code generator.
struct RoutineRecord {
  State* state = nullptr;
  SyntaxNode* tree = nullptr;
  eRefPtr<Fnct> fnct;
};

class ScriptCompileContext {
 public:
  ScriptCompileContext();
  ScriptCompileContext(const ScriptCompileContext&) = delete;
  ScriptCompileContext& operator=(const ScriptCompileContext&) = delete;
  ~ScriptCompileContext();

  // Built-in records and the four native class types, once after each releaseScriptClasses.
  static void initBuiltinTypes();

  // A registered native class of exactly the name, else an import's visible name; null otherwise.
  ScriptType* findType(const char* name);
  // Imports the class of a dotted name (identifier list), resolved relative to the current key.
  ImportEntry& declareImport(SyntaxNode* dottedName);
  // Binds the declaration's type; without a type name nothing is done.
  void resolveDeclaredType(SyntaxNode* declaration, const char* typeName);
  // Makes the class and each of its extends-bases known under their names.
  void declareClassChain(Script* built);

  Scope* currentScope() const { return scopes.count() ? scopes[scopes.count() - 1].get() : nullptr; }

  // Bits of the name hashes of every symbol the scopes of this compile have held: a clear bit means that no scope
  // declares a name of that hash.
  static constexpr int SYMBOL_FILTER_BITS = 256;
  void noteSymbolName(uint32_t hash) { symbolFilter[hash / 64 % SYMBOL_FILTER_WORDS] |= uint64_t(1) << hash % 64; }
  bool maySymbolNameExist(uint32_t hash) const {
    return symbolFilter[hash / 64 % SYMBOL_FILTER_WORDS] >> hash % 64 & 1;
  }

  eRefPtr<Script> script;  // the class being built
  eArray<eRefPtr<Scope>> scopes;  // innermost last
  eArray<eRefPtr<Scope>> spareScopes;  // popped and emptied, for the next pushes
  State* currentState = nullptr;
  eString key;  // the class key being compiled
  bool initialSeen = false;
  bool shiftsOrStatesSeen = false;  // by the declaration pass: else no shift target needs resolving
  int32_t gadgetCounter = 0;
  int32_t nodeCounter = 0;
  ScriptSymbols symbols;  // identifiers, keywords and type names; string literals
  NodeArena nodes;        // the syntax trees parsed and built while the context is current
  eArray<State*> states;  // met by the declaration passes, beside their declarations
  eArray<SyntaxNode*> stateDecls;
  eArray<RoutineRecord> functions;
  FunctionSlots functionSlots;  // of the class and the classes its calls reach
  eArray<ImportEntry> imports;
  eArray<SyntaxNode*> locals;  // parameters and locals of the function being checked, innermost last
  Fnct* currentFunction = nullptr;

 private:
  static constexpr int SYMBOL_FILTER_WORDS = SYMBOL_FILTER_BITS / 64;
  uint64_t symbolFilter[SYMBOL_FILTER_WORDS] = {};
};

// The class key path: normalised in lower case, with '/' separators.
eString classKeyPath(const char* text);
// The class key path without its ".def" ending.
eString classKeyOfFile(const char* text);
// An extends clause or import name (dotted identifier list) as a path: a single name lies in the current key's
// folder (a key without a folder: the name alone), dotted names and names in inline classes stand as written.
eString resolveClassPath(SyntaxNode* dottedName, const eString& currentKey);

// The registered native class of the name, or null with "Class '%s' is not registered."; a class that is not
// the required one or derived from it is reported and still returned.
const eTypeInfo* checkNativeClass(const char* name, SyntaxNode* at, const eTypeInfo* requiredBase);
// Reports an abstract native class.
void checkInstantiable(SyntaxNode* at, const eTypeInfo* nativeClass);
