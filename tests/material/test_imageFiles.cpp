/*
 * Builds BMP, TGA and image list files in memory, loads them through eBitmap::load and checks
 * pixels, palettes, names and the exact text of fatal messages. The writers are then checked
 * against headers from the same builders, and by loading a saved file and saving it again. The
 * fixture writes its input through TestFiles and reads results from the game directory.
 * eResourceStorage is one shared instance, so the tests that load image lists clear it between
 * steps.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/TestFiles.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/ResourceStorage.h"
#include "material/MaterialTestUtil.h"

namespace {

// Gives the 54 header bytes: 14 for the file and 40 for the image description. File size, pixel
// offset and image size stay zero, and files built this way still load, so the reader does not
// depend on those fields. The writer test has to patch them in.
Bytes bmpHeader(int32_t width, int32_t height, int bits, uint32_t coloursUsed = 0, const char* signature = "BM",
                uint32_t infoSize = 40, uint32_t compression = 0) {
  Bytes b;
  b.raw(std::string(signature, 2)).u32(0).u32(0).u32(0).u32(infoSize).u32(uint32_t(width)).u32(uint32_t(height));
  b.u16(1).u16(uint32_t(bits)).u32(compression).u32(0).u32(0).u32(0).u32(coloursUsed).u32(0);
  return b;
}

// Gives the 18 header bytes. The identifier length is the first byte of the file although it is
// the last argument. In the descriptor, the low four bits count alpha bits, 0x10 means a right
// origin, 0x20 a top origin, and 0xC0 holds the interleave.
Bytes tgaHeader(int mapType, int imageType, int mapFirst, int mapLength, int entryBits, int width, int height,
                int depth, int descriptor, int idLength = 0) {
  Bytes b;
  b.u8(uint32_t(idLength)).u8(uint32_t(mapType)).u8(uint32_t(imageType)).u16(uint32_t(mapFirst));
  b.u16(uint32_t(mapLength)).u8(uint32_t(entryBits)).u16(0).u16(0).u16(uint32_t(width)).u16(uint32_t(height));
  b.u8(uint32_t(depth)).u8(uint32_t(descriptor));
  return b;
}

std::vector<uint8_t> rgba(const eBitmap& b, int x, int y) {
  uint8_t c[4];
  b.getPixel(x, y, false, false, c);
  return {c[0], c[1], c[2], c[3]};
}

class ImageFilesTest : public ::testing::Test {
 protected:
  eRefPtr<eBitmap> loadBytes(const std::string& name, const Bytes& bytes) {
    files.write(name, bytes.data);
    return eBitmap::load(name.c_str());
  }
  std::string loadError(const std::string& name, const Bytes& bytes) {
    files.write(name, bytes.data);
    // The name given to load is also the one the messages quote, so expected texts contain the
    // bare file name.
    return fatalMessageOf([&] { eBitmap::load(name.c_str()); });
  }
  std::string fileBytes(const std::string& name) { return TestFiles::read(files.gameDirectory() / name); }

  TestFiles files;
};

TEST_F(ImageFilesTest, Bmp8BitReadsItsPaletteAndTurnsRowsTopDown) {
  // Two colours used means that the file holds just two palette entries, each B, G, R and an
  // unused byte.
  Bytes file = bmpHeader(4, 2, 8, 2);
  file.u8(10).u8(20).u8(30).u8(0).u8(1).u8(2).u8(3).u8(4);
  file.u8(0).u8(1).u8(0).u8(1);  // bottom row
  file.u8(1).u8(1).u8(0).u8(0);  // top row
  eRefPtr<eBitmap> b = loadBytes("pal.bmp", file);
  EXPECT_EQ(b->format(), eBitmap::PAL8_RGBX8);
  EXPECT_EQ(b->width(), 4);
  EXPECT_EQ(b->height(), 2);
  EXPECT_STREQ(b->name().c_str(), "pal.bmp");
  const uint8_t* p = b->palette();
  // Each entry is turned to R, G, B with 255 as the fourth byte. Entries the file does not supply
  // are 255 throughout, checked at entry 2 and at the last one.
  EXPECT_EQ(std::vector<uint8_t>(p, p + 12), (std::vector<uint8_t>{30, 20, 10, 255, 3, 2, 1, 255, 255, 255, 255, 255}));
  EXPECT_EQ(p[255 * 4], 255);
  // The file stores the bottom row first, so its second row, 1 1 0 0, comes first in memory.
  EXPECT_EQ(std::vector<uint8_t>(b->pixels(), b->pixels() + 8), (std::vector<uint8_t>{1, 1, 0, 0, 0, 1, 0, 1}));
}

TEST_F(ImageFilesTest, Bmp24BitBecomesRgbxTopDown) {
  Bytes file = bmpHeader(4, 2, 24);
  for (int i = 0; i < 4; ++i) file.u8(1).u8(2).u8(3);      // bottom row, B G R
  // Blue rises from 10 to 13 along the row, so pixel (3, 0) proves the column order as well as the
  // row and channel order.
  for (int i = 0; i < 4; ++i) file.u8(10 + i).u8(20).u8(30);  // top row
  eRefPtr<eBitmap> b = loadBytes("rgb.bmp", file);
  EXPECT_EQ(b->format(), eBitmap::RGBX8);
  EXPECT_EQ(rgba(*b, 0, 0), (std::vector<uint8_t>{30, 20, 10, 255}));
  EXPECT_EQ(rgba(*b, 3, 0), (std::vector<uint8_t>{30, 20, 13, 255}));
  EXPECT_EQ(rgba(*b, 2, 1), (std::vector<uint8_t>{3, 2, 1, 255}));
}

TEST_F(ImageFilesTest, BmpAcceptsTheWidestRow) {
  Bytes file = bmpHeader(BMP_MAX_WIDTH, 1, 8, 1);
  // The four zero bytes are the single palette entry; one row of index 0 follows.
  file.u32(0).fill(BMP_MAX_WIDTH, 0);
  EXPECT_EQ(loadBytes("wide.bmp", file)->width(), BMP_MAX_WIDTH);
}

TEST_F(ImageFilesTest, BmpRejectsBadHeadersWithTheirMessages) {
  struct Case {
    Bytes file;
    const char* message;
  };
  const std::string format = "bmp8B_Load: \"bad.bmp\": not supported BMP format!";
  const std::string width = "bmp8B_Load: \"bad.bmp\": invalid bitmap width.";
  const std::string height = "bmp8B_Load: \"bad.bmp\": invalid bitmap height.";
  // Width 6 fails because it is not a multiple of four. The last rows pass the header checks and
  // run out of data: zero colours used stands for 256, so 1024 bytes are asked for at 54, while
  // one colour ends the palette at 58. The largest size asks for BMP_MAX_WIDTH * BMP_MAX_HEIGHT *
  // 3 bytes in one read.
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {bmpHeader(4, 4, 8, 0, "BX"), format},
      {bmpHeader(4, 4, 8, 0, "BM", 12), format},
      {bmpHeader(4, 4, 8, 0, "BM", 40, 1), format},
      {bmpHeader(6, 4, 8), width},
      {bmpHeader(0, 4, 8), width},
      {bmpHeader(BMP_MAX_WIDTH + 4, 4, 8), width},
      {bmpHeader(-4, 4, 8), width},
      {bmpHeader(4, 0, 8), height},
      {bmpHeader(4, -2, 8), height},
      {bmpHeader(4, BMP_MAX_HEIGHT + 1, 8), height},
      {bmpHeader(4, 4, 16), "bad.bmp: unsupported bmp bpp: 16"},
      {Bytes().raw("BM"), "bad.bmp: reading failure at 0 (requested size is 54)."},
      {bmpHeader(4, 2, 8), "bad.bmp: reading failure at 54 (requested size is 1024)."},
      {bmpHeader(4, 2, 8, 1).u32(0), "bad.bmp: reading failure at 58 (requested size is 8)."},
      {bmpHeader(BMP_MAX_WIDTH, BMP_MAX_HEIGHT, 24), "bad.bmp: reading failure at 54 (requested size is 201326592)."},
  };
  for (const auto& [file, message] : cases) EXPECT_EQ(loadError("bad.bmp", file), message);
}

TEST_F(ImageFilesTest, TheAllocatingReadChecksBeforeItAllocates) {
  files.write("bytes.bin", "abcdef");
  eImageInputStream stream;
  stream.open("bytes.bin");
  stream.skip(2);
  char* block = static_cast<char*>(stream.read(3));
  // The block has no terminating zero, so the length is given. It belongs to the caller, who
  // releases it with memFree.
  EXPECT_EQ(std::string(block, 3), "cde");
  memFree(block);
  EXPECT_EQ(stream.position(), 5);
  // Five of the six bytes are used up, so a read of two must fail; the message gives the position
  // before the read.
  EXPECT_EQ(fatalMessageOf([&] { stream.read(2); }), "bytes.bin: reading failure at 5 (requested size is 2).");
}

TEST_F(ImageFilesTest, Tga32KeepsItsFourthBytesAndAlphaBitsChooseTheFormat) {
  // The alpha bit count picks RGBA8 or RGBX8 and nothing else: the fourth byte, 77, is kept in
  // both.
  for (int attributes : {8, 0}) {
    Bytes file = tgaHeader(0, 2, 0, 0, 0, 1, 1, 32, 0x20 | attributes);
    file.u8(1).u8(2).u8(3).u8(77);
    eRefPtr<eBitmap> b = loadBytes("a.tga", file);
    EXPECT_EQ(b->format(), attributes ? eBitmap::RGBA8 : eBitmap::RGBX8);
    EXPECT_EQ(rgba(*b, 0, 0), (std::vector<uint8_t>{3, 2, 1, 77}));
  }
}

TEST_F(ImageFilesTest, TgaOriginBitsGiveTopDownLeftToRight) {
  // A 2 x 3 file whose pixels are numbered in file order; the expected top-down order per origin.
  const std::vector<std::vector<int>> expected = {
      {4, 5, 2, 3, 0, 1},  // bottom left
      {5, 4, 3, 2, 1, 0},  // bottom right: turned by 180 degrees
      {0, 1, 2, 3, 4, 5},  // top left
      {1, 0, 3, 2, 5, 4},  // top right
  };
  for (int origin = 0; origin < 4; ++origin) {
    // The shift puts the loop number into descriptor bits 4 and 5, so 1 means right and 2 means
    // top. The three identifier bytes "id!" must be skipped, or each pixel would be read out of
    // place.
    Bytes file = tgaHeader(0, 2, 0, 0, 0, 2, 3, 24, origin << 4, 3);
    file.raw("id!");
    // Channels are stored B, G, R, so the pixel's number is its red value and becomes the first of
    // its four bytes in memory.
    for (int i = 0; i < 6; ++i) file.u8(0).u8(0).u8(uint32_t(i));
    eRefPtr<eBitmap> b = loadBytes("o.tga", file);
    std::vector<int> order;
    for (int i = 0; i < 6; ++i) order.push_back(b->pixels()[i * 4]);
    EXPECT_EQ(order, expected[origin]) << "origin " << origin;
    EXPECT_EQ(b->pixels()[3], 255);
  }
}

// Random sizes, depths, origins and colour maps against the plain reading: every pixel converted in file order,
// then the rows reversed for a bottom origin and each row mirrored for a right one.
TEST_F(ImageFilesTest, TgaPixelsMatchAConvertThenFlipReadingOfRandomFiles) {
  // The fixed seed gives the same files on every run with a given standard library, so a failing
  // file number can be reproduced.
  std::mt19937 random(7);
  // Sides from 1 to 37 include odd ones, where a middle row or column must stay in place, and
  // single rows and columns.
  std::uniform_int_distribution<int> side(1, 37), byte(0, 255), pick(0, 3);
  for (int n = 0; n < 60; ++n) {
    const int w = side(random), h = side(random), origin = pick(random) << 4;
    const int kind = pick(random);  // colour map, 24 bits, 32 bits, 32 bits with alpha
    const bool mapped = kind == 0;
    const int depth = mapped ? 8 : kind == 1 ? 24 : 32, inBytes = depth / 8;
    Bytes file = mapped ? tgaHeader(1, 1, 0, 256, 24, w, h, 8, origin)
                        : tgaHeader(0, 2, 0, 0, 0, w, h, depth, origin | (kind == 3 ? 8 : 0));
    // The palette starts at 255 because 24-bit map entries bring no fourth byte. The loop below
    // fills the other three, writing the first byte of the file entry, blue, to position 2.
    std::vector<uint8_t> palette(256 * 4, 255), pixels(size_t(w * h * inBytes));
    for (int i = 0; mapped && i < 256; ++i)
      for (int k = 0; k < 3; ++k) {
        const int v = byte(random);
        file.u8(uint32_t(v));
        palette[size_t(i * 4 + 2 - k)] = uint8_t(v);
      }
    // Stores the random byte and appends it to the file in one step, so both hold the same data.
    for (uint8_t& p : pixels) file.u8(p = uint8_t(byte(random)));
    const int bpp = mapped ? 1 : 4;
    std::vector<uint8_t> want(size_t(w * h * bpp));
    // The expected image is first written in file order; the flips follow as separate passes.
    for (int i = 0; i < w * h; ++i) {
      const uint8_t* s = &pixels[size_t(i * inBytes)];
      uint8_t* d = &want[size_t(i * bpp)];
      if (mapped) {
        d[0] = s[0];
      } else {
        // Swaps red and blue. A 24-bit pixel has no fourth byte and gets 255.
        d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = inBytes == 4 ? s[3] : 255;
      }
    }
    // Without the top bit, row y trades places with row h - 1 - y. Stopping at h / 2 matters:
    // going on would swap the rows back.
    if (!(origin & 0x20))
      for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(want.begin() + y * w * bpp, want.begin() + (y + 1) * w * bpp, want.begin() + (h - 1 - y) * w * bpp);
    if (origin & 0x10)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
          std::swap_ranges(want.begin() + (y * w + x) * bpp, want.begin() + (y * w + x + 1) * bpp,
                           want.begin() + (y * w + w - 1 - x) * bpp);
    eRefPtr<eBitmap> b = loadBytes("random.tga", file);
    ASSERT_EQ(b->format(), mapped ? eBitmap::PAL8_RGBX8 : kind == 3 ? eBitmap::RGBA8 : eBitmap::RGBX8);
    ASSERT_EQ(std::vector<uint8_t>(b->pixels(), b->pixels() + want.size()), want) << "file " << n;
    // The palette is in the order of the file whatever the origin, since flips move only the
    // indices.
    if (mapped) ASSERT_EQ(std::vector<uint8_t>(b->palette(), b->palette() + 1024), palette) << "file " << n;
  }
}

TEST_F(ImageFilesTest, TgaColourMapFillsItsEntries) {
  for (int entryBits : {24, 32}) {
    // The map covers entries 2 and 3, which are bytes 8 to 15 of the palette.
    Bytes file = tgaHeader(1, 1, 2, 2, entryBits, 2, 1, 8, 0x20);
    file.u8(1).u8(2).u8(3);
    if (entryBits == 32) file.u8(40);
    file.u8(4).u8(5).u8(6);
    if (entryBits == 32) file.u8(50);
    file.u8(3).u8(2);
    eRefPtr<eBitmap> b = loadBytes("map.tga", file);
    EXPECT_EQ(b->format(), eBitmap::PAL8_RGBX8);
    const uint8_t* p = b->palette();
    EXPECT_EQ(std::vector<uint8_t>(p + 8, p + 16),
              (std::vector<uint8_t>{3, 2, 1, uint8_t(entryBits == 32 ? 40 : 255), 6, 5, 4,
                                    uint8_t(entryBits == 32 ? 50 : 255)}));
    // The indices stay as the file has them, counted from entry 0 and not from the first entry of
    // the map.
    EXPECT_EQ(b->pixels()[0], 3);
    EXPECT_EQ(b->pixels()[1], 2);
  }
}

TEST_F(ImageFilesTest, TgaRejectsBadHeadersWithTheirMessages) {
  const std::string compression = "tgaLoad: \"bad.tga\": compression not supported!";
  const std::string format = "tgaLoad: \"bad.tga\": not supported TGA format!";
  // Entries 200 to 256 would run past the last palette slot, 255, so that map is refused. The
  // 65535 x 65535 image needs 17179344900 bytes, more than 32 bits can hold, so the size must be
  // worked out in 64 bits. The map is read entry by entry: with one of two present, 3 bytes are
  // missing at 21. With a complete map, the 2 pixel bytes are missing there instead.
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {tgaHeader(0, 2, 0, 0, 0, 0, 1, 32, 0), "tgaLoad: \"bad.tga\": invalid bitmap width."},
      {tgaHeader(0, 2, 0, 0, 0, 1, 0, 32, 0), "tgaLoad: \"bad.tga\": invalid bitmap height."},
      {tgaHeader(0, 2, 0, 0, 0, 1, 1, 32, 0x40), "tgaLoad: \"bad.tga\": interleave is not supported."},
      {tgaHeader(0, 10, 0, 0, 0, 1, 1, 32, 0), compression},
      {tgaHeader(1, 9, 0, 1, 24, 1, 1, 8, 0), compression},
      {tgaHeader(2, 1, 0, 1, 24, 1, 1, 8, 0), compression},
      {tgaHeader(1, 1, 0, 1, 16, 1, 1, 8, 0), format},
      {tgaHeader(1, 1, 200, 57, 24, 1, 1, 8, 0), format},
      {tgaHeader(1, 1, 0, 1, 24, 1, 1, 16, 0), format},
      {tgaHeader(0, 2, 0, 0, 0, 1, 1, 16, 0), format},
      {tgaHeader(0, 2, 0, 0, 0, 1, 1, 24, 8), format},
      {tgaHeader(0, 2, 0, 0, 0, 1, 1, 32, 4), format},
      {tgaHeader(0, 2, 0, 0, 0, 65535, 65535, 32, 0), "bad.tga: reading failure at 18 (requested size is 17179344900)."},
      {tgaHeader(0, 2, 0, 0, 0, 1, 1, 24, 0, 4).u32(0), "bad.tga: reading failure at 22 (requested size is 3)."},
      {tgaHeader(1, 1, 0, 2, 24, 1, 1, 8, 0).u16(0).u8(0), "bad.tga: reading failure at 21 (requested size is 3)."},
      {tgaHeader(1, 1, 0, 1, 24, 2, 1, 8, 0).u16(0).u8(0), "bad.tga: reading failure at 21 (requested size is 2)."},
  };
  for (const auto& [file, message] : cases) EXPECT_EQ(loadError("bad.tga", file), message);
}

TEST_F(ImageFilesTest, BmpWriterHeaders) {
  eBitmap pal(4, 4, eBitmap::PAL8_RGBX8);
  for (int i = 0; i < 16; ++i) pal.pixels()[i] = uint8_t(i);
  for (int i = 0; i < eBitmap::PALETTE_BYTES; ++i) pal.palette()[i] = uint8_t(i);
  bmpSave("pal.bmp", pal);
  const std::string p = fileBytes("pal.bmp");
  // 1078 is the header of 54 bytes plus 1024 for the palette.
  ASSERT_EQ(p.size(), 16u + 1078u);
  Bytes expected = bmpHeader(4, 4, 8, 256);
  // These replacements fill in what the builder leaves at zero: the file size at 2, the pixel
  // offset at 10 and, from 34 on, the image size and the words after it.
  expected.data.replace(2, 4, Bytes().u32(1094).data);
  expected.data.replace(10, 4, Bytes().u32(1078).data);
  expected.data.replace(34, 12, Bytes().u32(16).u32(4).u32(4).data);
  expected.data.replace(50, 4, Bytes().u32(256).data);
  EXPECT_EQ(p.substr(0, 54), expected.data);
  // Entry 0 holds 0 1 2 3 in memory. Red and blue change places, and the fourth byte is written as
  // it is.
  EXPECT_EQ(p.substr(54, 4), Bytes().u8(2).u8(1).u8(0).u8(3).data);
  // The bottom row comes first and starts with pixel 3 * 4 = 12.
  EXPECT_EQ(p.substr(1078, 4), Bytes().u8(12).u8(13).u8(14).u8(15).data);

  eBitmap rgb(4, 2, eBitmap::RGBA8);
  for (int i = 0; i < 32; ++i) rgb.pixels()[i] = uint8_t(i);
  bmpSave("rgb.bmp", rgb);
  const std::string r = fileBytes("rgb.bmp");
  // Eight pixels of three bytes make 24: the alpha of the RGBA8 source is not saved.
  ASSERT_EQ(r.size(), 54u + 24u);
  Bytes header = bmpHeader(4, 2, 24);
  header.data.replace(2, 4, Bytes().u32(78).data);
  header.data.replace(10, 4, Bytes().u32(54).data);
  header.data.replace(34, 20, Bytes().u32(24).u32(2).u32(4).u32(0).u32(0).data);
  EXPECT_EQ(r.substr(0, 54), header.data);
  EXPECT_EQ(r.substr(54, 3), Bytes().u8(18).u8(17).u8(16).data);  // bottom row first, B G R
}

TEST_F(ImageFilesTest, TgaWriterHeaders) {
  struct Case {
    int32_t format;
    std::string header;
    size_t size;
  };
  // The palette is written as 256 entries of 3 bytes, 768 in all. The descriptor is 0x20 for a top
  // origin, with 8 added for the alpha bits of RGBA8 alone.
  const std::vector<Case> cases = {
      {eBitmap::PAL8_RGBA8, tgaHeader(1, 1, 0, 256, 24, 4, 2, 8, 0x20).data, 18 + 768 + 8},
      {eBitmap::RGBA8, tgaHeader(0, 2, 0, 0, 0, 4, 2, 32, 0x28).data, 18 + 32},
      {eBitmap::RGBX8, tgaHeader(0, 2, 0, 0, 0, 4, 2, 32, 0x20).data, 18 + 32},
      {eBitmap::RGB8, tgaHeader(0, 2, 0, 0, 0, 4, 2, 24, 0x20).data, 18 + 24},
  };
  for (const Case& c : cases) {
    eBitmap b(4, 2, c.format);
    b.clear(0x44332211);
    tgaWrite("out.tga", b);
    const std::string bytes = fileBytes("out.tga");
    EXPECT_EQ(bytes.size(), c.size) << b.getFormatName();
    EXPECT_EQ(bytes.substr(0, 18), c.header) << b.getFormatName();
    // Byte 18 starts the palette in the first case and the pixels in the others. Since clear puts
    // the colour in palette entry 0, the same three bytes, B, G, R, are expected in each.
    EXPECT_EQ(bytes.substr(18, 3), Bytes().u8(0x33).u8(0x22).u8(0x11).data) << b.getFormatName();
  }
}

TEST_F(ImageFilesTest, LoadThenSaveGivesTheSameFile) {
  eBitmap pal(8, 4, eBitmap::PAL8_RGBX8);
  eBitmap rgba(8, 4, eBitmap::RGBA8);
  for (int i = 0; i < 32; ++i) pal.pixels()[i] = uint8_t(i * 7);
  for (int i = 0; i < eBitmap::PALETTE_BYTES; ++i) pal.palette()[i] = (i % 4 == 3) ? 255 : uint8_t(i * 3);
  for (int i = 0; i < 128; ++i) rgba.pixels()[i] = uint8_t(i * 5 + 1);
  struct Case {
    const char* name;
    eBitmap* bitmap;
    // bmpSave and tgaWrite have the same signature, so one table can drive both.
    void (*save)(const eString&, const eBitmap&);
  };
  for (const Case& c : {Case{"p.bmp", &pal, bmpSave}, Case{"c.bmp", &rgba, bmpSave}, Case{"p.tga", &pal, tgaWrite},
                        Case{"c.tga", &rgba, tgaWrite}}) {
    c.save(c.name, *c.bitmap);
    const std::string first = fileBytes(c.name);
    eRefPtr<eBitmap> loaded = eBitmap::load(c.name);
    c.save(c.name, *loaded);
    // Files are compared, not bitmaps, because a save may drop data: an RGBA8 image saved as BMP
    // returns as RGBX8. What the first save kept has to survive another round.
    EXPECT_EQ(fileBytes(c.name), first) << c.name;
  }
}

TEST_F(ImageFilesTest, SavingWhereNoFileCanBeMadeIsFatal) {
  // A plain file takes the name that the paths below use as a directory, so creating anything
  // beneath it fails.
  files.write("blocker", "x");
  eBitmap b(4, 4, eBitmap::RGBA8);
  EXPECT_EQ(fatalMessageOf([&] { bmpSave("blocker/out.bmp", b); }), "cannot create file 'blocker/out.bmp'.");
  EXPECT_EQ(fatalMessageOf([&] { tgaWrite("blocker/out.tga", b); }), "cannot create file 'blocker/out.tga'.");
}

TEST_F(ImageFilesTest, LoadPicksTheReaderByExtension) {
  Bytes tga = tgaHeader(0, 2, 0, 0, 0, 1, 1, 24, 0x20);
  tga.u8(1).u8(2).u8(3);
  // The capital extension is accepted, so its case does not matter.
  files.write("sub/frame.TGA", tga.data);
  files.write("sub/second.tga", tga.data);
  // The comment line and the blank line are skipped. Frame names are taken relative to the list's
  // own directory, so frame.TGA becomes sub/frame.TGA, and a plain load returns the first frame.
  files.write("sub/anim.ifl", "; frames\n\nframe.TGA\nsecond.tga\n");
  EXPECT_EQ(eBitmap::load("sub/frame.TGA")->format(), eBitmap::RGBX8);
  eRefPtr<eBitmap> first = eBitmap::load("sub/anim.ifl");
  EXPECT_STREQ(first->name().c_str(), "sub/frame.TGA");
  eResourceStorage::instance().clearAll();
  // One name has a cut-off extension, one has no dot, and one has an extension with no reader.
  for (const char* bad : {"a.bm", "abmp", "image.png"})
    EXPECT_EQ(fatalMessageOf([&] { eBitmap::load(bad); }), std::string("eBitmap::load: invalid bitmap name \"") + bad + "\".");
  // The line with $ keeps the frame after it from being taken, which leaves the list empty.
  files.write("empty.ifl", "$\nframe.tga\n");
  EXPECT_EQ(fatalMessageOf([&] { eBitmap::load("empty.ifl"); }), "empty.ifl: list is empty.");
}

TEST_F(ImageFilesTest, ListsNamingListsAreFollowedToABoundedDepth) {
  Bytes tga = tgaHeader(0, 2, 0, 0, 0, 1, 1, 24, 0x20);
  tga.u8(1).u8(2).u8(3);
  files.write("frame.tga", tga.data);
  files.write("outer.ifl", "inner.ifl\n");
  files.write("inner.ifl", "frame.tga\n");
  // The result carries the name of the image at the end of the chain, not that of a list.
  EXPECT_STREQ(eBitmap::load("outer.ifl")->name().c_str(), "frame.tga");
  eResourceStorage::instance().clearAll();
  // A list that names itself would be followed forever without the depth limit. The pair below
  // forms the same loop over two files, which a check for a list's own name would not notice.
  files.write("self.ifl", "self.ifl\n");
  EXPECT_EQ(fatalMessageOf([&] { eBitmap::load("self.ifl"); }),
            "self.ifl: image lists nested too deep. increase MAX_IMAGE_LIST_DEPTH(8)");
  files.write("ping.ifl", "pong.ifl\n");
  files.write("pong.ifl", "ping.ifl\n");
  EXPECT_NE(fatalMessageOf([&] { eBitmap::load("ping.ifl"); }).find("nested too deep"), std::string::npos);
  // If a failed load left its nesting depth behind, this valid chain of two lists would run into
  // the limit.
  EXPECT_STREQ(eBitmap::load("outer.ifl")->name().c_str(), "frame.tga") << "a failed load leaves no list open";
  eResourceStorage::instance().clearAll();
}

}  // namespace
