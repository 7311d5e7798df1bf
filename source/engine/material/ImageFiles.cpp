/*
 * Reads and writes BMP and TGA images, converting between the blue-first pixels of the files and
 * the red-first pixels of the bitmaps. A loader takes the header from the input stream, checks it,
 * makes sure that all pixel bytes are present before it allocates the bitmap, and then converts
 * the rows. A writer builds header, palette and pixels in memory and hands them to the output
 * file, which has to be closed or committed at the end. Bad input ends in eFatal, and the code
 * after such a check relies on the call not returning.
 */
#include "engine/material/ImageFiles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "port/files/Files.h"

namespace {
constexpr int32_t TGA_MAX_COLOUR_MAP = 256;
// The low four bits of a TGA descriptor count the attribute (alpha) bits of a pixel: 0 for none, 8
// for a full alpha byte.
constexpr uint8_t TGA_ATTRIBUTE_MASK = 0x0F;
constexpr uint8_t TGA_ALPHA_ATTRIBUTE = 8;
constexpr uint8_t TGA_TOP_LEFT = 0x20;
constexpr uint8_t TGA_TOP_DOWN = TGA_TOP_LEFT;  // the descriptor's origin bit: the first row is the top one
constexpr uint8_t TGA_RIGHT_TO_LEFT = 0x10;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte becomes unsigned before its shift, so a top byte of 128 or more does not overflow a
// signed int; such a value comes out negative.
int32_t le32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
// Keeps only the low 16 bits, which put32 relies on when it passes its whole value for the first
// half.
void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// Swaps rows in place from the outside in: of 5 rows, 0 changes with 4 and 1 with 3, while row 2
// stays. A row longer than the stack buffer is swapped in several pieces.
void reverseRows(uint8_t* pixels, int32_t rowBytes, int32_t rows) {
  uint8_t buffer[BMP_MAX_WIDTH * 4];
  for (int32_t k = 0; k < rows / 2; ++k) {
    uint8_t* a = pixels + int64_t(k) * rowBytes;
    uint8_t* b = pixels + int64_t(rows - 1 - k) * rowBytes;
    for (int32_t done = 0; done < rowBytes; done += int32_t(sizeof buffer)) {
      const size_t n = size_t(rowBytes - done < int32_t(sizeof buffer) ? rowBytes - done : int32_t(sizeof buffer));
      memcpy(buffer, a + done, n);
      memcpy(a + done, b + done, n);
      memcpy(b + done, buffer, n);
    }
  }
}

// The row of the bitmap that a TGA file's row goes to: the file's first row is the bottom one unless the
// descriptor says the origin is at the top.
int32_t bitmapRow(int32_t fileRow, int32_t height, uint8_t descriptor) {
  // In a bottom-up file of height 4, file row 0 goes to bitmap row 3.
  return descriptor & TGA_TOP_DOWN ? fileRow : height - 1 - fileRow;
}

// Four pixels a step as four 32-bit lanes (blue in the low byte), the rest one by one.
using PixelLanes = uint32_t __attribute__((vector_size(16)));

// A row of BGRA pixels as RGBA, reversed when the file's rows run right to left.
template <bool MIRRORED>
void swapRedBlue32(const uint8_t* src, uint8_t* dst, int32_t width) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    PixelLanes v;
    // Copied with memcpy because a row may start at any address in the file's bytes, for example
    // after an image id of odd length.
    memcpy(&v, src + 4 * x, sizeof v);
    // Green and alpha stay while red and blue trade places: bytes 10 20 30 40 (hex) form the lane
    // 0x40302010, which becomes 0x40102030 and is stored as 30 20 10 40.
    v = (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
    if (MIRRORED) v = __builtin_shufflevector(v, v, 3, 2, 1, 0);
    // Mirroring reverses the lanes inside a step and also fills the row from its right end. With
    // width 10, source pixels 0 to 3 land on 9 to 6, pixels 4 to 7 on 5 to 2, and the loop below
    // puts 8 and 9 on 1 and 0.
    memcpy(dst + 4 * (MIRRORED ? width - 4 - x : x), &v, sizeof v);
  }
  for (; x < width; ++x) {
    const uint8_t* s = src + 4 * x;
    uint8_t* d = dst + 4 * (MIRRORED ? width - 1 - x : x);
    d[0] = s[2];
    d[1] = s[1];
    d[2] = s[0];
    d[3] = s[3];
  }
}

