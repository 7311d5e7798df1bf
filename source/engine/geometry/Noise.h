#pragma once
// Three-dimensional gradient noise on a lattice that repeats every NOISE_PERIOD units along each axis.
#include "core/math/Maths.h"

constexpr int NOISE_PERIOD = 4;

// Builds the tables on the first call; later calls return at once.
void initNoise();
// Roughly in [-1, 1]; 0 at every lattice point.
float noise3(const ePoint3& p);
