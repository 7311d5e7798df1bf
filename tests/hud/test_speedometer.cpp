/*
 * Checks a dial whose pointer swings between -105 and 105 degrees, and its odometer.
 * onCountChanged turns the count's share of the maximum into a target angle, and the delay factor
 * sets how much of the way the pointer turns: 1 reaches the target in one call, 0 leaves it where
 * it is.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Random.h"
#include "engine/scene/Transform.h"
#include "hud/HudScene.h"
#include "ui/Speedometer.h"

namespace {
// The pointer's turn about -z in 1/65536 turns, from its local rotation.
float pointerAngle16(const eUISpeedometer& s) {
  const eQuat& q = s.pointer()->local().rot;
  // A turn by a about -z has z = -sin(a/2) and w = cos(a/2), hence the factor -2: a quarter turn
  // gives atan2 = -pi/4 and the result 16384.
  return -2 * std::atan2(q.z, q.w) * 65536 / (2 * 3.14159265f);
}
}  // namespace

using Speedometer = HudScene;

TEST_F(Speedometer, ThePointerTurnsItsShareOfTheWayWithinItsStops) {
  eRefPtr<eUISpeedometer> dial(new eUISpeedometer);
  dial->m_pointerDelayFactor = 1;
  dial->begin(hero.get(), nullptr);
  ASSERT_NE(dial->pointer(), nullptr);
  randomState = 1;
  dial->onCountChanged(0, 100, 0);  // no tremble below 30 percent
  EXPECT_EQ(dial->targetAngle(), int32_t(-105 * 182.04445f));
  EXPECT_NEAR(pointerAngle16(*dial), dial->targetAngle(), 2);
  for (int i = 0; i < 20; ++i) {
    dial->onCountChanged(500, 100, 0);  // pinned at full speed, the tremble only pulls back
    EXPECT_LE(dial->targetAngle(), int32_t(105 * 182.04445f));
    // The tremble takes off at most 0.2 of the 210 degree span, which is 42 degrees; the extra 1
    // allows for truncation to whole units.
    EXPECT_GE(dial->targetAngle(), int32_t(105 * 182.04445f) - int32_t(0.2f * 210 * 182.04445f) - 1);
  }
  // Without a maximum nothing moves.
  const int32_t before = dial->targetAngle();
  dial->onCountChanged(10, 0, 0);
  EXPECT_EQ(dial->targetAngle(), before);
  dial->end();
}

TEST_F(Speedometer, ADelayOfZeroNeverMovesThePointer) {
  eRefPtr<eUISpeedometer> dial(new eUISpeedometer);
  dial->m_pointerDelayFactor = -3;  // clamped to 0
  dial->begin(hero.get(), nullptr);
  dial->onCountChanged(20, 100, 0);
  EXPECT_FLOAT_EQ(dial->m_pointerDelayFactor, 0);
  EXPECT_NEAR(pointerAngle16(*dial), 0, 1e-3f);
  dial->end();
}

TEST_F(Speedometer, TheOdometerTakesOnlyFourDigitValues) {
  eRefPtr<eUISpeedometer> dial(new eUISpeedometer);
  dial->begin(hero.get(), nullptr);
  // Values outside the range are ignored, not clamped: 42 survives both 10000 and -1.
  for (int n : {42, 10000, -1}) dial->setCounter(n);
  EXPECT_EQ(dial->counter(), 42);
  dial->setCounter(9999);
  EXPECT_EQ(dial->counter(), 9999);
  dial->end();
}
