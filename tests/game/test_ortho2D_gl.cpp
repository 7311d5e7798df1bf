/*
 * Draws eOrtho2D nodes in a real GL context and checks the state their children see and the state
 * left afterwards. Probe nodes attached as children copy the depth function and matrices while
 * they are drawn, since the node changes them again once its children are done. The tests then
 * compare those copies, the globals depthFuncOverride and overlayModelview, and finally rendered
 * pixels. Two tests depend on a fixed order: the order in which children are attached, and a
 * change of the global virtual width between building and drawing.
 */
#include <gtest/gtest.h>

#include "engine/geometry/Primitives.h"
#include "engine/material/MaterialState.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Transform.h"
#include "render/RenderTestUtil.h"

namespace {
// Records the GL state its draw sees.
class Probe : public eNode {
 public:
  Probe() : eNode("probe", nullptr) {}
  void innerDraw(eDrawContext&) override {
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    overrideSet = depthFuncOverride;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
  }
  // Where the model-view matrix takes the point, in normalised device coordinates.
  ePoint3 deviceOf(float x, float y) const { return modelview.transformPointCopy(ePoint3{x, y, 0}); }

  // Zero is not a GL depth function, so a probe that was never drawn fails the comparison with
  // GL_ALWAYS.
  GLint depthFunc = 0;
  bool overrideSet = false;
  eMatrix4 modelview{};
  eMatrix4 projection{};
};

// Depth is left out of the comparison; only the place on the screen counts.
bool near(const ePoint3& p, float x, float y) { return std::fabs(p.x - x) < 1e-4f && std::fabs(p.y - y) < 1e-4f; }
bool isIdentity(const eMatrix4& m) {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(m.m[i] - eMatrix4::identity().m[i]) > 1e-6f) return false;
  return true;
}
}  // namespace

class Ortho2DTest : public GLTest {
 protected:
  void draw(eOrtho2D& o) {
    ctx->passFilter = 0;
    // The cull result has to be in the context before outerDraw, which receives nothing but that
    // context.
    ctx->cullState = o.cullTest(*ctx);
    o.outerDraw(*ctx);
    glFinish();
  }
  eRefPtr<eDrawContext> ctx = new eDrawContext;
};

