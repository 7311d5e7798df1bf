/*
 * Produces repeatable noise in two ways. Gradient noise in one to three dimensions reads
 * permutation and gradient tables, which are filled once on first use from a small random
 * generator. Value noise hashes whole numbers and needs no table; the electricity noise adds
 * octaves of it, and its lookup table has to be filled explicitly before it is read. Generator
 * state and tables are globals that callers share.
 */
#include "engine/render/Noise.h"

#include <cmath>

namespace {
// Must be a power of two, because masking with B - 1 stands in for the remainder.
constexpr int B = NOISE_PERIOD;
// A permutation value plus a cell index, both below B, reaches at most 2B - 2, so the doubled
// tables need no second mask.
constexpr int TABLE_SIZE = B + B + 2;
constexpr float COORDINATE_OFFSET = 4096;
constexpr uint32_t RANDOM_MULTIPLIER = 214013;
constexpr uint32_t RANDOM_INCREMENT = 2531011;

struct NoiseTables {
  int p[TABLE_SIZE];
  float g1[TABLE_SIZE];
  float g2[TABLE_SIZE][2];
  float g3[TABLE_SIZE][3];
  uint32_t state = 0;
  bool ready = false;
} tables;

float electricityTable[ELECTRICITY_NOISE_SIZE];

float randomGradient() { return float(noiseRandom() % (B + B) - B) * 0.25f; }

void normalizeN(float* v, int n) {
  float s = 0;
  for (int i = 0; i < n; ++i) s += v[i] * v[i];
  s = sqrtFloat(s);
  for (int i = 0; i < n; ++i) v[i] = v[i] / s;
}

struct Axis {
  int b0, b1;
  float r0, r1;
};

Axis setup(float c) {
  float t = c + COORDINATE_OFFSET;
  // Converting a float outside the int range is undefined, so such values, and NaN, use 0.
  int whole = t > -2147483648.0f && t < 2147483648.0f ? int(t) : 0;
  Axis a;
  a.b0 = whole & (B - 1);
  // The wrap makes the last cell border on the first, so the noise repeats.
  a.b1 = (a.b0 + 1) & (B - 1);
  a.r0 = t - float(whole);
  a.r1 = a.r0 - 1;
  return a;
}

// Rises from 0 to 1 with zero slope at both ends, so neighbouring cells join smoothly; 0.25 gives
// 0.15625.
float sCurve(float t) { return t * t * (3 - 2 * t); }
float lerp(float t, float a, float b) { return a + t * (b - a); }
float at2(const float* q, float rx, float ry) { return rx * q[0] + ry * q[1]; }
float at3(const float* q, float rx, float ry, float rz) { return rx * q[0] + ry * q[1] + rz * q[2]; }
}  // namespace

int noiseRandom() {
  // Relies on unsigned wrap-around. The result, 0 to 32767, comes from the upper bits because the
  // low bits of such a generator repeat quickly.
  tables.state = tables.state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
  return int((tables.state >> 16) & 0x7fff);
}

void setNoiseSeed(uint32_t seed) { tables.state = seed; }

void normalize2(float* v) { normalizeN(v, 2); }
void normalize3(float* v) { normalizeN(v, 3); }

void initNoise() {
  if (tables.ready) return;
  tables.ready = true;
  // The fixed seed gives the same tables in each run, provided the order of the draws below stays
  // the same. It also replaces a seed set before the first noise call.
  setNoiseSeed(0);
  for (int i = 0; i < B; ++i) {
    tables.p[i] = i;
    tables.g1[i] = randomGradient();
    for (float& g : tables.g2[i]) g = randomGradient();
    normalize2(tables.g2[i]);
    for (float& g : tables.g3[i]) g = randomGradient();
    normalize3(tables.g3[i]);
  }
  // Swapping entries keeps p a permutation of 0 to B - 1.
  for (int i = B - 1; i > 0; --i) {
    int k = noiseRandom() % B;
    int swap = tables.p[i];
    tables.p[i] = tables.p[k];
    tables.p[k] = swap;
  }
  for (int i = 0; i < B + 2; ++i) {
    tables.p[B + i] = tables.p[i];
    tables.g1[B + i] = tables.g1[i];
    for (int k = 0; k < 2; ++k) tables.g2[B + i][k] = tables.g2[i][k];
    for (int k = 0; k < 3; ++k) tables.g3[B + i][k] = tables.g3[i][k];
  }
}

