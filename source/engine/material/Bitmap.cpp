/*
 * Keeps an image as a pixel buffer plus optional palette and reads, draws, resizes, converts,
 * loads and archives it on the CPU. The logical size says how much is image, while the buffer size
 * gives the row stride, so pixel addresses are computed from the buffer width. Operations that
 * change the layout build a new buffer from the old one, hand it to setData(), which frees the old
 * one, and then update size or format to match. The format code decides how bytes are read, and
 * dataSize() turns it and the buffer size into an allocation length.
 */
#include "engine/material/Bitmap.h"

#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "core/text/TextFileReader.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/PaletteQuantizer.h"
#include "engine/material/ResourceStorage.h"

E_IMPLEMENT_TABLE_CLASS(eBitmap, eBitmap, &defaultClassHandler)

namespace {
// The shortest name that has a character before its dot and a three-letter extension.
constexpr int MIN_IMAGE_NAME = 5;
// Image lists whose first image is a list again, open at once.
constexpr int MAX_IMAGE_LIST_DEPTH = 8;
// Counts the lists being resolved right now, across nested load() calls; ImageListDepth raises and
// lowers it.
int s_openImageLists = 0;

// Scope guard for one open image list. With a limit of 8, eight lists may be open together and the
// ninth stops with the fatal error, so a list that leads back to itself ends there instead of
// exhausting the stack.
struct ImageListDepth {
  explicit ImageListDepth(const eString& name) {
    if (s_openImageLists >= MAX_IMAGE_LIST_DEPTH)
      eFatal("%s: image lists nested too deep. increase MAX_IMAGE_LIST_DEPTH(%i)", name.c_str(), MAX_IMAGE_LIST_DEPTH);
    ++s_openImageLists;
  }
  ~ImageListDepth() { --s_openImageLists; }
  // A copy would lower the counter a second time on destruction, so copying is ruled out.
  ImageListDepth(const ImageListDepth&) = delete;
  ImageListDepth& operator=(const ImageListDepth&) = delete;
};

// Returns null for zero or negative sizes, so an empty image or a format without a known pixel
// size has no buffer; callers must allow for that. The contents are undefined.
uint8_t* allocPixels(int64_t bytes) { return bytes > 0 ? new uint8_t[size_t(bytes)] : nullptr; }

uint8_t* allocZeroed(int64_t bytes) {
  uint8_t* p = allocPixels(bytes);
  if (p) memset(p, 0, size_t(bytes));
  return p;
}

// These formats take half a byte per pixel, so code that steps through single pixels has to leave
// them out.
bool isCompressed(int32_t format) { return format == eBitmap::CMPR || format == eBitmap::DXT1; }

// Stores the bytes by shifting, so the R, G, B, A order in memory doesn't depend on the machine's
// byte order: 0xFF0000FF becomes FF 00 00 FF.
void putColour(uint8_t* p, uint32_t colour) {
  p[0] = uint8_t(colour);
  p[1] = uint8_t(colour >> 8);
  p[2] = uint8_t(colour >> 16);
  p[3] = uint8_t(colour >> 24);
}

// The mask equals a modulo only for power-of-two sizes, and it handles negatives too: with size 8,
// -1 wraps to 7 and 9 to 1, while clamping gives 0 and 7.
int32_t wrapOrClamp(int32_t c, int32_t size, bool wrap) {
  if (wrap) return c & (size - 1);
  return c < 0 ? 0 : (c >= size ? size - 1 : c);
}
}  // namespace

eBitmap::eBitmap() { ++s_liveCount; }

eBitmap::eBitmap(int32_t width, int32_t height, int32_t format)
    : m_width(width), m_height(height), m_bufferWidth(width), m_bufferHeight(height), m_format(format) {
  ++s_liveCount;
  m_pixels = allocPixels(dataSize(width, height, format));
  if (isPalettized(format)) m_palette = new uint8_t[PALETTE_BYTES];
}

