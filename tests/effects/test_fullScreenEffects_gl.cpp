/*
 * Draws flat grey frames into an off-screen buffer, runs the full-screen effects over them and
 * checks single pixels of the result. A frame makes the buffer current, clears it, applies the
 * effects and returns to the window context; pixels are read after that and before the swap that
 * ends the frame. The effects read their strength from control objects registered globally, so a
 * test changes a control's value between frames to switch an effect off again.
 */
#include <gtest/gtest.h>

#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/fullScreenEffects.h"
#include "port/gl/FrameBuffer.h"
#include "port/gl/GLUT.h"
#include "render/RenderTestUtil.h"

namespace {
struct FixedCtrl : eFSEffectCtrl {
  explicit FixedCtrl(float v) : value(v) {}
  float effectValue() override { return value; }
  float value;
};

class PixelBufferTest : public GLTest {
 protected:
  // The controls are locals of the test body and are gone by now, so the registered pointers are
  // cleared before anything else can draw with them. The window returns to its standard size
  // because a test may have changed it.
  void TearDown() override {
    gleSetFSMotionBlurCtrl(nullptr);
    gleSetFSGlowFilterCtrl(nullptr);
    releaseFSMB();
    portBindFrameBuffer(nullptr);
    resizeWindow(PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
  }
  static void resizeWindow(int w, int h) {
    glutReshapeWindow(w, h);
    // A reshape is only a request that takes effect while GLUT handles events. The limit of 50
    // rounds keeps a refused size from hanging the run, so a caller that depends on the size must
    // check it.
    for (int i = 0; i < 50 && (glutGet(GLUT_WINDOW_WIDTH) != w || glutGet(GLUT_WINDOW_HEIGHT) != h); ++i)
      glutMainLoopEvent();
  }
  // One frame cleared to the grey, with the effects, copied to the window.
  static void frame(float grey) {
    makePBufferCurrent();
    glViewport(0, 0, PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawFullScreenEffects();
    returnToWindowContext();
    glFinish();
  }
  static void endFrame() {
    swapPBuffer();
    makePBufferCurrent();
  }
};
}  // namespace

TEST_F(PixelBufferTest, TheBufferIsTheWindowRoundedUpToPowersOfTwoAndKeepsItsSizeOverSmallResizes) {
  EXPECT_TRUE(isPowerOfTwo(1024));
  EXPECT_FALSE(isPowerOfTwo(600));
  EXPECT_EQ(nextPowerOfTwo(600), 1024);
  EXPECT_EQ(nextPowerOfTwo(512), 512);
  resizeWindow(800, 600);
  ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), 800);
  initFSMB(true);
  ASSERT_NE(currentPBuffer(), nullptr);
  EXPECT_EQ(currentPBuffer()->width, 1024);
  EXPECT_EQ(currentPBuffer()->height, 1024);
  const portFrameBuffer* before = currentPBuffer();
  // 1000 x 700 rounds up to the 1024 x 1024 already there, so nothing is rebuilt and the pointer
  // stays the same.
  EXPECT_FALSE(resizePBuffer(1000, 700));
  EXPECT_EQ(currentPBuffer(), before);
  EXPECT_TRUE(resizePBuffer(1024, 512));
  EXPECT_EQ(currentPBuffer()->width, 1024);
  EXPECT_EQ(currentPBuffer()->height, 512);
  EXPECT_FALSE(resizePBuffer(1024, 512));
}

TEST_F(PixelBufferTest, WithoutSupportNothingIsCreatedAndFramesGoStraightToTheWindow) {
  const std::string out = capturedStdout([] { initFSMB(false); });
  EXPECT_EQ(out, "Init FSMB....\nP-Buffers not created\n");
  EXPECT_EQ(currentPBuffer(), nullptr);
  EXPECT_EQ(makePBufferCurrent(), nullptr);
  EXPECT_FALSE(resizePBuffer(800, 600));
}

TEST_F(PixelBufferTest, OneFrameOfMotionBlurOfWhiteOverBlackGivesATenthOfWhite) {
  initFSMB(true);
  ASSERT_NE(currentPBuffer(), nullptr);
  frame(0);
  EXPECT_EQ(pixelAt(100, 100)[0], 0);
  endFrame();
  // The strength does not depend on the control's value once it is not 0.
  FixedCtrl blur(0.3f);
  gleSetFSMotionBlurCtrl(&blur);
  // The black frame before weighs nine tenths: 0.9 * 0 + 0.1 * 255 = 25.5, hence 26 give or take
  // 1.
  frame(1);
  EXPECT_NEAR(pixelAt(100, 100)[0], 26, 1);
  EXPECT_NEAR(pixelAt(10, 240)[1], 26, 1);
  endFrame();
  blur.value = 0;
  frame(1);
  EXPECT_EQ(pixelAt(100, 100)[0], 255);
}

TEST_F(PixelBufferTest, AFullGlowAddsFourFullTapsOfTheWholeFrame) {
  initFSMB(true);
  ASSERT_NE(currentPBuffer(), nullptr);
  FixedCtrl glow(1);
  capturedStdout([&] { gleSetFSGlowFilterCtrl(&glow); });
  // The grey 50 plus four taps of 50 gives 250, just below 255, so clamping cannot hide a tap too
  // many.
  frame(50 / 255.0f);
  EXPECT_NEAR(pixelAt(128, 128)[0], 250, 2);
  endFrame();
  glow.value = 0;
  frame(50 / 255.0f);
  EXPECT_NEAR(pixelAt(128, 128)[0], 50, 1);
}

// The glow leaves alpha testing on; the next material without it, a blended text's, draws untested.
TEST_F(PixelBufferTest, AfterTheGlowAlphaTestingIsOnUntilAMaterialWithoutItIsBound) {
  eRefPtr<eDrawContext> ctx(new eDrawContext);
  initFSMB(true);
  ASSERT_NE(currentPBuffer(), nullptr);
  FixedCtrl glow(0.5f);
  capturedStdout([&] { gleSetFSGlowFilterCtrl(&glow); });
  eRefPtr<eMaterial> blended(new eMaterial);
  blended->setFlags(uint8_t(1 << eMaterial::BLEND_SHIFT));
  for (eMaterial* material : {static_cast<eMaterial*>(nullptr), blended.get()}) {
    makePBufferCurrent();
    // The glow is drawn again in each round, since the material bound in the round before switched
    // alpha testing off.
    drawFullScreenEffects();
    EXPECT_TRUE(enabled(GL_ALPHA_TEST));
    ctx->setMaterial(material, 0);
    EXPECT_FALSE(enabled(GL_ALPHA_TEST)) << (material ? "blended" : "none");
  }
}
