/*
 * Writes script values as text to stdout and flushes after each one, so that output appears at
 * once even when stdout is buffered. Floats and vectors are formatted in a string stream first,
 * and the built-in variants end in greenLine, which wraps the text in a colour change.
 */
#include "engine/script/vm/PrintNatives.h"

#include <cstdio>
#include <sstream>

#include "core/lang/Object.h"
#include "core/math/Maths.h"
#include "core/platform/Log.h"

namespace {
// Numbers in the default format of a text stream.
void writeNumbers(const float* v, int n) {
  std::ostringstream os;
  os << "(";
  for (int i = 0; i < n; ++i) os << (i ? ", " : "") << v[i];
  os << ")";
  fputs(os.str().c_str(), stdout);
}

void flushed() { fflush(stdout); }

// The flush before each colour change sends buffered text out under the colour it was written for;
// without it, earlier output could turn green or this line lose its colour.
void greenLine(const char* text) {
  fflush(stdout);
  consoleColorLightGreen();
  printf("** %s", text);
  fflush(stdout);
  consoleColorDefault();
  printf("\n");
  fflush(stdout);
}

// At most six significant digits and no trailing zeros: 1.0 gives "1", 1234567 gives
// "1.23457e+06".
std::string floatText(float v) {
  std::ostringstream os;
  os << v;
  return os.str();
}
}  // namespace

void printInt(int32_t v) {
  printf("%d", v);
  flushed();
}

void printText(const char* text) {
  fputs(text, stdout);
  flushed();
}

void printFloat(float v) {
  fputs(floatText(v).c_str(), stdout);
  flushed();
}

void printBool(bool v) {
  fputs(v ? "true" : "false", stdout);
  flushed();
}

void printVec2(const float* v) {
  writeNumbers(v, 2);
  flushed();
}

void printVec3(const float* v) {
  writeNumbers(v, 3);
  flushed();
}

void printVec4(const float* v) {
  writeNumbers(v, 4);
  flushed();
}

// Needs four floats: 0, 1, 0, 2.5 print as "(0, 1, 0)  2.5".
void printPlane(const float* v) {
  writeNumbers(v, 3);
  fputs(("  " + floatText(v[3])).c_str(), stdout);
  flushed();
}

void printQuat(const eQuat& q) {
  std::ostringstream os;
  os << axisAngleFromQuat(q);
  fputs(os.str().c_str(), stdout);
  flushed();
}

void printObject(const eObject* object) {
  fputs(object ? object->toString().c_str() : "<null>", stdout);
  flushed();
}

void printNewline() {
  fputs("\n", stdout);
  flushed();
}

void builtinPrintFloat(float v) { greenLine(floatText(v).c_str()); }

void builtinPrintInt(int32_t v) { greenLine(std::to_string(v).c_str()); }

void builtinPrintBool(bool v) { greenLine(v ? "true" : "false"); }

void builtinPrintString(const char* text) { greenLine(text); }
