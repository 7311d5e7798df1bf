#pragma once
// The clock of the generation's progress line and its per-step time totals.
#include <chrono>
#include <cstdint>

inline int64_t getTimeMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Adds the time f takes to the total.
template <typename F>
void timed(int64_t& total, F f) {
  const int64_t started = getTimeMicroseconds();
  f();
  total += getTimeMicroseconds() - started;
}
