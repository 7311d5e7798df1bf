// The pictures of the demo level's heads-up display: the frame drawn over the energy bar.
#include <cstdint>
#include <string>

#include "MediaFiles.h"

namespace {
constexpr int32_t TGA_HEADER_BYTES = 18;
constexpr int32_t FRAME_WIDTH = 136;
constexpr int32_t FRAME_HEIGHT = 56;
constexpr int32_t RIM = 4;

// An uncompressed 32-bit TGA, rows from the bottom; colour (x, y) gives b, g, r, a from the low byte up.
template <typename Colour>
std::string tgaImage(int32_t w, int32_t h, Colour colour) {
  std::string tga(TGA_HEADER_BYTES, '\0');
  tga[2] = 2;
  tga[12] = char(w & 0xFF), tga[13] = char(w >> 8);
  tga[14] = char(h & 0xFF), tga[15] = char(h >> 8);
  tga[16] = 32;
  tga[17] = 8;  // alpha bits
  for (int32_t y = h - 1; y >= 0; --y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t bgra = colour(x, y);
      for (int shift = 0; shift < 32; shift += 8) tga += char((bgra >> shift) & 0xFF);
    }
  return tga;
}
}  // namespace

// A golden rim with a clear middle, so that the bar shows through it.
void writeDemoHud() {
  const std::string tga = tgaImage(FRAME_WIDTH, FRAME_HEIGHT, [](int32_t x, int32_t y) {
    const bool rim = x < RIM || y < RIM || x >= FRAME_WIDTH - RIM || y >= FRAME_HEIGHT - RIM;
    return rim ? 0xFF30B0E0u : 0x00000000u;
  });
  writeMediaFile("menu/UserInterface/energyFrame.tga", tga.data(), int32_t(tga.size()));
}
