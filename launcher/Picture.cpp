/*
 * Loads BMP and JPEG files as 24-bit RGB pictures and copies rectangles between such pictures.
 * loadPicture first reads the size and format from the file's own bytes, so that oversized
 * pictures and bad BMP headers are refused before an FLTK decoder runs. The decoded image is then
 * checked again and unpacked row by row into a Picture. Faults leave as PictureError, and copyRect
 * clips instead of failing.
 */
#include "Picture.h"

#include <FL/Fl_BMP_Image.H>
#include <FL/Fl_JPEG_Image.H>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>

namespace launcher {

namespace {

enum class PictureFormat { unknown, bmp, jpeg };

struct PictureHeader {
  PictureFormat format = PictureFormat::unknown;
  int64_t width = 0;
  int64_t height = 0;
  int64_t infoSize = 0;  // BMP only; 0 when the file ends before the sizes
  uint32_t colorsUsed = 0;
  // Filled for BMP files, where it limits infoSize.
  int64_t fileSize = 0;
};

constexpr int64_t BMP_FILE_HEADER = 14;
constexpr int64_t BMP_INFO_HEADER = 40;
// The OS/2 form, with 16-bit sizes.
constexpr int64_t BMP_CORE_HEADER = 12;
// The header bytes up to the end of both forms' sizes.
constexpr size_t BMP_SIZES_END = 26;
constexpr uint32_t MAX_BMP_COLORS = 256;

int64_t littleEndian16(const unsigned char* p) { return p[0] | p[1] << 8; }

// Joined as unsigned and then made signed, so FF FF FF FF gives -1 and a negative width can be
// told from a huge one.
int64_t littleEndian32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The size from a JPEG frame header, read before the decoder allocates for it.
void readJpegSize(std::FILE* f, PictureHeader& header) {
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c != 0xFF) continue;
    int marker;
    // FF may be repeated as padding before the marker byte.
    while ((marker = std::fgetc(f)) == 0xFF) {}
    if (marker == EOF) return;
    // These markers stand alone with no length field, so the search goes on at the next byte.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    unsigned char segment[7];
    if (std::fread(segment, 1, 2, f) != 2) return;
    long length = segment[0] << 8 | segment[1];
    // C0 to CF are frame headers that carry the size, except C4, C8 and CC, which have other uses
    // in that range.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (std::fread(segment + 2, 1, 5, f) != 5) return;
      // segment[2] holds the sample precision; height comes before width, high byte first: 04 B0
      // is 1200.
      header.height = segment[3] << 8 | segment[4];
      header.width = segment[5] << 8 | segment[6];
      return;
    }
    // The length counts its own two bytes, which are already read: a length of 16 skips 14 more.
    if (length < 2 || std::fseek(f, length - 2, SEEK_CUR) != 0) return;
  }
}

PictureHeader readHeader(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw PictureError("can't open picture " + path);
  PictureHeader header;
  unsigned char bytes[BMP_FILE_HEADER + BMP_INFO_HEADER] = {};
  size_t n = std::fread(bytes, 1, sizeof bytes, f);
  if (n >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    header.format = PictureFormat::bmp;
    if (n >= BMP_SIZES_END) {
      header.infoSize = littleEndian32(bytes + BMP_FILE_HEADER);
      if (header.infoSize == BMP_CORE_HEADER) {
        header.width = littleEndian16(bytes + 18);
        header.height = littleEndian16(bytes + 20);
      } else {
        header.width = littleEndian32(bytes + 18);
        // A negative height marks rows stored from the top, so its magnitude is the size. In 64
        // bits even the lowest 32-bit value can be negated.
        header.height = std::abs(littleEndian32(bytes + 22));
      }
      // Bytes 46 to 49 are a colour count only in the 40-byte or longer header, and only when all
      // 54 bytes were read.
      if (n == sizeof bytes && header.infoSize >= BMP_INFO_HEADER)
        header.colorsUsed = static_cast<uint32_t>(littleEndian32(bytes + 46));
    }
    if (std::fseek(f, 0, SEEK_END) == 0) header.fileSize = std::ftell(f);
  } else if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    header.format = PictureFormat::jpeg;
    std::fseek(f, 2, SEEK_SET);
    readJpegSize(f, header);
  }
  std::fclose(f);
  return header;
}

