/*
 * Loads the built-in fonts from compiled-in blocks or from files under the game directory and
 * checks both routes against each other. The fonts, the language and the game directory are
 * globals, so the fixture empties the slots before a test and puts the language and directory back
 * after it. Glyph tables are tested first, then reloading, then the raw bytes and the scale
 * fitting.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FontTestUtil.h"
#include "core/io/Paths.h"
#include "engine/app/builtInFonts.h"
#include "engine/render/TextTags.h"

namespace {

eRefPtr<eFont>* const SLOTS[BUILT_IN_FONT_COUNT] = {&builtInFont, &builtInTextFont, &builtInDigitsFont,
                                                    &builtInExtraFont};

class BuiltInFonts : public testing::Test {
 protected:
  void SetUp() override {
    // A filled slot survives loadBuiltInFonts(false), so without this a test would go on with the
    // fonts of the one before.
    for (eRefPtr<eFont>* slot : SLOTS) *slot = nullptr;
  }
  void TearDown() override {
    theLang.setLanguage("en");
    setGameDirectory(m_gameDirectory);
  }

 private:
  eString m_gameDirectory = getGameDirectory();
};

TEST_F(BuiltInFonts, BlocksHoldSortedFontsWithFallbackAndEveryIcon) {
  loadBuiltInFonts(false);
  const eTextTag* tags = textTagTable();
  for (eRefPtr<eFont>* slot : SLOTS) {
    eFont* font = slot->get();
    ASSERT_TRUE(font);
    ASSERT_GT(font->glyphCount(), 0);
    ASSERT_LE(font->glyphCount(), eFont::MAX_GLYPHS);
    // Strictly ascending codes also rule out duplicates.
    for (int i = 1; i < font->glyphCount(); ++i) EXPECT_LT(font->glyph(i - 1).code, font->glyph(i).code);
    EXPECT_GE(font->searchGlyph(eFont::FALLBACK_CODE), 0);
    EXPECT_EQ(font->blendMode(), eMaterial::TM_BLEND);
    const eGlyph& zero = font->glyph(font->searchGlyph(u'0'));
    EXPECT_GT(font->getGlyphAdvance(font->searchGlyph(u'0')), 0);
    EXPECT_EQ(zero.textureWidth, font->layer(0)->bitmap()->width());
    // An icon can depend on the language, so each tag is looked up again after every switch.
    for (const char* language : {"en", "fr", "de", "it", "es", "nl"}) {
      theLang.setLanguage(language);
      for (int t = 0; t < TEXT_TAG_COUNT; ++t) {
        if (tags[t].kind < eTextTag::ICON) continue;
        EXPECT_GE(font->searchGlyph(textTagIcon(tags[t])), 0) << narrow(tags[t].name) << " in " << language;
      }
    }
  }
  EXPECT_GE(builtInFont->searchGlyph(0xE9), 0);  // é
}

TEST_F(BuiltInFonts, BlocksLoadOnceAndFilesReplaceEverySlot) {
  loadBuiltInFonts(false);
  // These references keep the first fonts alive; a freed font's address could be reused and make
  // the inequality below fail by chance.
  eRefPtr<eFont> before[BUILT_IN_FONT_COUNT];
  for (int i = 0; i < BUILT_IN_FONT_COUNT; ++i) before[i] = *SLOTS[i];
  loadBuiltInFonts(false);
  for (int i = 0; i < BUILT_IN_FONT_COUNT; ++i) EXPECT_EQ(SLOTS[i]->get(), before[i].get());

  setGameDirectory(PAMMARO_MEDIA_DIR);
  loadBuiltInFonts(true);
  for (int i = 0; i < BUILT_IN_FONT_COUNT; ++i) {
    ASSERT_TRUE(SLOTS[i]->get());
    EXPECT_NE(SLOTS[i]->get(), before[i].get());
    EXPECT_EQ((*SLOTS[i])->glyphCount(), before[i]->glyphCount());
  }
}

TEST_F(BuiltInFonts, FilesAreTheBlocks) {
  for (int i = 0; i < BUILT_IN_FONT_COUNT; ++i) {
    std::ifstream file(std::string(PAMMARO_MEDIA_DIR) + "/" + BUILT_IN_FONT_PATHS[i], std::ios::binary);
    ASSERT_TRUE(file) << BUILT_IN_FONT_PATHS[i];
    // Stream buffer iterators take whitespace bytes too, which formatted reading would skip.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    const eFontBlock& block = builtInFontBlocks[i];
    EXPECT_EQ(bytes, std::vector<uint8_t>(block.data, block.data + block.size)) << BUILT_IN_FONT_PATHS[i];
  }
}

TEST_F(BuiltInFonts, FitTextScaleUsesTheUIFontAtScaleOne) {
  loadBuiltInFonts(false);
  const float width = builtInFont->getTextWidth(u"Pammaro", 1);
  // Half the width gives 0.5 and a quarter 0.25; twice the width would give 2, so the limit of 0.8
  // applies.
  EXPECT_FLOAT_EQ(fitTextScale(u"Pammaro", width / 2, 0.8f), 0.5f);
  EXPECT_FLOAT_EQ(fitTextScale(u"Pammaro", width / 4, 0.8f), 0.25f);
  EXPECT_FLOAT_EQ(fitTextScale(u"Pammaro", width * 2, 0.8f), 0.8f);
}

}  // namespace
