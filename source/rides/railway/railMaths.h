#pragma once
// The rotation helpers of the railway ride: the ride's three Euler angles of a rotation, rotations about an axis
// and from three axes, and the quaternion rate of an angular velocity.
#include "core/math/Maths.h"

// A rotation as roll about the local y axis, then pitch about x, then heading about the world z axis (the
// engine's angle sense: rotateVector of setAxisAngle(axis, a)).
struct eRideAngles {
  float e1;  // roll about y
  float e2;  // pitch about x
  float e3;  // heading about z
};

eRideAngles eulerAnglesFromQuat(const eQuat& q);
// The rotation about the axis (normalised here; a zero axis gives the identity) by the angle.
eQuat rotationAbout(const ePoint3& axis, float angle);
// The rotation whose local x, y and z axes lie along the three world vectors.
eQuat rotationFromAxes(const ePoint3& x, const ePoint3& y, const ePoint3& z);
// The rotation turned for dt at an angular velocity given in its own frame (the engine's angle sense), normalised.
eQuat integrateRotation(const eQuat& q, const ePoint3& localRate, float dt);
// The vector in the rotation's local frame.
inline ePoint3 toLocal(const eQuat& q, const ePoint3& v) { return quatConjugate(q).rotateVector(v); }