// Delegates with a null palette, so the live count still rises only once per object.
eBitmap::eBitmap(int32_t width, int32_t height, uint8_t* pixels, int32_t format)
    : eBitmap(width, height, pixels, nullptr, format) {}

eBitmap::eBitmap(int32_t width, int32_t height, uint8_t* pixels, uint8_t* palette, int32_t format)
    : m_width(width), m_height(height), m_bufferWidth(width), m_bufferHeight(height), m_pixels(pixels),
      m_palette(palette), m_format(format) {
  ++s_liveCount;
}

// Deep-copies pixels and palette so that both images can free their own buffers. Texture name,
// image name and flags keep their defaults, so the clone doesn't share the source's GL texture.
eBitmap::eBitmap(const eBitmap* source, Cloner& cloner)
    : eRefCounter(source, cloner), m_width(source->m_width), m_height(source->m_height),
      m_bufferWidth(source->m_bufferWidth), m_bufferHeight(source->m_bufferHeight), m_format(source->m_format) {
  ++s_liveCount;
  int32_t size = source->getDataSize();
  if (source->m_pixels && size > 0) {
    m_pixels = new uint8_t[size];
    memcpy(m_pixels, source->m_pixels, size);
  }
  if (source->m_palette) {
    m_palette = new uint8_t[PALETTE_BYTES];
    memcpy(m_palette, source->m_palette, PALETTE_BYTES);
  }
}

eBitmap::~eBitmap() {
  releaseTexture();
  freeBuffers();
  --s_liveCount;
}

eObject* eBitmap::clone(Cloner& cloner) { return new eBitmap(this, cloner); }

void eBitmap::freeBuffers() {
  delete[] m_pixels;
  delete[] m_palette;
  m_pixels = nullptr;
  m_palette = nullptr;
}

// An unknown format yields 0, which makes dataSize() 0 and leaves the image without pixels. The
// compressed formats report 1 here, but dataSize() doesn't use that value for them.
int32_t eBitmap::bytesPerPixel(int32_t format) {
  switch (format) {
    case RGBA8:
    case RGBX8:
    case RGBA8_SWIZZLED:
    case RGBX8_SWIZZLED:
      return 4;
    case RGB8:
      return 3;
    case PAL8_RGBA8:
    case PAL8_RGBX8:
    case PAL8_RGBA8_IDTEX8:
    case PAL8_RGBX8_IDTEX8:
    case PAL8_SWIZZLED_A:
    case PAL8_SWIZZLED_X:
    case CMPR:
    case DXT1:
      return 1;
    default:
      return 0;
  }
}

const char* eBitmap::formatName(int32_t format) {
  switch (format) {
    case RGBA8: return "RGBA8";
    case RGB8: return "RGB8";
    case PAL8_RGBA8: return "PAL8_RGBA8";
    case PAL8_RGBX8: return "PAL8_RGBX8";
    case RGBX8: return "RGBX8";
    case PAL8_RGBA8_IDTEX8: return "PAL8_RGBA8_IDTEX8";
    case PAL8_RGBX8_IDTEX8: return "PAL8_RGBX8_IDTEX8";
    case RGBA8_SWIZZLED: return "RGBA8_SWIZZLED";
    case RGBX8_SWIZZLED: return "RGBX8_SWIZZLED";
    case CMPR: return "CMPR";
    case DXT1: return "DXT1";
    default: return "unknown";
  }
}

bool eBitmap::isPalettized(int32_t format) {
  return format == PAL8_RGBA8 || format == PAL8_RGBX8 || format == PAL8_RGBA8_IDTEX8 ||
         format == PAL8_RGBX8_IDTEX8 || format == PAL8_SWIZZLED_A || format == PAL8_SWIZZLED_X;
}

bool eBitmap::hasAlpha(int32_t format) {
  return format == RGBA8 || format == PAL8_RGBA8 || format == PAL8_RGBA8_IDTEX8 || format == RGBA8_SWIZZLED;
}

