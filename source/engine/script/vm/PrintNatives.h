#pragma once
// The console output of the print instructions and of the built-in print functions; each flushes.
#include <cstdint>

class eObject;
struct eQuat;

void printInt(int32_t v);
void printText(const char* text);
void printFloat(float v);
void printBool(bool v);
void printVec2(const float* v);
void printVec3(const float* v);
void printVec4(const float* v);
// The normal as a vector, two blanks, the distance.
void printPlane(const float* v);
// The rotation axis and the angle in degrees.
void printQuat(const eQuat& q);
// The object's text, "<null>" for none.
void printObject(const eObject* object);
void printNewline();

// "** " and the value on a line of its own, in light green.
void builtinPrintFloat(float v);
void builtinPrintInt(int32_t v);
void builtinPrintBool(bool v);
void builtinPrintString(const char* text);
