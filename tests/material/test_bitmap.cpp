/*
 * Checks bitmaps in memory, without a graphics context: format properties, pixel access, resizing,
 * conversion, palette order, the mip atlas, cloning and archiving. Most tests fill a small image
 * with values that tell its pixels apart, run one operation and compare what comes back. pixelOf
 * reads a pixel as four bytes in R, G, B, A order, whatever the format. Packed colours hold red in
 * the lowest byte, so 0x44332211 reads back as 11 22 33 44.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/lang/Cloner.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Checkerboard.h"
#include "material/MaterialTestUtil.h"

namespace {

std::vector<uint8_t> pixelOf(const eBitmap& b, int x, int y, bool wrapX = false, bool wrapY = false) {
  uint8_t c[4];
  b.getPixel(x, y, wrapX, wrapY, c);
  return {c[0], c[1], c[2], c[3]};
}

TEST(Bitmap, FormatTable) {
  struct Row {
    int32_t format;
    const char* name;
    int32_t bpp;
    bool palettised;
    bool alpha;
  };
  // Numbers 46 and 47 have no name, yet they count as palettised with one byte per pixel. Number 9
  // has zero bytes per pixel, so its data size is zero as well.
  const Row rows[] = {
      {eBitmap::RGBA8, "RGBA8", 4, false, true},
      {eBitmap::RGB8, "RGB8", 3, false, false},
      {eBitmap::PAL8_RGBA8, "PAL8_RGBA8", 1, true, true},
      {eBitmap::PAL8_RGBX8, "PAL8_RGBX8", 1, true, false},
      {eBitmap::RGBX8, "RGBX8", 4, false, false},
      {eBitmap::PAL8_RGBA8_IDTEX8, "PAL8_RGBA8_IDTEX8", 1, true, true},
      {eBitmap::PAL8_RGBX8_IDTEX8, "PAL8_RGBX8_IDTEX8", 1, true, false},
      {eBitmap::RGBA8_SWIZZLED, "RGBA8_SWIZZLED", 4, false, true},
      {eBitmap::RGBX8_SWIZZLED, "RGBX8_SWIZZLED", 4, false, false},
      {46, "unknown", 1, true, false},
      {47, "unknown", 1, true, false},
      {eBitmap::CMPR, "CMPR", 1, false, false},
      {eBitmap::DXT1, "DXT1", 1, false, false},
      {9, "unknown", 0, false, false},
  };
  for (const Row& r : rows) {
    eBitmap b(8, 4, r.format);
    EXPECT_STREQ(b.getFormatName(), r.name) << r.format;
    EXPECT_EQ(b.getBytesPerPixel(), r.bpp) << r.format;
    EXPECT_EQ(b.isPalettized(), r.palettised) << r.format;
    EXPECT_EQ(b.hasAlpha(), r.alpha) << r.format;
    // The 8 x 4 image has 32 pixels. CMPR and DXT1 take half a byte for each, 16 in all, although
    // getBytesPerPixel reports 1 for them. A palette adds 256 entries of 4 bytes.
    const int32_t data = (r.format == eBitmap::CMPR || r.format == eBitmap::DXT1) ? 16 : 32 * r.bpp;
    EXPECT_EQ(b.getDataSize(), data) << r.format;
    EXPECT_EQ(b.getTotalSize(), data + (r.palettised ? 1024 : 0)) << r.format;
  }
}

TEST(Bitmap, ValidSizesArePowersOfTwoUpToTheTextureLimit) {
  EXPECT_TRUE(eBitmap(2048, 2048, eBitmap::PAL8_RGBX8).isValid());
  // The sides need not be equal; each has to be a power of two by itself.
  EXPECT_TRUE(eBitmap(1, 64, eBitmap::PAL8_RGBX8).isValid());
  EXPECT_FALSE(eBitmap(4096, 4096, eBitmap::PAL8_RGBX8).isValid());
  EXPECT_FALSE(eBitmap(33, 17, eBitmap::PAL8_RGBX8).isValid());
  EXPECT_FALSE(eBitmap().isValid());
}

TEST(Bitmap, PixelAccessWrapsOrClampsAndExpandsEachFormat) {
  eBitmap b(4, 2, eBitmap::RGBA8);
  // Each byte holds its own index, so pixel (x, y) starts with the value (y * 4 + x) * 4; (1, 1)
  // starts with 20.
  for (int i = 0; i < 32; ++i) b.pixels()[i] = uint8_t(i);
  // Column 4 is one past the right edge: wrapping leads to column 0, clamping to column 3. Row -1
  // wraps to the last row, 1.
  EXPECT_EQ(pixelOf(b, 4, 0, true), pixelOf(b, 0, 0));
  EXPECT_EQ(pixelOf(b, 4, 0, false), pixelOf(b, 3, 0));
  EXPECT_EQ(pixelOf(b, 1, -1, false, true), pixelOf(b, 1, 1));
  EXPECT_EQ(pixelOf(b, 1, 1), (std::vector<uint8_t>{20, 21, 22, 23}));
  uint8_t c[4];
  // Half of 4 x 2 is pixel (2, 1), whose first byte is (1 * 4 + 2) * 4 = 24.
  b.getPixelUV(0.5f, 0.5f, false, false, c);
  EXPECT_EQ(c[0], 24);

  eBitmap rgb(2, 1, eBitmap::RGB8);
  rgb.clear(0x00332211);
  EXPECT_EQ(pixelOf(rgb, 1, 0), (std::vector<uint8_t>{0x11, 0x22, 0x33, 255}));
  eBitmap pal(2, 1, eBitmap::PAL8_RGBA8);
  // Clearing a palettised bitmap puts the colour into the palette and leaves the indices at 0.
  pal.clear(0x44332211);
  EXPECT_EQ(pixelOf(pal, 1, 0), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(pal.pixels()[1], 0);
  eBitmap rgbx(2, 1, eBitmap::RGBX8);
  // The 0x44 is lost in clear, which stores 255 for this format. getPixel itself hands back the
  // stored fourth byte, as the 32-bit TGA test shows with 77.
  rgbx.clear(0x44332211);
  EXPECT_EQ(pixelOf(rgbx, 0, 0), (std::vector<uint8_t>{0x11, 0x22, 0x33, 255}));
  eBitmap swizzled(2, 1, eBitmap::RGBA8_SWIZZLED);
  EXPECT_EQ(pixelOf(swizzled, 0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST(Bitmap, SetBordersPaintsTheOutermostPixels) {
  eBitmap b(4, 3, eBitmap::RGBA8);
  b.clear(0);
  b.setBorders(0xFFFFFFFF);
  // In a 4 x 3 image only (1, 1) and (2, 1) lie inside the border.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(pixelOf(b, x, y)[0], (y == 1 && (x == 1 || x == 2)) ? 0 : 255) << x << "," << y;
}

TEST(Bitmap, ResizeAveragesShrinksAndZeroesGrowth) {
  eBitmap b(4, 2, eBitmap::RGBA8);
  // Pixel i holds i * 10 in all four channels: 0 to 30 in the top row, 40 to 70 in the bottom one.
  // Halving both sides averages 2 x 2 blocks, giving 25 and 45.
  for (int i = 0; i < 8; ++i) b.setPixel(i % 4, i / 4, uint32_t(i * 10) * 0x01010101u);
  b.resize(2, 1);
  EXPECT_EQ(pixelOf(b, 0, 0)[0], (0 + 10 + 40 + 50) / 4);
  EXPECT_EQ(pixelOf(b, 1, 0)[0], (20 + 30 + 60 + 70) / 4);
  // Growing does not stretch the image: the whole new buffer is zero.
  b.resize(8, 8);
  EXPECT_EQ(b.bufferWidth(), 8);
  for (int i = 0; i < b.getDataSize(); ++i) ASSERT_EQ(b.pixels()[i], 0);

  // Indices cannot be averaged, since the mean of two indices names an unrelated colour. The top
  // left index of each 2 x 2 block is kept, 0, 2, 8 and 10, and the palette stays.
  eBitmap pal(4, 4, eBitmap::PAL8_RGBX8);
  for (int i = 0; i < 16; ++i) pal.pixels()[i] = uint8_t(i);
  pal.palette()[5 * 4] = 99;
  pal.resize(2, 2);
  EXPECT_EQ(std::vector<uint8_t>(pal.pixels(), pal.pixels() + 4), (std::vector<uint8_t>{0, 2, 8, 10}));
  EXPECT_EQ(pal.palette()[5 * 4], 99);
  // An empty size leaves neither a pixel buffer nor a palette, so both pointers are null.
  pal.resize(0, 0);
  EXPECT_EQ(pal.pixels(), nullptr);
  EXPECT_EQ(pal.palette(), nullptr);
}

TEST(Bitmap, CompactAndTranspose) {
  eBitmap b(4, 2, eBitmap::RGB8);
  for (int i = 0; i < 24; ++i) b.pixels()[i] = uint8_t(i);
  b.transpose();
  EXPECT_EQ(b.width(), 2);
  EXPECT_EQ(b.height(), 4);
  // (1, 2) was (2, 1) before the exchange: pixel 1 * 4 + 2 = 6, which starts at byte 18.
  EXPECT_EQ(pixelOf(b, 1, 2), (std::vector<uint8_t>{18, 19, 20, 255}));
}

TEST(Bitmap, ConvertToFollowsTheConversionTable) {
  eBitmap b(2, 1, eBitmap::RGBA8);
  b.setPixel(0, 0, 0x80302010);
  b.setPixel(1, 0, 0x01060504);
  b.convertTo(eBitmap::RGBA8);
  // RGBA8 to RGBX8 keeps the fourth byte, here 0x80. The next step to RGB8 drops it, which is why
  // the last conversion back to RGBA8 reads 255.
  b.convertTo(eBitmap::RGBX8);
  EXPECT_EQ(b.pixels()[3], 0x80);
  b.convertTo(eBitmap::RGB8);
  EXPECT_EQ(std::vector<uint8_t>(b.pixels(), b.pixels() + 6), (std::vector<uint8_t>{0x10, 0x20, 0x30, 4, 5, 6}));
  b.convertTo(eBitmap::PAL8_RGBX8);
  EXPECT_EQ(b.format(), eBitmap::PAL8_RGBX8);
  EXPECT_EQ(pixelOf(b, 1, 0), (std::vector<uint8_t>{4, 5, 6, 255}));
  b.convertTo(eBitmap::RGBA8);
  EXPECT_EQ(b.palette(), nullptr);
  EXPECT_EQ(pixelOf(b, 0, 0), (std::vector<uint8_t>{0x10, 0x20, 0x30, 255}));

  eBitmap id(1, 1, eBitmap::PAL8_RGBA8_IDTEX8);
  id.convertTo(eBitmap::PAL8_RGBA8);
  EXPECT_EQ(id.format(), eBitmap::PAL8_RGBA8);
  // The message prints the format numbers, source first. The source is already PAL8_RGBA8, because
  // the conversion above took effect.
  EXPECT_EQ(fatalMessageOf([&] { id.convertTo(eBitmap::DXT1); }), "eBitmap::convertTo: unknown combination (2 -> 78)");
}

TEST(Bitmap, SwizzledPaletteExchangesTheMiddleRunsOfEachBlock) {
  eBitmap b(1, 1, eBitmap::PAL8_RGBA8);
  for (int i = 0; i < 256; ++i) b.palette()[i * 4] = uint8_t(i);
  b.swizzlePalette();
  EXPECT_EQ(b.format(), eBitmap::PAL8_RGBA8_IDTEX8);
  // In each block of 32 entries, 8 to 15 trade places with 16 to 23. Entry 40 is entry 8 of the
  // second block and receives 48. Doing the exchange twice would restore the order.
  const std::vector<std::pair<int, int>> moved = {{7, 7}, {8, 16}, {15, 23}, {16, 8}, {23, 15}, {24, 24}, {40, 48}};
  for (auto [entry, value] : moved) EXPECT_EQ(b.palette()[entry * 4], value) << entry;
}

TEST(Bitmap, MipAtlasPlacesHalvedLevelsBesideTheImage) {
  eBitmap b(16, 16, eBitmap::RGBA8);
  b.clear(0x40404040);
  b.buildMipAtlas();
  // Only the buffer doubles in width. width() stays 16, so row steps through pixels() must use
  // bufferWidth().
  EXPECT_EQ(b.bufferWidth(), 32);
  EXPECT_EQ(b.bufferHeight(), 16);
  EXPECT_EQ(b.width(), 16);
  // Level 1 starts right of the image, at x = 16 of the first row.
  const uint8_t* level1 = b.pixels() + 16 * 4;
  EXPECT_EQ(level1[0], 0x40);
  // Pixel (31, 15) belongs to no level and holds the opaque red filler.
  const uint8_t* unused = b.pixels() + (15 * 32 + 31) * 4;
  EXPECT_EQ(std::vector<uint8_t>(unused, unused + 4), (std::vector<uint8_t>{255, 0, 0, 255}));

  // A smaller image is raised to 16 x 16 around its own pixels, which stay at the top left.
  eBitmap small(4, 2, eBitmap::RGBX8);
  small.clear(0x10203040);
  small.buildMipAtlas();
  EXPECT_EQ(small.width(), 16);
  EXPECT_EQ(small.height(), 16);
  EXPECT_EQ(small.bufferWidth(), 32);
  EXPECT_EQ(small.bufferHeight(), 16);
  EXPECT_EQ(pixelOf(small, 3, 1), (std::vector<uint8_t>{0x40, 0x30, 0x20, 255}));
  // The area added to reach 16 x 16 gets the same red, just right of and just below the original
  // pixels.
  EXPECT_EQ(pixelOf(small, 4, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixelOf(small, 0, 2), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(Bitmap, CheckerboardCells) {
  const uint32_t a = 0xFF0000FF, b = 0xFFFF0000;
  eCheckerboard rgba(64, 64, 8, 8, eBitmap::RGBA8, a, b);
  EXPECT_EQ(pixelOf(rgba, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixelOf(rgba, 8, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  // Crossing one cell edge changes the colour, and crossing one in each direction brings it back.
  EXPECT_EQ(pixelOf(rgba, 0, 8), pixelOf(rgba, 8, 0));
  EXPECT_EQ(pixelOf(rgba, 8, 8), pixelOf(rgba, 0, 0));
  eCheckerboard pal(16, 16, 8, 8, eBitmap::PAL8_RGBX8, a, b);
  // The palettised board uses indices 1 and 2 for its two colours, not 0 and 1.
  EXPECT_EQ(pal.pixels()[0], 1);
  EXPECT_EQ(pal.pixels()[8], 2);
  EXPECT_EQ(pixelOf(pal, 8, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pal.palette()[0], 255);
}

TEST(Bitmap, CloneCopiesPixelsButNotTheName) {
  eRefPtr<eBitmap> b(new eBitmap(2, 2, eBitmap::PAL8_RGBA8));
  b->clear(0x11223344);
  b->setName("x.bmp");
  Cloner cloner;
  eRefPtr<eBitmap> copy(cloner.cloneAs(b.get()));
  ASSERT_NE(copy.get(), b.get());
  // The copy has its own pixel buffer, so later edits to one bitmap do not show in the other.
  EXPECT_NE(copy->pixels(), b->pixels());
  EXPECT_EQ(pixelOf(*copy, 1, 1), pixelOf(*b, 1, 1));
  EXPECT_TRUE(copy->name().isEmpty());
}

TEST(Bitmap, ArchiveStoresUnnamedPixelsAndNamedBitmapsByName) {
  eRefPtr<eBitmap> b(new eBitmap(2, 2, eBitmap::PAL8_RGBA8));
  b->clear(0x11223344);
  // clear leaves the indices at 0, so a 7 in the last one proves that the indices are stored along
  // with the palette.
  b->pixels()[3] = 7;
  eRefPtr<eBitmap> loaded = roundTrip<eBitmap>(b.get());
  EXPECT_EQ(loaded->width(), 2);
  EXPECT_EQ(loaded->format(), eBitmap::PAL8_RGBA8);
  EXPECT_EQ(loaded->pixels()[3], 7);
  EXPECT_EQ(pixelOf(*loaded, 0, 0), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));

  // With a name set, the record carries the name in place of the image: the loaded bitmap is 0 x 0
  // in RGBA8.
  b->setName("levels\\wall.bmp");
  loaded = roundTrip<eBitmap>(b.get());
  EXPECT_EQ(loaded->width(), 0);
  EXPECT_EQ(loaded->height(), 0);
  EXPECT_EQ(loaded->format(), eBitmap::RGBA8);
  EXPECT_STREQ(loaded->name().c_str(), "levels\\wall.bmp");
}

TEST(Bitmap, ArchiveRejectsSizesTheRecordCannotHold) {
  eRefPtr<eBitmap> b(new eBitmap(4, 4, eBitmap::RGBA8));
  b->clear(0);
  std::vector<uint8_t> bytes = saveToBytes(b.get());
  // The record's width, height, buffer width and buffer height follow the class identifier.
  const std::vector<uint8_t> needle = {4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0};
  auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
  // Without this stop, a failed search would make the memcpy below write past the end of the copy.
  ASSERT_NE(at, bytes.end());
  const size_t offset = size_t(at - bytes.begin());
  // Pairs of byte offset and new value: a width of 8 in a buffer 4 wide, then a buffer width too
  // large for the stored bytes, then a negative one. Each edit starts from a fresh copy, so one
  // bad field at a time is tested.
  const std::vector<std::pair<size_t, int32_t>> edits = {{0, 8}, {8, 0x7FFF}, {8, -4}};
  for (auto [field, value] : edits) {
    std::vector<uint8_t> bad = bytes;
    memcpy(bad.data() + offset + field, &value, 4);
    const std::string message = fatalMessageOf([&] { loadFromBytes<eBitmap>(bad); });
    EXPECT_NE(message.find("failed to read"), std::string::npos) << field << " " << value << ": " << message;
  }
}

}  // namespace
