// A rigid body's state from a peer reaches the world only when every value is finite and within bounds; a refused
// state leaves the body as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/OdeWorld.h"

namespace {
TEST(BodyStates, OnlyFiniteBoundedStatesReachTheBody) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float INF = std::numeric_limits<float>::infinity();
  const eQuat turn{0, 0, 0.6f, 0.8f};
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
  dInitODE2(0);
  dWorldID world = dWorldCreate();
  for (const Case& c : cases) {
    dBodyID body = dBodyCreate(world);
    dBodySetPosition(body, 1, 2, 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(eOdeWorld::setBodyState(body, c.position, c.rotation, c.velocity, c.spin), c.taken) << c.what;
    const std::string out = testing::internal::GetCapturedStdout();
    const ePoint3 p = fromOde(dBodyGetPosition(body));
    if (c.taken) {
      EXPECT_EQ(p, c.position) << c.what;
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(p, (ePoint3{1, 2, 3})) << c.what;
      EXPECT_NE(out.find("WARNING: body state refused"), std::string::npos) << c.what;
    }
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(dBodyGetLinearVel(body)[k])) << c.what;
    dBodyDestroy(body);
  }
  dWorldDestroy(world);
  dCloseODE();
}
}  // namespace
