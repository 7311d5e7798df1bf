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
};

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
    while ((marker = std::fgetc(f)) == 0xFF) {}
    if (marker == EOF) return;
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    unsigned char segment[7];
    if (std::fread(segment, 1, 2, f) != 2) return;
    long length = segment[0] << 8 | segment[1];
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (std::fread(segment + 2, 1, 5, f) != 5) return;
      header.height = segment[3] << 8 | segment[4];
      header.width = segment[5] << 8 | segment[6];
      return;
    }
    if (length < 2 || std::fseek(f, length - 2, SEEK_CUR) != 0) return;
  }
}

PictureHeader readHeader(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw PictureError("can't open picture " + path);
  PictureHeader header;
  unsigned char bytes[26] = {};
  size_t n = std::fread(bytes, 1, sizeof bytes, f);
  if (n >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    header.format = PictureFormat::bmp;
    if (n == sizeof bytes) {
      header.width = littleEndian32(bytes + 18);
      header.height = std::abs(littleEndian32(bytes + 22));
    }
  } else if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    header.format = PictureFormat::jpeg;
    std::fseek(f, 2, SEEK_SET);
    readJpegSize(f, header);
  }
  std::fclose(f);
  return header;
}

}  // namespace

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
  std::unique_ptr<Fl_RGB_Image> image;
  switch (header.format) {
    case PictureFormat::bmp: image = std::make_unique<Fl_BMP_Image>(path.c_str()); break;
    case PictureFormat::jpeg: image = std::make_unique<Fl_JPEG_Image>(path.c_str()); break;
    case PictureFormat::unknown: throw PictureError("picture " + path + " is neither BMP nor JPEG");
  }
  if (image->fail() || image->w() <= 0 || image->h() <= 0 || !image->data() || !image->data()[0])
    throw PictureError("can't read picture " + path);
  if (image->w() > MAX_PICTURE_SIDE || image->h() > MAX_PICTURE_SIDE)
    throw PictureError("picture " + path + " exceeds MAX_PICTURE_SIDE (" + std::to_string(MAX_PICTURE_SIDE) + ")");

  const int depth = image->d();
  if (depth < 1 || depth > 4) throw PictureError("picture " + path + " has an unknown pixel depth");
  const int lineDelta = image->ld() ? image->ld() : image->w() * depth;
  const auto* bits = reinterpret_cast<const uint8_t*>(image->data()[0]);
  Picture picture;
  picture.resize(image->w(), image->h());
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * lineDelta;
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = row + x * depth;
      uint8_t* q = picture.pixel(x, y);
      bool grey = depth < 3;
      q[0] = p[0];
      q[1] = grey ? p[0] : p[1];
      q[2] = grey ? p[0] : p[2];
    }
  }
  return picture;
}

void copyRect(Picture& dst, int32_t dx, int32_t dy, const Picture& src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  if (sx < 0) { w += sx; dx -= sx; sx = 0; }
  if (sy < 0) { h += sy; dy -= sy; sy = 0; }
  if (dx < 0) { w += dx; sx -= dx; dx = 0; }
  if (dy < 0) { h += dy; sy -= dy; dy = 0; }
  w = std::min({w, src.width - sx, dst.width - dx});
  h = std::min({h, src.height - sy, dst.height - dy});
  if (w <= 0 || h <= 0) return;
  for (int32_t row = 0; row < h; ++row)
    std::copy_n(src.pixel(sx, sy + row), static_cast<size_t>(w) * 3, dst.pixel(dx, dy + row));
}

}  // namespace launcher
