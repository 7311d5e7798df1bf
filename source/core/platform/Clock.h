#pragma once
// The microsecond clock of the level pipeline's timing, the network sessions and the navigation generator.
#include <chrono>
#include <cstdint>

inline int64_t getTimeMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
