// Rate-limited approach of values, angles and spherical positions.
#include <gtest/gtest.h>

#include "engine/physics/approachSmoothing.h"

namespace {
TEST(Approach, ScalarsReachMoveOrRetreat) {
  struct Case {
    float current, target, step, expected;
  };
  // A step larger than the gap lands on the target, so 9 goes to 10 and not 12. A negative step
  // moves away from the target, and zero stays put.
  for (Case c : {Case{0, 10, 3, 3}, Case{9, 10, 3, 10}, Case{0, 10, -3, -3}, Case{5, 10, 0, 5}, Case{10, 0, 4, 6}})
    EXPECT_EQ(approachScalar(c.current, c.target, c.step), c.expected) << c.current << " " << c.target << " " << c.step;
}

TEST(Approach, AnglesTakeTheShorterArcAcrossTheSeam) {
  // Arguments run step, target, current, unlike approachScalar. The short way is up across the
  // seam: 32000 + 1000 = 33000, which wraps to 33000 - 65536 = -32536. The remaining 536 is less
  // than a step, so the next call lands on -32000.
  const int16_t first = approachAngle16(1000, -32000, 32000);
  EXPECT_EQ(first, -32536);
  EXPECT_EQ(approachAngle16(1000, -32000, first), -32000);
  EXPECT_EQ(approachAngle16(-1000, 100, 0), -1000);
  EXPECT_EQ(approachAngle16(0, 100, 7), 7);
  const float r = approachAngle(3.1f, -3.1f, 0.5f);
  EXPECT_GE(r, -3.1416f);
  EXPECT_LT(r, 3.1416f);
}

TEST(Approach, SphericalSmoothingSnapsTheRadiusAndTurnsAtMostItsStep) {
  eSphericalSmoothing state;
  const ePoint3 centre{10, 0, 0};
  // A fresh state has no earlier position to turn from, so the first call returns the wanted
  // position unchanged; resetting the state brings this back.
  const ePoint3 first = smoothSphericalPosition(state, {110, 0, 0}, centre, 1, false);
  EXPECT_NEAR(first.x, 110, 1e-3);
  EXPECT_NEAR(first.y, 0, 1e-3);
  // A quarter turn away at twice the radius: the radius follows at once, the yaw turns by 10 degrees.
  const ePoint3 next = smoothSphericalPosition(state, {10, 200, 0}, centre, 1, false);
  const eSpherical s = toSpherical(next - centre);
  EXPECT_NEAR(s.radius, 200, 1e-2);
  EXPECT_NEAR(s.yaw, 0.17453292f, 1e-3);
  resetSphericalSmoothing(state);
  const ePoint3 reset = smoothSphericalPosition(state, {10, 200, 0}, centre, 1, false);
  EXPECT_NEAR(reset.x, 10, 1e-2);
  EXPECT_NEAR(reset.y, 200, 1e-2);
  // A radius step far beyond the gap of 5 stops at the target of 0 and does not go negative.
  EXPECT_EQ(approachSpherical({5, 0, 0}, {0, 0, 0}, 40000, 0, 0).radius, 0);
}
}  // namespace
