// The chariot's tyre law and slip ratio.
#include <gtest/gtest.h>

#include <cmath>

#include "rides/chariotTyre.h"

namespace {
using namespace chariotTyre;

TEST(ChariotTyre, SlipRatioOfRimAndGroundSpeeds) {
  struct Case {
    float rim, ground, ratio;
  } cases[] = {
      {0.05f, -0.05f, 0},   // at rest
      {5, 10, -0.5f},       // rim slower: against the ground speed
      {10, 5, 0.5f},        // rim faster: against the rim speed
      {-1, 0.0005f, 1},     // rim slower, no ground speed
      {0.0005f, -1, 1},     // rim faster, no rim speed
      {3, 3, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(slipRatio(c.rim, c.ground), c.ratio) << c.rim << " " << c.ground;
}

TEST(ChariotTyre, AHoofsSlipRatioStaysWithinOneAWheelsDoesNot) {
  struct Case {
    float rim, ground, hoof, wheel;
  } cases[] = {
      {-10, 1, -1, -11},  // a hoof spun backwards over forward ground
      {10, -2, 1, 1.2f},  // rim faster than a ground moving back
      {5, 10, -0.5f, -0.5f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(hoofSlipRatio(c.rim, c.ground), c.hoof) << c.rim << " " << c.ground;
    EXPECT_FLOAT_EQ(slipRatio(c.rim, c.ground), c.wheel) << c.rim << " " << c.ground;
  }
}

TEST(ChariotTyre, ForcesVanishWithoutSlipAndShareTheCombinedSlip) {
  const Forces none = tyreForces(0, 0, longitudinalCurve(0, false), LATERAL);
  EXPECT_EQ(none.longitudinal, 0);
  EXPECT_EQ(none.lateral, 0);

  // Pure longitudinal slip drives without side force; the force stays below the curve's peak.
  const Forces drive = tyreForces(0.06f, 0, longitudinalCurve(0.06f, false), LATERAL);
  EXPECT_GT(drive.longitudinal, 0);
  EXPECT_LE(drive.longitudinal, LONGITUDINAL_DRIVE.peak);
  EXPECT_EQ(drive.lateral, 0);
  // Braking takes the brake set and pushes the other way.
  const Forces brake = tyreForces(-0.06f, 0, longitudinalCurve(-0.06f, false), LATERAL);
  EXPECT_LT(brake.longitudinal, 0);
  EXPECT_NE(-brake.longitudinal, drive.longitudinal);

  // The lateral force is odd in the slip angle; adding a slip angle takes longitudinal force away.
  const Forces left = tyreForces(0, 5, longitudinalCurve(0, false), LATERAL);
  const Forces right = tyreForces(0, -5, longitudinalCurve(0, false), LATERAL);
  EXPECT_GT(left.lateral, 0);
  EXPECT_FLOAT_EQ(right.lateral, -left.lateral);
  const Forces combined = tyreForces(0.06f, 10, longitudinalCurve(0.06f, false), LATERAL);
  EXPECT_LT(std::fabs(combined.longitudinal), std::fabs(drive.longitudinal));
}

TEST(ChariotTyre, SlipperyGroundGripsLess) {
  const eTyreCurve curve = longitudinalCurve(0.5f, true);
  EXPECT_FLOAT_EQ(curve.stiffness, LONGITUDINAL_DRIVE.stiffness * 1.4f);
  EXPECT_FLOAT_EQ(curve.shape, 1.385403f);
  EXPECT_FLOAT_EQ(curve.peak, LONGITUDINAL_DRIVE.peak * 0.6f);
  EXPECT_EQ(curve.curvature, LONGITUDINAL_DRIVE.curvature);
  const Forces dry = tyreForces(0, 8, longitudinalCurve(0, false), LATERAL);
  const Forces wet = tyreForces(0, 8, longitudinalCurve(0, true), SLIPPERY_LATERAL);
  EXPECT_LT(wet.lateral, dry.lateral);
}
}  // namespace
