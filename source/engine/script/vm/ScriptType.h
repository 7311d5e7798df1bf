#pragma once
// ScriptType: a type that scripts can name, by type code: the built-in value types and class types; the
// cell counts that size values on the machine's stack.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/scanner/Token.h"

class Script;
struct FeatureList;

constexpr int BUILTIN_TYPE_COUNT = 23;
constexpr int SCRIPT_TYPE_NAME_COUNT = 25;
// The cell count of types that never sit in a cell.
constexpr uint8_t NO_CELLS = 255;

extern const char* const scriptTypeNames[SCRIPT_TYPE_NAME_COUNT];
extern const uint8_t scriptTypeCells[SCRIPT_TYPE_NAME_COUNT];

// The cells of a type code; 0 for codes outside the table.
inline int cellsOfType(int code) {
  return code >= 0 && code < SCRIPT_TYPE_NAME_COUNT && scriptTypeCells[code] != NO_CELLS ? scriptTypeCells[code] : 0;
}
inline const char* nameOfType(int code) {
  return code >= 0 && code < SCRIPT_TYPE_NAME_COUNT ? scriptTypeNames[code] : "<error>";
}

// Class types are made by findOrAddScriptType and live in scriptTypeList until releaseScriptClasses, which
// also deletes their feature tables.
struct ScriptType {
  eString name;
  int32_t code = TYPE_ERROR;
  const eTypeInfo* nativeClass = nullptr;
  eRefPtr<Script> script;
  FeatureList* features = nullptr;  // null until completed
  int32_t generation = 0;           // of the last compile that touched it
  TokenLocation location = {};      // of the import that first named it

  int cells() const { return cellsOfType(code); }
  bool isComplete() const { return code != TYPE_REF || (nativeClass && features); }
};

inline bool isTwoComponentType(int code) { return code == TYPE_VEC2F || code == TYPE_PT2F; }
inline bool isThreeComponentType(int code) { return code == TYPE_VEC3F || code == TYPE_PT3F || code == TYPE_LINEF; }
inline bool isFourComponentType(int code) {
  return code == TYPE_VEC4F || code == TYPE_PLANEF || code == TYPE_QUATF;
}
inline bool isPoint3Type(int code) { return code == TYPE_VEC3F || code == TYPE_PT3F; }

// The table of the built-in records, filled on each call; builtinScriptType calls it once.
ScriptType* makeBuiltinScriptTypes();
// The built-in record of a code below BUILTIN_TYPE_COUNT.
inline ScriptType* builtinScriptType(int code) {
  static ScriptType* const s_types = makeBuiltinScriptTypes();
  return code >= 0 && code < BUILTIN_TYPE_COUNT ? &s_types[code] : nullptr;
}

// The class types that "cast" and "new" name by index, searched linearly.
extern eArray<ScriptType*> scriptTypeList;
// The types of the native classes eNode, Gadget, Actor and eRefCounter, and the type of the null literal
// (outside the list); all null until the first compile context sets them up.
extern ScriptType* nodeScriptType;
extern ScriptType* gadgetScriptType;
extern ScriptType* actorScriptType;
extern ScriptType* refCounterScriptType;
extern ScriptType* nullScriptType;

// Count of compiles in progress; every class type a compile touches is stamped with it.
extern int32_t scriptTypeGeneration;

// The existing type of the name (stamped), else a new class type appended to the list.
ScriptType* findOrAddScriptType(const char* name, const eTypeInfo* nativeClass = nullptr);
ScriptType* findScriptTypeByName(const char* name);
// The first class type with both the native class and the Script.
ScriptType* findScriptTypeFor(const eTypeInfo* nativeClass, const Script* script);
// -1 when the type is not in the list.
int indexOfScriptType(const ScriptType* type);
