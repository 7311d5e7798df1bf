/*
 * Fills the four global font slots from archives, either files or byte blocks in memory. Both
 * sources take the same path: open the archive, read one font reference, close it, and treat an
 * archive without a font as fatal.
 */
#include "engine/app/builtInFonts.h"

#include "core/io/Archive.h"
#include "core/platform/Log.h"
#include "engine/app/theLang.h"
#include "engine/render/TextTags.h"

eRefPtr<eFont> builtInFont;
eRefPtr<eFont> builtInTextFont;
eRefPtr<eFont> builtInDigitsFont;
eRefPtr<eFont> builtInExtraFont;

const char* const BUILT_IN_FONT_PATHS[BUILT_IN_FONT_COUNT] = {
    "menu/fonts/fontArchive.ar",
    "menu/fonts/textFontArchive.ar",
    "menu/fonts/digitsFontArchive.ar",
    "menu/fonts/extraFontArchive.ar",
};

namespace {
const char* uiLanguage() { return theLang.language().c_str(); }
// The flag exists for its initialiser, which hands uiLanguage to the text tags during static
// initialisation.
const bool s_languageInstalled = (setTextLanguageSource(&uiLanguage), true);

eRefPtr<eFont>* const SLOTS[BUILT_IN_FONT_COUNT] = {&builtInFont, &builtInTextFont, &builtInDigitsFont,
                                                    &builtInExtraFont};

eRefPtr<eFont> loadFont(const Archive::Source& source) {
  Archive ar;
  ar.Open(source);
  ar.LoadOpen(Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  eRefPtr<eFont> font;
  ar.serializeRef(font);
  ar.LoadClose();
  if (!font) eFatal("font archive %s holds no font.", ar.name());
  return font;
}
}  // namespace

eRefPtr<eFont> loadFontArchive(const char* path) { return loadFont(Archive::Source::file(path)); }

eRefPtr<eFont> loadFontImage(const eFontBlock& block) {
  return loadFont(Archive::Source::memory(block.data, block.size));
}

void loadBuiltInFonts(bool fromFiles) {
  if (!fromFiles && builtInFont) return;
  for (int i = 0; i < BUILT_IN_FONT_COUNT; ++i)
    *SLOTS[i] = fromFiles ? loadFontArchive(BUILT_IN_FONT_PATHS[i]) : loadFontImage(builtInFontBlocks[i]);
}

// Needs builtInFont loaded. A text 500 wide with maxWidth 400 gets 0.8; one that fits gets 1, so
// it is not stretched, and maxScale caps both results.
float fitTextScale(const char16_t* text, float maxWidth, float maxScale) {
  const float width = builtInFont->getTextWidth(text, 1);
  const float fit = width > maxWidth ? maxWidth / width : 1;
  return fit < maxScale ? fit : maxScale;
}
