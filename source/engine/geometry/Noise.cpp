/*
 * Computes smooth gradient noise in three dimensions from tables that initNoise fills on first
 * use. noise3 splits each coordinate into a lattice cell and a fraction, hashes the eight cell
 * corners through the permutation p, and blends the corner gradients' dot products. The generator
 * starts from a fixed state, so every run gives the same noise, and changing the order of the
 * draws changes the pattern.
 */
#include "engine/geometry/Noise.h"

#include <cstdint>

namespace {
constexpr int B = NOISE_PERIOD;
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

int noiseRandom() {
  tables.state = tables.state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
  return int((tables.state >> 16) & 0x7fff);
}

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
  // The offset keeps t non-negative for coordinates down to -4096, where the cast rounds down:
  // -0.25 gives t = 4095.75, whole 4095 and r0 0.75.
  float t = c + COORDINATE_OFFSET;
  // Casting a float outside the int range is undefined, so such values and NaN take cell 0.
  int whole = t > -2147483648.0f && t < 2147483648.0f ? int(t) : 0;
  Axis a;
  // The mask wraps correctly only while B is a power of two.
  a.b0 = whole & (B - 1);
  a.b1 = (a.b0 + 1) & (B - 1);
  a.r0 = t - float(whole);
  a.r1 = a.r0 - 1;
  return a;
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease; 0.25 gives 0.15625.
float sCurve(float t) { return t * t * (3 - 2 * t); }
float lerp(float t, float a, float b) { return a + t * (b - a); }
float at3(const float* q, float rx, float ry, float rz) { return rx * q[0] + ry * q[1] + rz * q[2]; }
}  // namespace

void initNoise() {
  if (tables.ready) return;
  tables.ready = true;
  tables.state = 0;
  for (int i = 0; i < B; ++i) {
    tables.p[i] = i;
    tables.g1[i] = randomGradient();
    for (float& g : tables.g2[i]) g = randomGradient();
    normalizeN(tables.g2[i], 2);
    for (float& g : tables.g3[i]) g = randomGradient();
    normalizeN(tables.g3[i], 3);
  }
  // Swapping entries keeps p a permutation of 0 to B - 1.
  for (int i = B - 1; i > 0; --i) {
    int k = noiseRandom() % B;
    int swap = tables.p[i];
    tables.p[i] = tables.p[k];
    tables.p[k] = swap;
  }
  // Repeating the start lets noise3 add a cell number to a table value, at most 2B - 2, without
  // wrapping again.
  for (int i = 0; i < B + 2; ++i) {
    tables.p[B + i] = tables.p[i];
    tables.g1[B + i] = tables.g1[i];
    for (int k = 0; k < 2; ++k) tables.g2[B + i][k] = tables.g2[i][k];
    for (int k = 0; k < 3; ++k) tables.g3[B + i][k] = tables.g3[i][k];
  }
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
  float c = lerp(sy, a, b);
  u = at3(g[b00 + z.b1], x.r0, y.r0, z.r1);
  v = at3(g[b10 + z.b1], x.r1, y.r0, z.r1);
  a = lerp(sx, u, v);
  u = at3(g[b01 + z.b1], x.r0, y.r1, z.r1);
  v = at3(g[b11 + z.b1], x.r1, y.r1, z.r1);
  b = lerp(sx, u, v);
  float d = lerp(sy, a, b);
  // At whole-number coordinates the fractions and blend weights are 0, so the result is 0.
  return lerp(sz, c, d);
}
