#include "core/math/Crc32.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "core/lang/String.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define E_CRC32_CLMUL 1
#endif

static_assert(std::endian::native == std::endian::little, "words are read in host order");

namespace {
// Entry i: the most-significant-bit-first table entry of i, its bytes reversed.
uint32_t s_table[256];

// Words processed per step of the block loop.
constexpr int STRIDE_WORDS = 4;
// s_ahead[j][k][b]: S4 applied j + 1 times to the byte b at byte position k.
uint32_t s_ahead[STRIDE_WORDS][4][256];

// One shift step of the register; S4 below is four of them.
uint32_t shiftStep(uint32_t c) { return (c >> 8) ^ s_table[c & 0xFF]; }

uint32_t shift4Slow(uint32_t c) { return shiftStep(shiftStep(shiftStep(shiftStep(c)))); }

// S4 applied j + 1 times to c.
inline uint32_t ahead(int j, uint32_t c) {
  return s_ahead[j][0][c & 0xFF] ^ s_ahead[j][1][(c >> 8) & 0xFF] ^ s_ahead[j][2][(c >> 16) & 0xFF] ^
         s_ahead[j][3][c >> 24];
}

inline uint32_t loadWord(const uint8_t* p) {
  uint32_t w;
  memcpy(&w, p, 4);
  return w;
}

// The fold's unit: a stream may start with a head of this many bytes that lies apart from the rest.
constexpr int CHUNK_BYTES = 16;

// Where the bytes a CRC reads are copied on the way: `to` bytes on from where they lie, when COPY.
template <bool COPY>
struct CopyTo {
  ptrdiff_t to = 0;
  uint8_t* at(const uint8_t* p) const { return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) + to); }
  void bytes(const uint8_t* p, const void* v, size_t n) const {
    if constexpr (COPY) memcpy(at(p), v, n);
  }
};

// A word read, and copied when COPY.
template <bool COPY>
inline uint32_t takeWord(const uint8_t* p, CopyTo<COPY> copy) {
  const uint32_t w = loadWord(p);
  copy.bytes(p, &w, 4);
  return w;
}

#ifdef E_CRC32_CLMUL
// x^k mod the polynomial.
uint32_t xPowerMod(int k) {
  uint32_t r = 1;
  for (int i = 0; i < k; ++i) r = (r & 0x80000000u) ? (r << 1) ^ eCrc32::POLYNOMIAL : r << 1;
  return r;
}

// r x^(8 k) mod the polynomial, a byte at a time through the table.
uint32_t timesXBytesMod(uint32_t r, int k) {
  for (int i = 0; i < k; ++i) r = (r << 8) ^ byteSwap32(s_table[r >> 24]);
  return r;
}

// The register c is the byte-reversed remainder, mod the polynomial, of the words read big-endian, most
// significant bit first. Carry-less multiplication folds 64-byte blocks in that domain: four 128-bit lanes,
// each moved 512 bits on per block by x^512 and x^576 mod P, then merged by x^128 and x^192.
constexpr int FOLD_BLOCK_BYTES = 64;
uint64_t s_fold512[2];
uint64_t s_fold128[2];
bool s_haveClmul = false;

// The 16 bytes at chunk i of p, the first byte in the top bits.
template <bool COPY = false>
__attribute__((target("pclmul,ssse3"))) inline __m128i loadChunk(const uint8_t* p, int i, __m128i flip = __m128i{},
                                                                 CopyTo<COPY> copy = {}) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + i);
  if constexpr (COPY) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy.at(p)) + i, bytes);
  return _mm_shuffle_epi8(_mm_xor_si128(bytes, flip), reverse);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i foldLane(__m128i lane, __m128i k, __m128i data) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x11), _mm_clmulepi64_si128(lane, k, 0x00)),
                       data);
}

// x^96 and x^64 mod P, which move the top half of a 128-bit value down; floor(x^64 / P) and P, which reduce 64 bits.
uint64_t s_reduce128[2];
uint64_t s_barrett[2];

