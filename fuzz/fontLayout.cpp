// Loads arbitrary bytes as a font archive the way the user interface loads its fonts, then measures, breaks
// and lays out texts with tags in it; every fault must end in a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/material/ResourceStorage.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr size_t MAX_INPUT_TEXT = 600;
constexpr const char16_t* TEXTS[] = {
    u"Press &lshift# to run, #space# to jump.",
    u"&i#Italic# &b#bold# &red#red &unknown tag# (kept together in parentheses) end",
    u"Quoi ? Oui ! Non : peut-\xEAtre\nnew line\x2019s \x92 \xFEFE \xD800",
    u"averyveryveryveryveryveryveryveryveryveryveryveryveryveryveryveryveryveryveryverylongwordwithoutanybreak",
    u"&", u"#", u"", u"( unclosed parenthesis and more words to fill the line",
};

// The input itself read as UTF-16: any unit, tags and breaks included.
std::vector<char16_t> inputText(const uint8_t* data, size_t size) {
  std::vector<char16_t> text;
  // Joins two bytes into a unit, low byte first, and skips zero units, which would end the text
  // early: 41 00 00 00 42 00 gives "AB". An odd last byte is dropped.
  for (size_t i = 0; i + 1 < size && text.size() < MAX_INPUT_TEXT; i += 2)
    if (const char16_t c = char16_t(data[i] | data[i + 1] << 8)) text.push_back(c);
  text.push_back(0);
  return text;
}

void layOut(eFont& font, const char16_t* text) {
  const int glyphs = font.countGlyphs(text);
  font.getTextWidth(text, 1.5f);
  font.fitScale(text, 200, 2);
  // Each glyph is a quad of four vertices, with four position floats and two texture floats per
  // vertex: 3 glyphs need 48 and 24 floats. The buffers are sized from countGlyphs, so
  // buildTextQuads has to agree with it and return 12 vertices here; any other count aborts.
  std::vector<float> positions(size_t(glyphs) * 4 * 4), texCoords(size_t(glyphs) * 4 * 2);
  if (font.buildTextQuads(positions.data(), texCoords.data(), text, 10, 20, 1) != glyphs * 4) abort();
  for (const float scale : {1.0f, 0.25f}) {
    eWString rest(text);
    // getLine takes one line off the front of rest. The loop ends when nothing is left, when a
    // call does not shorten rest, or at the line cap, so no font can keep it running. The odd
    // lines pass true for the flag that the even ones pass as false.
    for (int lines = 0; !rest.isEmpty() && lines <= eFont::MAX_LINE_TEXT; ++lines) {
      eWString line;
      bool hardBreak = false;
      const int before = rest.length();
      font.getLine(line, rest, 0, 30, scale, lines % 2 == 1, &hardBreak);
      if (rest.length() >= before) break;
    }
  }
  int glyph = 0;
  // Tries a tag after every marker, closing ones included. For a marker at the very end, as in the
  // text "&", the parser is handed just the terminator.
  for (const char16_t* p = text; *p; ++p)
    if (*p == u'&' || *p == u'#') font.parseTag(p + 1, &glyph);
  // The next text uses the same font, so style left over from this text's tags must not carry into
  // it.
  font.resetStyle();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The size is narrowed to int32_t for the font block, so larger inputs are turned away first.
  if (size > size_t(INT32_MAX)) return 0;
  // The language follows the parity of the size, so no input byte is spent on it: 7 bytes select
  // "fr", 8 select "en".
  theLang.setLanguage(size % 2 ? "fr" : "en");
  try {
    eRefPtr<eFont> font = loadFontImage(eFontBlock{data, int32_t(size)});
    for (const char16_t* text : TEXTS) layOut(*font, text);
    // The temporary vector lives until the end of this statement, so the pointer stays valid
    // throughout layOut.
    layOut(*font, inputText(data, size).data());
  } catch (const eException&) {
  }
  // The font's reference ended with the try block, so it is already released when the storage is
  // cleared.
  eResourceStorage::instance().clearAll();
  return 0;
}