TEST_F(Ortho2DTest, ChildrenDrawWithTheDepthTestAlwaysPassingUnderTheWindowAndEverythingIsRestoredAfter) {
  eRefPtr<eOrtho2D> o(new eOrtho2D);
  auto* probe = new Probe;
  o->attachChild(probe);
  // GL_LESS differs from the GL_LEQUAL expected after the draw, so the test shows that the node
  // sets GL_LEQUAL itself and does not bring back what it found.
  glDepthFunc(GL_LESS);
  draw(*o);
  EXPECT_EQ(o->cullTest(*ctx), 64) << "never culled";
  EXPECT_EQ(probe->depthFunc, GL_ALWAYS);
  EXPECT_TRUE(probe->overrideSet);
  // With an identity projection the model-view matrix alone carries the window, which is why
  // deviceOf needs no other matrix.
  EXPECT_TRUE(isIdentity(probe->projection));
  // The virtual screen, y growing downwards: its top-left and bottom-right corners.
  EXPECT_TRUE(near(probe->deviceOf(0, 0), -1, 1));
  EXPECT_TRUE(near(probe->deviceOf(virtualScreenWidth(), virtualScreenHeight()), 1, -1));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(overlayModelview.m[i], probe->modelview.m[i]);

  EXPECT_EQ(intState(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_FALSE(depthFuncOverride);
  eMatrix4 m;
  glGetFloatv(GL_PROJECTION_MATRIX, m.m);
  EXPECT_TRUE(isIdentity(m));
  glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
  EXPECT_TRUE(isIdentity(m));
  EXPECT_EQ(intState(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST_F(Ortho2DTest, AnOverlayInsideAnotherLeavesTheOuterOnesStateToItsLaterChildren) {
  eRefPtr<eOrtho2D> outer(new eOrtho2D);
  eOrtho2D* inner = new eOrtho2D;
  inner->setFitToScreen(false);
  // In this unit window the point (1, 1) is the top-right corner. Under the outer window it would
  // land close to the top-left one, so the check below tells the two apart.
  inner->setHorizontal(0, 1);
  inner->setVertical(0, 1);
  outer->attachChild(inner);
  auto* innerProbe = new Probe;
  inner->attachChild(innerProbe);
  // Attached after the inner overlay, so it is drawn once that one has finished and sees what it
  // left behind.
  auto* laterProbe = new Probe;
  outer->attachChild(laterProbe);
  draw(*outer);
  EXPECT_TRUE(near(innerProbe->deviceOf(1, 1), 1, 1));
  EXPECT_EQ(laterProbe->depthFunc, GL_ALWAYS);
  EXPECT_TRUE(laterProbe->overrideSet);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(overlayModelview.m[i], laterProbe->modelview.m[i]) << "the outer one's";
  EXPECT_TRUE(near(laterProbe->deviceOf(0, 0), -1, 1));
  EXPECT_EQ(intState(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_FALSE(depthFuncOverride);
}

TEST_F(Ortho2DTest, AFittedWindowFollowsTheVirtualScreenAtEachDrawAndAFixedOneKeepsItsOwn) {
  const float savedWidth = virtualScreenWidthUnits;
  eRefPtr<eOrtho2D> fitted(new eOrtho2D);
  auto* fittedProbe = new Probe;
  fitted->attachChild(fittedProbe);
  eRefPtr<eOrtho2D> fixed(new eOrtho2D);
  fixed->setFitToScreen(false);
  fixed->setHorizontal(0, 480);
  fixed->setVertical(0, 272);
  auto* fixedProbe = new Probe;
  fixed->attachChild(fixedProbe);

  // The width changes after both nodes are built and before they are drawn, so only a window taken
  // again at draw time can reach 796.
  virtualScreenWidthUnits = 796;
  draw(*fitted);
  draw(*fixed);
  // The global is restored before the checks. The fitted node still reports 796, because it holds
  // the edges of its last draw.
  virtualScreenWidthUnits = savedWidth;
  EXPECT_EQ(fitted->right(), 796);
  EXPECT_TRUE(near(fittedProbe->deviceOf(796, virtualScreenHeight()), 1, -1));
  EXPECT_TRUE(near(fixedProbe->deviceOf(0, 0), -1, -1)) << "y grows upwards from the bottom";
  EXPECT_TRUE(near(fixedProbe->deviceOf(480, 272), 1, 1));
}

TEST_F(Ortho2DTest, AQuadShowsWhereItsWindowPutsItThoughTheDepthBufferIsNearerEverywhere) {
  eRefPtr<eMaterial> red = plainMaterial(0xFF0000FFu);
  auto* state = new eMaterialState;
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  red->setState(state);
  // A window with y growing downwards mirrors the quad and reverses its winding, so both sides are
  // drawn to keep it visible.
  red->setTwoSided(true);
  eRefPtr<eOrtho2D> o(new eOrtho2D);
  auto* place = new eTransform("place", o.get());
  // The top-left quarter of the virtual screen.
  const float w = virtualScreenWidth(), h = virtualScreenHeight();
  place->setPosition({w / 4, h / 4, 0});
  new egeo::Plane("quad", place, red.get(), w / 4, h / 4, false, 1, egeo::Plane::FACING_Z);

  // Zero is the nearest depth, so an ordinary less-than test would reject the quad. The clear
  // value then goes back to 1 for later clears.
  glClearDepth(0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1);
  // Without the depth test enabled, the quad would show whatever depth function the node had set,
  // and the test would prove nothing.
  glEnable(GL_DEPTH_TEST);
  draw(*o);
  glDisable(GL_DEPTH_TEST);
  const int quarter = PORT_GL_TEST_WINDOW_SIZE / 4;
  EXPECT_EQ(pixelAt(quarter, quarter), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(3 * quarter, quarter), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(pixelAt(quarter, 3 * quarter), (Rgba{255, 255, 255, 255}));
}