// The quotient of x^64 by P.
uint64_t x64OverP() {
  constexpr unsigned __int128 P = (unsigned __int128)1 << 32 | eCrc32::POLYNOMIAL;
  unsigned __int128 r = (unsigned __int128)1 << 64;
  uint64_t q = 0;
  for (int i = 64; i >= 32; --i)
    if ((r >> i) & 1) {
      r ^= P << (i - 32);
      q |= uint64_t(1) << (i - 32);
    }
  return q;
}

// a is congruent to the blocks; the register is its remainder mod P, byte-reversed: the top half moved down into
// the bottom, then Barrett's reduction of the 64 bits left.
__attribute__((target("pclmul,ssse3"))) inline uint32_t registerOf(__m128i a) {
  const __m128i down = _mm_set_epi64x(int64_t(s_reduce128[1]), int64_t(s_reduce128[0]));
  const __m128i barrett = _mm_set_epi64x(int64_t(s_barrett[1]), int64_t(s_barrett[0]));
  const __m128i top = _mm_srli_si128(a, 8);
  const __m128i moved = _mm_xor_si128(_mm_clmulepi64_si128(_mm_srli_epi64(top, 32), down, 0x00),
                                      _mm_clmulepi64_si128(_mm_and_si128(top, _mm_set_epi32(0, 0, 0, -1)), down, 0x10));
  const __m128i v = _mm_xor_si128(moved, _mm_move_epi64(a));
  const __m128i q = _mm_srli_epi64(_mm_clmulepi64_si128(_mm_srli_epi64(v, 32), barrett, 0x00), 32);
  return byteSwap32(uint32_t(_mm_cvtsi128_si32(_mm_xor_si128(_mm_clmulepi64_si128(q, barrett, 0x10), v))));
}

// The value congruent to the whole blocks at p (the first word XORed with lead), p advanced past them. With a
// head, the first block is the head's chunk and the first bytes at p.
template <bool COPY>
__attribute__((target("pclmul,ssse3"))) __m128i foldBlocks(uint32_t lead, const uint8_t* head, const uint8_t*& p,
                                                           size_t blocks, CopyTo<COPY> copy) {
  const __m128i none{}, flip = _mm_set_epi32(0, 0, 0, int(lead));
  __m128i l0, l1, l2, l3;
  if (head) {
    l0 = loadChunk(head, 0, flip);
    l1 = loadChunk(p, 0, none, copy), l2 = loadChunk(p, 1, none, copy), l3 = loadChunk(p, 2, none, copy);
    p += FOLD_BLOCK_BYTES - CHUNK_BYTES;
  } else {
    l0 = loadChunk(p, 0, flip, copy);
    l1 = loadChunk(p, 1, none, copy), l2 = loadChunk(p, 2, none, copy), l3 = loadChunk(p, 3, none, copy);
    p += FOLD_BLOCK_BYTES;
  }
  const __m128i k512 = _mm_set_epi64x(int64_t(s_fold512[1]), int64_t(s_fold512[0]));
  for (size_t b = 1; b < blocks; ++b, p += FOLD_BLOCK_BYTES) {
    l0 = foldLane(l0, k512, loadChunk(p, 0, none, copy));
    l1 = foldLane(l1, k512, loadChunk(p, 1, none, copy));
    l2 = foldLane(l2, k512, loadChunk(p, 2, none, copy));
    l3 = foldLane(l3, k512, loadChunk(p, 3, none, copy));
  }
  const __m128i k128 = _mm_set_epi64x(int64_t(s_fold128[1]), int64_t(s_fold128[0]));
  return foldLane(foldLane(foldLane(l0, k128, l1), k128, l2), k128, l3);
}

// The same over 128-byte blocks with 256-bit carry-less multiplication: eight lanes, each moved 1024 bits on per
// block by x^1024 and x^1088 mod P, then merged in stream order by x^128 and x^192.
constexpr int WIDE_BLOCK_BYTES = 128;
constexpr int WIDE_BLOCK_WORDS = WIDE_BLOCK_BYTES / 4;
uint64_t s_fold1024[2];
// s_skipBlocks[j]: x^(1024 j) and x^(1024 j + 64) mod P, which move the lanes on by j blocks at once.
constexpr int MAX_SKIP_BLOCKS = 128;
uint64_t s_skipBlocks[MAX_SKIP_BLOCKS + 1][2];
bool s_haveWideClmul = false;
// The XOR cut-down of long streams (below) in 256-bit vectors.
bool s_haveAvx2 = false;

