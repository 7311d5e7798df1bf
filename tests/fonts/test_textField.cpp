/*
 * Checks what a text field stores without drawing it: glyph count, vertices, texture coordinates
 * and colours. New text goes into the buffer not in use and switches to it, while colours are
 * written to both buffers so that they outlast the switch. The fonts must be loaded before a field
 * is made, because it takes the UI font on construction.
 */
#include <gtest/gtest.h>

#include <string>

#include "FontTestUtil.h"
#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"

namespace {

class TextFieldTest : public testing::Test {
 protected:
  void SetUp() override { loadBuiltInFonts(false); }
  eRefPtr<eTextField> field = nullptr;
  // The member owns the field, so a returned reference is valid only until the next call.
  eTextField& make(int capacity) {
    field = new eTextField(capacity);
    return *field;
  }
  // Four floats per vertex and four vertices per glyph, so glyph 1 starts at vertex 4, float 16.
  static const float* vertexColour(const eTextField& f, int buffer, int vertex) { return f.colors(buffer) + 4 * vertex; }
};

TEST_F(TextFieldTest, CapacityBoundsTheGlyphCount) {
  eTextField& f = make(eTextField::DEFAULT_CAPACITY);
  EXPECT_EQ(f.getFont(), builtInFont.get());
  EXPECT_EQ(f.material(), builtInFont.get());
  struct Case {
    std::string text;
    int shown;
  };
  // Forty glyphs fit, but a longer text is cut to 39. The tag counts as one: with 39 letters it
  // makes 40 and fits, with 40 letters it makes 41 and is cut.
  const Case cases[] = {{std::string(45, 'a'), 39}, {std::string(40, 'a'), 40}, {"", 0},
                        {"&RED#" + std::string(39, 'a'), 40}, {"&RED#" + std::string(40, 'a'), 39}};
  for (const Case& c : cases) {
    f.setText(c.text.c_str());
    EXPECT_EQ(f.glyphCount(), c.shown) << c.text;
  }
}

TEST_F(TextFieldTest, NewTextGoesIntoTheOtherBuffer) {
  eTextField& f = make(8);
  f.x = 3;
  f.setText("\xE9");  // bytes above 127 are Latin-1, not sign-extended
  EXPECT_FLOAT_EQ(f.texCoords(f.bufferIndex())[0], builtInFont->glyph(builtInFont->searchGlyph(0xE9)).u);
  const int first = f.bufferIndex();
  f.setWideText(u"&AKEY#b");
  EXPECT_NE(f.bufferIndex(), first);
  EXPECT_FLOAT_EQ(f.vertices(f.bufferIndex())[0], 3);
  const float iconWidth = builtInFont->getGlyphAdvance(builtInFont->searchGlyph(0xFC11));
  // Vertex 4 is the left edge of 'b', directly after the scaled icon.
  EXPECT_FLOAT_EQ(f.vertices(f.bufferIndex())[4 * 4], 3 + iconWidth * eFont::TAG_GLYPH_SCALE);
}

TEST_F(TextFieldTest, ColoursCoverTheCountedGlyphsInBothBuffers) {
  struct Case {
    int count;
    int colouredVertices;
  };
  // A count of 3 colours 12 vertices; 11 exceeds the capacity of 10 and is limited to it. Green
  // tells red from the initial white.
  for (const Case c : {Case{-1, 4 * 10}, Case{3, 12}, Case{11, 4 * 10}}) {
    eTextField& f = make(10);
    f.setColor(1, 0, 0, 0.5f, c.count);
    for (int buffer = 0; buffer < 2; ++buffer)
      for (int v = 0; v < 4 * 10; ++v)
        EXPECT_FLOAT_EQ(vertexColour(f, buffer, v)[1], v < c.colouredVertices ? 0 : 1) << c.count << " " << v;
  }
}

TEST_F(TextFieldTest, GlyphColoursStayWithTheirPositions) {
  eTextField& f = make(10);
  f.setText("abc");
  f.setGlyphColor(3, 0, 0, 0, 0);  // past the glyph count: nothing
  for (int v = 0; v < 4 * 10; ++v) EXPECT_FLOAT_EQ(vertexColour(f, 0, v)[0], 1);
  // Glyph 1 owns vertices 4 to 7, and the colour stays there when the letters change.
  f.setGlyphColor(1, 0, 1, 0, 1);
  f.setText("xyz");
  for (int buffer = 0; buffer < 2; ++buffer)
    for (int v = 0; v < 12; ++v) EXPECT_FLOAT_EQ(vertexColour(f, buffer, v)[0], v >= 4 && v < 8 ? 0 : 1);
}

}  // namespace
