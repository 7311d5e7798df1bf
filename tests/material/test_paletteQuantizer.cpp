/*
 * Runs the quantizer on small generated images and turns its palette and index output back into
 * colours to compare with the input. Images with at most 256 colours must return exactly, directly
 * as well as through a bitmap's conversion to a palette and back. Richer images are held to an
 * error bound instead.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "engine/material/Bitmap.h"
#include "engine/material/PaletteQuantizer.h"

namespace {

uint32_t colourAt(const ePaletteQuantizer& q, int i) {
  // Each palette entry takes four bytes. Byte 0 goes to the low bits, so F0 00 00 FF becomes
  // 0xFF0000F0, the layout of the input pixels.
  const uint8_t* p = q.palette() + q.indices()[i] * 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(PaletteQuantizer, ImagesOfAtMost256ColoursComeBackExactly) {
  // The fixed seed gives the same images on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int colours : {1, 2, 3, 200, 256}) {
    std::set<uint32_t> distinct;
    while (int(distinct.size()) < colours) distinct.insert(uint32_t(random()));
    const std::vector<uint32_t> palette(distinct.begin(), distinct.end());
    const int w = 37, h = 23;
    std::vector<uint32_t> pixels(w * h);
    for (uint32_t& p : pixels) p = palette[random() % uint32_t(colours)];
    ePaletteQuantizer q;
    q.run(pixels.data(), w, h, ePaletteQuantizer::MAX_COLOURS);
    // Fewer boxes are allowed because the 851 random picks may miss some of the 256 palette
    // colours.
    EXPECT_LE(q.boxCount(), colours);
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(colourAt(q, i), pixels[i]) << colours << " colours, pixel " << i;
  }
}

TEST(PaletteQuantizer, ConvertingABitmapToAPaletteAndBackIsExact) {
  eBitmap b(16, 16, eBitmap::RGBA8);
  // The low byte is 7 * i modulo 256. As 7 is odd, it takes 256 different values, so the image
  // fills the palette exactly.
  for (int i = 0; i < 256; ++i) b.setPixel(i % 16, i / 16, uint32_t(i) * 0x01030507u);
  std::vector<uint8_t> before(b.pixels(), b.pixels() + b.getDataSize());
  b.convertTo(eBitmap::PAL8_RGBA8);
  b.convertTo(eBitmap::RGBA8);
  EXPECT_EQ(std::vector<uint8_t>(b.pixels(), b.pixels() + b.getDataSize()), before);
}

TEST(PaletteQuantizer, TwoColoursSplitOnceWithTheHigherValueInBoxZero) {
  const uint32_t low = 0xFF000010, high = 0xFF0000F0;  // they differ in byte 0 only
  const std::vector<uint32_t> pixels = {low, high, low, low};
  ePaletteQuantizer q;
  q.run(pixels.data(), 2, 2, 256);
  EXPECT_EQ(q.boxCount(), 2);
  EXPECT_EQ(q.palette()[0], 0xF0);
  EXPECT_EQ(q.palette()[4], 0x10);
  // Index 0 marks the single high pixel, and the three low ones get box 1, whose first byte is
  // palette()[4].
  EXPECT_EQ(std::vector<uint8_t>(q.indices(), q.indices() + 4), (std::vector<uint8_t>{1, 0, 1, 1}));
}

TEST(PaletteQuantizer, ManyColoursKeepAlphaAndStayClose) {
  const int w = 64, h = 64;
  std::vector<uint32_t> pixels(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[y * w + x] = uint32_t(x * 4) | uint32_t(y * 4) << 8 | uint32_t((x + y) * 2) << 16 | 77u << 24;
  ePaletteQuantizer q;
  q.run(pixels.data(), w, h, 256);
  EXPECT_EQ(q.boxCount(), 256);
  double error = 0;
  for (int i = 0; i < w * h; ++i) {
    const uint8_t* p = q.palette() + q.indices()[i] * 4;
    ASSERT_EQ(p[3], 77);
    for (int c = 0; c < 3; ++c) {
      const double d = double(p[c]) - double((pixels[i] >> (8 * c)) & 0xFF);
      error += d * d;
    }
  }
  // The bound is the mean squared error per colour channel: 10 * log10(255 * 255 / 25) is about
  // 34.1 dB.
  EXPECT_LT(error / (w * h * 3), 25.0);  // above 34 dB
}

}  // namespace