// Works in 64 bits and checks both products, because two large 32-bit sizes can fit when
// multiplied yet overflow once scaled by the pixel size. An 8x8 image takes 32 bytes as DXT1, 192
// as RGB8 and 256 as RGBA8.
int64_t eBitmap::dataSize(int64_t bufferWidth, int64_t bufferHeight, int32_t format) {
  int64_t pixels = 0, bytes = 0;
  if (__builtin_mul_overflow(bufferWidth, bufferHeight, &pixels)) return INT64_MAX;
  if (isCompressed(format)) return pixels / 2;
  if (__builtin_mul_overflow(pixels, int64_t(bytesPerPixel(format)), &bytes)) return INT64_MAX;
  return bytes;
}

bool eBitmap::isValid() const {
  auto power = [](int32_t v) { return v >= 1 && v <= MAX_TEXTURE_SIZE && (v & (v - 1)) == 0; };
  return power(m_width) && power(m_height) && m_pixels;
}

eString eBitmap::toString() const {
  return eString::format("%3ix%3i/%2i %30s - %s", m_width, m_height, getBytesPerPixel() * 8, m_name.c_str(),
                         getFormatName());
}

// Starts from opaque white, which is the answer when there are no pixels, no palette or a format
// the switch doesn't handle. RGB8 overwrites three bytes only, so its alpha stays 255.
void eBitmap::getPixel(int32_t x, int32_t y, bool wrapX, bool wrapY, uint8_t rgba[4]) const {
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255;
  if (!m_pixels || m_width <= 0 || m_height <= 0) return;
  // Coordinates wrap or clamp to the logical size, so padding or atlas levels in a larger buffer
  // are not sampled; the row stride is still the buffer width.
  x = wrapOrClamp(x, m_width, wrapX);
  y = wrapOrClamp(y, m_height, wrapY);
  const uint8_t* p = m_pixels + (int64_t(y) * m_bufferWidth + x) * getBytesPerPixel();
  switch (m_format) {
    case RGBA8:
    case RGBX8:
      memcpy(rgba, p, 4);
      break;
    case RGB8:
      memcpy(rgba, p, 3);
      break;
    case PAL8_RGBA8:
    case PAL8_RGBX8:
      if (m_palette) memcpy(rgba, m_palette + *p * 4, 4);
      break;
    default:
      break;
  }
}

void eBitmap::getPixelUV(float u, float v, bool wrapU, bool wrapV, uint8_t rgba[4]) const {
  getPixel(int32_t(float(m_width) * u), int32_t(float(m_height) * v), wrapU, wrapV, rgba);
}

// Bounds are those of the buffer, not the logical size, so pixels beside the image can be written
// too. Positions outside are ignored, and so are formats other than RGBA8, RGBX8 and RGB8.
void eBitmap::setPixel(int32_t x, int32_t y, uint32_t colour) {
  if (!m_pixels || x < 0 || y < 0 || x >= m_bufferWidth || y >= m_bufferHeight) return;
  int32_t bpp = getBytesPerPixel();
  uint8_t* p = m_pixels + (int64_t(y) * m_bufferWidth + x) * bpp;
  if (m_format == RGBA8 || m_format == RGBX8) {
    putColour(p, colour);
  } else if (m_format == RGB8) {
    uint8_t c[4];
    putColour(c, colour);
    memcpy(p, c, 3);
  }
}

// Fills the whole buffer, including any area outside the logical size.
void eBitmap::clear(uint32_t colour) {
  int64_t count = int64_t(m_bufferWidth) * m_bufferHeight;
  uint8_t c[4];
  putColour(c, colour);
  switch (m_format) {
    case RGBX8:
      // RGBX8 has no alpha, so the fourth byte is set to 255 whatever colour was passed.
      c[3] = 255;
      [[fallthrough]];
    case RGBA8:
      for (int64_t i = 0; m_pixels && i < count; ++i) memcpy(m_pixels + i * 4, c, 4);
      break;
    case RGB8:
      for (int64_t i = 0; m_pixels && i < count; ++i) memcpy(m_pixels + i * 3, c, 3);
      break;
    case PAL8_RGBA8:
    case PAL8_RGBX8:
      // A palettised image is cleared through its palette: every index becomes 0 and all 256
      // entries take the colour, so the old palette is lost.
      if (m_pixels) memset(m_pixels, 0, size_t(count));
      if (!m_palette) m_palette = new uint8_t[PALETTE_BYTES];
      for (int i = 0; i < PALETTE_ENTRIES; ++i) memcpy(m_palette + i * 4, c, 4);
      break;
    default:
      eLogf_Trace("eBitmap::clear(): not supported texture format.");
      break;
  }
}

