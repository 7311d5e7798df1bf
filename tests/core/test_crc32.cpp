#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/lang/String.h"
#include "core/math/Crc32.h"

namespace {
class Crc32 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { eCrc32::initTable(); }

  // The block form by its definition: one table lookup per shift step, one word at a time.
  static uint32_t definition(const uint8_t* p, int32_t n) {
    if (n < 4) return 0;
    auto word = [p](int i) {
      uint32_t w;
      memcpy(&w, p + 4 * i, 4);
      return w;
    };
    uint32_t c = ~word(0);
    for (int i = 1; 4 * i < n; ++i) {
      for (int step = 0; step < 4; ++step) c = (c >> 8) ^ eCrc32::tableEntry(int(c & 0xFF));
      c ^= word(i);
    }
    return ~c;
  }

  static std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> b(n);
    for (uint8_t& v : b) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    return b;
  }
};

TEST_F(Crc32, TableIsTheByteReversedMsbFirstTable) {
  EXPECT_EQ(eCrc32::tableEntry(0), 0u);
  EXPECT_EQ(eCrc32::tableEntry(1), 0xB71DC104u);
  EXPECT_EQ(eCrc32::tableEntry(128), 0xEEE00C69u);
  EXPECT_EQ(eCrc32::tableEntry(255), 0xB440F7B1u);
  EXPECT_EQ(byteSwap32(0x11223344u), 0x44332211u);
}

