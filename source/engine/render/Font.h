#pragma once
// eFont: the bitmap font of the user interface: a material whose one texture holds every glyph, and a
// table of glyph records sorted by character code. Measures, lays out and draws UTF-16 texts with tags.
#include <cstdint>

#include "core/lang/String.h"
#include "engine/material/Material.h"

// 24 bytes, the same in memory and in archives.
struct eGlyph {
  uint16_t code;
  uint16_t reserved;
  float u;       // left edge in the texture, 0..1
  float v;       // top edge
  float width;   // fraction of the texture width
  float height;  // fraction of the texture height
  uint16_t textureWidth;
  uint16_t textureHeight;
};
static_assert(sizeof(eGlyph) == 24);

class eFont : public eMaterial {
  E_DECLARE_CLASS(eFont)
 public:
  static constexpr int MAX_GLYPHS = 256;
  static constexpr char16_t FALLBACK_CODE = 0xFEFE;
  // The Windows code page's right single quote, shown as an apostrophe.
  static constexpr char16_t CP1252_RIGHT_QUOTE = 146;
  // parseTag's glyph index of a style or colour tag; -1 is a glyph the font cannot show.
  static constexpr int NO_GLYPH = -2;
  static constexpr int MISSING_GLYPH = -1;
  static constexpr float TAG_GLYPH_SCALE = 1.1f;
  // getLine cuts texts shorter than this; a line holds at most LINE_CAPACITY - 1 characters.
  static constexpr int MAX_LINE_TEXT = 2048;
  static constexpr int LINE_CAPACITY = 1024;
  // The screen margin of getLine, on both sides.
  static constexpr float LINE_MARGIN = 48;

  eFont();
  eFont(const eFont* source, Cloner& cloner);
  ~eFont() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override;

  int glyphCount() const { return m_glyphCount; }
  const eGlyph& glyph(int index) const { return m_glyphs[index]; }

  int searchGlyph(char16_t code) const;
  // The glyph of the code, else the fallback glyph, else MISSING_GLYPH.
  int findGlyph(char16_t code) const;
  // Pixel width; 0 for MISSING_GLYPH.
  float getGlyphAdvance(int index) const;

  void resetStyle();
  void setColorOverride(float r, float g, float b);
  void setItalic() { m_italic = true; }
  void setBold() { m_bold = true; }
  bool colorOverride() const { return m_colorOverride; }
  bool italic() const { return m_italic; }
  bool bold() const { return m_bold; }
  const float* overrideColor() const { return m_overrideColor; }

  // text: the characters after an introducer. Applies a style or colour tag; answers the characters consumed.
  int parseTag(const char16_t* text, int* glyphIndex);

  int countGlyphs(const char16_t* text) const;
  float getTextWidth(const char16_t* text, float scale) const;
  // Cuts the next line off the front of text into line; a is the margin, b the width already used.
  void getLine(eWString& line, eWString& text, float a, float b, float scale, bool noParentheses,
               bool* hardBreak) const;
  float fitScale(const char16_t* text, float maxWidth, float maxScale) const;
  // Four vertices per glyph: positions of 4 floats, texture coordinates of 2; answers the vertex count.
  int buildTextQuads(float* positions, float* texCoords, const char16_t* text, float x, float y, float scale);

  // offsets: x, y pairs for the top-left, top-right, bottom-left and bottom-right corners, or null.
  void drawGlyph(int index, float x, float y, float scale, bool italic, bool bold, const float* offsets) const;
  void drawText(const char16_t* text, float x, float y, float scale, bool keepX, const float rgb[3], float alpha,
                bool outline, bool shadow, bool stylesAllowed);
  void drawTextOutlined(const char16_t* text, float x, float y, float scale, bool keepX, const float fill[4],
                        const float outline[4]);

  // Converts the bitmap to PAL8_RGBA8 and makes it the font's texture; the records must be sorted.
  void setGlyphs(eBitmap* bitmap, const eGlyph* glyphs, int count);

 private:
  // The glyph of the character or tag at text (tags resolved without applying them); advances text.
  int nextGlyph(const char16_t*& text, bool* isTag) const;

  eGlyph m_glyphs[MAX_GLYPHS] = {};
  int32_t m_glyphCount = 0;
  bool m_colorOverride = false;
  bool m_italic = false;
  bool m_bold = false;
  float m_overrideColor[3] = {};
};
