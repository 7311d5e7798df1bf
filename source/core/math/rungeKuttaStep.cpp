/*
 * Advances a small state by sampling its derivative four times, each trial starting from the
 * unchanged input state, and writes the state only at the end.
 */
#include "core/math/rungeKuttaStep.h"

#include "core/platform/Log.h"

void rungeKuttaStep(float* state, void* context, eDerivativeFn derivative, float h, int32_t n) {
  // The work arrays have fixed room, so the count is checked before anything is written to them.
  if (n < 0 || n > RUNGE_KUTTA_MAX_VALUES)
    eLogf_Error("rungeKuttaStep: %d values (RUNGE_KUTTA_MAX_VALUES %d).", n, RUNGE_KUTTA_MAX_VALUES);
  float trial[RUNGE_KUTTA_MAX_VALUES];
  float k1[RUNGE_KUTTA_MAX_VALUES], k2[RUNGE_KUTTA_MAX_VALUES], k3[RUNGE_KUTTA_MAX_VALUES], k4[RUNGE_KUTTA_MAX_VALUES];
  const float half = h * 0.5f;
  derivative(k1, state, 0.0f, context);
  for (int i = 0; i < n; ++i) trial[i] = state[i] + half * k1[i];
  derivative(k2, trial, half, context);
  for (int i = 0; i < n; ++i) trial[i] = state[i] + half * k2[i];
  derivative(k3, trial, half, context);
  for (int i = 0; i < n; ++i) trial[i] = state[i] + h * k3[i];
  derivative(k4, trial, h, context);
  for (int i = 0; i < n; ++i) {
    // For x' = x with x = 1 and h = 1 the slopes are 1, 1.5, 1.75 and 2.75, so k is about 1.708
    // and x becomes 2.708.
    const float k = (2 * k2[i] + k1[i] + 2 * k3[i] + k4[i]) / 6;
    state[i] = state[i] + h * k;
  }
}
