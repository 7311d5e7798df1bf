#pragma once
// Procedural functions: gradient noise in one to three dimensions with its bias, gain and turbulence on a
// lattice that repeats every NOISE_PERIOD units, an integer-hash value noise, and the particle curve helpers.
#include <cstdint>

#include "core/math/Maths.h"

constexpr int NOISE_PERIOD = 4;
// The table of the electricity effect's summed value noise.
constexpr int ELECTRICITY_NOISE_SIZE = 256;

// Builds the tables on the first call; later calls return at once.
void initNoise();
// The noise's own generator: 15 bits per draw.
int noiseRandom();
void setNoiseSeed(uint32_t seed);

// Roughly in [-1, 1]; 0 at every lattice point.
float noise1(float x);
float noise2(const ePoint2& p);
float noise3(const ePoint3& p);
// 0 dimensions give 0; 1 and 2 use the leading coordinates; any other count the three.
float noiseByDimension(const ePoint3& p, int dims);
// The octaves freq, freq / 2, ... down to 1 of |noise3|, each divided by its frequency.
float noiseTurbulence(const ePoint3& p, float freq);
float noiseBias(float t, float b);
float noiseGain(float t, float g);
int noisePermutation(int i);
// The gradient tables, for inspection.
float noiseGradient1(int i);
const float* noiseGradient2(int i);
const float* noiseGradient3(int i);
void normalize2(float* v);
void normalize3(float* v);

// A straight piece of a curve from a to b with the area below it.
struct LinearSegment {
  void set(const ePoint2& a, const ePoint2& b);
  float valueAt(float x) const { return slope * x + intercept; }
  float totalArea() const { return area; }
  float areaTo(float x) const;
  void setAreaOffset(float offset) { areaOffset = offset; }

  float slope = 0;
  float intercept = 0;
  float x0 = 0;
  float x1 = 0;
  float x0Squared = 0;
  float area = 0;
  float areaOffset = 0;
};

// Linear look-up in a table of n + 1 entries at x in [0, 1).
float sampleTableLerp(const float* table, int n, float x);

// In [-1, 1]; the same for every n with the same hash.
float valueNoise(int32_t n);
// The last cell and fraction smoothValueNoise looked at.
struct eValueNoiseRecord {
  int32_t cell = 0;
  float fraction = 0;
};
float smoothValueNoise(eValueNoiseRecord& record, float x);
constexpr int ELECTRICITY_OCTAVES = 6;
// The electricity effect's noise: ELECTRICITY_OCTAVES octaves of smoothValueNoise at x, the frequency doubling
// from 1 and the amplitude starting at 1 and falling by ELECTRICITY_OCTAVE_FALLOFF each.
constexpr float ELECTRICITY_OCTAVE_FALLOFF = 0.6f;
float electricityNoise(float x);
// Entry i becomes electricityNoise(i).
void fillElectricityNoiseTable();
// The electricity effect's table: entry i holds electricityNoise(i) once it is filled.
float* electricityNoiseTable();
// The table entry of trunc(x), wrapped into the table for any x.
float electricityNoiseAt(float x);
