/*
 * Moves a scalar, an angle or a position around a centre towards a target by limited steps.
 * smoothSphericalPosition turns the desired position into radius, yaw and pitch, steps the kept
 * state towards them and converts back, so the caller must keep one state per smoothed position.
 */
#include "engine/physics/approachSmoothing.h"

#include <cmath>
#include <cstdlib>

float approachScalar(float current, float target, float step) {
  if (step == 0) return current;
  const float toward = target > current ? 1.0f : -1.0f;
  // The last step lands on the target instead of passing it: from 3 towards 10 by 4 gives 7, then
  // 10.
  if (step > 0) return std::fabs(target - current) < step ? target : current + toward * step;
  return current - toward * -step;
}

int16_t approachAngle16(int32_t step, int16_t target, int16_t current) {
  if (step == 0) return current;
  // The 16-bit difference wraps, which selects the shorter arc: from 32000 to -32000 it is 1536,
  // not -64000.
  const int16_t diff = int16_t(uint16_t(target) - uint16_t(current));
  const int32_t size = std::abs(step);
  const int32_t toward = diff >= 0 ? 1 : -1;
  if (step > 0 && std::abs(int32_t(diff)) < size) return target;
  const int32_t direction = step > 0 ? toward : -toward;
  return int16_t(uint16_t(int32_t(current) + direction * size));
}

float approachAngle(float current, float target, float step) {
  // Truncation drops fractions of a unit, so a step below about 0.0001 radians becomes zero and no
  // turn happens.
  const auto to16 = [](float radians) { return int32_t(radians * RADIANS_TO_ANGLE16); };
  const int16_t result = approachAngle16(to16(step), int16_t(to16(target)), int16_t(to16(current)));
  return float(result) * ANGLE16_TO_RADIANS;
}

eSpherical toSpherical(const ePoint3& v) { return {v.length(), std::atan2(v.y, v.x), v.pitch()}; }

ePoint3 sphericalToCartesian(const eSpherical& s) {
  const float c = std::cos(s.pitch);
  return {s.radius * c * std::cos(s.yaw), s.radius * c * std::sin(s.yaw), s.radius * std::sin(s.pitch)};
}

eSpherical approachSpherical(const eSpherical& current, const eSpherical& target, float radialStep, float yawStep,
                             float pitchStep) {
  float radius = approachScalar(current.radius, target.radius, radialStep);
  // A negative step can carry the radius below zero, as from 1 away from 5 by 3, and that would
  // mirror the position through the centre.
  if (radius < 0) radius = 0;
  return {radius, approachAngle(current.yaw, target.yaw, yawStep), approachAngle(current.pitch, target.pitch, pitchStep)};
}

ePoint3 smoothSphericalPosition(eSphericalSmoothing& state, const ePoint3& desired, const ePoint3& centre,
                                float timeStep, bool fast) {
  const eSpherical target = toSpherical(desired - centre);
  if (state.reset) {
    state.current = target;
    state.reset = false;
  }
  float turn = timeStep * (fast ? SPHERICAL_FAST_TURN : SPHERICAL_SLOW_TURN);
  // The cap limits a long time step to a quarter turn per call.
  if (turn > SPHERICAL_FAST_TURN) turn = SPHERICAL_FAST_TURN;
  state.current = approachSpherical(state.current, target, SPHERICAL_RADIAL_STEP, turn, turn);
  return sphericalToCartesian(state.current) + centre;
}