// The decoder reads a BMP's header byte by byte as long as the header says, and its colour table into a
// table of MAX_BMP_COLORS entries, and takes the sizes as they are: a file too short for the sizes, a header
// longer than the file, a longer table or an empty or negative width is refused before it runs.
bool hasSoundBmpHeader(const PictureHeader& header) {
  // A 1000-byte file allows an infoSize of at most 986. A file that ends before the sizes left
  // infoSize at 0 and fails the first test.
  return header.infoSize >= BMP_CORE_HEADER && header.infoSize <= header.fileSize - BMP_FILE_HEADER &&
         header.colorsUsed <= MAX_BMP_COLORS && header.width > 0 && header.height > 0;
}

}  // namespace

// The old pixels are not kept: every byte of the new size is set to fill.
void Picture::resize(int32_t w, int32_t h, uint8_t fill) {
  width = w;
  height = h;
  rgb.assign(static_cast<size_t>(w) * h * 3, fill);
}

Picture loadPicture(const std::string& path) {
  PictureHeader header = readHeader(path);
  if (header.format != PictureFormat::unknown &&
      (header.width > MAX_PICTURE_SIDE || header.height > MAX_PICTURE_SIDE))
    throw PictureError("picture " + path + " exceeds MAX_PICTURE_SIDE (" + std::to_string(MAX_PICTURE_SIDE) + ")");
  if (header.format == PictureFormat::bmp && !hasSoundBmpHeader(header))
    throw PictureError("picture " + path + " has a damaged BMP header");
  std::unique_ptr<Fl_RGB_Image> image;
  switch (header.format) {
    case PictureFormat::bmp: image = std::make_unique<Fl_BMP_Image>(path.c_str()); break;
    case PictureFormat::jpeg: image = std::make_unique<Fl_JPEG_Image>(path.c_str()); break;
    case PictureFormat::unknown: throw PictureError("picture " + path + " is neither BMP nor JPEG");
  }
  if (image->fail() || image->w() <= 0 || image->h() <= 0 || !image->data() || !image->data()[0])
    throw PictureError("can't read picture " + path);
  // Checked again on the decoder's own sizes, which need not come from the same bytes as the
  // header read above.
  if (image->w() > MAX_PICTURE_SIDE || image->h() > MAX_PICTURE_SIDE)
    throw PictureError("picture " + path + " exceeds MAX_PICTURE_SIDE (" + std::to_string(MAX_PICTURE_SIDE) + ")");

  const int depth = image->d();
  if (depth < 1 || depth > 4) throw PictureError("picture " + path + " has an unknown pixel depth");
  // FLTK gives a line size of 0 for packed rows: 100 pixels of depth 3 then take 300 bytes.
  const int lineDelta = image->ld() ? image->ld() : image->w() * depth;
  const auto* bits = reinterpret_cast<const uint8_t*>(image->data()[0]);
  Picture picture;
  picture.resize(image->w(), image->h());
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * lineDelta;
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = row + x * depth;
      uint8_t* q = picture.pixel(x, y);
      // Depth 1 is grey and 2 is grey with alpha, so the first byte serves all three channels. The
      // alpha byte of depths 2 and 4 is dropped.
      bool grey = depth < 3;
      q[0] = p[0];
      q[1] = grey ? p[0] : p[1];
      q[2] = grey ? p[0] : p[2];
    }
  }
  return picture;
}

void copyRect(Picture& dst, int32_t dx, int32_t dy, const Picture& src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  // A negative start shortens the rectangle and moves the other side by the same amount: sx -5, dx
  // 10, w 20 become sx 0, dx 15, w 15.
  if (sx < 0) { w += sx; dx -= sx; sx = 0; }
  if (sy < 0) { h += sy; dy -= sy; sy = 0; }
  if (dx < 0) { w += dx; sx -= dx; dx = 0; }
  if (dy < 0) { h += dy; sy -= dy; dy = 0; }
  w = std::min({w, src.width - sx, dst.width - dx});
  h = std::min({h, src.height - sy, dst.height - dy});
  // Nothing is left after clipping; pixel() has no range check, so it must not be reached.
  if (w <= 0 || h <= 0) return;
  for (int32_t row = 0; row < h; ++row)
    std::copy_n(src.pixel(sx, sy + row), static_cast<size_t>(w) * 3, dst.pixel(dx, dy + row));
}

}  // namespace launcher
