/*
 * Pins down text layout on a font whose glyph widths are round numbers, so that expected widths,
 * vertices and line breaks can be worked out by hand. Tag parsing comes first, since measuring,
 * quad building and line cutting all have to count a tag the same way. The later tests leave
 * layout aside and cover how a font is filled, refused, cloned and archived. The fixture fixes the
 * screen width and the language, both of which change the results.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "FontTestUtil.h"
#include "core/ArchiveBytes.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/render/TextTags.h"

namespace {

// Both functions must agree on what one glyph is: a tag counts once even when it is zero wide.
// Measuring at scale 2 also shows that the width grows in proportion, so "&AKEY#a" gives 2 * (20 +
// 10) = 60.
TEST_F(FontLayoutTest, CountsAndMeasuresTagsAsOneGlyph) {
  struct Case {
    const char* text;
    int glyphs;
    float width;
  };
  const Case cases[] = {
      {"abc", 3, 3 * LETTER},
      {"&AKEY#a", 2, ICON + LETTER},
      {"#AKEY#a", 2, ICON + LETTER},
      {"&RED#ab", 3, 2 * LETTER},                // a colour tag has no width
      {"&ITALIC#&BOLD#a&NOFORMAT#", 4, LETTER},  // nor a style tag
      {"&FOO#b", 2, 12 + LETTER},                // unknown: the glyph of "X"
      {"&RED", 1, 12},                           // unterminated: to the end
      {"aQ", 2, LETTER + 7},                     // missing: the fallback glyph
      {"\x92", 1, 5},                            // the code page's right quote as an apostrophe
  };
  for (const Case& c : cases) {
    const std::u16string text = u16(c.text);
    EXPECT_EQ(font->countGlyphs(text.c_str()), c.glyphs) << c.text;
    EXPECT_FLOAT_EQ(font->getTextWidth(text.c_str(), 2), 2 * c.width) << c.text;
  }
}

// parseTag gets the text after the opening sign and returns the characters used, closing '#'
// included, so "BOLD#x" gives 5. Style tags change the font itself and report NO_GLYPH; icon tags
// report a glyph index instead.
TEST_F(FontLayoutTest, ParseTagAppliesStylesAndResolvesIcons) {
  int glyph = 0;
  EXPECT_EQ(font->parseTag(u"BOLD#x", &glyph), 5);
  EXPECT_EQ(glyph, eFont::NO_GLYPH);
  font->parseTag(u"ITALIC#", &glyph);
  // Styles add up: the bold of the earlier call is still set after the italic tag.
  EXPECT_TRUE(font->bold() && font->italic());
  font->parseTag(u"ORANGE#", &glyph);
  ASSERT_TRUE(font->colorOverride());
  EXPECT_THAT(std::vector<float>(font->overrideColor(), font->overrideColor() + 3),
              testing::ElementsAre(1, 0.5f, 0.25f));
  EXPECT_EQ(font->parseTag(u"NOFORMAT#", &glyph), 9);
  EXPECT_FALSE(font->bold() || font->italic() || font->colorOverride());

  EXPECT_EQ(font->parseTag(u"WKEY#", &glyph), 5);
  EXPECT_EQ(glyph, font->searchGlyph(0xFC12));
  // An unknown tag is still consumed up to its '#', 8 characters here, and leaves "rest" as
  // ordinary text.
  EXPECT_EQ(font->parseTag(u"UNKNOWN#rest", &glyph), 8);
  EXPECT_EQ(glyph, font->searchGlyph(u'X'));
  font->parseTag(u"SPACE#", &glyph);
  EXPECT_EQ(glyph, font->searchGlyph(0xFC10));
  // The same tag must follow the language at the time of the call, with no reload of the font.
  theLang.setLanguage("de");
  font->parseTag(u"SPACE#", &glyph);
  EXPECT_EQ(glyph, font->searchGlyph(0xFC51));
  font->parseTag(u"DPAD#", &glyph);  // a code the font lacks
  EXPECT_EQ(glyph, font->searchGlyph(eFont::FALLBACK_CODE));
}

// A name that starts another would make matching depend on the table's order. Equal names start
// each other, so the same check finds duplicates.
TEST(TextTags, TableHoldsEveryTagOnceAndNoNameStartsAnother) {
  const eTextTag* tags = textTagTable();
  int icons = 0, colours = 0;
  for (int i = 0; i < TEXT_TAG_COUNT; ++i) {
    icons += tags[i].kind >= eTextTag::ICON;
    colours += tags[i].kind == eTextTag::COLOUR;
    for (int j = 0; j < TEXT_TAG_COUNT; ++j)
      if (i != j) {
        const std::u16string a = tags[i].name, b = tags[j].name;
        // With position 0, rfind can only match at the start, so 0 means that b begins with a.
        EXPECT_NE(b.rfind(a, 0), 0u) << narrow(tags[i].name) << " starts " << narrow(tags[j].name);
      }
  }
  EXPECT_EQ(icons, 54);
  EXPECT_EQ(colours, 14);
}

TEST_F(FontLayoutTest, BuildTextQuadsGivesFourVerticesPerCountedGlyph) {
  const std::u16string text = u"a&RED#b&AKEY#";
  // Four glyphs are counted: 'a', the colour tag, 'b' and the icon. Each takes four vertices, with
  // four floats of position and two of texture coordinates per vertex.
  std::vector<float> positions(4 * 4 * 4), uv(2 * 4 * 4);
  ASSERT_EQ(font->buildTextQuads(positions.data(), uv.data(), text.c_str(), 5, 7, 2), 4 * font->countGlyphs(text.c_str()));
  const auto x = [&](int v) { return positions[4 * v]; };
  const auto y = [&](int v) { return positions[4 * v + 1]; };
  EXPECT_FLOAT_EQ(x(0), 5);
  // The letter starts at 5 and is 10 * 2 wide, so it ends at 25.
  EXPECT_FLOAT_EQ(x(1), 25);
  EXPECT_FLOAT_EQ(y(2), 7 + 2 * TEST_TEXTURE_HEIGHT);
  for (int v = 4; v < 8; ++v) EXPECT_FLOAT_EQ(x(v), 25);  // the colour tag's empty quad
  // Vertices 8 to 11 belong to 'b', which runs from 25 to 45 because the tag before it took no
  // width.
  EXPECT_FLOAT_EQ(x(9), 45);
  EXPECT_FLOAT_EQ(x(13) - x(12), ICON * 2 * eFont::TAG_GLYPH_SCALE);
  EXPECT_FLOAT_EQ(positions[3], 1);
  const eGlyph& key = font->glyph(font->searchGlyph(0xFC11));
  // Vertex 14 is the third of the icon's quad, the corner at the far end of both texture axes.
  EXPECT_FLOAT_EQ(uv[2 * 14], key.u + key.width);
  EXPECT_FLOAT_EQ(uv[2 * 14 + 1], key.v + key.height);
}

// One call of getLine: the text going in, then the line cut off, the text left over and whether a
// '|' ended the line.
struct LineCase {
  const char* name;
  std::string text;
  bool noParentheses;
  const char* language;
  std::string line;
  std::string rest;
  bool hardBreak;
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// getLine takes the line off the front of the text, so line and rest together show the cut. In
// "wrap" an eleventh word would end at 540, but with its space at 550, past the limit. "x " after
// nine words reaches 470 and the next word 560, so the break falls behind a lone letter, which
// then moves down too. The sign case stands at 540 before the "!", which would make it 550; French
// takes the word along. "(ab cdefg)" would end at 550, so the group moves as a whole unless
// grouping is off.
TEST_F(FontLayoutTest, GetLineCutsTheNextLine) {
  const std::string nine = repeat("abcd ", 9);  // 450 of the 544 a line holds
  const LineCase cases[] = {
      {"whole text", "ab cd", false, "en", "ab cd", "", false},
      {"hard break", "ab cd|ef gh", false, "en", "ab cd", "ef gh", true},
      {"wrap", repeat("abcd ", 12), false, "en", repeat("abcd ", 10), repeat("abcd ", 2), false},
      {"one letter goes down", nine + "x abcdefghi end", false, "en", nine, "x abcdefghi end", false},
      {"a number goes down", nine + "12 abcdefghi", false, "en", nine, "12 abcdefghi", false},
      {"an icon goes down", nine + "&AKEY# abcdefghi", false, "en", nine, "&AKEY# abcdefghi", false},
      {"english breaks before a sign", nine + "efghijkl !", false, "en", nine + "efghijkl ", "!", false},
      {"french keeps the sign", nine + "efghijkl !", false, "fr", nine, "efghijkl !", false},
      {"parentheses stay together", nine + "(ab cdefg) h", false, "en", nine, "(ab cdefg) h", false},
      {"without grouping", nine + "(ab cdefg) h", true, "en", nine + "(ab ", "cdefg) h", false},
      {"group that fits", "ab (cd ef) gh", false, "en", "ab (cd ef) gh", "", false},
      {"a parenthesised letter goes down", nine + "(x) abcdefghi", false, "en", nine, "(x) abcdefghi", false},
      {"without grouping it stays", nine + "(x) abcdefghi", true, "en", nine + "(x) ", "abcdefghi", false},
      {"a longer group stays", nine + "(xy) abcdefghi", false, "en", nine + "(xy) ", "abcdefghi", false},
  };
  for (const LineCase& c : cases) {
    theLang.setLanguage(c.language);
    eWString text(u16(c.text).c_str());
    eWString line;
    // Starts false for each case, so a value left by an earlier hard break can't pass for a
    // result.
    bool hardBreak = false;
    font->getLine(line, text, 0, 0, 1, c.noParentheses, &hardBreak);
    EXPECT_EQ(narrow(line.c_str()), c.line) << c.name;
    EXPECT_EQ(narrow(text.c_str()), c.rest) << c.name;
    EXPECT_EQ(hardBreak, c.hardBreak) << c.name;
  }
}

TEST_F(FontLayoutTest, GetLineBoundsWhatItCannotFit) {
  eWString line;
  bool hardBreak = false;
  // A text of exactly MAX_LINE_TEXT characters is already refused: the line receives the message
  // and the text stays as it was.
  const std::u16string huge(eFont::MAX_LINE_TEXT, u'a');
  eWString text(huge.c_str());
  font->getLine(line, text, 0, 0, 1, false, &hardBreak);
  EXPECT_EQ(narrow(line.c_str()), "Text size too big to get line");
  EXPECT_EQ(text.length(), eFont::MAX_LINE_TEXT);

  // A word wider than the screen still makes progress, and no line outgrows the line buffer.
  const std::u16string word(1500, u'a');
  // At scale 1 the word is 15000 wide and can't fit; at 0.001 it is only 15, so the line buffer is
  // what limits it.
  for (float scale : {1.0f, 0.001f}) {
    text = eWString((word + u" b").c_str());
    int lines = 0;
    // The limit of ten stops an endless loop if no text is taken. It also means that the word is
    // not split at the screen width, since 54 letters a line would need far more than ten lines.
    while (text.length() && lines < 10) {
      font->getLine(line, text, 0, 0, scale, false, &hardBreak);
      EXPECT_LT(line.length(), eFont::LINE_CAPACITY);
      EXPECT_GT(line.length(), 0);
      ++lines;
    }
    EXPECT_EQ(text.length(), 0) << scale;
  }
}

TEST_F(FontLayoutTest, FitScaleShrinksOnlyWideTexts) {
  // The text is 40 wide at scale 1, so 20 units give 0.5. For 100 units the quotient is 2.5 and
  // the given maximum of 2 wins.
  EXPECT_FLOAT_EQ(font->fitScale(u"abcd", 20, 2), 0.5f);
  EXPECT_FLOAT_EQ(font->fitScale(u"abcd", 100, 2), 2);
}

TEST(Font, WithoutFallbackGlyphMissingCharactersShowNothing) {
  eRefPtr<eFont> font = makeTestFont(false);
  EXPECT_EQ(font->findGlyph(u'Q'), eFont::MISSING_GLYPH);
  EXPECT_FLOAT_EQ(font->getTextWidth(u"aQ&DPAD#", 1), LETTER);
  float positions[4 * 4 * 3], uv[2 * 4 * 3];
  // The missing 'Q' and the missing icon still get their four vertices, 3 * 4 = 12 in all, so the
  // vertex count stays in step with the glyph count.
  EXPECT_EQ(font->buildTextQuads(positions, uv, u"Qa&DPAD#", 0, 0, 1), 12);
  EXPECT_FLOAT_EQ(positions[4 * 4], 0);  // 'a' starts where the missing glyph stood
}

TEST(Font, SetGlyphsMakesABlendedClampedFontAndRefusesTooMany) {
  eRefPtr<eFont> font = makeTestFont();
  EXPECT_TRUE(font->isTwoSided());
  EXPECT_EQ(font->blendMode(), eMaterial::TM_BLEND);
  ASSERT_EQ(font->layerCount(), 1);
  EXPECT_EQ(font->layer(0)->flags() & (eTexture::CLAMP_S | eTexture::CLAMP_T), eTexture::CLAMP_S | eTexture::CLAMP_T);
  EXPECT_EQ(font->layer(0)->bitmap()->format(), eBitmap::PAL8_RGBA8);

  // One glyph over the limit, the smallest count that must be refused.
  std::vector<eGlyph> many(eFont::MAX_GLYPHS + 1, eGlyph{});
  eRefPtr<eBitmap> bitmap = new eBitmap(8, 8, eBitmap::RGBA8);
  testing::internal::CaptureStdout();
  try {
    font->setGlyphs(bitmap.get(), many.data(), int(many.size()));
    FAIL() << "no error";
  } catch (const eErrorfException& e) {
    EXPECT_STREQ(e.getMessage().c_str(), "Too many chracters in font ");
  }
  // Text still in the C buffer has to be written out before the captured output is read.
  fflush(stdout);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Error[fonts(132)]: Too many chracters in font "),
            std::string::npos);
}

// The cast fails if the cloner makes only a base object. Equal indices and widths then show that
// the glyph table came along.
TEST(Font, ACloneIsAFontWithTheSameGlyphs) {
  eRefPtr<eFont> font = makeTestFont();
  Cloner cloner;
  eRefPtr<eFont> copy = dynamic_cast<eFont*>(cloner.clone(font.get()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->glyphCount(), font->glyphCount());
  EXPECT_EQ(copy->findGlyph(u'a'), font->findGlyph(u'a'));
  EXPECT_FLOAT_EQ(copy->getTextWidth(u"ab", 1), 2 * LETTER);
}

TEST(Font, ArchiveKeepsTheGlyphTableAndChecksTheCount) {
  eRefPtr<eFont> font = makeTestFont();
  std::vector<uint8_t> bytes = saveToBytes(font.get());
  int32_t count = 0;
  // The glyph count is the archive's last four bytes, which the assertion confirms before the test
  // relies on it for patching.
  memcpy(&count, bytes.data() + bytes.size() - 4, 4);
  ASSERT_EQ(count, font->glyphCount());

  eObject* loaded = loadArchive(Archive::Source::memory(bytes.data(), int32_t(bytes.size())),
                                Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  eRefPtr<eFont> copy = dynamic_cast<eFont*>(loaded);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->glyphCount(), font->glyphCount());
  // Compares the glyph records byte for byte, so every field has to survive the round trip
  // unrounded.
  EXPECT_EQ(memcmp(&copy->glyph(0), &font->glyph(0), sizeof(eGlyph) * size_t(font->glyphCount())), 0);
  EXPECT_EQ(copy->layer(0)->bitmap()->height(), TEST_TEXTURE_HEIGHT);

  // The nearest values outside the range on either side. Only the count is overwritten, so the
  // rest of the archive still loads and the error must come from the count check.
  for (int32_t bad : {-1, eFont::MAX_GLYPHS + 1}) {
    memcpy(bytes.data() + bytes.size() - 4, &bad, 4);
    try {
      loadArchive(Archive::Source::memory(bytes.data(), int32_t(bytes.size())), Archive::SCENE_MIN_VERSION,
                  Archive::SCENE_VERSION);
      FAIL() << "count " << bad << " accepted";
    } catch (const eErrorfException& e) {
      EXPECT_THAT(e.getMessage().c_str(), testing::HasSubstr("glyph count " + std::to_string(bad) + " is outside"));
    }
  }
}

}  // namespace
