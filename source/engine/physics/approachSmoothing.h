#pragma once
// Rate-limited approach of a value, an angle or a position in spherical coordinates toward a target: the radius
// changes by a bounded step, yaw and pitch turn by bounded angles along the shorter arc.
#include <cstdint>

#include "core/math/Maths.h"

// Radians to 16-bit angle units and back.
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
constexpr float ANGLE16_TO_RADIANS = 0.0000958738f;
// Radius step of the smoothing: large enough to reach the target radius at once.
constexpr float SPHERICAL_RADIAL_STEP = 40000;
constexpr float SPHERICAL_SLOW_TURN = 0.17453292f;
constexpr float SPHERICAL_FAST_TURN = 1.5707964f;

struct eSpherical {
  float radius;
  float yaw;
  float pitch;
};

struct eSphericalSmoothing {
  eSpherical current{0, 0, 0};
  bool reset = true;
};

// A positive step approaches the target, a negative one moves away from it.
float approachScalar(float current, float target, float step);
int16_t approachAngle16(int32_t step, int16_t target, int16_t current);
float approachAngle(float current, float target, float step);
eSpherical toSpherical(const ePoint3& v);
ePoint3 sphericalToCartesian(const eSpherical& s);
eSpherical approachSpherical(const eSpherical& current, const eSpherical& target, float radialStep, float yawStep,
                             float pitchStep);
ePoint3 smoothSphericalPosition(eSphericalSmoothing& state, const ePoint3& desired, const ePoint3& centre,
                                float timeStep, bool fast);
inline void resetSphericalSmoothing(eSphericalSmoothing& state) { state.reset = true; }