void eBitmap::clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  clear(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24);
}

void eBitmap::setBorders(uint32_t colour) {
  if (m_format != RGBA8 && m_format != RGBX8) {
    eLogf_Trace("eBitmap::setBorders(): not supported texture format.");
    return;
  }
  // Draws along the edge of the logical size; in a larger buffer the border therefore lies inside
  // the buffer, around the image itself.
  for (int32_t x = 0; x < m_width; ++x) {
    setPixel(x, 0, colour);
    setPixel(x, m_height - 1, colour);
  }
  for (int32_t y = 0; y < m_height; ++y) {
    setPixel(0, y, colour);
    setPixel(m_width - 1, y, colour);
  }
}

void eBitmap::setData(uint8_t* pixels) {
  // Passing the current buffer must not free it, since it would then be kept as a dangling
  // pointer. Size and format are not touched; the caller has to bring them in line with the new
  // buffer.
  if (pixels == m_pixels) return;
  delete[] m_pixels;
  m_pixels = pixels;
}

void eBitmap::setPalette(uint8_t* palette) {
  if (palette == m_palette) return;
  delete[] m_palette;
  m_palette = palette;
}

void eBitmap::setSize(int32_t width, int32_t height) {
  m_width = m_bufferWidth = width;
  m_height = m_bufferHeight = height;
}

void eBitmap::compact() {
  if (m_bufferWidth == m_width && m_bufferHeight == m_height) return;
  int32_t bpp = getBytesPerPixel();
  if (!m_pixels || isCompressed(m_format) || m_width > m_bufferWidth || m_height > m_bufferHeight) {
    m_bufferWidth = m_width;
    m_bufferHeight = m_height;
    return;
  }
  // Rows are copied one at a time because the strides differ. For a 64x64 RGBA8 image in a 128x64
  // buffer, source rows start 512 bytes apart and the tight ones 256.
  uint8_t* tight = allocPixels(dataSize(m_width, m_height, m_format));
  for (int32_t y = 0; y < m_height; ++y)
    memcpy(tight + int64_t(y) * m_width * bpp, m_pixels + int64_t(y) * m_bufferWidth * bpp, size_t(m_width) * bpp);
  setData(tight);
  m_bufferWidth = m_width;
  m_bufferHeight = m_height;
}

// A size of zero or less on either axis empties the image and frees both buffers. Otherwise the
// result is built in a new buffer, tight to the new size, while the old pixels are still being
// read.
void eBitmap::resize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) {
    freeBuffers();
    setSize(0, 0);
    return;
  }
  if (width == m_width && height == m_height) return;
  int32_t bpp = getBytesPerPixel();
  uint8_t* out = allocZeroed(dataSize(width, height, m_format));
  if (!out) return;
  if (m_pixels && !isCompressed(m_format)) {
    const int64_t stride = m_bufferWidth;
    // One-byte pixels are palette indices, and an average of two indices would name an unrelated
    // colour, so the nearest source pixel is taken. Going from height 8 to 4, row 1 reads row 1 *
    // 8 / 4 = 2.
    if (bpp == 1) {
      for (int32_t i = 0; i < height; ++i) {
        const uint8_t* row = m_pixels + int64_t(i) * m_height / height * stride;
        for (int32_t j = 0; j < width; ++j) out[int64_t(i) * width + j] = row[int64_t(j) * m_width / width];
      }
    } else {
      // Wider pixels are averaged per channel over a block of source pixels: 64x64 to 32x32 uses
      // 2x2 blocks, so channel values 10, 20, 30 and 40 give 25. The sum is 64-bit so large blocks
      // can't overflow it.
      const int32_t blockW = m_width / width;
      const int32_t blockH = m_height / height;
      const int64_t blockSize = int64_t(blockW) * blockH;
      for (int32_t i = 0; blockSize > 0 && i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
          for (int32_t c = 0; c < bpp; ++c) {
            int64_t sum = 0;
            for (int32_t y = 0; y < blockH; ++y) {
              const uint8_t* p = m_pixels + ((int64_t(i) * blockH + y) * stride + int64_t(j) * blockW) * bpp + c;
              for (int32_t x = 0; x < blockW; ++x) sum += p[x * bpp];
            }
            out[(int64_t(i) * width + j) * bpp + c] = uint8_t(sum / blockSize);
          }
        }
      }
    }
  }
  setData(out);
  if (isPalettized() && !m_palette) m_palette = allocZeroed(PALETTE_BYTES);
  setSize(width, height);
}

