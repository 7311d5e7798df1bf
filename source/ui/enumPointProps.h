#pragma once
// A 2D point member declared to scripts as two float properties, "name.x" and "name.y".
#include <cstddef>

#include "core/lang/EnumMsg.h"
#include "core/math/Maths.h"

inline void enumPointProps(eEnumMsg* e, const char* xName, const char* yName, int pointOffset, const ePoint2& defaults) {
  e->enumFloatProp(xName, pointOffset + int(offsetof(ePoint2, x)), defaults.x);
  e->enumFloatProp(yName, pointOffset + int(offsetof(ePoint2, y)), defaults.y);
}

// One such member: its two property names, its offset in the object and its default.
struct ePointProp {
  const char* x;
  const char* y;
  int offset;
  ePoint2 defaults;
};

template <size_t N>
void enumPointProps(eEnumMsg* e, const ePointProp (&props)[N]) {
  for (const ePointProp& p : props) enumPointProps(e, p.x, p.y, p.offset, p.defaults);
}
