/*
 * Keeps the tables that give each type code its printed name and stack size, and the list of class
 * types that code refers to by position. Lookups scan the list from the front and skip null
 * entries. New types go at the end, so positions handed out earlier stay valid.
 */
#include "engine/script/vm/ScriptType.h"

#include "engine/script/vm/Script.h"

// Indexed by type code in step with scriptTypeCells, so an entry must be added or moved in both:
// code 15 is "vec2f" here and 2 cells there.
const char* const scriptTypeNames[SCRIPT_TYPE_NAME_COUNT] = {
    "<error>", "void",   "bool",   "byte",  "short", "int",  "float", "gadget", "node",
    "actor",   "object", "char",   "wchar", "str",   "wstr", "vec2f", "vec3f",  "vec4f",
    "pt2f",    "pt3f",   "planef", "linef", "quatf", "ref",  "list"};

const uint8_t scriptTypeCells[SCRIPT_TYPE_NAME_COUNT] = {NO_CELLS, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,       1,
                                                         1,        1, 2, 3, 4, 2, 3, 4, 3, 4, 1, NO_CELLS};

eArray<ScriptType*> scriptTypeList;

ScriptType* makeBuiltinScriptTypes() {
  static ScriptType types[BUILTIN_TYPE_COUNT];
  for (int i = 0; i < BUILTIN_TYPE_COUNT; ++i) {
    types[i].name = scriptTypeNames[i];
    types[i].code = i;
  }
  return types;
}

ScriptType* nodeScriptType = nullptr;
ScriptType* gadgetScriptType = nullptr;
ScriptType* actorScriptType = nullptr;
ScriptType* refCounterScriptType = nullptr;
ScriptType* nullScriptType = nullptr;
int32_t scriptTypeGeneration = 0;

ScriptType* findScriptTypeByName(const char* name) {
  for (ScriptType* t : scriptTypeList)
    if (t && t->name == name) return t;
  return nullptr;
}

// An existing type keeps its nativeClass whatever the argument says; only its generation stamp is
// renewed.
ScriptType* findOrAddScriptType(const char* name, const eTypeInfo* nativeClass) {
  ScriptType* type = findScriptTypeByName(name);
  if (!type) {
    type = new ScriptType;
    type->name = name;
    type->code = TYPE_REF;
    type->nativeClass = nativeClass;
    scriptTypeList.append(type);
  }
  type->generation = scriptTypeGeneration;
  return type;
}

ScriptType* findScriptTypeFor(const eTypeInfo* nativeClass, const Script* script) {
  for (ScriptType* t : scriptTypeList)
    if (t && t->nativeClass == nativeClass && t->script.get() == script) return t;
  return nullptr;
}

int indexOfScriptType(const ScriptType* type) {
  for (int i = 0; i < scriptTypeList.count(); ++i)
    if (scriptTypeList[i] == type) return i;
  return -1;
}