// Pixel (x, y) moves to (y, x) over the whole buffer, so the new row stride is the old buffer
// height. Both size pairs are swapped afterwards to match.
void eBitmap::transpose() {
  int32_t bpp = getBytesPerPixel();
  if (m_pixels && bpp > 0 && !isCompressed(m_format)) {
    uint8_t* out = allocPixels(int64_t(m_bufferWidth) * m_bufferHeight * bpp);
    for (int32_t y = 0; y < m_bufferHeight; ++y)
      for (int32_t x = 0; x < m_bufferWidth; ++x)
        memcpy(out + (int64_t(x) * m_bufferHeight + y) * bpp, m_pixels + (int64_t(y) * m_bufferWidth + x) * bpp,
               size_t(bpp));
    setData(out);
  }
  std::swap(m_width, m_height);
  std::swap(m_bufferWidth, m_bufferHeight);
  // The texture no longer matches the pixels in shape or content, so it must not count as
  // uploaded.
  m_uploaded = false;
}

// The GL texture and old buffers go first, then size, format, pixels and palette are duplicated.
// Name and flags stay those of this image.
void eBitmap::copy(const eBitmap& other) {
  if (&other == this) return;
  releaseTexture();
  freeBuffers();
  m_width = other.m_width;
  m_height = other.m_height;
  m_bufferWidth = other.m_bufferWidth;
  m_bufferHeight = other.m_bufferHeight;
  m_format = other.m_format;
  int32_t size = other.getDataSize();
  if (other.m_pixels && size > 0) {
    m_pixels = new uint8_t[size];
    memcpy(m_pixels, other.m_pixels, size);
  }
  if (other.m_palette) {
    m_palette = new uint8_t[PALETTE_BYTES];
    memcpy(m_palette, other.m_palette, PALETTE_BYTES);
  }
}