#define E_CRC32_WIDE_TARGET __attribute__((target("pclmul,ssse3,avx2,vpclmulqdq")))

template <bool COPY = false>
E_CRC32_WIDE_TARGET inline __m256i loadWideChunk(const uint8_t* p, int i, __m256i flip = __m256i{},
                                                 CopyTo<COPY> copy = {}) {
  const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                                           10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p) + i);
  if constexpr (COPY) _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy.at(p)) + i, bytes);
  return _mm256_shuffle_epi8(_mm256_xor_si256(bytes, flip), reverse);
}

E_CRC32_WIDE_TARGET inline __m256i foldWideLanes(__m256i lanes, __m256i k, __m256i data) {
  return _mm256_xor_si256(
      _mm256_xor_si256(_mm256_clmulepi64_epi128(lanes, k, 0x11), _mm256_clmulepi64_epi128(lanes, k, 0x00)), data);
}

// The lanes of the wide fold over a stream's whole blocks so far, and its next block.
struct WideFold {
  __m256i lanes[4];
  const uint8_t* next;
};

// Starts the fold with the block at p, its first word XORed with lead.
template <bool COPY = false>
E_CRC32_WIDE_TARGET inline void startWideFold(WideFold& fold, uint32_t lead, const uint8_t* p, CopyTo<COPY> copy = {}) {
  fold.lanes[0] = loadWideChunk(p, 0, _mm256_setr_epi32(int(lead), 0, 0, 0, 0, 0, 0, 0), copy);
#pragma GCC unroll 4
  for (int i = 1; i < 4; ++i) fold.lanes[i] = loadWideChunk(p, i, __m256i{}, copy);
  fold.next = p + WIDE_BLOCK_BYTES;
}

E_CRC32_WIDE_TARGET inline __m256i foldConstant(const uint64_t k[2]) {
  return _mm256_set_epi64x(int64_t(k[1]), int64_t(k[0]), int64_t(k[1]), int64_t(k[0]));
}

// Takes the next block in; k moves the lanes on by one block.
template <bool COPY = false>
E_CRC32_WIDE_TARGET inline void foldWideBlock(WideFold& fold, __m256i k, CopyTo<COPY> copy = {}) {
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i)
    fold.lanes[i] = foldWideLanes(fold.lanes[i], k, loadWideChunk(fold.next, i, __m256i{}, copy));
  fold.next += WIDE_BLOCK_BYTES;
}

// The lanes merged: the value congruent to the blocks.
E_CRC32_WIDE_TARGET inline __m128i mergeWideFold(const WideFold& fold) {
  const __m128i k128 = _mm_set_epi64x(int64_t(s_fold128[1]), int64_t(s_fold128[0]));
  __m128i a = _mm256_castsi256_si128(fold.lanes[0]);
  a = foldLane(a, k128, _mm256_extracti128_si256(fold.lanes[0], 1));
#pragma GCC unroll 4
  for (int i = 1; i < 4; ++i) {
    a = foldLane(a, k128, _mm256_castsi256_si128(fold.lanes[i]));
    a = foldLane(a, k128, _mm256_extracti128_si256(fold.lanes[i], 1));
  }
  return a;
}

E_CRC32_WIDE_TARGET inline uint32_t registerOfWideFold(const WideFold& fold) { return registerOf(mergeWideFold(fold)); }

// foldBlocks over the wide blocks.
template <bool COPY>
E_CRC32_WIDE_TARGET __m128i foldWideBlocks(uint32_t lead, const uint8_t* head, const uint8_t*& p, size_t blocks,
                                           CopyTo<COPY> copy) {
  WideFold fold;
  if (head) {
    const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                                             11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i first = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(head)),
                                        _mm_set_epi32(0, 0, 0, int(lead)));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    copy.bytes(p, &second, CHUNK_BYTES);
    fold.lanes[0] = _mm256_shuffle_epi8(_mm256_set_m128i(second, first), reverse);
