#pragma once
// The image readers and writers: uncompressed 8- and 24-bit BMP, colour-mapped and true-colour TGA.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/material/Bitmap.h"

// A whole image file in memory, read sequentially.
class eImageInputStream {
 public:
  eImageInputStream() = default;
  ~eImageInputStream() { close(); }
  eImageInputStream(const eImageInputStream&) = delete;
  eImageInputStream& operator=(const eImageInputStream&) = delete;

  // Loads the file through the file layer.
  void open(const eString& path);
  // Reads from a block that the caller keeps alive; the path names it in errors.
  void openMemory(const void* data, int32_t size, const eString& path);
  void close();

  // Fatal "reading failure" with the position and the size when fewer than size bytes are left.
  void read(void* destination, int32_t size);
  // The next size bytes in a new block from the memory layer (freed with memFree).
  void* read(int32_t size);
  // Fatal "reading failure", as read would report it, unless size bytes are left; size may exceed 32 bits.
  void require(int64_t size) const;
  void skip(int32_t size);

  const eString& path() const { return m_path; }
  int32_t fileSize() const { return m_fileSize; }
  int32_t position() const { return m_position; }
  const uint8_t* current() const { return m_data + m_position; }

 private:
  int32_t m_fileSize = 0;
  int32_t m_position = 0;
  const uint8_t* m_data = nullptr;
  bool m_owned = false;
  eString m_path;
};

// A file written whole or not at all.
class eImageOutputFile {
 public:
  eImageOutputFile();
  ~eImageOutputFile();
  eImageOutputFile(const eImageOutputFile&) = delete;
  eImageOutputFile& operator=(const eImageOutputFile&) = delete;

  // Fatal "cannot create file" when the path cannot be opened for writing.
  void open(const eString& path);
  // A file at a path of the host, taken as it is; false when it cannot be created.
  bool openHostPath(const char* hostPath);
  // Fatal "cannot write" when the block is not written whole.
  void write(const void* data, int32_t size);
  // Puts the written file in place; fatal "cannot write" when it cannot.
  void close();
  // Puts the written file in place; false (the old file left as it was) when it cannot.
  bool commit();

 private:
  struct Impl;
  Impl* m_impl;
};

constexpr int32_t BMP_HEADER_SIZE = 54;
constexpr int32_t BMP_INFO_HEADER_SIZE = 40;
constexpr int32_t BMP_PALETTE_OFFSET = BMP_HEADER_SIZE + eBitmap::PALETTE_BYTES;
// The row buffer of the reader limits the width.
constexpr int32_t BMP_MAX_WIDTH = 8192;
constexpr int32_t BMP_MAX_HEIGHT = 8192;
constexpr int32_t TGA_HEADER_SIZE = 18;

eRefPtr<eBitmap> bmpLoad(const eString& path);
eRefPtr<eBitmap> tgaLoad(const eString& path);
// From an open stream; the bitmap is named after the stream's path.
eRefPtr<eBitmap> bmpLoad(eImageInputStream& stream);
eRefPtr<eBitmap> tgaLoad(eImageInputStream& stream);

// 8-bit files for palettised bitmaps, 24-bit files for the others; rows bottom-up.
void bmpWrite(eImageOutputFile& file, const eBitmap& bitmap);
void bmpSave(const eString& path, const eBitmap& bitmap);
// Rows top-down.
void tgaWrite(const eString& path, const eBitmap& bitmap);
