#pragma once
// The four fonts the user interface always has, loaded from the program's byte blocks or from the game data.
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/app/FontBlocks.h"
#include "engine/render/Font.h"

extern eRefPtr<eFont> builtInFont;
extern eRefPtr<eFont> builtInTextFont;
extern eRefPtr<eFont> builtInDigitsFont;
extern eRefPtr<eFont> builtInExtraFont;

// The archive paths below the data root, in slot order.
extern const char* const BUILT_IN_FONT_PATHS[BUILT_IN_FONT_COUNT];

// From files: every slot is replaced; from the byte blocks only while builtInFont is empty.
void loadBuiltInFonts(bool fromFiles);
eRefPtr<eFont> loadFontArchive(const char* path);
eRefPtr<eFont> loadFontImage(const eFontBlock& block);

// The UI font's fit: the scale, at most maxScale, at which the text is at most maxWidth wide.
float fitTextScale(const char16_t* text, float maxWidth, float maxScale);
