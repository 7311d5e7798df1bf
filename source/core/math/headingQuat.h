#pragma once
// The cameras' yaw quaternion of a heading vector.
#include <cmath>

#include "core/math/Maths.h"

// The rotation about z by atan2(x, y) of the heading vector.
inline eQuat buildYawQuatFromHeadingVec(const ePoint3& v) {
  eQuat q;
  q.setAxisAngle(0, 0, 1, std::atan2(v.x, v.y));
  return q;
}
