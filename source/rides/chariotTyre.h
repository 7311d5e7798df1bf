#pragma once
// The combined-slip tyre law of the chariot: slip ratio and slip angle, normalised and combined into one slip
// magnitude, become a longitudinal and a lateral force through sine-arctangent curves.

struct eTyreCurve {
  float stiffness;  // B
  float shape;      // C
  float peak;       // D
  float curvature;  // E
};

namespace chariotTyre {
inline constexpr eTyreCurve LONGITUDINAL_DRIVE{24.263565f, 1.2594573f, 3527.1965f, -3.6f};
inline constexpr eTyreCurve LONGITUDINAL_BRAKE{25.39535f, 1.2594573f, 3277.1965f, 0.1f};
inline constexpr eTyreCurve LATERAL{0.265f, 1.3149618f, 3063.11f, -1.6f};
inline constexpr eTyreCurve SLIPPERY_LATERAL{0.5035f, 1.6108282f, 306.311f, -1.6f};
inline constexpr float SLIPPERY_STIFFNESS_FACTOR = 1.4f;
inline constexpr float SLIPPERY_SHAPE = 1.385403f;
inline constexpr float SLIPPERY_PEAK_FACTOR = 0.6f;
inline constexpr float SLIP_RATIO_SCALE = 0.06f;
inline constexpr float SLIP_ANGLE_SCALE = 10;  // degrees

struct Forces {
  float longitudinal;
  float lateral;
};

// The longitudinal curve for a slip ratio: the drive set above 0, the brake set otherwise.
eTyreCurve longitudinalCurve(float slipRatio, bool slippery);
Forces tyreForces(float slipRatio, float slipAngleDegrees, const eTyreCurve& longitudinal, const eTyreCurve& lateral);
// Of a rolling element with its rim speed and its ground speed along its heading.
float slipRatio(float rimSpeed, float groundSpeed);
// A hoof's slip ratio, limited to [-1, 1] (a chariot wheel's is not).
inline float hoofSlipRatio(float rimSpeed, float groundSpeed) {
  const float k = slipRatio(rimSpeed, groundSpeed);
  return k < -1 ? -1 : k > 1 ? 1 : k;
}
}  // namespace chariotTyre
