#pragma once
// eCheckerboard: a bitmap filled with a two-colour checker pattern, for debug and placeholder materials.
#include "engine/material/Bitmap.h"

class eCheckerboard : public eBitmap {
 public:
  // Colours are R | G << 8 | B << 16 | A << 24; cell (0, 0) has colour A.
  eCheckerboard(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight, int32_t format,
                uint32_t colourA, uint32_t colourB);
};
