/*
 * Checks the GL helpers by what they return, print, leave in GL state or put on the screen. The
 * error, axis and convolution tests compare plain values. The state test reads matrices and the
 * depth function back from GL, then restores the projection and depth function for whoever draws
 * next. The picture tests draw small images in known colours and sample single pixels, so that a
 * flipped, scaled or misplaced image shows up as a wrong colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "RenderTestUtil.h"
#include "core/TestFiles.h"
#include "engine/material/ImageFiles.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"

namespace {
using GLUtilTest = GLTest;

TEST_F(GLUtilTest, CheckGLErrorReportsOnePendingErrorAndAlwaysAnswersTrue) {
  struct Case {
    const char* label;
    bool provoke;
    const char* printed;
  };
  // A null label prints as a question mark. With no error pending nothing is printed, and the
  // answer is still true.
  for (Case c : {Case{"probe", true, "probe: GL Error: GLenum=0x500,  GLmsg: <invalid enumerant>.\n"},
                 Case{nullptr, true, "?: GL Error: GLenum=0x500,  GLmsg: <invalid enumerant>.\n"},
                 Case{"probe", false, ""}}) {
    // Zero is no capability, so GL records an invalid enumerant, 0x500.
    if (c.provoke) glEnable(0);
    bool answer = false;
    EXPECT_EQ(capturedStdout([&] { answer = checkGLError(c.label); }), c.printed);
    EXPECT_TRUE(answer);
  }
}

TEST(GLUtil, MajorAxisKeepsTheLowerIndexOnTies) {
  struct Case {
    ePoint3 v;
    int axis;
  };
  // Sizes are compared without their signs, and a later axis must be strictly larger to win: (1,
  // -1, 0) gives 0, (0, 4, -4) gives 1, and the zero vector gives 0.
  for (Case c : {Case{{1, -1, 0}, 0}, Case{{0, 0, 0}, 0}, Case{{0, -3, 2}, 1}, Case{{1, 2, -5}, 2}, Case{{0, 4, -4}, 1}})
    EXPECT_EQ(majorAxis(c.v), c.axis) << c.v.x << " " << c.v.y << " " << c.v.z;
  EXPECT_FLOAT_EQ(powFloat(2, 10), 1024);
}

TEST(GLUtil, Convolve3x3WeightsColumnsFirstClampsAtTheEdgesAndSaturates) {
  const eConvolutionKernel smoothing{{0.0625f, 0.0625f, 0.0625f, 0.0625f, 0.5f, 0.0625f, 0.0625f, 0.0625f, 0.0625f}, 1};
  // In an image of one pixel all nine samples clamp to that pixel. The weights add up to 8 *
  // 0.0625 + 0.5 = 1, so it comes out unchanged.
  uint8_t single[4] = {10, 20, 30, 200};
  convolve3x3(single, 1, 1, smoothing);
  EXPECT_EQ((Rgba{single[0], single[1], single[2], single[3]}), (Rgba{10, 20, 30, 200}));

  // Weight 7 belongs to the neighbour one column to the right: the row shifts left, the last pixel repeats.
  eConvolutionKernel right{{0, 0, 0, 0, 0, 0, 0, 1, 0}, 1};
  // A weight's index is column * 3 + row, so 7 is column 2, row 1. The reds 1, 2, 3 become 2, 3,
  // 3. They must be read from the unfiltered row, not from results already written.
  uint8_t row[12] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  convolve3x3(row, 3, 1, right);
  EXPECT_EQ(row[0], 2);
  EXPECT_EQ(row[4], 3);
  EXPECT_EQ(row[8], 3);

  // Weight 5 is the pixel below; scaled past 255 it saturates.
  eConvolutionKernel below{{0, 0, 0, 0, 0, 2, 0, 0, 0}, 1};
  // The pixel below, (100, 200, 7, 0), is doubled to (200, 400, 14, 0), and 400 is cut to 255
  // instead of wrapping round.
  uint8_t column[8] = {0, 0, 0, 0, 100, 200, 7, 0};
  convolve3x3(column, 1, 2, below);
  EXPECT_EQ((Rgba{column[0], column[1], column[2], column[3]}), (Rgba{200, 255, 14, 0}));
}

TEST_F(GLUtilTest, StateHelpersSetDepthFunctionsAndLoadSRPsAsTheirMatrices) {
  // The call returns the function that was set before, so a caller can put it back.
  EXPECT_EQ(setDepthFunc(GL_ALWAYS), uint32_t(GL_LEQUAL));
  EXPECT_EQ(intState(GL_DEPTH_FUNC), GL_ALWAYS);
  depthFuncOverride = true;
  EXPECT_EQ(setDepthFunc(GL_LESS), uint32_t(GL_ALWAYS));
  depthFuncOverride = false;
  setDepthFunc(GL_LEQUAL);

  eSRP srp;
  // The axis has length 1, as 0.2304 + 0.36 + 0.4096 = 1, so the quaternion is a pure rotation.
  srp.initFromScaleRotPos(2, eQuat().setAxisAngleVec(ePoint3{0.48f, 0.6f, 0.64f}, 1.1f), {3, -4, 5});
  // The counters are global and keep running, so the differences are compared. One load counts in
  // both.
  int applications = srpApplicationCount, loads = srpLoadCount;
  loadSRP(srp);
  EXPECT_EQ(srpApplicationCount - applications, 1);
  EXPECT_EQ(srpLoadCount - loads, 1);
  eMatrix4 gl, expected = srp.toMatrix();
  getModelviewMatrix(gl);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(gl.m[i], expected.m[i], 2e-4f) << i;

  eMatrix4 projection;
  setOrthoProjection(-1, 1, -2, 2, -3, 3, projection);
  // The y scale is 2 / (top - bottom) = 2 / 4.
  EXPECT_FLOAT_EQ(projection.m[5], 0.5f);
  // The projection goes back to identity, and the mode ends on the model-view matrix, which the
  // other helpers expect to be current.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

TEST_F(GLUtilTest, ColouredQuadModesFlipThePicture) {
  // Texels top-left, top-right, bottom-left, bottom-right of a 2 x 2 image in red, green, blue, black.
  eRefPtr<eMaterial> m = plainMaterial(0, 1, 2);
  eBitmap* b = m->layer(0)->bitmap();
  b->setPixel(0, 0, 0xFF0000FFu);
  b->setPixel(1, 0, 0xFF00FF00u);
  b->setPixel(0, 1, 0xFFFF0000u);
  b->setPixel(1, 1, 0xFF000000u);
  m->setTwoSided(true);
  eDrawContext ctx;
  ctx.setMaterial(m.get(), 0);
  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  const float white[3] = {1, 1, 1};
  struct Case {
    int mode;
    Rgba topLeft;
  };
  // The texel seen in the corner tells the flip. Red means none (modes 0, 4, 6), blue upside down
  // (1), green left to right (2, 7), and black both (3, 5).
  for (Case c : {Case{0, red}, Case{4, red}, Case{6, red}, Case{1, blue}, Case{2, green}, Case{7, green},
                 Case{3, Rgba{0, 0, 0, 255}}, Case{5, Rgba{0, 0, 0, 255}}}) {
    pushOrtho2D(0, 2, 2, 0);
    drawColoredQuad2DMode(0, 0, 2, 2, white, 1, c.mode);
    popOrtho2D();
    EXPECT_EQ(pixelAt(10, 10), c.topLeft) << c.mode;
  }
}

TEST_F(GLUtilTest, AnEmptyTextBoxIsStillTwentyFourPixelsHigh) {
  eDrawContext ctx;
  const int x = 100, y = 100;
  drawTextBox(x, y, "");
  // The row given to drawTextBox and the row given to pixelAt count in opposite directions.
  int baseline = PORT_GL_TEST_WINDOW_SIZE - y - 1;
  const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
  // The samples lie just inside and just outside the edges. The box reaches about 16 rows to one
  // side of the baseline and 8 to the other, 24 in all.
  EXPECT_EQ(pixelAt(x - 11, baseline - 15), black);
  EXPECT_EQ(pixelAt(x + 3, baseline + 7), black);
  EXPECT_EQ(pixelAt(x - 13, baseline), white);
  EXPECT_EQ(pixelAt(x + 5, baseline), white);
  EXPECT_EQ(pixelAt(x, baseline - 17), white);
  EXPECT_EQ(pixelAt(x, baseline + 9), white);
  EXPECT_EQ(ctx.currentMaterial(), nullptr);
  EXPECT_EQ(intState(GL_MATRIX_MODE), GL_MODELVIEW);
}

// A 24-bit BMP whose colour tells the quadrant of the buffer a pixel belongs in.
eRefPtr<eBitmap> quadrantPicture(int32_t width, int32_t height) {
  // Red is 0x40 left of the buffer's width and 0xFF past it, green does the same for rows, and
  // blue repeats every 256 columns.
  eRefPtr<eBitmap> b(new eBitmap(width, height, eBitmap::RGBX8));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      b->setPixel(x, y, 0xFF000000u | (x < FULL_SCREEN_PICTURE_SIZE ? 0x40u : 0xFFu) |
                            (y < FULL_SCREEN_PICTURE_SIZE ? 0x4000u : 0xFF00u) | uint32_t(x % 256) << 16);
  return b;
}

TEST_F(GLUtilTest, AFullScreenPictureLargerThanItsBufferIsCutToIt) {
  TestFiles files;
  bmpSave("big.bmp", *quadrantPicture(600, 520));
  eRefPtr<eMaterial> m = loadFullScreenPicture("big.bmp");
  ASSERT_EQ(m->layerCount(), 1);
  eBitmap* b = m->layer(0)->bitmap();
  EXPECT_EQ(b->width(), FULL_SCREEN_PICTURE_SIZE);
  EXPECT_EQ(b->height(), FULL_SCREEN_PICTURE_SIZE);
  EXPECT_EQ(b->format(), eBitmap::RGBX8);
  uint8_t p[4];
  // Blue 511 % 256 = 255 together with 0x40 in red and green shows the picture was cut: a scaled
  // one would bring colours from beyond the edge here.
  b->getPixel(511, 511, false, false, p);
  EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), (Rgba{0x40, 0x40, 255, 255}));
  b->getPixel(3, 7, false, false, p);
  EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), (Rgba{0x40, 0x40, 3, 255}));

  EXPECT_TRUE(m->isTwoSided());
  EXPECT_EQ(m->blendMode(), 0);
  EXPECT_EQ(m->layer(0)->flags() & (eTexture::CLAMP_S | eTexture::CLAMP_T), eTexture::CLAMP_S | eTexture::CLAMP_T);
  ASSERT_NE(m->state(), nullptr);
  EXPECT_EQ(m->state()->emissive.x, 1);
  EXPECT_EQ(m->state()->emissive.w, 1);
}

TEST_F(GLUtilTest, AFullScreenPictureFromAPalettedFileDrawsItsColoursOverTheVirtualScreen) {
  TestFiles files;
  eRefPtr<eBitmap> paletted(new eBitmap(480, 272, eBitmap::PAL8_RGBX8));
  // Every pixel gets index 7, so the whole picture takes the one palette entry set below, at byte
  // 7 * 4 = 28.
  std::memset(paletted->pixels(), 7, size_t(paletted->getDataSize()));
  uint8_t* entry = paletted->palette() + 7 * 4;
  entry[0] = 0, entry[1] = 128, entry[2] = 255, entry[3] = 255;
  bmpSave("title.bmp", *paletted);
  eDrawContext ctx;
  eRefPtr<eMaterial> m = loadFullScreenPicture("title.bmp");
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  // Moving the pointer in gives up the test's reference, so the context must not keep the material
  // after the draw.
  drawFullScreenPicture(std::move(m));
  popOrtho2D();
  EXPECT_EQ(pixelAt(128, 128), (Rgba{0, 128, 255, 255}));
  EXPECT_EQ(pixelAt(250, 250), (Rgba{0, 128, 255, 255}));
  EXPECT_EQ(ctx.currentMaterial(), nullptr);  // the picture died with its last reference
}
}  // namespace
