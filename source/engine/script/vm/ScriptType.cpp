#include "engine/script/vm/ScriptType.h"

#include "engine/script/vm/Script.h"

const char* const scriptTypeNames[SCRIPT_TYPE_NAME_COUNT] = {
    "<error>", "void",   "bool",   "byte",  "short", "int",  "float", "gadget", "node",
    "actor",   "object", "char",   "wchar", "str",   "wstr", "vec2f", "vec3f",  "vec4f",
    "pt2f",    "pt3f",   "planef", "linef", "quatf", "ref",  "list"};

const uint8_t scriptTypeCells[SCRIPT_TYPE_NAME_COUNT] = {NO_CELLS, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,       1,
                                                         1,        1, 2, 3, 4, 2, 3, 4, 3, 4, 1, NO_CELLS};

eArray<ScriptType*> scriptTypeList;

ScriptType* builtinScriptType(int code) {
  static ScriptType* s_types = [] {
    static ScriptType types[BUILTIN_TYPE_COUNT];
    for (int i = 0; i < BUILTIN_TYPE_COUNT; ++i) {
      types[i].name = scriptTypeNames[i];
      types[i].code = i;
    }
    return types;
  }();
  return code >= 0 && code < BUILTIN_TYPE_COUNT ? &s_types[code] : nullptr;
}
