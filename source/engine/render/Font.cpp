/*
 * Turns UTF-16 text into glyph indices, and those into widths, line breaks, vertex arrays or
 * immediate-mode quads. Plain characters go through findGlyph, a binary search over the sorted
 * records, while a tag introducer hands the characters after it to matchTextTag. Two walkers share
 * that scheme: the const nextGlyph serves measuring and buildTextQuads, and parseTag serves
 * drawText and applies colour, italic and bold to the font itself. That style outlives the
 * drawText call that set it, until a no-format tag or resetStyle clears it. With an empty table
 * every lookup gives MISSING_GLYPH, which has no width.
 */
#include "engine/render/Font.h"

#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/render/GLUtil.h"
#include "engine/render/TextTags.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eFont, eFont, &defaultClassHandler)

namespace {
constexpr float SHADOW_DARKNESS = 0.8f;
constexpr float ITALIC_SLANT = 0.75f;
constexpr float BOLD_SHIFT = 0.1f;
constexpr char16_t ACUTE_I = 0xED;
constexpr char16_t HARD_BREAK = u'|';
constexpr const char* FONT_SOURCE_FILE = "fonts";
constexpr int TOO_MANY_GLYPHS_LINE = 132;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

eFont::eFont() = default;

// The copy also takes over the current style flags and override colour, not just the glyph table.
eFont::eFont(const eFont* source, Cloner& cloner)
    : eMaterial(source, cloner), m_glyphCount(source->m_glyphCount), m_colorOverride(source->m_colorOverride),
      m_italic(source->m_italic), m_bold(source->m_bold) {
  memcpy(m_glyphs, source->m_glyphs, sizeof m_glyphs);
  memcpy(m_overrideColor, source->m_overrideColor, sizeof m_overrideColor);
}

eFont::~eFont() = default;

eObject* eFont::clone(Cloner& cloner) { return new eFont(this, cloner); }

// The whole table of 256 records is stored whatever the glyph count, so the count follows a block
// of fixed size. Style flags and the override colour are not stored.
void eFont::serialize(Archive& ar) {
  eMaterial::serialize(ar);
  ar.SerializeBytes(m_glyphs, int32_t(sizeof m_glyphs));
  ar.serializeInt(m_glyphCount);
  // The count bounds every table access, so a bad one is zeroed before it is reported and lookups
  // then find nothing.
  if (ar.isLoading() && (m_glyphCount < 0 || m_glyphCount > MAX_GLYPHS)) {
    const int32_t count = m_glyphCount;
    m_glyphCount = 0;
    eFatal("font in archive %s: glyph count %d is outside 0 to MAX_GLYPHS (%d).", ar.name(), count, MAX_GLYPHS);
  }
}

// Needs the first m_glyphCount records in ascending order of code; in an unsorted table existing
// glyphs would be missed.
int eFont::searchGlyph(char16_t code) const {
  int low = 0;
  int high = m_glyphCount - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const char16_t c = m_glyphs[mid].code;
    if (c == code) return mid;
    if (c < code)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return -1;
}

int eFont::findGlyph(char16_t code) const {
  const int index = searchGlyph(code == CP1252_RIGHT_QUOTE ? u'\'' : code);
  return index >= 0 ? index : searchGlyph(FALLBACK_CODE);
}

// The stored width is a fraction of the texture: 0.0625 of a texture 256 wide advances by 16. The
// range check also gives 0 for NO_GLYPH and MISSING_GLYPH, so callers may pass any lookup result.
float eFont::getGlyphAdvance(int index) const {
  if (index < 0 || index >= m_glyphCount) return 0;
  return m_glyphs[index].width * m_glyphs[index].textureWidth;
}

void eFont::resetStyle() { m_colorOverride = m_italic = m_bold = false; }

void eFont::setColorOverride(float r, float g, float b) {
  m_overrideColor[0] = r;
  m_overrideColor[1] = g;
  m_overrideColor[2] = b;
  m_colorOverride = true;
}

// An unknown tag is skipped and shown as the glyph of UNKNOWN_TAG_CODE. A tag kind without its own
// case here is taken for an icon.
int eFont::parseTag(const char16_t* text, int* glyphIndex) {
  int consumed = 0;
  const eTextTag* tag = matchTextTag(text, &consumed);
  if (!tag) {
    *glyphIndex = findGlyph(UNKNOWN_TAG_CODE);
    return skipUnknownTag(text);
  }
  *glyphIndex = NO_GLYPH;
  switch (tag->kind) {
    case eTextTag::ITALIC:
      setItalic();
      break;
    case eTextTag::BOLD:
      setBold();
      break;
    case eTextTag::NOFORMAT:
      resetStyle();
      break;
    case eTextTag::COLOUR:
      setColorOverride(tag->rgb[0], tag->rgb[1], tag->rgb[2]);
      break;
    default:
      *glyphIndex = findGlyph(textTagIcon(*tag));
  }
  return consumed;
}

// Moves text past one character or one whole tag and leaves the font's style alone, so measuring
// cannot disturb drawing.
int eFont::nextGlyph(const char16_t*& text, bool* isTag) const {
  const char16_t c = *text++;
  *isTag = isTagIntroducer(c);
  if (!*isTag) return findGlyph(c);
  int consumed = 0;
  const eTextTag* tag = matchTextTag(text, &consumed);
  if (!tag) {
    text += skipUnknownTag(text);
    return findGlyph(UNKNOWN_TAG_CODE);
  }
  text += consumed;
  // Relies on the order of the kinds: those before ICON have no glyph. A new style kind must stand
  // before ICON and also get a case in parseTag, or measuring and drawing would disagree.
  return tag->kind >= eTextTag::ICON ? findGlyph(textTagIcon(*tag)) : NO_GLYPH;
}

// Counts a style tag as one item too, just as buildTextQuads emits a quad for it. A count of n
// therefore means 4n vertices: 16n position floats and 8n texture coordinates.
int eFont::countGlyphs(const char16_t* text) const {
  int n = 0;
  bool isTag = false;
  while (*text) {
    nextGlyph(text, &isTag);
    ++n;
  }
  return n;
}

float eFont::getTextWidth(const char16_t* text, float scale) const {
  float width = 0;
  bool isTag = false;
  while (*text) width += getGlyphAdvance(nextGlyph(text, &isTag)) * scale;
  return width;
}

// Width grows linearly with scale, so one measurement is enough: a text 200 wide at maxScale 1
// gets scale 0.5 for a maxWidth of 100. The result never enlarges a text that already fits.
float eFont::fitScale(const char16_t* text, float maxWidth, float maxScale) const {
  const float width = getTextWidth(text, maxScale);
  return maxWidth < width ? maxScale * maxWidth / width : maxScale;
}

// Takes word after word while the running width, which starts at b, stays below the usable width.
// A word ends at a blank, a hard break or the end of the text.
void eFont::getLine(eWString& line, eWString& text, float a, float b, float scale, bool noParentheses,
                    bool* hardBreak) const {
  *hardBreak = false;
  const int length = text.length();
  if (length >= MAX_LINE_TEXT) {
    line = eWString(u"Text size too big to get line");
    return;
  }
  const char16_t* t = text.c_str();
  // A margin below 48 counts as 48: with a = 0 and a virtual screen 640 wide, 544 remain.
  const float usable = virtualScreenWidth() - LINE_MARGIN - (a < LINE_MARGIN ? LINE_MARGIN : a);
  const bool french = strcmp(textLanguage(), "fr") == 0;
  const auto widthOf = [&](int from, int to) {
    const eWString part(t + from, size_t(to - from));
    return getTextWidth(part.c_str(), scale);
  };

  float width = b;
  int lineEnd = 0;         // characters taken into the line
  int lastWordStart = -1;  // the line's last word, for carrying it down
  int wordStart = 0;
  int parenStart = -1;
  bool grouping = !noParentheses;
  int next = length;  // where the text goes on after the line
  for (int pos = 0;; ++pos) {
    const char16_t c = t[pos];
    if (c == u'(' && !noParentheses) {
      parenStart = pos;
      grouping = true;
    } else if (c == u')') {
      parenStart = -1;
    }
    bool wordEnds = c == 0 || c == HARD_BREAK;
    if (c == u' ') {
      wordEnds = true;
      // French sets a blank before these marks; not breaking there keeps the mark on the line of
      // its word. Reading one character ahead at worst meets the terminating zero.
      if (french && (t[pos + 1] == u'!' || t[pos + 1] == u':' || t[pos + 1] == u'?')) wordEnds = false;
      if (wordEnds && parenStart >= 0 && grouping) {
        // Blanks inside an open parenthesis do not end the word while the group so far still fits,
        // which keeps the group together. Once it is too wide, it breaks at its blanks like other
        // text.
        if (width + widthOf(parenStart, pos + 1) < usable)
          wordEnds = false;
        else
          grouping = false;
      }
    }
    if (!wordEnds) continue;
    const int wordEnd = c == u' ' ? pos + 1 : pos;  // a blank stays with its word
    const bool roomInBuffer = wordEnd <= LINE_CAPACITY - 1;
    const float wordWidth = widthOf(wordStart, wordEnd);
    // The first word is taken even when it is too wide, because otherwise the line would stay
    // empty and the text would never get shorter.
    if (lineEnd == 0 || (width + wordWidth < usable && roomInBuffer)) {
      const int taken = roomInBuffer ? wordEnd : LINE_CAPACITY - 1;
      // Only a first word of more than 1023 characters gets here; it is cut at 1023 and its rest
      // starts the next line.
      if (taken < wordEnd) {
        lineEnd = next = taken;
        break;
      }
      width += wordWidth;
      lastWordStart = wordStart;
      lineEnd = wordEnd;
      if (c == 0) {
        next = length;
        break;
      }
      if (c == HARD_BREAK) {
        next = pos + 1;
        break;
      }
      wordStart = wordEnd;
      continue;
    }
    // The word does not fit: a lone letter, an icon, a number or (with grouping) a parenthesised
    // single character such as "(a)" ending the line goes down with it.
    if (lastWordStart > 0) {
      // The length leaves out the trailing blank. In "Press 5 times", if "times" does not fit, the
      // last word "5 " has length 1, so the line becomes "Press " and the text goes on with "5
      // times".
      const int lastLength = lineEnd - lastWordStart - (t[lineEnd - 1] == u' ' ? 1 : 0);
      bool digitsOnly = lastLength > 0;
      for (int i = lastWordStart; i < lastWordStart + lastLength; ++i) digitsOnly = digitsOnly && isDigit(t[i]);
      const bool parenthesisedCharacter =
          !noParentheses && lastLength == 3 && t[lastWordStart] == u'(' && t[lastWordStart + 2] == u')';
      if (lastLength == 1 || isTagIntroducer(t[lastWordStart]) || digitsOnly || parenthesisedCharacter)
        lineEnd = lastWordStart;
    }
    next = lineEnd;
    break;
  }
  *hardBreak = t[lineEnd] == HARD_BREAK;
  // t points into text's own buffer, so the line must be copied out before text is replaced.
  line = eWString(t, size_t(lineEnd));
  text = eWString(t + next, size_t(length - next));
}

// Corners run round the quad from the top left, unlike the strip order of drawGlyph. Both arrays
// must have room for four vertices per item of countGlyphs.
int eFont::buildTextQuads(float* positions, float* texCoords, const char16_t* text, float x, float y, float scale) {
  int vertices = 0;
  bool isTag = false;
  while (*text) {
    const int index = nextGlyph(text, &isTag);
    float ua = 0, va = 0, ub = 0, vb = 0;
    float x1 = x;
    float y1 = y;
    // Style tags and missing glyphs keep a quad of zero size, so the vertex count stays four times
    // countGlyphs.
    if (index >= 0) {
      const eGlyph& g = m_glyphs[index];
      const float s = isTag ? TAG_GLYPH_SCALE * scale : scale;
      ua = g.u;
      va = g.v;
      ub = g.u + g.width;
      vb = g.v + g.height;
      x1 = x + getGlyphAdvance(index) * s;
      y1 = y + g.height * g.textureHeight * s;
    }
    const float corners[4][4] = {{x, y, ua, va}, {x1, y, ub, va}, {x1, y1, ub, vb}, {x, y1, ua, vb}};
    for (const float* corner : corners) {
      float* p = positions + 4 * vertices;
      float* uv = texCoords + 2 * vertices;
      p[0] = corner[0];
      p[1] = corner[1];
      p[2] = 0;
      p[3] = 1;
      uv[0] = corner[2];
      uv[1] = corner[3];
      ++vertices;
    }
    x = x1;
  }
  return vertices;
}

// Sends only coordinates, so the caller must have bound the font's texture and set the colour.
// Corners are in strip order: top left, top right, bottom left, bottom right.
void eFont::drawGlyph(int index, float x, float y, float scale, bool italic, bool bold, const float* offsets) const {
  if (index < 0 || index >= m_glyphCount) return;
  const eGlyph& g = m_glyphs[index];
  const float ua = g.u, va = g.v, ub = g.u + g.width, vb = g.v + g.height;
  const float w = g.width * g.textureWidth * scale;
  const float h = g.height * g.textureHeight * scale;
  float corners[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
  if (offsets)
    for (int i = 0; i < 4; ++i) {
      corners[i][0] += offsets[2 * i];
      corners[i][1] += offsets[2 * i + 1];
    }
  // Only the top corners move: a glyph 20 wide leans right by 15.
  if (italic) {
    corners[0][0] += ITALIC_SLANT * w;
    corners[1][0] += ITALIC_SLANT * w;
  }
  const float uv[4][2] = {{ua, va}, {ub, va}, {ua, vb}, {ub, vb}};
  const auto quad = [&](float dx) {
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 4; ++i) {
      glTexCoord2f(uv[i][0], uv[i][1]);
      glVertex3f(corners[i][0] + dx, corners[i][1], 0);
    }
    glEnd();
  };
  // Bold is a second copy, shifted left by a tenth of the width; the advance does not change.
  if (bold) quad(-BOLD_SHIFT * w);
  quad(0);
}

// With keepX false, x is ignored and the text is centred on the virtual screen.
void eFont::drawText(const char16_t* text, float x, float y, float scale, bool keepX, const float rgb[3], float alpha,
                     bool outline, bool shadow, bool stylesAllowed) {
  if (!keepX) x = (virtualScreenWidth() - getTextWidth(text, 1) * scale) / 2;
  while (*text) {
    const char16_t c = *text++;
    int index;
    if (isTagIntroducer(c)) {
      // Tags are parsed even when stylesAllowed is false: they stay out of the picture but still
      // change the font's style for later calls.
      text += parseTag(text, &index);
      if (index == NO_GLYPH) continue;
    } else {
      index = findGlyph(c);
    }
    const float* colour = m_colorOverride && stylesAllowed ? m_overrideColor : rgb;
    const bool italic = stylesAllowed && m_italic;
    const bool bold = stylesAllowed && m_bold;
    glColor4f(colour[0], colour[1], colour[2], alpha);
    if (c == ACUTE_I) drawGlyph(index, x, y - 1, scale, italic, bold, nullptr);
    if (shadow) {
      // The dark copies go down before the glyph so that it covers them, and they fade with the
      // text: alpha 0.5 gives them 0.4. The text colour must be set again afterwards.
      glColor4f(0, 0, 0, SHADOW_DARKNESS * alpha);
      drawGlyph(index, x + 2 * scale, y + 2 * scale, scale, italic, bold, nullptr);
      glColor4f(colour[0], colour[1], colour[2], alpha);
    }
    if (outline) {
      glColor4f(0, 0, 0, SHADOW_DARKNESS * alpha);
      drawGlyph(index, x + scale, y + 2 * scale, scale, italic, bold, nullptr);
      drawGlyph(index, x - scale, y - 2 * scale, scale, italic, bold, nullptr);
      glColor4f(colour[0], colour[1], colour[2], alpha);
    }
    drawGlyph(index, x, y, scale, italic, bold, nullptr);
    x += getGlyphAdvance(index) * scale;
  }
}

// Draws four copies in the outline colour and the fill last, on top. Styles are disallowed so that
// a colour tag cannot replace either colour.
void eFont::drawTextOutlined(const char16_t* text, float x, float y, float scale, bool keepX, const float fill[4],
                             const float outline[4]) {
  const float offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const float* d : offsets)
    drawText(text, x + d[0], y + d[1], scale, keepX, outline, outline[3], false, false, false);
  drawText(text, x, y, scale, keepX, fill, fill[3], false, false, false);
}

void eFont::setGlyphs(eBitmap* bitmap, const eGlyph* glyphs, int count) {
  if (count > MAX_GLYPHS) {
    eLogf_SetLocation(FONT_SOURCE_FILE, TOO_MANY_GLYPHS_LINE);
    eLogf_Error("Too many chracters in font ");
  }
  bitmap->convertTo(eBitmap::PAL8_RGBA8);
  eTexture* texture = new eTexture(bitmap);
  // Clamping keeps filtering at the texture's border from picking up texels of the opposite edge.
  texture->setFlags(texture->flags() | eTexture::CLAMP_S | eTexture::CLAMP_T);
  setNumTextures(0);
  appendTexture(texture);
  setTwoSided(true);
  setBlend(true);
  // serialize writes the full table, so records left from a longer earlier set would otherwise end
  // up in archives.
  memset(m_glyphs, 0, sizeof m_glyphs);
  memcpy(m_glyphs, glyphs, sizeof(eGlyph) * size_t(count));
  m_glyphCount = count;
}
