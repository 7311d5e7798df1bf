#pragma once
// The engine's shared random generator: one linear congruential state for every caller.
#include <cstdint>

constexpr uint32_t RANDOM_MULTIPLIER = 214013;
constexpr uint32_t RANDOM_INCREMENT = 2531011;

inline uint32_t randomState = 0;

// The next value in [0, 1): the new state divided by 2^32.
inline float nextRandom() {
  randomState = randomState * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
  float value = float(double(randomState) / 4294967296.0);
  return value < 1.0f ? value : 0x1.fffffep-1f;
}
