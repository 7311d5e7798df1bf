/*
 * Tests the level list: reading levels and items from two text files, persistent values, options,
 * chapters, and the saved image of a game. LevelFiles writes the texts first and then loads them,
 * turning a fatal error into a string that can be compared. Later tests pass progress through
 * eSaveGame, where the same swapContent call both writes and reads, depending on whether beginSave
 * or beginLoad came before it. A load that fails must leave the running game as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/TestFiles.h"
#include "game/GameTestUtil.h"
#include "session/LevelList.h"

namespace {
// Covers an alias, parameters in brackets, both kinds of multiplayer name and two chapters.
// Chapters are numbered from 1 here but from 0 in the code.
constexpr const char* LEVELS = R"(hub
level_a [A] [speed=2.5] alias
level_b
placeholder
mp:arena
mpduel
chapter1 1 (0 1)
chapter2 2 ( 2 ) ignored
)";
// Holds a gap between commas, a line with fewer than five numbers and a line with all five.
constexpr const char* ITEMS = R"(total: 99
level_a: 1, ,3
level_b: 0,0,0,0,7
)";

// A level list read from the two files, for one test.
struct LevelFiles {
  TestFiles files;
  eLevelList game;
  explicit LevelFiles(const char* levels = LEVELS, const char* items = ITEMS) {
    files.write("levels_demo.ini", levels);
    files.write("items.ini", items);
  }
  // Returns the fatal text, or "<no error>" if loading succeeds.
  std::string load() {
    return fatalText([&] { capturedStdout([&] { game.load(); }); });
  }
};
}  // namespace

TEST(LevelList, ReadsLevelsChaptersAndItems) {
  LevelFiles f;
  // Loading may warn on stderr; the text is not of interest here and is dropped.
  testing::internal::CaptureStderr();
  ASSERT_EQ(f.load(), "<no error>");
  testing::internal::GetCapturedStderr();
  eLevelList& g = f.game;
  ASSERT_EQ(g.getLevelCount(), 4);
  EXPECT_STREQ(g.getLevel(1)->fileName.c_str(), "level_a");
  EXPECT_FLOAT_EQ(g.getLevelParam(1, "speed", 0), 2.5f);
  EXPECT_TRUE(g.getLevelFlag(1, "A", false));
  // There is no level 7, so the caller's default comes back.
  EXPECT_EQ(g.getLevelParamInt(7, "speed", -3), -3);
  // Names and aliases are compared without regard to case.
  EXPECT_EQ(g.findLevel("ALIAS"), 1);
  EXPECT_STREQ(g.resolveLevelName("nothing").c_str(), "nothing");
  EXPECT_EQ(g.countRealLevels(), 2);
  // The blank between the commas counts as 0 and the missing numbers at the end do too.
  const int32_t totalsA[5] = {1, 0, 3, 0, 0};
  EXPECT_EQ(memcmp(g.getLevel(1)->itemTotals, totalsA, sizeof totalsA), 0);
  EXPECT_EQ(g.getLevel(2)->itemTotals[4], 7);
  // Adds up item type 2 over the levels: 3 from level_a and 0 from level_b.
  EXPECT_EQ(g.sumItemTotals(2), 3);
  EXPECT_EQ(g.chapter(0).openingLevel, 1);
  ASSERT_EQ(g.chapter(0).levelIds.count(), 2);
  ASSERT_EQ(g.chapter(1).levelIds.count(), 1);
  // Blanks inside the brackets and text after them are accepted.
  EXPECT_EQ(g.chapter(1).levelIds[0], 2);
  // Single and multiplayer levels are kept in separate lists, and the mode selects which one the
  // indices refer to.
  g.setMPMode(true);
  ASSERT_EQ(g.getLevelCount(), 2);
  EXPECT_STREQ(g.getLevel(0)->fileName.c_str(), "arena");
  EXPECT_STREQ(g.getLevel(1)->fileName.c_str(), "mpduel");
}

TEST(LevelList, FileFaultsAreFatalWithTheirTexts) {
  struct Case {
    const char* levels;
    const char* items;
    const char* message;
  };
  // A chapter's levelId n means level n + 1, so the highest id is the number of levels read so far
  // less 2. A chapter line before any level therefore gives [0..-2], and one after a and b gives
  // [0..0].
  const Case cases[] = {
      {"chapter1 0 ()\nhub\n", "; none\n", "'chapter1 0 ()': levelId 0 out of range [0..-2]."},
      {"a\nb\nchapter0 0 ()\n", "; none\n", "'chapter0 0 ()': id=0 out of range."},
      {"a\nb\nchapter10 0 ()\n", "; none\n", "'chapter10 0 ()': id=10 out of range."},
      {"a\nb\nchapter1\n", "; none\n", "'chapter1'/header: parse error; use: chapter1 7"},
      {"a\nb\nchapter1 0 0\n", "; none\n", "'chapter1 0 0'/open bracket: parse error; use: chapter1 7 (0 1 2 3 4 5 6)"},
      {"a\nb\nchapter1 0 (0 x)\n", "",
       "'chapter1 0 (0 x)'/close bracket: parse error at character 'x'; use: \"chapter1 7 (0 1 2 3 4 5 6)\""},
      {"a\nb\nchapter1 0 (0 1)\n", "; none\n", "'chapter1 0 (0 1)': levelId 1 out of range [0..0]."},
      {"a\n", "a 1\n", "parse error <a 1>."},
      {"a\n", "a: 1,2x\n", "items.ini: parse error <2x> <x>."},
      {"mpduel\n", "; none\n", "levels_demo.ini: No levels."},
  };
  for (const Case& c : cases) {
    LevelFiles f(c.levels, c.items);
    const std::string text = f.load();
    // The message is searched for within the text, so anything printed around it does not matter.
    EXPECT_NE(text.find(c.message), std::string::npos) << c.levels << c.items << " -> " << text;
  }
}

TEST(LevelList, ItemsWarnAboutUnknownLevelsAndJunk) {
  LevelFiles f("a\n", "b: 1\na: 1,2,3,4,5,6\n");
  testing::internal::CaptureStderr();
  f.load();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: level <b> not found.\nWARNING: junk at end of content: <6>.\n");
  // A level has five item types: the fifth number is stored, and the sixth is only warned about.
  EXPECT_EQ(f.game.getLevel(0)->itemTotals[4], 5);
}

TEST(LevelList, MultiplayerTestLooksAtTheNameBeforeThePrefixIsCut) {
  // All but hub count as multiplayer. 'mp:arena' loses its prefix, so the name has to be examined
  // before the cut; the third name keeps its folder, and its bracket is not part of it.
  LevelFiles f("hub\nmp:arena\nfolder\\mpx [k=2]\n", "; none\n");
  f.load();
  f.game.setMPMode(true);
  ASSERT_EQ(f.game.getLevelCount(), 2);
  EXPECT_STREQ(f.game.getLevel(0)->fileName.c_str(), "arena");
  EXPECT_STREQ(f.game.getLevel(1)->fileName.c_str(), "folder\\mpx");
}

TEST(LevelList, PersistentBoolsCheckTheirIndex) {
  eLevelList g;
  EXPECT_EQ(fatalText([&] {
              capturedStdout([&] {
                g.setPersistentBool(127, true);
              });
            }),
            "<no error>");
  // 127 is the last of 128 flags.
  EXPECT_TRUE(g.getPersistentBool(127));
  testing::internal::CaptureStderr();
  // An index outside the range warns and reads as false or 0, and is not fatal.
  EXPECT_FALSE(g.getPersistentBool(128));
  EXPECT_FALSE(g.getPersistentBool(-1));
  EXPECT_EQ(g.getNumItems(5), 0);
  EXPECT_EQ(g.getPersistentFloat(32), 0.0f);
  g.setPersistentFloat(-1, 3);
  const std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("getPersistentBool( 128 )"), std::string::npos);
  EXPECT_NE(warnings.find("getNumItems( 5 )"), std::string::npos);
  g.setPersistentBool(127, false);
}

TEST(LevelList, OptionsSetSavingAndItemStarts) {
  eLevelList g;
  const char* options[] = {"-dsg", "-vsg", "-$=4", "-s=2"};
  std::string out = capturedStdout([&] {
    for (const char* o : options) EXPECT_TRUE(g.parseOptions(o)) << o;
  });
  // Only the two options that set item counts are echoed.
  EXPECT_EQ(out, "-$=4\n-s=2\n");
  EXPECT_FALSE(g.parseOptions("-esgx"));
  EXPECT_TRUE(g.isSavingDisabled());
  // The second option turned the messages on.
  EXPECT_FALSE(g.isSilent());
  // The counts given as options take effect only when a new game starts.
  capturedStdout([&] { g.resetProgress(); });
  EXPECT_EQ(g.getNumItems(0), 4);
  EXPECT_EQ(g.getNumItems(1), 0);
  EXPECT_EQ(g.getNumItems(2), 2);
}

TEST(LevelList, EnterChapterPassesTheChaptersLevels) {
  LevelFiles f;
  testing::internal::CaptureStderr();
  f.load();
  testing::internal::GetCapturedStderr();
  eLevelList& g = f.game;
  int start = 0;
  capturedStdout([&] { start = g.enterChapter(0); });
  // The opening level is stored as an id, so chapter 0 with id 1 starts in level 2.
  EXPECT_EQ(start, 2);
  EXPECT_EQ(g.getLevel(0)->progress.cellCount, eLevelProgress::PASSED_CELL_COUNT);
  EXPECT_TRUE(g.getLevel(1)->progress.available);  // chapter 0's ids 0 and 1
  EXPECT_TRUE(g.getLevel(2)->progress.available);
  EXPECT_EQ(g.getPersistentFloat(2), -2.0f);
  capturedStdout([&] { start = g.enterChapter(1); });
  // Here id 2 stands for level 3.
  EXPECT_EQ(start, 3);
  EXPECT_TRUE(g.getLevel(3)->progress.available);  // chapter 1's id 2
  capturedStdout([&] { g.resetProgress(); });
}

TEST(LevelList, CheckpointNameIsBounded) {
  eLevelList g;
  const std::string longName(40, 'c');
  capturedStdout([&] { g.commitCheckpoint(longName.c_str()); });
  // A name of 40 characters is cut to 32.
  EXPECT_EQ(std::string(g.checkpointName().c_str()), std::string(32, 'c'));
}

namespace {
// A saved new game of the list, frozen play time.
std::string saveImage(eLevelList& g, eSaveGame& s) {
  // The content has to be swapped between beginSave and endSave, and the image and its size are
  // read only after the save is closed.
  s.beginSave();
  EXPECT_TRUE(g.swapContent(s));
  capturedStdout([&] { s.endSave(); });
  return std::string(reinterpret_cast<const char*>(s.image()), size_t(s.totalSize()));
}
}  // namespace

TEST(SaveContent, NewGameRoundTripsByteForByte) {
  LevelFiles f;
  testing::internal::CaptureStderr();
  f.load();
  testing::internal::GetCapturedStderr();
  eLevelList& g = f.game;
  capturedStdout([&] { g.resetProgress(); });
  g.setProfileName(eWString::eWStringFromChars("Player12345"));
  g.setPersistentFloat(3, 1.5f);
  g.getLevel(1)->markPassed();
  auto s = std::make_unique<eSaveGame>();
  const std::string first = saveImage(g, *s);
  // 36 header + level count 4 + last visited 4 + play time 4 + 64 + 32 + saved 4 + item types 4 + 128 + 16 + 128
  // + 5 × 4 counters + 4 records of 1 + 2 + 1 + 1 + 64 + 20 + 4 + 2 + 512, padded.
  EXPECT_EQ(int(first.size()), (36 + 12 + 96 + 8 + 272 + 20 + 4 * 607 + 3) / 4 * 4);

  // Clears the progress, so that what is checked after loading must come from the image.
  capturedStdout([&] { g.abandonGame(); });
  EXPECT_FALSE(g.getLevel(1)->progress.available);
  EXPECT_EQ(g.getPersistentFloat(3), 0.0f);
  bool loaded = false;
  capturedStdout([&] { loaded = s->beginLoad(int32_t(first.size())) && g.swapContent(*s); });
  ASSERT_TRUE(loaded);
  EXPECT_EQ(g.getPersistentFloat(3), 1.5f);
  EXPECT_EQ(g.getLevel(1)->progress.cellCount, eLevelProgress::PASSED_CELL_COUNT);
  // A loaded game is not yet in any level.
  EXPECT_EQ(g.currentLevel(), -1);
  // Saving again must give the same bytes, which shows that no field is lost or changed on the
  // way.
  EXPECT_EQ(saveImage(g, *s), first);
  capturedStdout([&] { g.resetProgress(); });
}

TEST(SaveContent, AFailedLoadLeavesTheGameAsItWas) {
  LevelFiles f;
  testing::internal::CaptureStderr();
  f.load();
  testing::internal::GetCapturedStderr();
  eLevelList& g = f.game;
  capturedStdout([&] { g.resetProgress(); });
  // The image has level 2 passed; a load that fails must not let this through.
  g.getLevel(2)->markPassed();
  auto s = std::make_unique<eSaveGame>();
  const std::string image = saveImage(g, *s);

  struct Case {
    const char* what;
    int offset;  // body byte changed, checksum fixed afterwards
    uint8_t value;
  };
  // The body starts at 36. Offset 3 is the high byte of the level count, so 0x80 makes it
  // negative. The item type count follows 4 + 4 + 4 + 64 + 32 + 4 = 112 bytes. The last case skips
  // one record of 607 bytes and 93 bytes of the next, then sets the high byte of its cell count,
  // asking for at least 512 cells. By then the first record has been read, so partial results must
  // be discarded.
  const Case cases[] = {
      {"negative level count", 36 + 3, 0x80},
      {"item types above five", 36 + 112, 6},
      {"too many cells", 36 + 116 + 272 + 20 + 607 + 1 + 2 + 1 + 1 + 64 + 20 + 4 + 1, 0x02},
  };
  for (const Case& c : cases) {
    capturedStdout([&] { g.abandonGame(); });
    // Gives the running game a state that differs from the image: level 3 is current, level 1 is
    // open and level 2 is not.
    g.setCurrentLevel(3);
    g.getLevel(1)->unlock();
    std::string bad = image;
    bad[size_t(c.offset)] = char(c.value);
    // The checksum adds up the body's 32-bit words and sits at offset 28 of the header. It is
    // renewed so that the load gets past it and fails on the changed field itself.
    uint32_t sum = 0;
    for (size_t i = 36; i + 4 <= bad.size(); i += 4) {
      uint32_t w;
      memcpy(&w, bad.data() + i, 4);
      sum += w;
    }
    memcpy(bad.data() + 28, &sum, 4);
    // The bytes go straight into the save buffer, from which beginLoad then takes the given size.
    memcpy(s->image(), bad.data(), bad.size());
    bool loaded = true;
    capturedStdout([&] { loaded = s->beginLoad(int32_t(bad.size())) && g.swapContent(*s); });
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(g.currentLevel(), 3) << c.what;
    EXPECT_TRUE(g.getLevel(1)->progress.available) << c.what;
    EXPECT_FALSE(g.getLevel(2)->progress.available) << c.what;
  }
  capturedStdout([&] { g.resetProgress(); });
}
