/*
 * Defines the routines behind the built-in functions and the table that lists them with their
 * types. A routine converts its one argument cell, does its work and answers a cell. The maths
 * routines share one template, while the print routines pass their value on to the print natives
 * and answer 0, as they have no result.
 */
#include "engine/script/vm/Builtins.h"

#include <cmath>

#include "engine/script/vm/PrintNatives.h"
#include "engine/script/vm/ScriptType.h"

namespace {
// Taking the function as a template argument makes each instance a plain function that fits
// BuiltinRoutine. The wrappers below each have one float signature, where the std functions are
// overloaded.
template <float (*F)(float)>
ScriptCell floatFunction(const ScriptCell* arg) {
  return cellFromFloat(F(cellToFloat(*arg)));
}
float sinF(float v) { return std::sin(v); }
float cosF(float v) { return std::cos(v); }
float tanF(float v) { return std::tan(v); }
float asinF(float v) { return std::asin(v); }
float acosF(float v) { return std::acos(v); }
float atanF(float v) { return std::atan(v); }
float lnF(float v) { return std::log(v); }
float expF(float v) { return std::exp(v); }
// The argument is not checked: -1 gives NaN.
float sqrtF(float v) { return std::sqrt(v); }
float absF(float v) { return std::fabs(v); }

ScriptCell printfBuiltin(const ScriptCell* arg) {
  builtinPrintFloat(cellToFloat(*arg));
  return 0;
}
ScriptCell printiBuiltin(const ScriptCell* arg) {
  builtinPrintInt(cellToInt(*arg));
  return 0;
}
ScriptCell printzBuiltin(const ScriptCell* arg) {
  // Only the lowest bit counts: 3 is passed on as true, 2 as false.
  builtinPrintBool((cellToInt(*arg) & 1) != 0);
  return 0;
}
ScriptCell printsBuiltin(const ScriptCell* arg) {
  builtinPrintString(cellToString(*arg).c_str());
  return 0;
}
}  // namespace

// An entry's position is the index that "invoke" uses, so a new order changes what already
// compiled code calls.
const BuiltinFunction builtinFunctions[BUILTIN_FUNCTION_COUNT] = {
    {"print", nullptr, TYPE_VOID, TYPE_LIST},
    {"println", nullptr, TYPE_VOID, TYPE_LIST},
    {"printf", &printfBuiltin, TYPE_VOID, TYPE_FLOAT},
    {"printi", &printiBuiltin, TYPE_VOID, TYPE_INT},
    {"printz", &printzBuiltin, TYPE_VOID, TYPE_BOOL},
    {"prints", &printsBuiltin, TYPE_VOID, TYPE_STR},
    {"sinf", &floatFunction<sinF>, TYPE_FLOAT, TYPE_FLOAT},
    {"cosf", &floatFunction<cosF>, TYPE_FLOAT, TYPE_FLOAT},
    {"tanf", &floatFunction<tanF>, TYPE_FLOAT, TYPE_FLOAT},
    {"asinf", &floatFunction<asinF>, TYPE_FLOAT, TYPE_FLOAT},
    {"acosf", &floatFunction<acosF>, TYPE_FLOAT, TYPE_FLOAT},
    {"atanf", &floatFunction<atanF>, TYPE_FLOAT, TYPE_FLOAT},
    {"lnf", &floatFunction<lnF>, TYPE_FLOAT, TYPE_FLOAT},
    {"expf", &floatFunction<expF>, TYPE_FLOAT, TYPE_FLOAT},
    {"sqrtf", &floatFunction<sqrtF>, TYPE_FLOAT, TYPE_FLOAT},
    {"absf", &floatFunction<absF>, TYPE_FLOAT, TYPE_FLOAT},
};
