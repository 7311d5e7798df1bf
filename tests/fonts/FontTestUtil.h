#pragma once
// A font of fixed glyph widths for layout tests, and the virtual screen they assume.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/input/FrameState.h"
#include "engine/app/theLang.h"
#include "engine/render/Font.h"

constexpr int TEST_TEXTURE_WIDTH = 256;
constexpr int TEST_TEXTURE_HEIGHT = 16;
// Letters are 10 pixels wide, icons 20, the apostrophe 5, "X" 12 and the fallback 7.
constexpr float LETTER = 10;
constexpr float ICON = 20;

// Every printable ASCII character but 'Q', the icons of the letter keys and spaces, and optionally 0xFEFE.
inline eRefPtr<eFont> makeTestFont(bool withFallback = true) {
  std::vector<std::pair<char16_t, int>> widths;
  for (char16_t c = 0x20; c < 0x7F; ++c)
    if (c != u'Q') widths.push_back({c, c == u'\'' ? 5 : c == u'X' ? 12 : int(LETTER)});
  for (char16_t c : {0xFC10, 0xFC11, 0xFC12, 0xFC13, 0xFC14, 0xFC4F, 0xFC51}) widths.push_back({c, int(ICON)});
  if (withFallback) widths.push_back({eFont::FALLBACK_CODE, 7});
  std::vector<eGlyph> glyphs;
  float u = 0;
  for (auto [code, width] : widths) {
    glyphs.push_back({code, 0, u, 0, float(width) / TEST_TEXTURE_WIDTH, 1, TEST_TEXTURE_WIDTH, TEST_TEXTURE_HEIGHT});
    u += 0.001f;
  }
  eRefPtr<eBitmap> bitmap = new eBitmap(TEST_TEXTURE_WIDTH, TEST_TEXTURE_HEIGHT, eBitmap::PAL8_RGBA8);
  eRefPtr<eFont> font = new eFont;
  font->setGlyphs(bitmap.get(), glyphs.data(), int(glyphs.size()));
  return font;
}

inline std::u16string u16(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out += char16_t(c);
  return out;
}
inline std::string narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += char(*s);
  return out;
}

// A virtual screen 640 wide, so a line of the default margin holds text narrower than 544.
class FontLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    m_saved = virtualScreenWidthUnits;
    virtualScreenWidthUnits = 640;
    theLang.setLanguage("en");
  }
  void TearDown() override {
    virtualScreenWidthUnits = m_saved;
    theLang.setLanguage("en");
  }
  eRefPtr<eFont> font = makeTestFont();

 private:
  float m_saved = 0;
};
