#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "port/gl/FrameBuffer.h"
#include "render/RenderTestUtil.h"

namespace {
constexpr int WIDTH = 640, HEIGHT = 480;

// The brightest red value in the frame.
int brightest() {
  std::vector<uint8_t> pixels(size_t(WIDTH) * HEIGHT * 4);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  int most = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) most = std::max(most, int(pixels[i]));
  return most;
}
}  // namespace

class TextFieldColourTest : public GLTest {};

// The dialogue writer fades letters in through the glyph colours' alpha: a transparent glyph leaves no mark, also
// when the scene drawn before left lighting on.
TEST_F(TextFieldColourTest, GlyphAlphaDecidesWhatIsDrawnEvenUnderLighting) {
  ASSERT_TRUE(portFrameBuffersSupported());
  loadBuiltInFonts(false);
  portFrameBuffer* frame = portCreateFrameBuffer(WIDTH, HEIGHT);
  ASSERT_NE(frame, nullptr);
  portBindFrameBuffer(frame);
  glViewport(0, 0, WIDTH, HEIGHT);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  eRefPtr<eTextField> field = new eTextField(8);
  field->x = 40;
  field->y = 40;
  field->scale = 3;
  field->setWideText(u"MMMM");
  for (float alpha : {0.0f, 1.0f}) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    field->setColor(1, 1, 1, alpha, -1);
    glEnable(GL_LIGHTING);
    pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
    field->innerDraw(*ctx);
    popOrtho2D();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    glDisable(GL_LIGHTING);
    glFinish();
    if (alpha == 0)
      EXPECT_LT(brightest(), 16);
    else
      EXPECT_GT(brightest(), 200);
  }
  portBindFrameBuffer(nullptr);
  portDestroyFrameBuffer(frame);
}