int noisePermutation(int i) {
  initNoise();
  return tables.p[i & (B - 1)];
}
float noiseGradient1(int i) {
  initNoise();
  // Unlike noisePermutation, the gradient readers do not mask i: it must lie from 0 to 2B + 1.
  return tables.g1[i];
}
const float* noiseGradient2(int i) {
  initNoise();
  return tables.g2[i];
}
const float* noiseGradient3(int i) {
  initNoise();
  return tables.g3[i];
}

float noise1(float x) {
  initNoise();
  Axis a = setup(x);
  // Each end contributes its gradient times the distance from it, so the noise is 0 at whole
  // coordinates.
  float u = a.r0 * tables.g1[tables.p[a.b0]];
  float v = a.r1 * tables.g1[tables.p[a.b1]];
  return lerp(sCurve(a.r0), u, v);
}

float noise2(const ePoint2& p) {
  initNoise();
  Axis x = setup(p.x);
  Axis y = setup(p.y);
  const int* P = tables.p;
  int i = P[x.b0];
  int j = P[x.b1];
  // Chained lookups give each corner of the cell its own gradient index; the first digit stands
  // for x, the second for y.
  int b00 = P[i + y.b0];
  int b10 = P[j + y.b0];
  int b01 = P[i + y.b1];
  int b11 = P[j + y.b1];
  float sx = sCurve(x.r0);
  float sy = sCurve(y.r0);
  const auto& g = tables.g2;
  float a = lerp(sx, at2(g[b00], x.r0, y.r0), at2(g[b10], x.r1, y.r0));
  float b = lerp(sx, at2(g[b01], x.r0, y.r1), at2(g[b11], x.r1, y.r1));
  return lerp(sy, a, b);
}

float noise3(const ePoint3& p) {
  initNoise();
  Axis x = setup(p.x);
  Axis y = setup(p.y);
  Axis z = setup(p.z);
  const int* P = tables.p;
  int i = P[x.b0];
  int j = P[x.b1];
  int b00 = P[i + y.b0];
  int b10 = P[j + y.b0];
  int b01 = P[i + y.b1];
  int b11 = P[j + y.b1];
  float sx = sCurve(x.r0);
  float sy = sCurve(y.r0);
  float sz = sCurve(z.r0);
  const auto& g = tables.g3;
  float u = at3(g[b00 + z.b0], x.r0, y.r0, z.r0);
  float v = at3(g[b10 + z.b0], x.r1, y.r0, z.r0);
  float a = lerp(sx, u, v);
  u = at3(g[b01 + z.b0], x.r0, y.r1, z.r0);
  v = at3(g[b11 + z.b0], x.r1, y.r1, z.r0);
  float b = lerp(sx, u, v);
  // c is the blend over the face at z.b0; d below is the one at z.b1, and z mixes the two.
  float c = lerp(sy, a, b);
  u = at3(g[b00 + z.b1], x.r0, y.r0, z.r1);
  v = at3(g[b10 + z.b1], x.r1, y.r0, z.r1);
  a = lerp(sx, u, v);
  u = at3(g[b01 + z.b1], x.r0, y.r1, z.r1);
  v = at3(g[b11 + z.b1], x.r1, y.r1, z.r1);
  b = lerp(sx, u, v);
  float d = lerp(sy, a, b);
  return lerp(sz, c, d);
}

float noiseByDimension(const ePoint3& p, int dims) {
  switch (dims) {
    case 0: return 0;
    case 1: return noise1(p.x);
    case 2: return noise2({p.x, p.y});
    // Any count other than 0, 1 or 2 uses all three coordinates.
    default: return noise3(p);
  }
}

float noiseTurbulence(const ePoint3& p, float freq) {
  float sum = 0;
  // Halves the frequency down to 1, weighting each octave by its inverse: freq 4 adds octaves 4, 2
  // and 1 with weights 1/4, 1/2 and 1. Below 1 the sum is 0.
  for (; freq >= 1; freq *= 0.5f) sum += std::fabs(noise3({freq * p.x, freq * p.y, freq * p.z})) / freq;
  return sum;
}

