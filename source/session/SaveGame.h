#pragma once
// eSaveGame: the fixed memory image of a save game or of the hall of fame: a 36-byte header (magic, owner's
// name, total size, body checksum, one free value) and a body of fields that one symmetric swap writes and reads.
#include <bit>
#include <cstdarg>
#include <cstdint>

#include "core/lang/String.h"

static_assert(std::endian::native == std::endian::little, "save images are copied as little-endian memory");

class eSaveGame {
 public:
  static constexpr int32_t MAX_SIZE = 32768;
  static constexpr int32_t HEADER_SIZE = 36;
  static constexpr int NAME_UNITS = 8;
  static constexpr int MAGIC_SIZE = 8;
  static constexpr uint8_t MAGIC[MAGIC_SIZE] = {'e', 's', 'g', '.', 'v', '2', 0x0A, 0x0D};

  eSaveGame();

  void beginSave();
  // Writing: n bytes from the buffer into the image (fatal past MAX_SIZE); reading: n bytes out of it while
  // the stream is valid. The position grows by n either way.
  void swap(void* buffer, int32_t n);
  void swapInt(int32_t& v) { swap(&v, 4); }
  void swapUInt(uint32_t& v) { swap(&v, 4); }
  void swapShort(uint16_t& v) { swap(&v, 2); }
  void swapFloat(float& v) { swap(&v, 4); }
  void swapByte(uint8_t& v) { swap(&v, 1); }
  // Zero bytes up to the next multiple of 4.
  void pad();
  // Sets the header's free value and name of the image being written.
  void setName(const char16_t* units);
  void setFreeValue(uint32_t v);
  // The name's units as stored, cut at the first zero.
  eWString getName() const;
  uint32_t getFreeValue() const;
  void endSave();

  // What the next load reads, for its warnings: the file's name and what it holds; the load's end forgets them.
  static constexpr const char* SAVEGAME_KIND = "savegame";
  static constexpr const char* HALL_OF_FAME_KIND = "hall of fame";
  void setLoadSource(const char* fileName, const char* kind);
  // "WARNING: ", the file's name when one is set, then the text.
  void printLoadWarning(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
  // The same without "WARNING: ".
  void printLoadFailure(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

  // The caller placed n bytes in the image: checks magic, size and checksum.
  bool beginLoad(int32_t n);
  bool endLoad();

  // The sum of the body's (n - 36) / 4 little-endian words.
  uint32_t checksum(int32_t n) const;

  uint8_t* image() { return m_image; }
  const uint8_t* image() const { return m_image; }
  // Bytes to store after endSave.
  int32_t totalSize() const;
  int32_t position() const { return m_position; }
  int32_t size() const { return m_size; }
  bool isLoading() const { return m_loading != 0; }
  bool isValid() const { return m_valid != 0; }

 private:
  static constexpr int NAME_OFFSET = 8;
  static constexpr int TOTAL_OFFSET = 24;
  static constexpr int CHECKSUM_OFFSET = 28;
  static constexpr int FREE_VALUE_OFFSET = 32;

  uint32_t headerWord(int offset) const;
  bool failLoad();
  void printLoadLine(const char* lead, const char* fmt, va_list ap) const;
  void setHeaderWord(int offset, uint32_t v);

  int32_t m_size = MAX_SIZE;
  int32_t m_position = HEADER_SIZE;
  uint8_t m_loading = 0;
  uint8_t m_valid = 1;
  eString m_sourceName;
  const char* m_sourceKind = SAVEGAME_KIND;
  uint8_t m_image[MAX_SIZE] = {};
};

// The one stream every autosave and the hall of fame go through.
eSaveGame& theSaveGameStream();
