/*
 * Fills a bitmap with two alternating colours while constructing it, as palette indices for the
 * PAL8 formats and as whole pixels for the four-byte ones.
 */
#include "engine/material/Checkerboard.h"

#include <cstring>

eCheckerboard::eCheckerboard(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight, int32_t format,
                             uint32_t colourA, uint32_t colourB)
    : eBitmap(width, height, format) {
  const bool fourByte = format == RGBA8 || format == RGBX8;
  const bool paletted = format == PAL8_RGBA8 || format == PAL8_RGBX8;
  // Other formats keep what the base constructor made; the cell checks also keep zero out of the
  // divisions below.
  if ((!fourByte && !paletted) || cellWidth <= 0 || cellHeight <= 0) return;
  if (paletted) {
    constexpr int INDEX_A = 1, INDEX_B = 2;
    memset(palette(), 255, PALETTE_BYTES);
    for (int c = 0; c < 4; ++c) {
      palette()[INDEX_A * 4 + c] = uint8_t(colourA >> (8 * c));
      palette()[INDEX_B * 4 + c] = uint8_t(colourB >> (8 * c));
    }
  }
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // With 8 by 8 cells, pixel (9, 3) lies in column 1, row 0; the low bits differ, so it gets
      // colour B.
      const bool odd = (((y / cellHeight) ^ (x / cellWidth)) & 1) != 0;
      if (paletted) pixels()[int64_t(y) * width + x] = odd ? 2 : 1;
      else setPixel(x, y, odd ? colourB : colourA);
    }
}
