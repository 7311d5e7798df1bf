#pragma once
// The game's random generator: a linear congruential generator shared by the gadgets that draw chances.
#include <cstdint>

constexpr uint32_t GAME_RANDOM_MULTIPLIER = 214013;
constexpr uint32_t GAME_RANDOM_INCREMENT = 2531011;

inline uint32_t gameRandomState = 0;

// The next value in [0, 1]: the new state divided by 2^32, rounded to a float.
inline float randomFloat01() {
  gameRandomState = gameRandomState * GAME_RANDOM_MULTIPLIER + GAME_RANDOM_INCREMENT;
  return float(double(gameRandomState) / 4294967296.0);
}