#pragma GCC unroll 4
    for (int i = 1; i < 4; ++i) fold.lanes[i] = loadWideChunk(p + CHUNK_BYTES, i - 1, __m256i{}, copy);
    fold.next = p + WIDE_BLOCK_BYTES - CHUNK_BYTES;
  } else {
    startWideFold(fold, lead, p, copy);
  }
  const __m256i k1024 = foldConstant(s_fold1024);
  for (size_t b = 1; b < blocks; ++b) foldWideBlock(fold, k1024, copy);
  p = fold.next;
  return mergeWideFold(fold);
}

// The register after the blocks of the head (if any) and the bytes from p to end (a block at least), then their
// whole chunks; p advanced past them.
template <bool COPY>
__attribute__((target("pclmul,ssse3"))) uint32_t foldRegister(uint32_t lead, const uint8_t* head, const uint8_t*& p,
                                                              const uint8_t* end, CopyTo<COPY> copy) {
  const size_t bytes = size_t(end - p) + (head ? CHUNK_BYTES : 0);
  __m128i a = s_haveWideClmul && bytes >= WIDE_BLOCK_BYTES
                  ? foldWideBlocks(lead, head, p, bytes / WIDE_BLOCK_BYTES, copy)
                  : foldBlocks(lead, head, p, bytes / FOLD_BLOCK_BYTES, copy);
  const __m128i k128 = _mm_set_epi64x(int64_t(s_fold128[1]), int64_t(s_fold128[0]));
  for (; end - p >= CHUNK_BYTES; p += CHUNK_BYTES) a = foldLane(a, k128, loadChunk(p, 0, __m128i{}, copy));
  return registerOf(a);
}
#endif
}  // namespace

void eCrc32::initTable() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ POLYNOMIAL : c << 1;
    s_table[i] = byteSwap32(c);
  }
  for (int k = 0; k < 4; ++k)
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t c = b << (8 * k);
      for (int j = 0; j < STRIDE_WORDS; ++j) s_ahead[j][k][b] = c = shift4Slow(c);
    }
#ifdef E_CRC32_CLMUL
  s_fold512[0] = xPowerMod(512), s_fold512[1] = xPowerMod(576);
  s_fold128[0] = xPowerMod(128), s_fold128[1] = xPowerMod(192);
  s_reduce128[0] = xPowerMod(96), s_reduce128[1] = xPowerMod(64);
  s_barrett[0] = x64OverP(), s_barrett[1] = uint64_t(1) << 32 | POLYNOMIAL;
  __builtin_cpu_init();
  s_haveClmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  s_fold1024[0] = xPowerMod(1024), s_fold1024[1] = xPowerMod(1088);
  s_haveWideClmul = s_haveClmul && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
  for (int j = 0; s_haveWideClmul && j <= MAX_SKIP_BLOCKS; ++j) {
    s_skipBlocks[j][0] = j ? timesXBytesMod(uint32_t(s_skipBlocks[j - 1][0]), WIDE_BLOCK_BYTES) : 1;
    s_skipBlocks[j][1] = j ? timesXBytesMod(uint32_t(s_skipBlocks[j - 1][1]), WIDE_BLOCK_BYTES) : xPowerMod(64);
  }
  s_haveAvx2 = __builtin_cpu_supports("avx2");
#endif
}

uint32_t eCrc32::tableEntry(int index) { return s_table[index & 0xFF]; }

void eCrc32::padToWords(void* buffer, int32_t n) {
  if (n > 0 && n % 4) memset(static_cast<uint8_t*>(buffer) + n, 0, size_t(4 - n % 4));
}

