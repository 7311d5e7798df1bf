#pragma once
// Upper-casing of UTF-16 text for the shipped languages: ASCII, the Latin-1 accented letters, Russian Cyrillic
// and the Polish letters; every other character stays as it is.
#include "core/lang/String.h"

char16_t toUpperWide(char16_t c);
eWString toUpperWide(const eWString& text);