TEST_F(Crc32, CheckValues) {
  uint8_t digits[12] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(eCrc32::computeBlock(digits, 9), 0x043D1C8Fu);
  EXPECT_EQ(digits[9] | digits[10] | digits[11], 0) << "padding written";

  uint32_t running;
  eCrc32::reset(running);
  for (int i = 0; i < 3; ++i) {
    uint32_t w;
    memcpy(&w, digits + 4 * i, 4);
    eCrc32::addInt(running, w);
  }
  eCrc32::finish(running);
  EXPECT_EQ(running, 0x5D8618E6u);

  uint8_t abcd[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(eCrc32::computeBlock(abcd, 4), 0x64636261u);
}

TEST_F(Crc32, ShortBlocksGiveZeroButArePadded) {
  const uint8_t original[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
  for (int32_t n = 0; n < 4; ++n) {
    uint8_t b[5];
    memcpy(b, original, 5);
    EXPECT_EQ(eCrc32::computeBlock(b, n), 0u) << n;
    for (int i = 0; i < 5; ++i) {
      bool padding = n > 0 && i >= n && i < 4;
      EXPECT_EQ(b[i], padding ? 0 : original[i]) << "length " << n << ", byte " << i;
    }
  }
  uint8_t b[4] = {1, 2, 3, 4};
  EXPECT_EQ(eCrc32::computeBlock(b, -1), 0u);
  EXPECT_EQ(b[0], 1) << "a negative length writes nothing";
}

TEST_F(Crc32, FiveBytesAreTwoWordsTheSecondPadded) {
  uint8_t five[8] = {1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE};
  uint8_t eight[8] = {1, 2, 3, 4, 5, 0, 0, 0};
  EXPECT_EQ(eCrc32::computeBlock(five, 5), eCrc32::computeWords(eight, 8));
  EXPECT_NE(eCrc32::computeWords(eight, 8), eCrc32::computeWords(eight, 4));
}

// Lengths on both sides of every fast path's block size, and a large buffer.
TEST_F(Crc32, FastBlockFormMatchesTheDefinition) {
  std::vector<uint8_t> big = randomBytes(1 << 20, 7);
  EXPECT_EQ(eCrc32::computeWords(big.data(), int32_t(big.size())), definition(big.data(), int32_t(big.size())));
  std::vector<int32_t> lengths;
  for (int32_t n = 0; n <= 640; ++n) lengths.push_back(n);
  // Where long streams start to be cut down with XORs (2400 bytes), where the head's gaps end (580 to 1200 bytes
  // into a part), and where a cut-down part ends (16384).
  for (const int32_t around : {2400, 2400 + 580, 2400 + 732, 2400 + 844, 3600, 16384, 2 * 16384 + 2400})
    for (int32_t n = around - 9; n <= around + 9; ++n) lengths.push_back(n);
  uint32_t seed = 23;
  for (int i = 0; i < 300; ++i) lengths.push_back(int32_t(2400 + (seed = seed * 1103515245u + 12345u) % 40000));
  for (const int32_t n : lengths) {
    std::vector<uint8_t> b = randomBytes(size_t(n) + 4, uint32_t(n));
    uint32_t got = eCrc32::computeBlock(b.data(), n);
    ASSERT_EQ(got, definition(b.data(), n)) << "length " << n;
  }
}

// Random blocks cut at random word boundaries, each piece followed by bytes the CRC must neither read nor write.
TEST_F(Crc32, SplitBlockIsTheBlockOfBothPieces) {
  constexpr uint8_t GUARD = 0xC3;
  uint32_t seed = 11;
  auto next = [&seed](uint32_t bound) { return (seed = seed * 1103515245u + 12345u) % bound; };
  for (int round = 0; round < 2000; ++round) {
    const int32_t headBytes = int32_t(4 * next(round < 1000 ? 5 : 200));
    const int32_t n = int32_t(next(round < 1000 ? 700 : 17000));
    std::vector<uint8_t> whole = randomBytes(size_t(headBytes + n) + 3, uint32_t(round));
    std::vector<uint8_t> head(whole.begin(), whole.begin() + headBytes), rest(whole.begin() + headBytes, whole.end());
    head.push_back(GUARD ^ 1);
    rest.resize(size_t(n));
    rest.push_back(GUARD);
    const std::vector<uint8_t> headBefore = head, restBefore = rest;
    const uint32_t got = eCrc32::computeSplitBlock(head.data(), headBytes, rest.data(), n);
    ASSERT_EQ(got, eCrc32::computeBlock(whole.data(), headBytes + n)) << "head " << headBytes << ", rest " << n;
    ASSERT_EQ(head, headBefore);
    ASSERT_EQ(rest, restBefore);
    // The copying form gives the same CRC and writes the rest's n bytes, no more, at any alignment of the copy.
    std::vector<uint8_t> copy(size_t(n) + 64, GUARD);
    const size_t at = next(32);
    ASSERT_EQ(eCrc32::computeSplitBlockCopying(head.data(), headBytes, rest.data(), n, copy.data() + at), got)
        << "head " << headBytes << ", rest " << n;
    const auto from = copy.begin() + std::ptrdiff_t(at), to = from + n;
    ASSERT_TRUE(std::equal(rest.begin(), rest.begin() + n, from));
    auto guard = [](uint8_t b) { return b == GUARD; };
    ASSERT_TRUE(std::all_of(copy.begin(), from, guard) && std::all_of(to, copy.end(), guard));
    ASSERT_EQ(head, headBefore);
    ASSERT_EQ(rest, restBefore);
  }
}

// A message's 16-byte header before its body, which the fold takes as the start of its first block: bodies on
// both sides of every block and chunk boundary, of the cut-down's threshold and of a cut-down part, each piece
// followed by bytes the CRC must not read, copied or not.
TEST_F(Crc32, SplitBlockWithAChunkOfHeadMatchesTheDefinition) {
  constexpr int32_t HEAD = 16;
  std::vector<int32_t> lengths;
  for (int32_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (const int32_t around : {1024, 4096, 5632, 16384, 16384 + 5632, 2 * 16384})
    for (int32_t n = around - 20; n <= around + 20; ++n) lengths.push_back(n);
  for (const int32_t n : lengths) {
    std::vector<uint8_t> whole = randomBytes(size_t(HEAD + n), uint32_t(n) + 5);
    std::vector<uint8_t> head(whole.begin(), whole.begin() + HEAD), rest(whole.begin() + HEAD, whole.end());
    // The last word's missing bytes count as zeros.
    whole.resize(whole.size() + 4, 0);
    head.resize(HEAD + 4, 0xA5);
    rest.resize(size_t(n) + 4, 0x5A);
    const uint32_t want = definition(whole.data(), HEAD + n);
    ASSERT_EQ(eCrc32::computeSplitBlock(head.data(), HEAD, rest.data(), n), want) << "body " << n;
    std::vector<uint8_t> copy(size_t(n) + 1);
    ASSERT_EQ(eCrc32::computeSplitBlockCopying(head.data(), HEAD, rest.data(), n, copy.data() + 1), want)
        << "body " << n;
    ASSERT_TRUE(std::equal(rest.begin(), rest.begin() + n, copy.begin() + 1)) << "body " << n;
  }
}

TEST_F(Crc32, BlockFormIsTheRunningFormStartedFromTheComplementedFirstWord) {
  std::vector<uint8_t> b = randomBytes(256, 3);
  std::vector<int32_t> words(b.size() / 4);
  memcpy(words.data(), b.data(), b.size());
  uint32_t running;
  eCrc32::reset(running);
  eCrc32::addInt(running, ~uint32_t(words[0]));
  eCrc32::addIntArray(running, words.data() + 1, int32_t(words.size()) - 1);
  eCrc32::finish(running);
  EXPECT_EQ(running, eCrc32::computeWords(b.data(), int32_t(b.size())));
}

TEST_F(Crc32, StringCharactersEnterSignExtended) {
  uint32_t crc;
  eCrc32::reset(crc);
  eCrc32::addString(crc, eString("A"));
  EXPECT_EQ(crc, 0x41u);

  eCrc32::reset(crc);
  eCrc32::addString(crc, eString("\xE9"));
  EXPECT_EQ(crc, 0xFFFFFFE9u);

  uint32_t byChars;
  eCrc32::reset(crc);
  eCrc32::reset(byChars);
  eCrc32::addString(crc, eString("x\xE9y"));
  for (int32_t v : {int32_t('x'), -23, int32_t('y')}) eCrc32::addInt(byChars, uint32_t(v));
  EXPECT_EQ(crc, byChars);

  // Longer than the buffer the characters are widened in.
  std::string longName;
  for (int i = 0; i < 150; ++i) longName += char(i % 2 ? 'a' + i % 26 : 0x80 + i % 100);
  eCrc32::reset(crc);
  eCrc32::reset(byChars);
  eCrc32::addString(crc, eString(longName.c_str()));
  for (char c : longName) eCrc32::addInt(byChars, uint32_t(int32_t(static_cast<signed char>(c))));
  EXPECT_EQ(crc, byChars);
}
}  // namespace
