/*
 * Lays out a line of text as textured quads, four vertices to a glyph, and draws it through OpenGL
 * client arrays. Positions, texture coordinates and colours lie in two sets of arrays: setting a
 * text flips to the other set and fills it, and drawing reads the set flipped to last. Colours are
 * written to both sets, so they survive the flip. Position and scale enter at layout, so a change
 * to them shows with the next text.
 */
#include "engine/app/TextField.h"

#include "core/lang/ClassTable.h"
#include "engine/app/builtInFonts.h"
#include "engine/render/DrawContext.h"
#include "engine/render/TextTags.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eTextField, eTextField, nullptr)

namespace {
constexpr int VERTICES_PER_GLYPH = 4;
}  // namespace

// A capacity below 1 becomes 1. The default of 40 gives 160 vertices: 640 floats each for colours
// and positions, 320 for texture coordinates.
eTextField::eTextField(int capacity) : m_capacity(capacity < 1 ? 1 : capacity) {
  const int vertices = VERTICES_PER_GLYPH * m_capacity;
  for (int b = 0; b < 2; ++b) {
    m_colors[b] = new float[size_t(4 * vertices)];
    m_vertices[b] = new float[size_t(4 * vertices)]();
    m_texCoords[b] = new float[size_t(2 * vertices)]();
    for (int i = 0; i < 4 * vertices; ++i) m_colors[b][i] = 1;
  }
  getFont();
  setMaterial(m_font.get());
  setFlags(TEXT_FIELD_FLAGS);
  setStaticBound(true);
  setBound(eSphere{ePoint3{0, 0, 0}, BOUND_RADIUS});
}

eTextField::~eTextField() {
  for (int b = 0; b < 2; ++b) {
    delete[] m_colors[b];
    delete[] m_vertices[b];
    delete[] m_texCoords[b];
  }
}

eFont* eTextField::getFont() {
  if (!m_font) m_font = builtInFont;
  return m_font.get();
}

void eTextField::setWideText(const char16_t* text) {
  flipBuffer();
  eFont* font = getFont();
  int n = font ? font->countGlyphs(text) : 0;
  // Exactly m_capacity glyphs fit; a longer text is cut to one less, so 41 glyphs in a field of 40
  // show 39.
  if (n > m_capacity) n = m_capacity - 1;
  m_glyphCount = n;
  if (n < 1) return;
  const char16_t* end = text;
  // An introducer takes its whole tag along in one turn, so a tag counts as one glyph and the cut
  // cannot fall inside it.
  for (int i = 0; i < n; ++i)
    if (isTagIntroducer(*end++)) end += textTagLength(end);
  const eWString cut(text, size_t(end - text));
  font->buildTextQuads(m_vertices[m_buffer], m_texCoords[m_buffer], cut.c_str(), x, y, scale);
}

void eTextField::setText(const char* text) {
  eArray<char16_t> wide;
  // Without the uint8_t step a signed char would be sign-extended: byte 0xE9 must become 0x00E9,
  // not 0xFFE9.
  for (const char* p = text; *p; ++p) wide.append(char16_t(uint8_t(*p)));
  wide.append(0);
  setWideText(&wide[0]);
}

void eTextField::setColor(float r, float g, float b, float a, int count) {
  if (count < 0 || count > m_capacity) count = m_capacity;
  for (int buffer = 0; buffer < 2; ++buffer)
    for (int v = 0; v < VERTICES_PER_GLYPH * count; ++v) {
      float* c = m_colors[buffer] + 4 * v;
      c[0] = r;
      c[1] = g;
      c[2] = b;
      c[3] = a;
    }
}

void eTextField::setGlyphColor(int index, float r, float g, float b, float a) {
  // Indices count within the current text, so the text has to be set first; glyph 2 owns vertices
  // 8 to 11.
  if (index < 0 || index >= m_glyphCount) return;
  for (int buffer = 0; buffer < 2; ++buffer)
    for (int v = 0; v < VERTICES_PER_GLYPH; ++v) {
      float* c = m_colors[buffer] + 4 * (VERTICES_PER_GLYPH * index + v);
      c[0] = r;
      c[1] = g;
      c[2] = b;
      c[3] = a;
    }
}

void eTextField::innerDraw(eDrawContext& ctx) {
  eGeometry::innerDraw(ctx);
  eFont* font = getFont();
  if (!font) return;
  ctx.setMaterial(font, 0);
  ctx.loadTransform();
  if (m_glyphCount > 0) drawGlyphs();
}

void eTextField::drawGlyphs() {
  const int count = VERTICES_PER_GLYPH * m_glyphCount;
  // Lit, GL would colour the glyphs by the last material instead of their own colours.
  const GLboolean lit = glIsEnabled(GL_LIGHTING);
  if (lit) glDisable(GL_LIGHTING);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(4, GL_FLOAT, 0, m_vertices[m_buffer]);
  glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords[m_buffer]);
  const auto drawShifted = [&](float dx, float dy) {
    glPushMatrix();
    glTranslatef(dx, dy, 0);
    glDrawArrays(GL_QUADS, 0, count);
    glPopMatrix();
  };
  if (dropShadow) {
    glColor4f(0, 0, 0, m_shadowAlpha);
    drawShifted(SHADOW_OFFSET, SHADOW_OFFSET);
  } else if (outline) {
    glColor4f(0, 0, 0, 1);
    const float offsets[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const float* d : offsets) drawShifted(d[0], d[1]);
  }
  // Enabled after the shadow and outline passes, which need the single glColor4f colour; an active
  // colour array would override it.
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, 0, m_colors[m_buffer]);
  glDrawArrays(GL_QUADS, 0, count);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (lit) glEnable(GL_LIGHTING);
}
