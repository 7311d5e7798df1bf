/*
 * Compiles the bend vertex program on a GL context and reads back the environment parameters that
 * initBendProgram() and setBend() leave there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/BendOSM.h"
#include "engine/render/DrawContext.h"
#include "render/RenderTestUtil.h"

namespace {
ePoint4 envParameter(int index) {
  ePoint4 p;
  glGetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, GLuint(index), &p.x);
  return p;
}
constexpr int ENV_AXIS = 17;
constexpr int ENV_RADIUS = 18;
constexpr int ENV_SINE = 15;
}  // namespace

class BendTest : public GLTest {};

TEST_F(BendTest, TheProgramCompilesAndTheBendNeverDividesByZero) {
  const std::string out = capturedStdout([] { initBendProgram(); });
  ASSERT_TRUE(isBendProgramAvailable()) << out;
  EXPECT_EQ(out, "");
  EXPECT_FLOAT_EQ(envParameter(ENV_SINE).y, -1.0f / 6);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  // The expected radius is height divided by angle, with the size of the angle kept between
  // MIN_BEND_ANGLE and pi/2: 100 / 0.5 gives 200, while 3 is cut to pi/2 and gives about 63.7.
  // Zero counts as positive, and a tiny negative angle keeps its sign.
  const struct {
    float angle;
    float radius;
  } cases[] = {
      {0, 100 / MIN_BEND_ANGLE},
      {-0.0000001f, -100 / MIN_BEND_ANGLE},
      {0.5f, 200},
      {3, 100 / (std::numbers::pi_v<float> / 2)},
      {-3, -100 / (std::numbers::pi_v<float> / 2)},
  };
  for (const auto& c : cases) {
    setBend(*ctx, c.angle, 0.3f, 100);
    const ePoint4 r = envParameter(ENV_RADIUS);
    EXPECT_FLOAT_EQ(r.z, c.radius) << c.angle;
    EXPECT_FLOAT_EQ(r.w, 1 / c.radius) << c.angle;
  }
  const ePoint4 axis = envParameter(ENV_AXIS);
  EXPECT_FLOAT_EQ(axis.x, std::cos(0.3f));
  EXPECT_FLOAT_EQ(axis.z, -std::sin(0.3f));
}
