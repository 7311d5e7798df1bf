#pragma once
// What the subsystems count and time during a frame for the statistics overlay, which reads and zeroes it every
// frame; counts wrap rather than overflow.
#include <chrono>
#include <cstdint>

struct eFrameCounters {
  // The script system.
  uint32_t stateEnters = 0;
  uint32_t propertyLookups = 0;
  uint32_t nameTestsEqual = 0;  // name comparisons of the script runtime, by their answer
  uint32_t nameTestsUnequal = 0;
  uint32_t messagesSent = 0;
  // The collision code.
  uint32_t colliderWalks = 0;     // traverseColliders calls
  uint32_t collidersVisited = 0;  // list entries those walks gave to the action
  uint32_t meshTests = 0;         // meshes whose box tree a query walked
  uint32_t cylNodeTests = 0;
  uint32_t sphNodeTests = 0;
  uint32_t boxCoordSwaps = 0;     // entries the broad phase's moving box ends passed
  uint32_t tracerLinesShown = 0;  // tracer statistics lines written on screen
  // Seconds spent in the actors' updates (the hero's included), in the hero's and in the camera controllers'.
  float actorSeconds = 0;
  float heroSeconds = 0;
  float cameraSeconds = 0;
};

inline eFrameCounters frameCounters;

// Counts a name comparison by its answer and passes the answer on.
inline bool countNameTest(bool equal) {
  ++(equal ? frameCounters.nameTestsEqual : frameCounters.nameTestsUnequal);
  return equal;
}

// Adds the seconds from its construction to its end to a counter.
class eFrameTimer {
 public:
  explicit eFrameTimer(float& seconds) : m_seconds(seconds), m_start(std::chrono::steady_clock::now()) {}
  eFrameTimer(const eFrameTimer&) = delete;
  eFrameTimer& operator=(const eFrameTimer&) = delete;
  ~eFrameTimer() {
    m_seconds += std::chrono::duration<float>(std::chrono::steady_clock::now() - m_start).count();
  }

 private:
  float& m_seconds;
  std::chrono::steady_clock::time_point m_start;
};