// Each branch converts the data, and the shared last line sets the format; branches with an empty
// body only need that relabelling. Combinations without a branch, such as those from compressed
// formats, are fatal.
void eBitmap::convertTo(int32_t target) {
  if (target == m_format) return;
  // Counts buffer pixels rather than logical ones, so the stride stays valid after the conversion.
  const int64_t count = int64_t(m_bufferWidth) * m_bufferHeight;
  const bool fourByte = m_format == RGBA8 || m_format == RGBX8;
  const bool paletted = m_format == PAL8_RGBA8 || m_format == PAL8_RGBX8;
  const bool toFourByte = target == RGBA8 || target == RGBX8;
  const bool toPaletted = target == PAL8_RGBA8 || target == PAL8_RGBX8;
  // Missing buffers are filled with zeros first, so the branches below can read them without
  // checking.
  if (!m_pixels) m_pixels = allocZeroed(getDataSize());
  if (paletted && !m_palette) m_palette = allocZeroed(PALETTE_BYTES);
  if (fourByte && target == RGB8) {
    uint8_t* out = allocPixels(count * 3);
    for (int64_t i = 0; i < count; ++i) memcpy(out + i * 3, m_pixels + i * 4, 3);
    setData(out);
  } else if (m_format == RGB8 && toFourByte) {
    uint8_t* out = allocPixels(count * 4);
    for (int64_t i = 0; i < count; ++i) {
      memcpy(out + i * 4, m_pixels + i * 3, 3);
      out[i * 4 + 3] = 255;
    }
    setData(out);
  } else if ((fourByte && toFourByte) || (paletted && toPaletted)) {
  } else if (fourByte && toPaletted) {
    // An empty image has nothing to quantize, but it still gets a palette, as palettised formats
    // are expected to carry one.
    if (count == 0) {
      setPalette(allocZeroed(PALETTE_BYTES));
      m_format = target;
      return;
    }
    ePaletteQuantizer quantizer;
    // The bytes are copied into an array of 32-bit values for the quantizer. Its indices and
    // palette are then copied out into new[] buffers, because this image frees its own with
    // delete[].
    eArray<uint32_t> colours{int32_t(count)};
    uint32_t* in = colours.data();
    memcpy(in, m_pixels, size_t(count) * 4);
    quantizer.run(in, m_bufferWidth, m_bufferHeight, ePaletteQuantizer::MAX_COLOURS);
    uint8_t* indices = allocPixels(count);
    memcpy(indices, quantizer.indices(), size_t(count));
    setData(indices);
    uint8_t* palette = new uint8_t[PALETTE_BYTES];
    memcpy(palette, quantizer.palette(), PALETTE_BYTES);
    setPalette(palette);
  } else if (m_format == RGB8 && toPaletted) {
    // Goes through RGBX8, which adds the alpha byte of 255 the four-byte quantizer input needs.
    // The first call changes m_format, so the second one takes the quantizing branch.
    convertTo(RGBX8);
    convertTo(target);
  } else if (paletted && (toFourByte || target == RGB8)) {
    const int32_t bpp = target == RGB8 ? 3 : 4;
    uint8_t* out = allocPixels(count * bpp);
    // Each index selects a four-byte palette entry: index 5 reads from byte 20. For RGB8 only the
    // first three bytes are taken, which drops the alpha.
    for (int64_t i = 0; i < count; ++i) memcpy(out + i * bpp, m_palette + m_pixels[i] * 4, size_t(bpp));
    setData(out);
    setPalette(nullptr);
  } else if ((m_format == PAL8_RGBA8_IDTEX8 && target == PAL8_RGBA8) ||
             (m_format == PAL8_RGBX8_IDTEX8 && target == PAL8_RGBX8)) {
  } else {
    eFatal("eBitmap::convertTo: unknown combination (%i -> %i)", m_format, target);
  }
  m_format = target;
}

void eBitmap::swizzlePalette() {
  if (m_palette) {
    constexpr int BLOCK = 32, LOW = 8, HIGH = 16, RUN = 8;
    // In the first block entry 8 trades places with 16 and 15 with 23, while 0-7 and 24-31 stay.
    // Being a plain exchange, the same pass run twice restores the order.
    for (int block = 0; block < PALETTE_ENTRIES; block += BLOCK)
      for (int i = 0; i < RUN; ++i) {
        uint8_t keep[4];
        uint8_t* a = m_palette + (block + LOW + i) * 4;
        uint8_t* b = m_palette + (block + HIGH + i) * 4;
        memcpy(keep, a, 4);
        memcpy(a, b, 4);
        memcpy(b, keep, 4);
      }
  }
  m_format = m_format == PAL8_RGBA8 ? PAL8_RGBA8_IDTEX8 : PAL8_RGBX8_IDTEX8;
}

