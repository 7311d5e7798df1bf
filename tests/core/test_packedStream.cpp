/*
 * Checks how eFS reads a level from one packed stream: a common part whose items are taken in file
 * order, then one language block. The tests build a pak in memory with TestPak, write it through
 * the fixture, open it with beginGroup(), take items with load() or openFile(), switch to the
 * language with startLang() and close with endGroup(). The open stream is state shared inside eFS,
 * so one left open would make the next beginGroup() fail. Failures are compared as engine error
 * texts, and skip notices as captured stdout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TestFiles.h"
#include "core/TestPak.h"
#include "core/io/Archive.h"
#include "core/io/FS.h"

namespace {
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Bytes that differ from one position to the next, so a misplaced read shows.
std::string pattern(size_t n, int seed) {
  std::string bytes(n, '\0');
  // The i / 251 term breaks the 256-byte period of i * 131. With seed 7, position 0 holds 7 and
  // position 256 holds 8, so data shifted by 256 bytes is noticed too.
  for (size_t i = 0; i < n; ++i) bytes[i] = char((i * 131 + i / 251 + size_t(seed)) & 0xFF);
  return bytes;
}

// expected is the name as the caller spelled it, found the stored name of the item passed over.
std::string orderNotice(const std::string& expected, const std::string& found) {
  return "order of files has changed. please rebuild...\nexpected file:\n   <" + expected +
         ">\n - vs -  \n  stream file:\n   <" + found + ">.\n";
}

// Saves a null root, so loading the result gives nullptr. The bytes are copied into the string
// while ar still exists.
std::string emptyArchive() {
  Archive ar;
  ar.SaveOpen(Archive::SCENE_VERSION);
  eObject* root = nullptr;
  ar.SerializeObject(&root);
  ar.SaveClose();
  return std::string(reinterpret_cast<const char*>(ar.buffer()), size_t(ar.length()));
}

struct RecordingProgress : eFS::StreamProgressCallback {
  void progress(int32_t done, int32_t total) override { calls.push_back({done, total}); }
  std::vector<std::pair<int32_t, int32_t>> calls;
};

// English comes first and German second: the fallback test and the offsets into the language table
// rely on that order. The voice files differ in size and seed, so a mix-up of the blocks changes
// both length and content.
TestPak levelWithLanguages(std::vector<TestPakItem> common) {
  TestPak pak{"level", std::move(common), {}};
  pak.langs.push_back({"en", {{"lang.ini", "english"}, {"voice.ogg", pattern(70000, 1)}}});
  pak.langs.push_back({"de", {{"lang.ini", "deutsch"}, {"voice.ogg", pattern(90000, 2)}}});
  return pak;
}

class PackedStream : public testing::Test {
 protected:
  void SetUp() override { eFS::enableStreams(); }
  // Several tests leave their group open, and a failed assertion can too. Closing it here keeps
  // the next beginGroup() from failing with "stream already opened". The check is needed because
  // endGroup() without a stream is an error.
  void TearDown() override {
    if (eFS::isStreamOpen()) eFS::endGroup();
  }
  void writePak(const TestPak& pak, const std::string& file = "level.PAK") { files.write(file, pak.build()); }
  // Takes the whole item and frees the engine's buffer after copying it. The size comes from
  // loadFile(), so data with zero bytes is kept whole.
  static std::string load(const char* path) {
    int32_t size = 0;
    uint8_t* data = eFS::loadFile(path, &size, false);
    std::string bytes(reinterpret_cast<const char*>(data), size_t(size));
    eFS::freeBuffer(data);
    return bytes;
  }

  TestFiles files;
};
}  // namespace

TEST_F(PackedStream, ReadsCommonItemsThenTheChosenLanguageWhateverTheCommonPartSize) {
  // Common parts shorter than, equal to and longer than the first reads.
  for (size_t bigSize : {1000u, 150000u, 250000u, 1300000u}) {
    SCOPED_TRACE(bigSize);
    const std::string big = pattern(bigSize, 7);
    const TestPak pak = levelWithLanguages({{"small.ini", "a=1"}, {"big.bin", big}, {"scene.ar", emptyArchive()}});
    const std::string bytes = pak.build();
    writePak(pak);
    RecordingProgress progress;
    eFS::setStreamProgressCallback(&progress);
    eFS::beginGroup("level", "de");
    EXPECT_TRUE(eFS::isStreamOpen());
    EXPECT_EQ(load("small.ini"), "a=1");
    EXPECT_EQ(load("big.bin"), big);
    // The null root saved by emptyArchive() comes back as nullptr. The load also takes the item,
    // the last of the common part.
    EXPECT_EQ(loadArchive(Archive::Source::file("scene.ar"), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION),
              nullptr);
    eFS::startLang();
    EXPECT_EQ(load("lang.ini"), "deutsch");
    EXPECT_EQ(load("voice.ogg"), pattern(90000, 2));
    eFS::endGroup();
    // progress lives for one round of the loop, so it is unregistered before it goes out of scope.
    eFS::setStreamProgressCallback(nullptr);
    EXPECT_FALSE(eFS::isStreamOpen());

    // The file is the common part followed by both language blocks. The first table entry is
    // English, the second German, with the size 4 bytes into the entry.
    int32_t common, english, german;
    memcpy(&common, &bytes[TestPak::COMMON_SIZE_OFFSET], 4);
    memcpy(&english, &bytes[TestPak::LANG_TABLE_OFFSET + 4], 4);
    memcpy(&german, &bytes[TestPak::LANG_TABLE_OFFSET + TestPak::LANG_ENTRY_SIZE + 4], 4);
    EXPECT_EQ(int64_t(bytes.size()), int64_t(common) + english + german);
    ASSERT_FALSE(progress.calls.empty());
    // Progress counts the common part and the chosen block; the English block is in the file but
    // not in the total.
    EXPECT_EQ(progress.calls.back(), std::make_pair(common + german, common + german));
  }
}

TEST_F(PackedStream, ItemsMatchWithoutRegardToCaseOrSeparator) {
  TestPak pak{"level", {{"Levels\\Castle\\Misc.ini", "gamma=1"}, {"objects/Tree.AR", "tree"}}, {}};
  // The pak's own name differs in case from "level" too, so the file lookup is covered as well.
  writePak(pak, "LEVEL.pak");
  eFS::beginGroup("level", "en");
  EXPECT_FALSE(eFS::isFileInStream("levels/castle/MISC.INI"));  // the query cannot look ahead here
  EXPECT_EQ(load("levels/castle/MISC.INI"), "gamma=1");
  EXPECT_EQ(load("OBJECTS\\tree.ar"), "tree");
}

TEST_F(PackedStream, TheNextItemIsNamedWithoutTakingIt) {
  // A big item puts the next header past the first read; the last item ends the stream.
  for (size_t bigSize : {1000u, 250000u}) {
    SCOPED_TRACE(bigSize);
    writePak(levelWithLanguages({{"music\\a.ogg", "1"}, {"big.bin", pattern(bigSize, 3)}, {"b", "2"}}));
    EXPECT_FALSE(eFS::isNextStreamItem("music/a.ogg"));  // no stream open
    eFS::beginGroup("level", "en");
    // Output is captured because passing over an item prints a notice. The empty capture below
    // shows that asking for the next name skipped nothing.
    CaptureStdout();
    EXPECT_TRUE(eFS::isNextStreamItem("MUSIC/A.OGG"));
    // A wrong guess must leave the first item in place for the load that follows.
    EXPECT_FALSE(eFS::isNextStreamItem("big.bin"));
    EXPECT_EQ(load("music\\a.ogg"), "1");
    EXPECT_TRUE(eFS::isNextStreamItem("big.bin"));
    EXPECT_EQ(load("big.bin"), pattern(bigSize, 3));
    EXPECT_TRUE(eFS::isNextStreamItem("b"));
    EXPECT_EQ(load("b"), "2");
    eFS::startLang();
    EXPECT_TRUE(eFS::isNextStreamItem("lang.ini"));
    EXPECT_EQ(load("lang.ini"), "english");
    EXPECT_EQ(load("voice.ogg"), pattern(70000, 1));
    // voice.ogg was the last item of the block and is already taken, so its name no longer
    // matches.
    EXPECT_FALSE(eFS::isNextStreamItem("voice.ogg"));
    EXPECT_EQ(GetCapturedStdout(), "");
    eFS::endGroup();
  }
}

TEST_F(PackedStream, ItemsAskedOutOfOrderAreSkippedWithANotice) {
  writePak({"level", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, {}});
  eFS::beginGroup("level", "en");
  CaptureStdout();
  // Reaching c passes over a and b, with one notice for each; d is now next.
  EXPECT_EQ(load("C"), "3");
  EXPECT_EQ(GetCapturedStdout(), orderNotice("C", "a") + orderNotice("C", "b"));
  CaptureStdout();
  // The stream does not go back to a. It skips d, then meets zero padding where a header would
  // start, hence the magic 0x00000000. The count covers this request alone: a and b, skipped
  // earlier, are not in it.
  const std::string error = engineErrorOf([] { eFS::openFile("a"); });
  // The engine error is printed to stdout after the notice, so just the start is compared.
  EXPECT_THAT(GetCapturedStdout(), testing::StartsWith(orderNotice("a", "d") + "\nError["));
  EXPECT_EQ(error,
            "File 'a' not found in stream (or invalid file magic (0x00000000)).\n1 file(s) skipped.\n'd' skipped "
            "first.\n");
}

TEST_F(PackedStream, RunningOutOfItemsNamesWhatWasSkipped) {
  // The last item ends 128 bytes before the end of the part (after the stream header and the
  // headers of a, of b and a's padded data), exactly at it, or long before it.
  const size_t lastBeforeEnd = TestPak::PART_ALIGNMENT - 5 * TestPak::HEADER_SIZE;
  // Four header sizes are in use before b's data, so lastBeforeEnd leaves one free at the end of
  // the part. One header size more fills the part exactly.
  const size_t lastAtEnd = lastBeforeEnd + TestPak::HEADER_SIZE;
  // readAll chooses what came before the failing request. With false, a and b are still pending
  // and get skipped, so the message counts them; with true nothing is skipped and the message is a
  // short form. A last size of 100 leaves zero padding, which is read as a header with magic 0.
  struct Case {
    size_t lastSize;
    bool readAll;
    std::string message;
  } cases[] = {
      {lastBeforeEnd, false,
       "File 'zzz' not found in stream - end of stream.\n2 file(s) skipped.\n'a' skipped first.\n"},
      {lastBeforeEnd, true, "zzz: file not found in stream - end of stream."},
      {lastAtEnd, true, "stream broken: no pending bytes."},
      {100, true, "zzz: invalid file magic (0x00000000) (or end of stream)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    writePak({"level", {{"a", "100"}, {"b", std::string(c.lastSize, 'b')}}, {}});
    eFS::beginGroup("level", "en");
    if (c.readAll) {
      load("a");
      load("b");
    }
    // Notices and the printed error are captured just to be dropped.
    CaptureStdout();
    EXPECT_EQ(engineErrorOf([] { eFS::openFile("zzz"); }), c.message);
    GetCapturedStdout();
    eFS::endGroup();
  }
}

TEST_F(PackedStream, AMissingLanguageFallsBackToTheFirstBlock) {
  writePak(levelWithLanguages({{"common.ini", "c"}}));
  CaptureStdout();
  // The notice comes from beginGroup() already, before a language item is asked for.
  eFS::beginGroup("level", "fr");
  EXPECT_EQ(GetCapturedStdout(), "Lang not found: using 1st one...\n");
  EXPECT_EQ(load("common.ini"), "c");
  eFS::startLang();
  EXPECT_EQ(load("lang.ini"), "english");
}

TEST_F(PackedStream, BrokenHeadersAreRefusedAndLeaveNoStreamOpen) {
  const std::string good = levelWithLanguages({{"common.ini", "c"}}).build();
  const int32_t size = int32_t(good.size());
  // Both helpers change a copy, so a case breaks one field of an otherwise valid pak.
  auto with = [&](size_t offset, const std::string& bytes) {
    return std::string(good).replace(offset, bytes.size(), bytes);
  };
  auto withInt = [&](size_t offset, int32_t value) {
    std::string bytes = good;
    TestPak::putInt(bytes, offset, value);
    return bytes;
  };
  // Size field of the second table entry: one entry further on, then 4 bytes in.
  const size_t germanSize = TestPak::LANG_TABLE_OFFSET + TestPak::LANG_ENTRY_SIZE + 4;
  // The magic is shown as a little-endian integer: 'V' 0x56, 'E' 0x45, 'L' 0x4C, 'X' 0x58 give
  // 0x584C4556. The German block starts behind the common part (65536 bytes) and the English block
  // (131072 bytes), at 196608. The negative English size is refused although German is asked for.
  const std::pair<std::string, std::string> cases[] = {
      {good.substr(0, 383), "eFS::beginGroup(): level.PAK: stream broken (has 383 bytes)."},
      {with(0, "VELX"), "level.PAK: stream magic (0x584C4556) invalid."},
      {withInt(TestPak::LANG_COUNT_OFFSET, 9), "level.PAK: too many langs (9)."},
      {with(TestPak::NAME_OFFSET, "other"), "level.PAK: stream name is invalid."},
      {withInt(TestPak::COMMON_SIZE_OFFSET, size + 1),
       "level.PAK: common part size (" + std::to_string(size + 1) + ") outside the file (" + std::to_string(size) +
           " bytes)."},
      {withInt(TestPak::LANG_TABLE_OFFSET + 4, -5), "level.PAK: language block 'en' has a negative size (-5)."},
      {withInt(germanSize, 1 << 20),
       "level.PAK: language block 'de' (1048576 bytes at offset " + std::to_string(65536 + 131072) +
           ") ends beyond the file (" + std::to_string(size) + " bytes)."},
  };
  for (const auto& [bytes, message] : cases) {
    files.write("level.PAK", bytes);
    EXPECT_EQ(engineErrorOf([] { eFS::beginGroup("level", "de"); }), message);
    // A stream left half open would make the next round fail with another message.
    EXPECT_FALSE(eFS::isStreamOpen()) << message;
  }
  EXPECT_EQ(engineErrorOf([] { eFS::beginGroup("elsewhere", "de"); }), "File not found: elsewhere.PAK");
  // After the refusals a valid pak still opens as usual.
  files.write("level.PAK", good);
  eFS::beginGroup("level", "de");
  EXPECT_EQ(load("common.ini"), "c");
}

TEST_F(PackedStream, BrokenItemHeadersAreFatal) {
  const std::string good = TestPak{"level", {{"a", std::string(10, 'a')}}, {}}.build();
  // The first item header follows the stream header directly. left is what remains of the part
  // behind both headers, so left + 1 is the smallest size that is too large.
  const size_t item = TestPak::HEADER_SIZE;
  const int32_t left = int32_t(TestPak::PART_ALIGNMENT - 2 * TestPak::HEADER_SIZE);
  std::string unterminated = good;
  // Fills the 112-byte name field without a terminating zero.
  unterminated.replace(item + TestPak::ITEM_NAME_OFFSET, 112, std::string(112, 'n'));
  auto withSize = [&](int32_t value) {
    std::string bytes = good;
    TestPak::putInt(bytes, item + TestPak::ITEM_SIZE_OFFSET, value);
    return bytes;
  };
  const std::string bytesLeft = "; " + std::to_string(left) + " bytes left in the stream).";
  const std::pair<std::string, std::string> cases[] = {
      {withSize(-1), "level.PAK: item 'a' has an invalid data size (-1" + bytesLeft},
      {withSize(left + 1), "level.PAK: item 'a' has an invalid data size (" + std::to_string(left + 1) + bytesLeft},
      {unterminated, "level.PAK: item name not terminated within ITEM_NAME_SIZE (112) bytes."},
  };
  for (const auto& [bytes, message] : cases) {
    files.write("level.PAK", bytes);
    eFS::beginGroup("level", "en");
    EXPECT_EQ(engineErrorOf([] { eFS::openFile("a"); }), message);
    // The group can still be closed after a fatal item header, which the next round needs.
    eFS::endGroup();
  }
}

TEST_F(PackedStream, OneItemAtATimeReadWithinItsBounds) {
  writePak({"level", {{"a", "0123456789"}, {"b", "b"}, {"c", "c"}}, {}});
  EXPECT_EQ(engineErrorOf([] { eFS::endGroup(); }), "eFS::endGroup(): no stream to close.");
  eFS::beginGroup("level", "en");
  EXPECT_EQ(engineErrorOf([] { eFS::beginGroup("level", "en"); }),
            "eFS::beginGroup(): level.PAK: stream already opened.");
  const eFS::Handle a = eFS::openFile("a");
  EXPECT_EQ(eFS::getFileSize(a), 10);
  // The refused open leaves a as the open item; the reads below go on with its handle.
  EXPECT_EQ(engineErrorOf([] { eFS::openFile("b"); }), "2 files at some time: a and b");
  char part[11] = {};
  EXPECT_EQ(eFS::readFile(a, part, 4), 4);
  // 10 - 4 = 6 bytes are left, so 7 is one too many. The read is refused as a whole, not cut to 6.
  EXPECT_EQ(engineErrorOf([&] { eFS::readFile(a, part, 7); }),
            "level.PAK: read of 7 bytes past the end of item 'a' (6 bytes left).");
  // a is closed with bytes unread, yet b must be found next, so closing has to pass over the rest.
  eFS::closeFile(a);
  EXPECT_EQ(load("b"), "b");
  EXPECT_EQ(load("c"), "c");
}

TEST_F(PackedStream, EndingTheGroupWaitsForTheReadInFlight) {
  const std::string big = pattern(2000000, 3);
  writePak({"level", {{"big.bin", big}}, {}});
  for (int round = 0; round < 3; ++round) {
    // Nothing is taken from the group, so it ends while the 2000000-byte item may still be being
    // read.
    eFS::beginGroup("level", "en");
    eFS::endGroup();
  }
  eFS::beginGroup("level", "en");
  EXPECT_EQ(engineErrorOf([] { eFS::openFile("other"); }),
            "File 'other' not found in stream (or invalid file magic (0x00000000)).\n1 file(s) skipped.\n'big.bin' "
            "skipped first.\n");
  eFS::endGroup();
  // A new group starts from the first item again, and big.bin must arrive whole after the aborted
  // passes.
  eFS::beginGroup("level", "en");
  EXPECT_EQ(load("big.bin"), big);
}