// A row of BGR pixels as RGB with alpha 255.
template <bool MIRRORED>
void swapRedBlue24(const uint8_t* src, uint8_t* dst, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* s = src + 3 * x;
    uint8_t* d = dst + 4 * (MIRRORED ? width - 1 - x : x);
    d[0] = s[2];
    d[1] = s[1];
    d[2] = s[0];
    d[3] = 255;
  }
}

// The pixel bytes a writer takes colours from: 3 or 4 per pixel.
int32_t sourceStride(const eBitmap& bitmap) {
  const int32_t bpp = bitmap.getBytesPerPixel();
  if (bpp < 3) eFatal("cannot write %s bitmaps.", bitmap.getFormatName());
  return bpp;
}
}  // namespace

void eImageInputStream::open(const eString& path) {
  // Closing first frees the block of an earlier open, so one stream can be used for several files.
  close();
  m_path = path;
  m_data = eFS::loadFile(path.c_str(), &m_fileSize, false);
  m_owned = true;
  m_position = 0;
}

void eImageInputStream::openMemory(const void* data, int32_t size, const eString& path) {
  close();
  m_path = path;
  m_data = static_cast<const uint8_t*>(data);
  m_fileSize = size;
  // The block still belongs to the caller, so close must not free it.
  m_owned = false;
  m_position = 0;
}

void eImageInputStream::close() {
  if (m_owned) eFS::freeBuffer(const_cast<uint8_t*>(m_data));
  m_data = nullptr;
  m_owned = false;
  m_fileSize = 0;
  m_position = 0;
  m_path.clear();
}

void eImageInputStream::require(int64_t size) const {
  // The sum is made in 64 bits so that it cannot wrap. In a 60-byte file at position 54, a request
  // for 6 bytes passes and one for 7 is fatal.
  if (size < 0 || int64_t(m_position) + size > m_fileSize)
    eFatal("%s: reading failure at %i (requested size is %lli).", m_path.c_str(), m_position, (long long)size);
}

void eImageInputStream::read(void* destination, int32_t size) {
  require(size);
  memcpy(destination, m_data + m_position, size_t(size));
  m_position += size;
}

void* eImageInputStream::read(int32_t size) {
  // Checked before the allocation, so a size beyond the end of the file never reaches the
  // allocator; the inner read moves the position.
  require(size);
  void* block = memAllocChecked(size_t(size));
  read(block, size);
  return block;
}

void eImageInputStream::skip(int32_t size) {
  require(size);
  m_position += size;
}

struct eImageOutputFile::Impl {
  portFileReplacer file;
  // Counts the bytes accepted so far, for the error message of close.
  int64_t written = 0;
};

eImageOutputFile::eImageOutputFile() : m_impl(new Impl) {}
eImageOutputFile::~eImageOutputFile() { delete m_impl; }

void eImageOutputFile::open(const eString& path) {
  std::string hostPath;
  if (portResolvePath(getGameDirectory().c_str(), path.c_str(), true, &hostPath) != portPathStatus::Found ||
      !m_impl->file.open(hostPath.c_str()))
    eFatal("cannot create file '%s'.", path.c_str());
}

bool eImageOutputFile::openHostPath(const char* hostPath) { return m_impl->file.open(hostPath); }

void eImageOutputFile::write(const void* data, int32_t size) {
  if (!m_impl->file.write(data, size)) eFatal("cannot write %i bytes file.", size);
  m_impl->written += size;
}

