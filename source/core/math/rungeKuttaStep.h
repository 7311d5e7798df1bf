#pragma once
// One classic fourth-order Runge-Kutta step over a short state of floats.
#include <cstdint>

// The longest state a step advances.
constexpr int32_t RUNGE_KUTTA_MAX_VALUES = 7;

// Writes the time derivative of the state into out.
using eDerivativeFn = void (*)(float* out, const float* state, float time, void* context);

// Advances the n values of state by h; the derivative is called four times, at times 0, h/2, h/2 and h. A count
// outside 0 .. RUNGE_KUTTA_MAX_VALUES is fatal.
void rungeKuttaStep(float* state, void* context, eDerivativeFn derivative, float h, int32_t n);