// Bends the curve so that t = 0.5 gives b, while b = 0.5 leaves t unchanged. b must lie between 0
// and 1.
float noiseBias(float t, float b) { return std::pow(t, std::log(b) / std::log(0.5f)); }

float noiseGain(float t, float g) {
  if (t < 0.001f) return 0;
  if (t > 0.999f) return 1;
  // The two halves mirror each other around 0.5. With g = 0.75 the exponent is 2, so t = 0.25
  // gives 0.125 and t = 0.75 gives 0.875.
  const float p = std::log(1 - g) / std::log(0.5f);
  if (t < 0.5f) return std::pow(2 * t, p) * 0.5f;
  return 1 - std::pow(2 * (1 - t), p) * 0.5f;
}

void LinearSegment::set(const ePoint2& a, const ePoint2& b) {
  x0 = a.x;
  x0Squared = a.x * a.x;
  x1 = b.x;
  slope = (b.y - a.y) / (b.x - a.x);
  intercept = a.y - slope * a.x;
  area = (x1 * x1 - x0Squared) * slope * 0.5f + intercept * (x1 - x0);
  areaOffset = 0;
}

float LinearSegment::areaTo(float x) const {
  // Integral of the line from x0 to x plus the offset; at x1 with a zero offset it equals area.
  return (x * x - x0Squared) * slope * 0.5f + (x - x0) * intercept + areaOffset;
}

float sampleTableLerp(const float* table, int n, float x) {
  const float a = float(n) * x;
  const int i = int(a);
  const float f = a - float(i);
  // Reads one entry beyond i, so for x from 0 to just under 1 the table needs n + 1 entries. With
  // n = 4, x = 0.375 lands halfway between entries 1 and 2.
  return (1 - f) * table[i] + f * table[i + 1];
}

float valueNoise(int32_t n) {
  uint32_t u = uint32_t(n);
  u ^= u << 13;
  // The unsigned products wrap by design; the mask leaves 31 bits, which the next line maps onto 1
  // down to -1.
  const uint32_t k = ((u * u * 15731u + 789221u) * u - 771171059u) & 0x7fffffffu;
  return 1.0f - float(k) * (1.0f / 1073741824.0f);
}

namespace {
// trunc(x); 0 beyond the range of 32-bit integers.
int32_t truncated(float x) { return x > -2147483648.0f && x < 2147483648.0f ? int32_t(x) : 0; }
}  // namespace

float smoothValueNoise(eValueNoiseRecord& record, float x) {
  const int32_t a = truncated(x);
  const float f = x - float(a);
  record.cell = a;
  record.fraction = f;
  // Each end is smoothed with its neighbours by weights 1/4, 1/2, 1/4 before the blend; x = 2.5
  // mixes the smoothed values at 2 and 3 equally.
  const float s0 = 0.25f * valueNoise(a - 1) + 0.5f * valueNoise(a) + 0.25f * valueNoise(a + 1);
  const float s1 = 0.25f * valueNoise(a) + 0.5f * valueNoise(a + 1) + 0.25f * valueNoise(a + 2);
  return (1 - f) * s0 + f * s1;
}

float electricityNoise(float x) {
  eValueNoiseRecord record;
  float sum = 0, amplitude = 1, frequency = 1;
  for (int octave = 0; octave < ELECTRICITY_OCTAVES; ++octave) {
    sum += amplitude * smoothValueNoise(record, frequency * x);
    // Each octave doubles the frequency and scales the amplitude by the falloff.
    amplitude *= ELECTRICITY_OCTAVE_FALLOFF;
    frequency *= 2;
  }
  return sum;
}

void fillElectricityNoiseTable() {
  for (int i = 0; i < ELECTRICITY_NOISE_SIZE; ++i) electricityTable[i] = electricityNoise(float(i));
}

float* electricityNoiseTable() { return electricityTable; }

float electricityNoiseAt(float x) {
  // The fraction is dropped, without interpolation. A negative remainder is moved up by the table
  // size, so -1 reads the last entry.
  const int i = truncated(x) % ELECTRICITY_NOISE_SIZE;
  return electricityTable[i < 0 ? i + ELECTRICITY_NOISE_SIZE : i];
}