void eImageOutputFile::close() {
  if (!commit()) eFatal("cannot write %lli bytes file.", (long long)m_impl->written);
}

// The quiet counterpart of close: the caller gets the failure as a result and decides what to do.
bool eImageOutputFile::commit() { return m_impl->file.commit(); }

eRefPtr<eBitmap> bmpLoad(const eString& path) {
  eImageInputStream stream;
  stream.open(path);
  return bmpLoad(stream);
}

eRefPtr<eBitmap> bmpLoad(eImageInputStream& stream) {
  const char* path = stream.path().c_str();
  uint8_t header[BMP_HEADER_SIZE];
  stream.read(header, BMP_HEADER_SIZE);
  // Accepts only the 40-byte info header (size at offset 14) with compression 0 (offset 30).
  if (header[0] != 'B' || header[1] != 'M' || le32(header + 14) != BMP_INFO_HEADER_SIZE || le32(header + 30) != 0)
    eFatal("bmp8B_Load: \"%s\": not supported BMP format!", path);
  const int32_t width = le32(header + 18);
  const int32_t height = le32(header + 22);
  // BMP rows are padded to a multiple of 4 bytes. A width divisible by 4 needs no padding at 8 or
  // 24 bits, as 12 pixels make 12 or 36 bytes, so the code below can treat the pixels as one solid
  // block.
  if (width <= 0 || width % 4 != 0 || width > BMP_MAX_WIDTH) eFatal("bmp8B_Load: \"%s\": invalid bitmap width.", path);
  // A negative height, which marks a top-down BMP, is refused here, so the rows below are known to
  // run bottom-up.
  if (height <= 0 || height > BMP_MAX_HEIGHT) eFatal("bmp8B_Load: \"%s\": invalid bitmap height.", path);
  const int32_t bits = le16(header + 28);
  const int64_t pixelCount = int64_t(width) * height;
  eRefPtr<eBitmap> bitmap;
  if (bits == 8) {
    // A count of 0 means a full palette. Being unsigned, a negative count turns into a huge one
    // and is also taken as full. The pixels are read from right behind the palette, so this count
    // decides where they begin.
    uint32_t used = uint32_t(le32(header + 46));
    if (used == 0 || used > uint32_t(eBitmap::PALETTE_ENTRIES)) used = eBitmap::PALETTE_ENTRIES;
    uint8_t filePalette[eBitmap::PALETTE_BYTES];
    // Entries that the file leaves out come out white.
    memset(filePalette, 255, eBitmap::PALETTE_BYTES);
    stream.read(filePalette, int32_t(used) * 4);
    stream.require(pixelCount);
    bitmap = new eBitmap(width, height, eBitmap::PAL8_RGBX8);
    uint8_t* palette = bitmap->palette();
    memcpy(palette, filePalette, eBitmap::PALETTE_BYTES);
    for (int i = 0; i < eBitmap::PALETTE_ENTRIES; ++i) {
      uint8_t* e = palette + i * 4;
      // File entries are blue, green, red and a reserved byte, so the outer two are swapped and
      // the fourth is set to opaque.
      std::swap(e[0], e[2]);
      e[3] = 255;
    }
    stream.read(bitmap->pixels(), int32_t(pixelCount));
    // The block was read in file order, bottom row first, and is turned over in place.
    reverseRows(bitmap->pixels(), width, height);
  } else if (bits == 24) {
    // Fails on a short file before any bitmap is allocated, and covers the direct reads through
    // current() below.
    stream.require(pixelCount * 3);
    bitmap = new eBitmap(width, height, eBitmap::RGBX8);
    const uint8_t* in = stream.current();
    uint8_t* out = bitmap->pixels();
    for (int32_t r = 0; r < height; ++r) {
      const uint8_t* src = in + int64_t(height - 1 - r) * width * 3;
      uint8_t* dst = out + int64_t(r) * width * 4;
      for (int32_t x = 0; x < width; ++x, src += 3, dst += 4) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = 255;
      }
    }
    // Reading through current() does not move the stream, so the position is brought past the
    // pixels here.
    stream.skip(int32_t(pixelCount * 3));
  } else {
    eFatal("%s: unsupported bmp bpp: %i", path, bits);
  }
  bitmap->setName(stream.path());
  return bitmap;
}

