/*
 * Writes small streams with eSaveGame, spoils or shortens them in memory and checks what reading
 * them back reports. One swap call serves both directions: after beginSave it copies values into
 * the image, after beginLoad it copies them out, so reads must follow the order of the writes. An
 * image is a 36-byte header followed by a body padded to whole 4-byte words, and the checksum is
 * the sum of those words.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/platform/Log.h"
#include "session/SaveGame.h"

namespace {
// Copies the bytes, so the offset needs no alignment. The tests use 24 for the total size, 28 for
// the checksum and 32 for the free value.
uint32_t word(const eSaveGame& s, int offset) {
  uint32_t v;
  memcpy(&v, s.image() + offset, 4);
  return v;
}

// A stream written with the given body bytes, ready to be read back.
std::unique_ptr<eSaveGame> written(const std::string& body) {
  auto s = std::make_unique<eSaveGame>();
  s->beginSave();
  // swap takes a writable pointer because it also serves reading, so the constant body is copied
  // first.
  std::string copy = body;
  s->swap(copy.data(), int32_t(copy.size()));
  s->endSave();
  return s;
}
}  // namespace

TEST(SaveGame, HeaderCarriesMagicNameSizeChecksumAndFreeValue) {
  auto s = std::make_unique<eSaveGame>();
  s->beginSave();
  s->setName(u"Quibble and more");
  s->setFreeValue(77);
  int32_t a = 0x01020304;
  uint8_t b = 5;
  s->swapInt(a);
  s->swapByte(b);
  testing::internal::CaptureStdout();
  s->endSave();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "size = 32768\n");
  EXPECT_EQ(memcmp(s->image(), "esg.v2\n\r", 8), 0);
  EXPECT_EQ(s->totalSize(), 44);  // a 5-byte body is padded to 8
  EXPECT_EQ(word(*s, 24), 44u);
  // The padded body is two words, 0x01020304 and 5, and the checksum is their sum.
  EXPECT_EQ(word(*s, 28), 0x01020304u + 5u);
  EXPECT_EQ(word(*s, 32), 77u);
  EXPECT_EQ(s->getName().toString(), eString("Quibble "));  // 8 units, unterminated in the image
  EXPECT_EQ(s->image()[36 + 5], 0);

  ASSERT_TRUE(s->beginLoad(44));
  int32_t a2 = 0;
  uint8_t b2 = 0;
  s->swapInt(a2);
  s->swapByte(b2);
  // Reading stops at 41 of 44 bytes. The three left over are padding and do not count as extra
  // data.
  EXPECT_TRUE(s->endLoad());
  EXPECT_EQ(a2, a);
  EXPECT_EQ(b2, b);
  EXPECT_EQ(s->getFreeValue(), 77u);
}

TEST(SaveGame, EmptyBodyHasSize36AndChecksum0) {
  auto s = written("");
  EXPECT_EQ(s->totalSize(), 36);
  EXPECT_EQ(word(*s, 28), 0u);
  ASSERT_TRUE(s->beginLoad(36));
  EXPECT_TRUE(s->endLoad());
}

TEST(SaveGame, BadImagesAreRefusedWithTheirWarning) {
  struct Case {
    const char* what;
    void (*spoil)(eSaveGame&);
    int32_t n;
    const char* warning;
  };
  // Each case spoils one thing in a 44-byte image whose body words are 1 and 2. In the checksum
  // case the second word turns from 2 into 3, so the data sums to 4 while the header still says 3.
  const Case cases[] = {
      {"magic", [](eSaveGame& s) { s.image()[0] = 'E'; }, 44, "WARNING: invalid savegame: bad magic <Esg.v2\n\r>.\n"},
      {"size field", [](eSaveGame& s) { s.image()[24] = 40; }, 44, "WARNING: invalid savegame: wrong save size.\n"},
      {"not words", [](eSaveGame&) {}, 43, "WARNING: invalid savegame: wrong save size.\n"},
      {"checksum", [](eSaveGame& s) { s.image()[40] ^= 1; }, 44,
       "WARNING: invalid savegame: wrong checksum (head.chksum=0x00000003, chksum of data=0x00000004).\n"},
  };
  for (const Case& c : cases) {
    // The explicit length is needed because the literal contains zero bytes.
    auto s = written(std::string("\x01\x00\x00\x00\x02", 5));
    c.spoil(*s);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(s->beginLoad(c.n)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warning) << c.what;
    EXPECT_FALSE(s->isValid()) << c.what;
  }
}

TEST(SaveGame, MovingAValueBetweenWordsKeepsTheChecksum) {
  auto s = written(std::string("\x05\0\0\0\x00\0\0\0", 8));
  // Moves the 5 from the first body word to the second. The sum stays 5, so the image still loads.
  s->image()[36] = 0;
  s->image()[40] = 5;
  EXPECT_TRUE(s->beginLoad(44));
}

TEST(SaveGame, ReadingPastTheEndFailsThatStepAndEndLoad) {
  auto s = written("abcd");
  ASSERT_TRUE(s->beginLoad(40));
  int32_t a = 0;
  int32_t b = 42;
  // Takes the whole body, from 36 to 40. The next read would end at 44, beyond the size of 40, and
  // that failure also makes endLoad return false.
  s->swapInt(a);
  testing::internal::CaptureStdout();
  s->swapInt(b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "eSaveGame::swap: FAILED: end of stream reached. (_pos=40 + sz=4 > _size=40).\n");
  EXPECT_EQ(b, 42);  // nothing copied after the failure
  EXPECT_FALSE(s->endLoad());
}

TEST(SaveGame, ReadingLessThanWrittenReportsExtraData) {
  auto s = written("abcdefgh");
  ASSERT_TRUE(s->beginLoad(44));
  int32_t a = 0;
  // Leaves 4 of the 8 body bytes unread. That is a whole word, more than padding can account for,
  // so endLoad reports it.
  s->swapInt(a);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(s->endLoad());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: eSaveGame::endLoad(): Extra data present (4 bytes), _pos=40, _size=44.\n");
}

TEST(SaveGame, WritingPastTheLimitIsFatal) {
  auto s = std::make_unique<eSaveGame>();
  s->beginSave();
  static uint8_t big[eSaveGame::MAX_SIZE];
  try {
    // One byte too many: 36 + 32733 is 32769, just above the limit of 32768.
    s->swap(big, eSaveGame::MAX_SIZE - 35);
    FAIL();
  } catch (const eErrorfException& e) {
    EXPECT_NE(std::string(e.getMessage().c_str()).find("eSaveGame::swap: buffer overrun. (_pos=36 + sz=32733 > _size=32768)"),
              std::string::npos);
  }
}
