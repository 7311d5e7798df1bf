#pragma once
// eCrc32: the engine's CRC-32 over little-endian 32-bit words, in a block form and a running form.
#include <cstdint>

class eString;

inline uint32_t byteSwap32(uint32_t v) { return __builtin_bswap32(v); }

namespace eCrc32 {
constexpr uint32_t POLYNOMIAL = 0x04C11DB7;

// Builds the tables; runs once before anything is checksummed.
void initTable();
uint32_t tableEntry(int index);

// Zero bytes after the n bytes up to the next multiple of 4.
void padToWords(void* buffer, int32_t n);
// The CRC of the words holding n bytes; 0 below one word. Reads the padding after the n bytes.
uint32_t computeWords(const void* buffer, int32_t n);
// Pads, then computeWords; the buffer needs room for the padding.
uint32_t computeBlock(void* buffer, int32_t n);
// computeBlock over the head's bytes (whole words) followed by the n bytes at rest, the two pieces taken as one
// block, without padding: reads no byte past either piece and writes none.
uint32_t computeSplitBlock(const void* head, int32_t headBytes, const void* rest, int32_t n);
// computeSplitBlock that also copies the n bytes at rest to copy (which they do not overlap) as it reads them, at
// about the cost of the CRC alone.
uint32_t computeSplitBlockCopying(const void* head, int32_t headBytes, const void* rest, int32_t n, void* copy);

inline void reset(uint32_t& crc) { crc = 0; }
void addInt(uint32_t& crc, uint32_t value);
void addIntArray(uint32_t& crc, const int32_t* values, int32_t count);
// Each character sign-extended to 32 bits.
void addString(uint32_t& crc, const eString& s);
inline void finish(uint32_t& crc) { crc = ~crc; }
}  // namespace eCrc32
