/*
 * Reads the ride's angles off the images of the unit axes under a rotation, and builds rotations
 * from an axis, three axes or a small time step.
 */
#include "rides/railway/railMaths.h"

#include <algorithm>
#include <cmath>

eRideAngles eulerAnglesFromQuat(const eQuat& q) {
  const ePoint3 x = q.rotateVector(ePoint3{1, 0, 0});
  const ePoint3 y = q.rotateVector(ePoint3{0, 1, 0});
  const ePoint3 z = q.rotateVector(ePoint3{0, 0, 1});
  // Rounding can carry y.z just past 1, where asin would give NaN, hence the clamp.
  return eRideAngles{std::atan2(x.z, z.z), -std::asin(std::clamp(y.z, -1.0f, 1.0f)), std::atan2(y.x, y.y)};
}

eQuat rotationAbout(const ePoint3& axis, float angle) {
  eQuat r = eQuat::identity();
  const float length = axis.length();
  if (length == 0) return r;
  return r.setAxisAngleVec(axis / length, angle);
}

eQuat rotationFromAxes(const ePoint3& x, const ePoint3& y, const ePoint3& z) {
  const float rows[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
  eQuat q = matrixToQuat(rows);
  return q.normalize();
}

eQuat integrateRotation(const eQuat& q, const ePoint3& localRate, float dt) {
  const eQuat rate = eQuat{localRate.x, localRate.y, localRate.z, 0} * q;
  // This first-order step lengthens the quaternion, so the result must be normalised.
  eQuat r{q.x + rate.x * dt / 2, q.y + rate.y * dt / 2, q.z + rate.z * dt / 2, q.w + rate.w * dt / 2};
  return r.normalize();
}