namespace {
// The register c taken on through the words from p to end.
template <bool COPY = false>
uint32_t registerGoingOn(uint32_t c, const uint8_t* p, const uint8_t* end, CopyTo<COPY> copy = {}) {
  // c := S4(c) ^ w for each word, four words at a time: S4^4(c) ^ S4^3(w0) ^ S4^2(w1) ^ S4(w2) ^ w3.
  while (end - p >= 4 * STRIDE_WORDS) {
    c = ahead(3, c) ^ ahead(2, takeWord(p, copy)) ^ ahead(1, takeWord(p + 4, copy)) ^
        ahead(0, takeWord(p + 8, copy)) ^ takeWord(p + 12, copy);
    p += 4 * STRIDE_WORDS;
  }
  for (; p < end; p += 4) c = ahead(0, c) ^ takeWord(p, copy);
  return c;
}

// The register after the words from p to end, the first of them XORed with lead: all ones for a block's first
// word, S4 of the register so far where the words go on from it. With a head, its CHUNK_BYTES come first (and p
// may be end); without, there is a word at least.
template <bool COPY = false>
uint32_t foldRegisterAfter(uint32_t lead, const uint8_t* p, const uint8_t* end, CopyTo<COPY> copy = {},
                           const uint8_t* head = nullptr) {
  uint32_t c;
#ifdef E_CRC32_CLMUL
  if (s_haveClmul && end - p + (head ? CHUNK_BYTES : 0) >= FOLD_BLOCK_BYTES) {
    c = foldRegister(lead, head, p, end, copy);
    return registerGoingOn(c, p, end, copy);
  }
#endif
  if (head) {
    c = registerGoingOn(lead ^ loadWord(head), head + 4, head + CHUNK_BYTES);
  } else {
    c = lead ^ takeWord(p, copy);
    p += 4;
  }
  return registerGoingOn(c, p, end, copy);
}

#ifdef E_CRC32_CLMUL
// S4 multiplies by x^32 mod P, and P divides Q(y) = 1 + y^89 + y^117 + y^155 + y^300, so Q(S4) = Q(x^32) = Q(x)^32
// is 0 mod P: a stream of words, read as a polynomial in y (its first word the highest power), gives the register
// of its remainder mod Q, a stream of SPARSE_DEGREE words, which XORs alone find. Dividing by Q from the top moves
// each word that is not among the last SPARSE_DEGREE into the words SPARSE_GAPS after it; the loop pulls instead,
// each word gathering what those before it moved in.
constexpr int SPARSE_DEGREE = 300;
constexpr int SPARSE_GAPS[] = {145, 183, 211, 300};
// Shorter streams fold at once: the head's gaps must all reach back within the movers. Longer ones are cut down
// this many words at a time, on the stack.
constexpr int SPARSE_MIN_WORDS = 2 * SPARSE_DEGREE;
constexpr int SPARSE_CHUNK_WORDS = 4096;
constexpr int SPARSE_LANE_WORDS = 8;
constexpr int SPARSE_GAP_COUNT = int(std::size(SPARSE_GAPS));
static_assert(SPARSE_GAPS[0] >= SPARSE_LANE_WORDS && SPARSE_MIN_WORDS >= 2 * SPARSE_DEGREE);

#define E_CRC32_AVX2_TARGET __attribute__((target("avx2")))

E_CRC32_AVX2_TARGET inline __m256i loadLane(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// out[i] := word i at w, XORed with f[i - SPARSE_GAPS[g]] for g from FIRST to LAST - 1; the words STREAM_AHEAD
// bytes on are asked for as it goes when they come from memory.
constexpr int STREAM_AHEAD = 1024;
template <int FIRST, int LAST, bool STREAMING>
E_CRC32_AVX2_TARGET inline void pullLane(uint32_t* out, const uint8_t* w, const uint32_t* f, int i) {
  if constexpr (STREAMING) _mm_prefetch(reinterpret_cast<const char*>(w + 4 * i) + STREAM_AHEAD, _MM_HINT_T0);
  __m256i v = loadLane(w + 4 * i);
#pragma GCC unroll 4
  for (int g = FIRST; g < LAST; ++g) v = _mm256_xor_si256(v, loadLane(f + i - SPARSE_GAPS[g]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
}

template <int FIRST, int LAST, bool STREAMING>
E_CRC32_AVX2_TARGET inline void pullWords(uint32_t* out, const uint8_t* w, const uint32_t* f, int count) {
  int i = 0;
  for (; i + SPARSE_LANE_WORDS <= count; i += SPARSE_LANE_WORDS) pullLane<FIRST, LAST, STREAMING>(out, w, f, i);
  for (; i < count; ++i) {
    uint32_t v = loadWord(w + 4 * i);
    for (int g = FIRST; g < LAST; ++g) v ^= f[i - SPARSE_GAPS[g]];
    out[i] = v;
  }
}

// The head's words from SPARSE_GAPS[G - 1] up to `end` of f, each pulled through the first G gaps, the ones that
// reach back no further than the first word.
template <int G, bool STREAMING>
E_CRC32_AVX2_TARGET inline void pullHead(uint32_t* f, const uint8_t* p, int end) {
  static_assert(G >= 1);
  const int from = SPARSE_GAPS[G - 1];
  pullWords<0, G, STREAMING>(f + from, p + 4 * from, f + from, end - from);
}

// The remainder's words from SPARSE_GAPS[G - 1] (0 for the first) up to SPARSE_GAPS[G], each pulled from the gaps
// that reach back before the remainder.
template <int G, bool STREAMING>
E_CRC32_AVX2_TARGET inline void pullRemainder(uint32_t* out, const uint8_t* w, const uint32_t* f) {
  const int from = G == 0 ? 0 : SPARSE_GAPS[G - 1];
  pullWords<G, SPARSE_GAP_COUNT, STREAMING>(out + from, w + 4 * from, f + from, SPARSE_GAPS[G] - from);
}

// The words as they stand once all before them have moved theirs in. A gap reaches back only from the words
// after it: the first SPARSE_GAPS[0] words stand as they are, and the later ones of the head take more gaps. This
// is the head up to the last gap; the movers past it take all gaps.
template <bool STREAMING>
E_CRC32_AVX2_TARGET inline void pullFirstWords(uint32_t* f, uint32_t lead, const uint8_t* p) {
  memcpy(f, p, sizeof(uint32_t) * SPARSE_GAPS[0]);
  f[0] ^= lead;
  pullHead<1, STREAMING>(f, p, SPARSE_GAPS[1]);
  pullHead<2, STREAMING>(f, p, SPARSE_GAPS[2]);
  pullHead<3, STREAMING>(f, p, SPARSE_GAPS[3]);
}

// The last words move nothing: each takes only the gaps that reach back past them. The SPARSE_DEGREE words of
// the remainder after the movers of f.
template <bool STREAMING>
E_CRC32_AVX2_TARGET inline void pullLastWords(uint32_t* remainder, const uint8_t* p, const uint32_t* f, int movers) {
  const uint8_t* last = p + 4 * movers;
  pullRemainder<0, STREAMING>(remainder, last, f + movers);
  pullRemainder<1, STREAMING>(remainder, last, f + movers);
  pullRemainder<2, STREAMING>(remainder, last, f + movers);
  pullRemainder<3, STREAMING>(remainder, last, f + movers);
}

// The register after the n words at p (SPARSE_MIN_WORDS to SPARSE_CHUNK_WORDS), the first XORed with lead; a part
// of a stream that goes on past it is STREAMING, and asks for the words ahead, into the next part.
template <bool STREAMING>
E_CRC32_AVX2_TARGET uint32_t sparseRegisterAfter(uint32_t lead, const uint8_t* p, int n) {
  alignas(4 * SPARSE_LANE_WORDS) uint32_t f[SPARSE_CHUNK_WORDS];
  pullFirstWords<STREAMING>(f, lead, p);
  const int movers = n - SPARSE_DEGREE;
  pullHead<4, STREAMING>(f, p, movers);
  uint32_t remainder[SPARSE_DEGREE];
  pullLastWords<STREAMING>(remainder, p, f, movers);
  const uint8_t* r = reinterpret_cast<const uint8_t*>(remainder);
  return foldRegisterAfter(0, r, r + sizeof remainder);
}

// The cut-down is bound by loads, the wide fold by its multiplications: a part of MIXED_MIN_WORDS or more is
// shared between them, the fold taking the head's whole blocks, one between every MIXED_PULLS_PER_BLOCK vectors of
// the cut-down's pulls over the rest. The rest's remainder then follows the head in the fold, the lanes moved on
// first by the words it stands for: the movers' whole blocks at once, the others as zero words before it.
constexpr int MIXED_PULLS_PER_BLOCK = 4;
// Below this (5.5 KiB) the fold alone is faster.
constexpr int MIXED_MIN_WORDS = 1408;
static_assert(MIXED_MIN_WORDS >= 2 * SPARSE_DEGREE + WIDE_BLOCK_WORDS + MIXED_PULLS_PER_BLOCK * SPARSE_LANE_WORDS);
static_assert(SPARSE_CHUNK_WORDS / WIDE_BLOCK_WORDS <= MAX_SKIP_BLOCKS);

template <bool STREAMING>
E_CRC32_WIDE_TARGET uint32_t mixedRegisterAfter(uint32_t lead, const uint8_t* p, int n) {
  constexpr int PULL_WORDS = MIXED_PULLS_PER_BLOCK * SPARSE_LANE_WORDS;
  // As many blocks as there are pulls to go between them: all but the rest's first and last SPARSE_DEGREE words.
  const int headBlocks = (n - 2 * SPARSE_DEGREE) / (WIDE_BLOCK_WORDS + PULL_WORDS);
  const uint8_t* rest = p + WIDE_BLOCK_BYTES * headBlocks;
  const int movers = n - WIDE_BLOCK_WORDS * headBlocks - SPARSE_DEGREE;
  WideFold fold;
  startWideFold(fold, lead, p);
  const __m256i k1024 = foldConstant(s_fold1024);
  int blocksLeft = headBlocks - 1;

  alignas(4 * SPARSE_LANE_WORDS) uint32_t f[SPARSE_CHUNK_WORDS];
  pullFirstWords<STREAMING>(f, 0, rest);
  constexpr int FROM = SPARSE_GAPS[SPARSE_GAP_COUNT - 1];
  uint32_t* out = f + FROM;
  const uint8_t* w = rest + 4 * FROM;
  const int count = movers - FROM;
  int i = 0;
  for (; blocksLeft > 0 && i + PULL_WORDS <= count; i += PULL_WORDS, --blocksLeft) {
#pragma GCC unroll 4
    for (int v = 0; v < PULL_WORDS; v += SPARSE_LANE_WORDS)
      pullLane<0, SPARSE_GAP_COUNT, STREAMING>(out, w, out, i + v);
    foldWideBlock(fold, k1024);
  }
  pullWords<0, SPARSE_GAP_COUNT, STREAMING>(out + i, w + 4 * i, out + i, count - i);
  for (; blocksLeft > 0; --blocksLeft) foldWideBlock(fold, k1024);

  const int zeros = movers % WIDE_BLOCK_WORDS;
  uint32_t tail[WIDE_BLOCK_WORDS + SPARSE_DEGREE];
  memset(tail, 0, sizeof(uint32_t) * size_t(zeros));
  pullLastWords<STREAMING>(tail + zeros, rest, f, movers);
  const __m256i skip = foldConstant(s_skipBlocks[movers / WIDE_BLOCK_WORDS]);
#pragma GCC unroll 4
  for (__m256i& lane : fold.lanes) lane = foldWideLanes(lane, skip, _mm256_setzero_si256());
  const uint8_t* t = reinterpret_cast<const uint8_t*>(tail);
  const int tailWords = zeros + SPARSE_DEGREE;
  fold.next = t;
  for (int b = 0; b < tailWords / WIDE_BLOCK_WORDS; ++b) foldWideBlock(fold, k1024);
  return registerGoingOn(registerOfWideFold(fold), fold.next, t + 4 * tailWords);
}
#endif

// Whether registerAfter cuts a stream of that many words down with XORs.
bool cutsDown(ptrdiff_t words) {
#ifdef E_CRC32_CLMUL
  // With the wide fold, the cut-down only shares its parts.
  return s_haveAvx2 && words >= (s_haveWideClmul ? MIXED_MIN_WORDS : SPARSE_MIN_WORDS);
#else
  return false;
#endif
}

uint32_t registerAfter(uint32_t lead, const uint8_t* p, const uint8_t* end) {
#ifdef E_CRC32_CLMUL
  while (cutsDown((end - p) / 4)) {
    const int n = int(std::min<ptrdiff_t>((end - p) / 4, SPARSE_CHUNK_WORDS));
    const bool streaming = (end - p) / 4 > n;
    uint32_t c;
    if (s_haveWideClmul)
      c = streaming ? mixedRegisterAfter<true>(lead, p, n) : mixedRegisterAfter<false>(lead, p, n);
    else
      c = streaming ? sparseRegisterAfter<true>(lead, p, n) : sparseRegisterAfter<false>(lead, p, n);
    p += 4 * n;
    if (p == end) return c;
    lead = ahead(0, c);
  }
#endif
  return foldRegisterAfter(lead, p, end);
}

constexpr uint32_t FIRST_WORD_LEAD = 0xFFFFFFFFu;
}  // namespace

uint32_t eCrc32::computeWords(const void* buffer, int32_t n) {
  if (n < 4) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  return ~registerAfter(FIRST_WORD_LEAD, p, p + (size_t(n) + 3) / 4 * 4);
}

namespace {
// computeSplitBlock, the rest's bytes copied on the way when COPY. The copy goes with the fold alone, whose loads
// it shares: the XOR cut-down is bound by loads and stores already. A head of one chunk enters the fold as the
// start of its first block, which leaves the table steps to the last words.
template <bool COPY>
uint32_t splitBlock(const void* head, int32_t headBytes, const void* rest, int32_t n, CopyTo<COPY> copy) {
  if (n < 0) n = 0;
  uint32_t lead = FIRST_WORD_LEAD, c = 0;
  const uint8_t* r = static_cast<const uint8_t*>(rest);
  const size_t whole = size_t(n) / 4 * 4;
  if (headBytes + n < 4) {
    copy.bytes(r, r, size_t(n));
    return 0;
  }
  const uint8_t* h = static_cast<const uint8_t*>(head);
  if (headBytes == CHUNK_BYTES && whole > 0 && (COPY || !cutsDown(ptrdiff_t(whole / 4)))) {
    lead = ahead(0, c = foldRegisterAfter(lead, r, r + whole, copy, h));
  } else {
    if (headBytes > 0) lead = ahead(0, c = registerAfter(lead, h, h + headBytes));
    if (whole > 0) {
      if constexpr (COPY)
        c = foldRegisterAfter(lead, r, r + whole, copy);
      else
        c = registerAfter(lead, r, r + whole);
      lead = ahead(0, c);
    }
  }
  if (whole < size_t(n)) {
    uint32_t last = 0;
    memcpy(&last, r + whole, size_t(n) - whole);
    copy.bytes(r + whole, &last, size_t(n) - whole);
    c = lead ^ last;
  }
  return ~c;
}
}  // namespace

uint32_t eCrc32::computeSplitBlock(const void* head, int32_t headBytes, const void* rest, int32_t n) {
  return splitBlock(head, headBytes, rest, n, CopyTo<false>{});
}

uint32_t eCrc32::computeSplitBlockCopying(const void* head, int32_t headBytes, const void* rest, int32_t n,
                                          void* copy) {
  const ptrdiff_t to = ptrdiff_t(reinterpret_cast<uintptr_t>(copy) - reinterpret_cast<uintptr_t>(rest));
  return splitBlock(head, headBytes, rest, n, CopyTo<true>{to});
}

uint32_t eCrc32::computeBlock(void* buffer, int32_t n) {
  padToWords(buffer, n);
  return computeWords(buffer, n);
}

void eCrc32::addInt(uint32_t& crc, uint32_t value) { crc = ahead(0, crc) ^ value; }

void eCrc32::addIntArray(uint32_t& crc, const int32_t* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) addInt(crc, uint32_t(values[i]));
}

void eCrc32::addString(uint32_t& crc, const eString& s) {
  constexpr int CHUNK = 64;
  int32_t values[CHUNK];
  for (int start = 0; start < s.length(); start += CHUNK) {
    const int n = std::min(CHUNK, s.length() - start);
    for (int i = 0; i < n; ++i) values[i] = static_cast<signed char>(s[start + i]);
    addIntArray(crc, values, n);
  }
}
