/*
 * Turns wheel speeds into a slip ratio, picks a driving or braking curve by its sign, and
 * evaluates both curves at the combined slip before sharing the forces out by slip direction.
 */
#include "rides/chariotTyre.h"

#include <cmath>

namespace chariotTyre {
namespace {
constexpr float STILL_SPEED = 0.1f;
constexpr float TINY_SPEED = 0.001f;
}  // namespace

eTyreCurve longitudinalCurve(float slipRatio, bool slippery) {
  eTyreCurve c = slipRatio > 0 ? LONGITUDINAL_DRIVE : LONGITUDINAL_BRAKE;
  if (slippery) {
    c.stiffness *= SLIPPERY_STIFFNESS_FACTOR;
    c.shape = SLIPPERY_SHAPE;
    c.peak *= SLIPPERY_PEAK_FACTOR;
  }
  return c;
}

Forces tyreForces(float slipRatio, float slipAngleDegrees, const eTyreCurve& lon, const eTyreCurve& lat) {
  const float kn = slipRatio / SLIP_RATIO_SCALE;
  const float an = slipAngleDegrees / SLIP_ANGLE_SCALE;
  const float sigma = std::sqrt(kn * kn + an * an);
  const float x = lon.curvature / lon.stiffness * std::atan(lon.stiffness * sigma) + (1 - lon.curvature) * sigma;
  const float fx0 = lon.peak * std::sin(lon.shape * std::atan(lon.stiffness * x));
  const float y = (1 - lat.curvature) * sigma + lat.curvature / lat.stiffness * std::atan(lat.stiffness * sigma);
  const float fy0 = lat.peak * std::sin(lat.shape * std::atan(lat.stiffness * y));
  // Without slip the direction would be 0 / 0; both curve values are already 0 here.
  if (sigma == 0) return {fx0, fy0};
  return {kn / sigma * fx0, an / sigma * fy0};
}

float slipRatio(float r, float g) {
  if (std::fabs(r) < STILL_SPEED && std::fabs(g) < STILL_SPEED) return 0;
  // For forward speeds the divisor is the larger one: rim 5 over ground 10 gives -0.5, rim 10 over
  // ground 5 gives 0.5.
  if (r < g) return std::fabs(g) < TINY_SPEED ? 1 : (r - g) / g;
  return std::fabs(r) < TINY_SPEED ? 1 : (r - g) / r;
}
}  // namespace chariotTyre
