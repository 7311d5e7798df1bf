#pragma once
// ScriptCell: one value cell of the script machine, in the stack, in locals and in an actor's fields.
#include <cstdint>
#include <cstring>

#include "core/lang/String.h"
#include "core/math/Maths.h"

// Ints and bools sign-extended and float bits in the low 32 bits; a string (its shared buffer) or an object
// pointer in the whole cell.
using ScriptCell = intptr_t;
static_assert(sizeof(ScriptCell) >= sizeof(void*), "a cell holds a pointer");

inline ScriptCell cellFromInt(int32_t v) { return ScriptCell(v); }
inline int32_t cellToInt(ScriptCell c) { return int32_t(c); }
inline ScriptCell cellFromFloat(float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return ScriptCell(int32_t(bits));
}
inline float cellToFloat(ScriptCell c) {
  uint32_t bits = uint32_t(c);
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
template <typename T>
inline ScriptCell cellFromObject(T* p) {
  return reinterpret_cast<ScriptCell>(p);
}
template <typename T>
inline T* cellToObject(ScriptCell c) {
  return reinterpret_cast<T*>(c);
}
// A string cell refers to a buffer without holding a count on it.
inline ScriptCell cellFromString(const eString& s) { return reinterpret_cast<ScriptCell>(s.rawBuffer()); }
inline eString cellToString(ScriptCell c) {
  eString s;
  if (c) s.adoptBuffer(reinterpret_cast<eString::Buffer*>(c));
  return s;
}

// Points and quaternions take one cell per component on the script stack, in component order.
inline ePoint3 popPoint3(ScriptCell*& top) {
  top -= 3;
  return ePoint3{cellToFloat(top[0]), cellToFloat(top[1]), cellToFloat(top[2])};
}
inline void pushPoint3(ScriptCell*& top, const ePoint3& p) {
  *top++ = cellFromFloat(p.x);
  *top++ = cellFromFloat(p.y);
  *top++ = cellFromFloat(p.z);
}
inline eQuat popQuat(ScriptCell*& top) {
  top -= 4;
  return eQuat{cellToFloat(top[0]), cellToFloat(top[1]), cellToFloat(top[2]), cellToFloat(top[3])};
}
inline void pushQuat(ScriptCell*& top, const eQuat& q) {
  *top++ = cellFromFloat(q.x);
  *top++ = cellFromFloat(q.y);
  *top++ = cellFromFloat(q.z);
  *top++ = cellFromFloat(q.w);
}
