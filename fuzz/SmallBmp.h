#pragma once
// A small 24-bit BMP for the launcher's targets: its left half in the skins' white key colour.
#include <cstdint>
#include <string>

inline std::string smallBmp() {
  constexpr int32_t WIDTH = 16, HEIGHT = 12, ROW = WIDTH * 3, HEADER = 54;
  std::string bmp(HEADER + ROW * HEIGHT, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, uint32_t(bmp.size()));
  put32(10, HEADER);
  put32(14, 40);
  put32(18, WIDTH);
  put32(22, HEIGHT);
  bmp[26] = 1;
  bmp[28] = 24;
  for (int32_t y = 0; y < HEIGHT; ++y)
    for (int32_t x = 0; x < WIDTH; ++x)
      for (int c = 0; c < 3; ++c) bmp[HEADER + y * ROW + x * 3 + c] = char(x < WIDTH / 2 ? 0xFF : 0x40 * c);
  return bmp;
}
