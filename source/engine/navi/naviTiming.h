#pragma once
// The clock of the generation's progress line and its per-step time totals.
#include <cstdint>

#include "core/platform/Clock.h"

// Adds the time f takes to the total.
template <typename F>
void timed(int64_t& total, F f) {
  const int64_t started = getTimeMicroseconds();
  f();
  total += getTimeMicroseconds() - started;
}