eRefPtr<eBitmap> tgaLoad(const eString& path) {
  eImageInputStream stream;
  stream.open(path);
  return tgaLoad(stream);
}

eRefPtr<eBitmap> tgaLoad(eImageInputStream& stream) {
  const char* path = stream.path().c_str();
  uint8_t header[TGA_HEADER_SIZE];
  stream.read(header, TGA_HEADER_SIZE);
  const int32_t idLength = header[0];
  const int32_t mapType = header[1];
  const int32_t imageType = header[2];
  const int32_t mapFirst = le16(header + 3);
  const int32_t mapLength = le16(header + 5);
  const int32_t mapEntryBits = header[7];
  const int32_t width = le16(header + 12);
  const int32_t height = le16(header + 14);
  const int32_t depth = header[16];
  const uint8_t descriptor = header[17];
  const int32_t attributes = descriptor & TGA_ATTRIBUTE_MASK;
  if (width == 0) eFatal("tgaLoad: \"%s\": invalid bitmap width.", path);
  if (height == 0) eFatal("tgaLoad: \"%s\": invalid bitmap height.", path);
  if (descriptor >> 6) eFatal("tgaLoad: \"%s\": interleave is not supported.", path);
  const int64_t pixelCount = int64_t(width) * height;
  eRefPtr<eBitmap> bitmap;
  // A colour map is accepted only with image type 1, so a true-colour file that carries a map is
  // refused too.
  if (mapType != 0) {
    if (mapType != 1 || imageType != 1) eFatal("tgaLoad: \"%s\": compression not supported!", path);
    // The limit on first plus length keeps the palette loop inside 256 entries: first 200 with
    // length 56 passes, length 57 does not.
    if (depth != 8 || (mapEntryBits != 24 && mapEntryBits != 32) || mapFirst + mapLength > TGA_MAX_COLOUR_MAP)
      eFatal("tgaLoad: \"%s\": not supported TGA format!", path);
    const int32_t entryBytes = mapEntryBits / 8;
    uint8_t palette[eBitmap::PALETTE_BYTES] = {};
    // Entries outside the file's range stay opaque black.
    for (int i = 0; i < eBitmap::PALETTE_ENTRIES; ++i) palette[i * 4 + 3] = 255;
    // The file order is header, id, colour map, pixels, so the id has to be skipped before the map
    // is read.
    stream.skip(idLength);
    for (int32_t i = mapFirst; i < mapFirst + mapLength; ++i) {
      // A 24-bit entry fills only three of these bytes and so keeps alpha 255.
      uint8_t bgra[4] = {0, 0, 0, 255};
      stream.read(bgra, entryBytes);
      uint8_t* e = palette + i * 4;
      e[0] = bgra[2];
      e[1] = bgra[1];
      e[2] = bgra[0];
      e[3] = bgra[3];
    }
    stream.require(pixelCount);
    bitmap = new eBitmap(width, height, eBitmap::PAL8_RGBX8);
    memcpy(bitmap->palette(), palette, eBitmap::PALETTE_BYTES);
    const uint8_t* src = stream.current();
    for (int32_t y = 0; y < height; ++y, src += width) {
      uint8_t* dst = bitmap->pixels() + int64_t(bitmapRow(y, height, descriptor)) * width;
      if (descriptor & TGA_RIGHT_TO_LEFT)
        std::reverse_copy(src, src + width, dst);
      else
        memcpy(dst, src, size_t(width));
    }
    stream.skip(int32_t(pixelCount));
  } else {
    if (imageType != 2) eFatal("tgaLoad: \"%s\": compression not supported!", path);
    // 32-bit pixels may declare 0 or 8 attribute bits, which selects RGBX8 or RGBA8 below; 24-bit
    // pixels must declare none.
    if (!(depth == 24 && attributes == 0) && !(depth == 32 && (attributes == 0 || attributes == TGA_ALPHA_ATTRIBUTE)))
      eFatal("tgaLoad: \"%s\": not supported TGA format!", path);
    const int32_t inBytes = depth / 8;
    stream.skip(idLength);
    // Width and height go up to 65535, so the product can pass 32 bits. The stream's size is an
    // int32_t, so such a request fails here and the narrowing cast in the final skip loses
    // nothing.
    stream.require(pixelCount * inBytes);
    bitmap = new eBitmap(width, height, attributes == TGA_ALPHA_ATTRIBUTE ? eBitmap::RGBA8 : eBitmap::RGBX8);
    const uint8_t* src = stream.current();
    const bool mirrored = (descriptor & TGA_RIGHT_TO_LEFT) != 0;
    for (int32_t y = 0; y < height; ++y, src += int64_t(width) * inBytes) {
      uint8_t* dst = bitmap->pixels() + int64_t(bitmapRow(y, height, descriptor)) * width * 4;
      if (inBytes == 4)
        mirrored ? swapRedBlue32<true>(src, dst, width) : swapRedBlue32<false>(src, dst, width);
      else
        mirrored ? swapRedBlue24<true>(src, dst, width) : swapRedBlue24<false>(src, dst, width);
    }
    stream.skip(int32_t(pixelCount * inBytes));
  }
  bitmap->setName(stream.path());
  return bitmap;
}