void eBitmap::buildMipAtlas() {
  const int32_t bpp = getBytesPerPixel();
  if (!m_pixels || isPalettized() || isCompressed(m_format) || bpp < 3) return;
  // The row copy below steps by the logical width, so the buffer has to be tight first.
  compact();
  // A smaller image keeps its pixels at the top left of the raised size; the rest stays red.
  const int32_t imageW = m_width, imageH = m_height;
  const int32_t w = imageW < MIN_ATLAS_SIZE ? MIN_ATLAS_SIZE : imageW;
  const int32_t h = imageH < MIN_ATLAS_SIZE ? MIN_ATLAS_SIZE : imageH;
  constexpr int32_t BELOW_FROM_WIDTH = 128;
  // Narrow images get their levels to the right, wide ones below. A 64x64 image becomes a 128x64
  // buffer with levels starting at (64, 0); a 128x128 one becomes 128x192 with levels starting at
  // (0, 128).
  const bool below = w >= BELOW_FROM_WIDTH;
  const int32_t atlasW = below ? w : 2 * w;
  const int32_t atlasH = below ? h + h / 2 : h;
  eBitmap atlas(atlasW, atlasH, m_format);
  atlas.clear(FALLBACK_COLOUR);
  for (int32_t y = 0; y < imageH; ++y)
    memcpy(atlas.m_pixels + int64_t(y) * atlasW * bpp, m_pixels + int64_t(y) * imageW * bpp, size_t(imageW) * bpp);
  const bool alpha = m_format == RGBA8;
  constexpr uint8_t FAINT_ALPHA = 2;
  int32_t srcX = 0, srcY = 0, srcW = w, srcH = h;
  int32_t dstX = below ? 0 : w, dstY = below ? h : 0;
  // Each level is reduced from the one before it and placed to its right. For 64x64, the levels
  // are 32, 16, 8, 4, 2 and 1 wide at x = 64, 96, 112, 120, 124 and 126. The halved widths add up
  // to less than w, so the row always fits.
  for (int level = 0; level < MAX_ATLAS_LEVELS && srcW >= 2 && srcH >= 2; ++level) {
    const int32_t dw = srcW / 2, dh = srcH / 2;
    auto src = [&](int32_t x, int32_t y) { return atlas.m_pixels + (int64_t(srcY + y) * atlasW + srcX + x) * bpp; };
    for (int32_t y = 0; y < dh; ++y)
      for (int32_t x = 0; x < dw; ++x) {
        uint8_t* d = atlas.m_pixels + (int64_t(dstY + y) * atlasW + dstX + x) * bpp;
        const uint8_t *a = src(2 * x, 2 * y), *b = src(2 * x + 1, 2 * y);
        const uint8_t *c = src(2 * x, 2 * y + 1), *e = src(2 * x + 1, 2 * y + 1);
        // The sum is computed as int, so four values of 255 give 1020 and shift back to 255
        // without wrapping.
        for (int32_t k = 0; k < bpp; ++k) d[k] = uint8_t((a[k] + b[k] + c[k] + e[k]) >> 2);
        if (!alpha) continue;
        // Keeps a transparent outer edge transparent in the smaller levels. With left alphas 0 and
        // 0 and right alphas 200 and 200, the average would be 100 and the edge would start to
        // show, so it is forced to 0. Top and bottom edges also accept alphas up to 2.
        bool clearEdge = (x == 0 && a[3] == 0 && c[3] == 0) || (x == dw - 1 && b[3] == 0 && e[3] == 0) ||
                         (y == 0 && a[3] <= FAINT_ALPHA && b[3] <= FAINT_ALPHA) ||
                         (y == dh - 1 && c[3] <= FAINT_ALPHA && e[3] <= FAINT_ALPHA);
        if (clearEdge) d[3] = 0;
      }
    srcX = dstX;
    srcY = dstY;
    srcW = dw;
    srcH = dh;
    dstX += dw;
  }
  setData(atlas.m_pixels);
  // The buffer now belongs to this image; without this the local atlas would free it on leaving
  // the function.
  atlas.m_pixels = nullptr;
  // The logical size covers just the full-size image, so the levels are reachable only through the
  // larger buffer size.
  m_width = w;
  m_height = h;
  m_bufferWidth = atlasW;
  m_bufferHeight = atlasH;
  m_uploaded = false;
}

