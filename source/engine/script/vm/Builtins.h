#pragma once
// The built-in functions that "invoke" calls by index.
#include "core/lang/ScriptCell.h"

// Takes the argument cell (a string as the address of its cell) and answers the result cell.
using BuiltinRoutine = ScriptCell (*)(const ScriptCell* argument);

struct BuiltinFunction {
  const char* name;
  BuiltinRoutine routine;  // null for "print" and "println", which compile to print instructions
  int returnType;
  int argumentType;
};

constexpr int BUILTIN_FUNCTION_COUNT = 16;
extern const BuiltinFunction builtinFunctions[BUILTIN_FUNCTION_COUNT];
