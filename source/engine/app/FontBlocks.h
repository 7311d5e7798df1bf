#pragma once
// The built-in font archives, compiled into the program by the demo-data builder.
#include <cstdint>

struct eFontBlock {
  const uint8_t* data;
  int32_t size;
};

// Main, text, digits and extra font, in that order.
constexpr int BUILT_IN_FONT_COUNT = 4;
extern const eFontBlock builtInFontBlocks[BUILT_IN_FONT_COUNT];
