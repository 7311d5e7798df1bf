/*
 * Renders text with the UI font into the test window and judges colours by counting pixels read
 * back. Each test passes its drawing to draw, which clears, sets the projection, binds the font
 * and samples the result. Style tags alter the shared font, so its style is reset around each
 * test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "render/RenderTestUtil.h"

namespace {

struct Counts {
  int red = 0;
  int green = 0;
};

class FontDrawing : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    loadBuiltInFonts(false);
    builtInFont->resetStyle();
  }
  void TearDown() override { builtInFont->resetStyle(); }

  // Draws in the virtual screen with the UI font bound and counts the red and the green pixels.
  Counts draw(const std::function<void()>& drawing) {
    glClear(GL_COLOR_BUFFER_BIT);
    // Zero is at the top and y grows downwards, as text positions expect.
    pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
    m_ctx.setMaterial(builtInFont.get(), 0);
    drawing();
    popOrtho2D();
    m_ctx.unbindMaterial();
    Counts counts;
    // Every second pixel in both directions is enough, as the tests only ask whether a colour
    // appears. The thresholds leave out blended glyph edges.
    for (int y = 0; y < PORT_GL_TEST_WINDOW_SIZE; y += 2)
      for (int x = 0; x < PORT_GL_TEST_WINDOW_SIZE; x += 2) {
        const Rgba p = pixelAt(x, y);
        counts.red += p[0] > 200 && p[1] < 60 && p[2] < 60;
        counts.green += p[1] > 200 && p[0] < 60 && p[2] < 60;
      }
    return counts;
  }

  eDrawContext m_ctx;
};

TEST_F(FontDrawing, ColourTagsColourTheTextOnlyWhenStylesAreAllowed) {
  const float green[3] = {0, 1, 0};
  for (const char16_t* text : {u"&RED#MMM", u"#RED#MMM"}) {
    for (bool styles : {true, false}) {
      // The red override of the previous pass would otherwise still be in the font.
      builtInFont->resetStyle();
      const Counts c = draw([&] { builtInFont->drawText(text, 20, 100, 2, true, green, 1, false, false, styles); });
      EXPECT_EQ(c.red > 0, styles);
      EXPECT_EQ(c.green > 0, !styles);
    }
  }
}

TEST_F(FontDrawing, ATextFieldDrawsItsGlyphsInTheirColours) {
  eRefPtr<eTextField> field = new eTextField(8);
  field->scale = 2;
  field->x = 20;
  field->y = 100;
  field->setText("MMM");
  // A count of -1 colours every glyph the field can hold.
  field->setColor(1, 0, 0, 1, -1);
  const Counts c = draw([&] { field->innerDraw(m_ctx); });
  EXPECT_GT(c.red, 0);
  field->setText("");
  EXPECT_EQ(draw([&] { field->innerDraw(m_ctx); }).red, 0);
}

}  // namespace
