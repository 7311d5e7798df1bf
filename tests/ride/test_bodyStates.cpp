// A rigid body's state from a peer reaches the world only when every value is finite and within bounds.
#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/OdeWorld.h"

namespace {
TEST(BodyStates, OnlyFiniteBoundedStatesReachTheBody) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float INF = std::numeric_limits<float>::infinity();
  // A unit quaternion, as 0.36 + 0.64 = 1, so the rotation passes in each case that spoils
  // something else.
  const eQuat turn{0, 0, 0.6f, 0.8f};
  // Each refused case spoils a single value and keeps the others valid, so a failure points at one
  // check. The bounds are tried at twice the limit, once in a position and once, with a minus
  // sign, in a velocity.
  struct Case {
    const char* what;
    ePoint3 position;
    eQuat rotation;
    ePoint3 velocity, spin;
    bool taken;
  } cases[] = {
      {"sane", {100, -200, 50}, turn, {3, 0, 0}, {0, 0, 1}, true},
      {"NaN position", {NaN, 0, 0}, turn, {0, 0, 0}, {0, 0, 0}, false},
      {"infinite velocity", {0, 0, 0}, turn, {0, INF, 0}, {0, 0, 0}, false},
      {"NaN spin", {0, 0, 0}, turn, {0, 0, 0}, {0, 0, NaN}, false},
      {"far away", {0, 0, 2 * ODE_MAX_SANE_COORDINATE}, turn, {0, 0, 0}, {0, 0, 0}, false},
      {"too fast", {0, 0, 0}, turn, {-2 * ODE_MAX_SANE_COORDINATE, 0, 0}, {0, 0, 0}, false},
      {"zero rotation", {0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, {0, 0, 0}, false},
      {"NaN rotation", {0, 0, 0}, {NaN, 0, 0, 1}, {0, 0, 0}, {0, 0, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eOdeWorld::isSaneState(c.position, c.rotation, c.velocity, c.spin), c.taken) << c.what;
}
}  // namespace
