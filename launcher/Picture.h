#pragma once
// A 24-bit RGB picture (rows from the top), the skin's pictures and its drawing surface.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace launcher {

constexpr int32_t MAX_PICTURE_SIDE = 8192;

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;

  bool empty() const { return width <= 0 || height <= 0; }
  void resize(int32_t w, int32_t h, uint8_t fill = 0);
  const uint8_t* pixel(int32_t x, int32_t y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  uint8_t* pixel(int32_t x, int32_t y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct PictureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a BMP or JPEG file; throws PictureError naming the file and the fault.
Picture loadPicture(const std::string& path);

// Copies the rectangle (sx, sy, w, h) of src to (dx, dy) of dst, clipped to both pictures.
void copyRect(Picture& dst, int32_t dx, int32_t dy, const Picture& src, int32_t sx, int32_t sy, int32_t w, int32_t h);

}  // namespace launcher
