#pragma once
// The gadgets' chances come from the engine's shared generator.
#include <cstdint>

#include "core/math/Random.h"

constexpr uint32_t GAME_RANDOM_MULTIPLIER = RANDOM_MULTIPLIER;
constexpr uint32_t GAME_RANDOM_INCREMENT = RANDOM_INCREMENT;

inline uint32_t& gameRandomState = randomState;

inline float randomFloat01() { return nextRandom(); }