// Leaves the file open, so the caller chooses between the fatal close and commit.
void bmpWrite(eImageOutputFile& file, const eBitmap& bitmap) {
  // The size written is that of the buffer, so columns and rows beyond the image's own width and
  // height go into the file as well.
  const int32_t w = bitmap.bufferWidth();
  const int32_t h = bitmap.bufferHeight();
  const uint8_t* pixels = bitmap.pixels();
  uint8_t header[BMP_HEADER_SIZE] = {'B', 'M'};
  put32(header + 14, BMP_INFO_HEADER_SIZE);
  put32(header + 18, uint32_t(w));
  put32(header + 22, uint32_t(h));
  put16(header + 26, 1);
  if (bitmap.isPalettized()) {
    const uint32_t size = uint32_t(w) * uint32_t(h);
    put32(header + 2, size + BMP_PALETTE_OFFSET);
    put32(header + 10, BMP_PALETTE_OFFSET);
    put16(header + 28, 8);
    put32(header + 34, size);
    put32(header + 38, uint32_t(w));
    put32(header + 42, uint32_t(h));
    put32(header + 46, eBitmap::PALETTE_ENTRIES);
    put32(header + 50, eBitmap::PALETTE_ENTRIES);
    file.write(header, BMP_HEADER_SIZE);
    // A bitmap without a palette still gets a full table of zeros, because the pixel offset in the
    // header counts on it.
    uint8_t palette[eBitmap::PALETTE_BYTES] = {};
    if (bitmap.palette())
      for (int i = 0; i < eBitmap::PALETTE_ENTRIES; ++i) {
        const uint8_t* e = bitmap.palette() + i * 4;
        uint8_t* d = palette + i * 4;
        d[0] = e[2];
        d[1] = e[1];
        d[2] = e[0];
        d[3] = e[3];
      }
    file.write(palette, eBitmap::PALETTE_BYTES);
    std::vector<uint8_t> rows(size);
    for (int32_t y = 0; y < h; ++y) memcpy(rows.data() + int64_t(y) * w, pixels + int64_t(h - 1 - y) * w, size_t(w));
    file.write(rows.data(), int32_t(size));
    return;
  }
  const int32_t stride = sourceStride(bitmap);
  // For 64 by 32 pixels this is 6144 bytes, and the file length in the header becomes 6198.
  const uint32_t size = uint32_t(w) * uint32_t(h) * 3;
  put32(header + 2, size + BMP_HEADER_SIZE);
  put32(header + 10, BMP_HEADER_SIZE);
  put16(header + 28, 24);
  put32(header + 34, size);
  put32(header + 38, uint32_t(h));
  put32(header + 42, uint32_t(w));
  // Colours used and important stay 0: readers take a count there as a colour table before the pixels.
  file.write(header, BMP_HEADER_SIZE);
  std::vector<uint8_t> rows(size);
  uint8_t* out = rows.data();
  // Goes from the last row to the first for the bottom-up file; with a stride of 4 the fourth byte
  // of each pixel is dropped.
  for (int32_t y = h - 1; y >= 0; --y) {
    const uint8_t* src = pixels + int64_t(y) * w * stride;
    for (int32_t x = 0; x < w; ++x, src += stride, out += 3) {
      out[0] = src[2];
      out[1] = src[1];
      out[2] = src[0];
    }
  }
  file.write(rows.data(), int32_t(size));
}

