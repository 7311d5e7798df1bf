#pragma once
// Immediate-mode debug shapes under the current GL matrices and colour; callers unbind the material first.
#include "core/math/Maths.h"

void drawDebugLine(const ePoint3& a, const ePoint3& b);
// A line with a head of four segments; a unit sphere at a when the arrow has no length.
void drawDebugArrow(const ePoint3& a, const ePoint3& b);
// Arrows of that length along x, y and z in red, green and blue, untextured and unlit.
void drawDebugAxes(float length);
void drawDebugBox(const eBox3& box, bool solid);
void drawDebugSphere(const ePoint3& centre, float radius, bool solid);