// The extension is compared in lower case, so "A.TGA" loads as well. An unknown extension or a
// name under five characters is fatal.
eRefPtr<eBitmap> eBitmap::load(const eString& name) {
  const int n = name.length();
  if (n < MIN_IMAGE_NAME) eFatal("eBitmap::load: invalid bitmap name \"%s\".", name.c_str());
  eString extension = name.right(3);
  extension.toLower();
  if (extension.equals("tga")) return tgaLoad(name);
  if (extension.equals("bmp")) return bmpLoad(name);
  if (extension.equals("ifl")) {
    // Must live until getShared() returns, so that lists opened during that call are counted on
    // top of this one.
    const ImageListDepth depth(name);
    char line[MAX_LIST_LINE];
    TextFileReader reader(name.c_str(), false);
    if (!reader.readLine(line, MAX_LIST_LINE)) eFatal("%s: list is empty.", name.c_str());
    // Only the first line of the list is used, and it is taken relative to the list's own folder:
    // "maps/sky.ifl" with first line "sky0.tga" gives "maps/sky0.tga".
    int folder = n;
    while (folder > 0 && name[folder - 1] != '\\' && name[folder - 1] != '/') --folder;
    eString path = name.left(folder) + line;
    return eResourceStorage::instance().getShared<eBitmap>(path, &loadBitmapResource);
  }
  eFatal("eBitmap::load: invalid bitmap name \"%s\".", name.c_str());
}

void eBitmap::serialize(Archive& ar) {
  // A named image is stored as a reference by name. The zeros stand in for the sizes and the
  // format, in the order the full form uses, so the same loading code reads it: zero size and
  // format RGBA8 mean no pixel or palette bytes follow.
  if (ar.isSaving() && !m_name.isEmpty()) {
    int32_t zero = 0;
    const int sizeFields = ar.version() >= VERSION_BUFFER_SIZE ? 4 : 2;
    for (int i = 0; i < sizeFields + 1; ++i) ar.serializeInt(zero);
    serializeString(ar, m_name);
    eRefPtr<eRefCounter> none;
    ar.serializeRef(none);
    return;
  }
  if (ar.isLoading()) releaseTexture();
  ar.serializeInt(m_width);
  ar.serializeInt(m_height);
  if (ar.version() >= VERSION_BUFFER_SIZE) {
    ar.serializeInt(m_bufferWidth);
    ar.serializeInt(m_bufferHeight);
  } else if (ar.isLoading()) {
    // Older archives hold one size only, so the buffer is taken to be tight.
    m_bufferWidth = m_width;
    m_bufferHeight = m_height;
  }
  ar.serializeInt(m_format);
  if (ar.isLoading()) {
    // The sizes come from the archive, so they are checked against each other and against the
    // bytes left before anything is allocated. A buffer smaller than the image would let later
    // pixel reads run past its end.
    if (m_width < 0 || m_height < 0 || m_bufferWidth < m_width || m_bufferHeight < m_height) ar.failRead();
    const int64_t size = dataSize(m_bufferWidth, m_bufferHeight, m_format);
    ar.checkRemaining(size);
    if (isPalettized()) ar.checkRemaining(size + PALETTE_BYTES);
    freeBuffers();
    m_pixels = allocPixels(size);
    if (isPalettized()) m_palette = new uint8_t[PALETTE_BYTES];
  }
  if (ar.isSaving()) {
    // The header already written promises these bytes, so missing buffers are written as zeros to
    // keep the archive readable.
    if (!m_pixels) m_pixels = allocZeroed(getDataSize());
    if (isPalettized() && !m_palette) m_palette = allocZeroed(PALETTE_BYTES);
  }
  const int32_t size = getDataSize();
  if (size > 0) ar.SerializeBytes(m_pixels, size);
  if (isPalettized()) ar.SerializeBytes(m_palette, PALETTE_BYTES);
  serializeString(ar, m_name);
  eRefPtr<eRefCounter> dropped;
  ar.serializeDroppedRef(dropped);
}