void bmpSave(const eString& path, const eBitmap& bitmap) {
  eImageOutputFile file;
  file.open(path);
  bmpWrite(file, bitmap);
  file.close();
}

void tgaWrite(const eString& path, const eBitmap& bitmap) {
  const int32_t w = bitmap.bufferWidth();
  const int32_t h = bitmap.bufferHeight();
  const int64_t count = int64_t(w) * h;
  const uint8_t* pixels = bitmap.pixels();
  uint8_t header[TGA_HEADER_SIZE] = {};
  put16(header + 12, uint32_t(w));
  put16(header + 14, uint32_t(h));
  std::vector<uint8_t> map;
  std::vector<uint8_t> data;
  if (bitmap.isPalettized()) {
    header[1] = 1;
    header[2] = 1;
    // The first-entry field stays 0 from the cleared header, so the map covers indices 0 to 255.
    // Its entries have 24 bits, so palette alpha is not stored.
    put16(header + 5, TGA_MAX_COLOUR_MAP);
    header[7] = 24;
    header[16] = 8;
    header[17] = TGA_TOP_LEFT;
    map.resize(TGA_MAX_COLOUR_MAP * 3);
    for (int i = 0; bitmap.palette() && i < TGA_MAX_COLOUR_MAP; ++i) {
      const uint8_t* e = bitmap.palette() + i * 4;
      map[i * 3] = e[2];
      map[i * 3 + 1] = e[1];
      map[i * 3 + 2] = e[0];
    }
    data.assign(pixels, pixels + count);
  } else {
    const int32_t stride = sourceStride(bitmap);
    const bool fourBytes = bitmap.format() == eBitmap::RGBA8 || bitmap.format() == eBitmap::RGBX8;
    const int32_t outBytes = fourBytes ? 4 : 3;
    header[2] = 2;
    header[16] = uint8_t(outBytes * 8);
    // The attribute count is what lets tgaLoad tell RGBA8 from RGBX8, as both are stored with 32
    // bits. The top-left flag allows the rows to be written in bitmap order.
    header[17] = TGA_TOP_LEFT | (bitmap.format() == eBitmap::RGBA8 ? TGA_ALPHA_ATTRIBUTE : 0);
    data.resize(size_t(count * outBytes));
    uint8_t* out = data.data();
    for (int64_t i = 0; i < count; ++i, out += outBytes) {
      const uint8_t* p = pixels + i * stride;
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      if (fourBytes) out[3] = p[3];
    }
  }
  // Opened only once all data is ready, so a format refused by sourceStride ends the call before
  // any file is created.
  eImageOutputFile file;
  file.open(path);
  file.write(header, TGA_HEADER_SIZE);
  if (!map.empty()) file.write(map.data(), int32_t(map.size()));
  file.write(data.data(), int32_t(data.size()));
  file.close();
}
