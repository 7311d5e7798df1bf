#pragma once
// eTextField: a scene node showing one line of text in a bitmap font. Its glyph arrays are sized once
// for the capacity and doubled, so that a new text is laid out beside the one shown without allocating.
#include <cstdint>

#include "core/lang/String.h"
#include "engine/geometry/Geometry.h"
#include "engine/render/Font.h"

class eTextField : public eGeometry {
  E_DECLARE_CLASS(eTextField)
 public:
  static constexpr int DEFAULT_CAPACITY = 40;
  static constexpr uint32_t TEXT_FIELD_FLAGS = 0x20000000 | 0x20;
  static constexpr float BOUND_RADIUS = 512;
  static constexpr float SHADOW_OFFSET = 1.5f;

  explicit eTextField(int capacity = DEFAULT_CAPACITY);
  ~eTextField() override;
  eTextField(const eTextField&) = delete;
  eTextField& operator=(const eTextField&) = delete;

  void innerDraw(eDrawContext& ctx) override;

  void setWideText(const char16_t* text);
  // Each byte becomes one UTF-16 character.
  void setText(const char* text);
  // The first count glyphs, or every one when count is negative; both buffers.
  void setColor(float r, float g, float b, float a, int count);
  void setGlyphColor(int index, float r, float g, float b, float a);
  void setShadowAlpha(float alpha) { m_shadowAlpha = alpha; }
  void flipBuffer() { m_buffer ^= 1; }
  eFont* getFont();
  // Before the first text; the main built-in font otherwise.
  void setFont(eFont* font) { m_font = font; }

  int capacity() const { return m_capacity; }
  int glyphCount() const { return m_glyphCount; }
  int bufferIndex() const { return m_buffer; }
  const float* colors(int buffer) const { return m_colors[buffer]; }
  const float* vertices(int buffer) const { return m_vertices[buffer]; }
  const float* texCoords(int buffer) const { return m_texCoords[buffer]; }

  float scale = 1;
  float x = 0;
  float y = 0;
  bool dropShadow = false;
  bool outline = false;

 private:
  void drawGlyphs();

  int m_capacity;
  eRefPtr<eFont> m_font;
  float* m_colors[2];
  float* m_vertices[2];
  float* m_texCoords[2];
  int m_glyphCount = 0;
  int m_buffer = 0;
  float m_shadowAlpha = 1;
};
