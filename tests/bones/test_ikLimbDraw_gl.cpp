#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/model/IKLimb.h"
#include "engine/render/DrawContext.h"
#include "port/gl/GL.h"
#include "port/gl/TestContext.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb pixelAt(int x, int y) {
  uint8_t p[4];
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

bool near(const Rgb& a, const Rgb& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 3) return false;
  return true;
}

// One world unit per pixel, the limb's shoulder at the window's centre.
TEST(IKLimbNodeDraw, BonesFollowTheSolvedAnglesAndTheGoalIsMarked) {
  if (!portGlTestContext()) GTEST_SKIP() << "no X display";
  const int half = PORT_GL_TEST_WINDOW_SIZE / 2;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-half, half, -half, half, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  eDrawContext ctx;

  eIKLimbData limb;
  limb.lengthA = 30;
  limb.lengthB = 20;
  limb.goal = {30, -30, 0};  // within reach: the shoulder bends
  eRefPtr<eIKLimbNode> node(new eIKLimbNode);
  EXPECT_TRUE(node->hasFlags(eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_DA));
  node->setLimbData(&limb);
  node->innerDraw(ctx);
  glDisable(GL_LIGHTING);

  // The upper arm's axis halfway along, turned by azimuth and shoulder angle in the x-y plane.
  ASSERT_GT(limb.shoulderAngle, 0.1f);
  const float heading = limb.azimuth + limb.shoulderAngle;
  const int ax = half + int(std::lround(20 * std::cos(heading)));
  const int ay = half + int(std::lround(20 * std::sin(heading)));
  EXPECT_TRUE(near(pixelAt(ax, ay), Rgb{77, 77, 77})) << pixelAt(ax, ay)[0];
  // The goal's cross, away from the limb and the frame arrows.
  const int gx = half + 30 + 3;
  const int gy = half - 30;
  const bool marked = near(pixelAt(gx, gy), Rgb{0, 0, 178}) || near(pixelAt(gx, gy - 1), Rgb{0, 0, 178});
  EXPECT_TRUE(marked);
}

}  // namespace
