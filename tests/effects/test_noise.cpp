/*
 * Checks the noise functions against fixed tables, against properties such as zeros at whole
 * numbers and repetition, and against sums worked out by hand. The gradient noise reads tables
 * filled by initNoise, while the value noise is computed from an integer. The electricity table
 * and the linear segments are small look-up helpers tested beside them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Noise.h"

TEST(Noise, TablesAtSeedZero) {
  initNoise();
  const float g1[] = {0.5f, 0.25f, 0.5f, 0.25f};
  const int p[] = {0, 3, 1, 2};
  for (int i = 0; i < NOISE_PERIOD; ++i) {
    EXPECT_EQ(noiseGradient1(i), g1[i]) << i;
    EXPECT_EQ(noisePermutation(i), p[i]) << i;
    EXPECT_EQ(noisePermutation(i + NOISE_PERIOD), p[i]) << "the index is masked";
    const float* g2 = noiseGradient2(i);
    const float* g3 = noiseGradient3(i);
    EXPECT_NEAR(g2[0] * g2[0] + g2[1] * g2[1], 1, 1e-6f);
    EXPECT_NEAR(g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2], 1, 1e-6f);
  }
  // Entries 8 and 9 repeat 0 and 1.
  EXPECT_EQ(noiseGradient1(8), noiseGradient1(0));
  EXPECT_EQ(noiseGradient1(9), noiseGradient1(1));
}

TEST(Noise, VanishesAtLatticePointsAndRepeatsEveryPeriod) {
  for (float x : {0.0f, 1.0f, 3.0f, -2.0f, -7.0f}) {
    EXPECT_EQ(noise1(x), 0) << x;
    EXPECT_EQ(noise2({x, 2}), 0) << x;
    EXPECT_EQ(noise3({x, 2, -1}), 0) << x;
  }
  // No coordinate is a whole number, so the values compared below are not trivially 0.
  const ePoint3 p{0.3f, 1.7f, 2.2f};
  EXPECT_NE(noise1(p.x), 0);
  EXPECT_FLOAT_EQ(noise1(p.x + NOISE_PERIOD), noise1(p.x));
  EXPECT_FLOAT_EQ(noise2({p.x, p.y + NOISE_PERIOD}), noise2({p.x, p.y}));
  EXPECT_FLOAT_EQ(noise3({p.x + NOISE_PERIOD, p.y, p.z}), noise3(p));
  EXPECT_EQ(noiseByDimension(p, 0), 0);
  EXPECT_EQ(noiseByDimension(p, 1), noise1(p.x));
  EXPECT_EQ(noiseByDimension(p, 2), noise2({p.x, p.y}));
  // A dimension above 3 falls back to the three-dimensional noise, while 0 gives 0.
  EXPECT_EQ(noiseByDimension(p, 7), noise3(p));
}

TEST(Noise, TurbulenceBiasAndGain) {
  const ePoint3 p{0.3f, 0.6f, 0.9f};
  float sum = 0;
  // Each octave is weighted by the inverse of its frequency, halving from 8 down to 1. A starting
  // frequency of 0.5 is already below 1, so no octave is added.
  for (float f : {8.0f, 4.0f, 2.0f, 1.0f}) sum += std::fabs(noise3({f * p.x, f * p.y, f * p.z})) / f;
  EXPECT_FLOAT_EQ(noiseTurbulence(p, 8), sum);
  EXPECT_EQ(noiseTurbulence(p, 0.5f), 0);
  for (float g : {0.1f, 0.5f, 0.9f}) EXPECT_FLOAT_EQ(noiseGain(0.5f, g), 0.5f);
  EXPECT_EQ(noiseGain(0.0005f, 0.3f), 0);
  EXPECT_EQ(noiseGain(0.9995f, 0.3f), 1);
  EXPECT_FLOAT_EQ(noiseBias(0.25f, 0.5f), 0.25f);
}

TEST(Noise, ValueNoiseStaysInRangeAndTheTableWrapsBothWays) {
  for (int n = -1000; n < 1000; n += 7) {
    const float v = valueNoise(n);
    EXPECT_GE(v, -1);
    EXPECT_LE(v, 1);
  }
  eValueNoiseRecord record;
  const float s = smoothValueNoise(record, 3.25f);
  EXPECT_EQ(record.cell, 3);
  EXPECT_FLOAT_EQ(record.fraction, 0.25f);
  // The position 3.25 blends the smoothed values of cells 3 and 4 by 0.75 and 0.25; smoothing
  // weighs a cell by a half and its two neighbours by a quarter.
  EXPECT_FLOAT_EQ(s, 0.75f * (0.25f * valueNoise(2) + 0.5f * valueNoise(3) + 0.25f * valueNoise(4)) +
                         0.25f * (0.25f * valueNoise(3) + 0.5f * valueNoise(4) + 0.25f * valueNoise(5)));
  float* table = electricityNoiseTable();
  // Each entry holds its own index, so a look-up returns the index it used. Negative positions
  // wrap too: -257 + 512 = 255.
  for (int i = 0; i < ELECTRICITY_NOISE_SIZE; ++i) table[i] = float(i);
  EXPECT_EQ(electricityNoiseAt(3.7f), 3);
  EXPECT_EQ(electricityNoiseAt(256 + 5), 5);
  EXPECT_EQ(electricityNoiseAt(-1), 255);
  EXPECT_EQ(electricityNoiseAt(-257), 255);
}

TEST(Noise, LinearSegmentAreasAndTableLookUp) {
  LinearSegment s;
  s.set({1, 1}, {3, 5});
  EXPECT_FLOAT_EQ(s.valueAt(2), 3);
  // The area under the line is the mean height times the width: (1 + 5) / 2 * 2 = 6 in total, and
  // (1 + 3) / 2 * 1 = 2 up to x = 2. The offset is added on top, so the end gives 10 + 6 = 16.
  EXPECT_FLOAT_EQ(s.totalArea(), 6);
  EXPECT_FLOAT_EQ(s.areaTo(2), 2);
  s.setAreaOffset(10);
  EXPECT_FLOAT_EQ(s.areaTo(3), 16);
  const float table[] = {0, 10, 30};
  // The 2 is the last index, not the count: 0.75 * 2 = 1.5 lies halfway between 10 and 30.
  EXPECT_FLOAT_EQ(sampleTableLerp(table, 2, 0.75f), 20);
}
