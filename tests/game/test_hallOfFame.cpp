/*
 * Tests the table of best results that eHOF keeps for each level, with a MemoryCard in place of
 * real storage. record sorts a result into the block of the level that is current in theGame(), so
 * the fixture sets level 2 first and -1 afterwards. A result that enters the table is also saved
 * to the card, and load reads it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/GameTestUtil.h"
#include "session/HOF.h"
#include "session/LevelList.h"

namespace {
struct HofFixture : testing::Test {
  MemoryCard card;
  eHOF hof;
  void SetUp() override { theGame().setCurrentLevel(2); }
  void TearDown() override { theGame().setCurrentLevel(-1); }
  void points(float v, const char* name = "Ann") {
    const eWString w = eWString::eWStringFromChars(name);
    capturedStdout([&] { hof.record(&w, eHOF::KIND_POINTS, v, false); });
  }
  // The last argument reverses the order: here the lowest value is best.
  void seconds(float v) {
    const eWString w = eWString::eWStringFromChars("Bob");
    capturedStdout([&] { hof.record(&w, eHOF::KIND_SECONDS, v, true); });
  }
  // Writes the five records in tenths, so 9.5 shows as 95, with '-' for an empty one.
  std::string values() {
    std::string s;
    for (const eHOF::Record& r : hof.levelBlock(2)->records)
      s += r.kind == eHOF::KIND_EMPTY ? std::string("-") : std::to_string(int(r.value * 10)), s += ' ';
    return s;
  }
};
}  // namespace

TEST_F(HofFixture, PointsAreKeptBestFirst) {
  points(100);
  points(300);
  points(200);
  EXPECT_EQ(values(), "3000 2000 1000 - - ");
  points(200, "Carla");
  EXPECT_EQ(values(), "3000 2000 2000 1000 - ");
  EXPECT_EQ(hof.levelBlock(2)->records[2].name[0], u'C');  // an equal value goes after the older one
  EXPECT_TRUE(hof.isDirty());
  EXPECT_EQ(card.files.count(eHOF::FILE_NAME), 1u);
}

TEST_F(HofFixture, SecondsAreKeptLowestFirstAndTiesDoNotQualify) {
  // Fills all five places with the same time.
  for (int i = 0; i < 5; ++i) seconds(10);
  const int savesBefore = card.saves;
  seconds(12.5f);
  seconds(10);
  // Neither the slower time nor the equal one finds a place in a full table, so nothing is saved.
  EXPECT_EQ(card.saves, savesBefore);
  seconds(9.5f);
  // The better time goes first and pushes one of the five tens out.
  EXPECT_EQ(values(), "95 100 100 100 100 ");
}

TEST_F(HofFixture, NamesAreCutToEightUnitsAndNoLevelRecordsNothing) {
  points(5, "Maximilian");
  EXPECT_EQ(eWString::eWStringFromBuffer(hof.levelBlock(2)->records[0].name, 8).toString(), eString("Maximili"));
  theGame().setCurrentLevel(-1);
  points(7);
  theGame().setCurrentLevel(50);
  points(7);
  theGame().setCurrentLevel(2);
  // Neither level -1 nor level 50 has a block, so both sevens are lost and only the first result
  // stays.
  EXPECT_EQ(values(), "50 - - - - ");
}

TEST_F(HofFixture, TheFileLoadsBackAndABadOneClearsTheTable) {
  // The mark alone saves nothing; it reaches the card with the result recorded next.
  hof.markLevel(3, false);
  points(42);
  eHOF other;
  capturedStdout([&] { other.load(); });
  EXPECT_EQ(other.levelBlock(2)->records[0].value, 42.0f);
  EXPECT_EQ(other.levelBlock(3)->mark, 1);

  // A reference into the card, so assigning to it changes what the next load reads.
  std::string& file = card.files[eHOF::FILE_NAME];
  const std::string whole = file;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated", whole.substr(0, whole.size() - 4)},
      {"empty", ""},
      {"oversized", whole + std::string(eSaveGame::MAX_SIZE, '\0')},
      {"foreign", "hello world!"},
  };
  for (const Case& c : cases) {
    file = c.bytes;
    const std::string out = capturedStdout([&] { other.load(); });
    EXPECT_NE(out.find(std::string("WARNING: ") + eHOF::FILE_NAME + ": invalid hall of fame: "), std::string::npos)
        << c.what << " is named: " << out;
    EXPECT_EQ(other.levelBlock(2)->records[0].kind, eHOF::KIND_EMPTY) << c.what;
    EXPECT_EQ(other.levelBlock(3)->mark, 0) << c.what;
    // Refills the table from the good image, so that each case starts with records it has to
    // clear.
    capturedStdout([&] { EXPECT_TRUE(other.loadImage(whole.data(), int32_t(whole.size()))); });
  }
}

TEST_F(HofFixture, MarkingALevelSavesOnlyWhenAsked) {
  hof.markLevel(4, false);
  EXPECT_FALSE(hof.isDirty());
  EXPECT_EQ(card.saves, 0);
  capturedStdout([&] { hof.markLevel(5, true); });
  EXPECT_TRUE(hof.isDirty());
  EXPECT_EQ(card.saves, 1);
  capturedStdout([&] { hof.markLevel(5, true); });
  // The level is already marked, so there is nothing new to save.
  EXPECT_EQ(card.saves, 1);
  hof.markLevel(50, true);
  EXPECT_EQ(card.saves, 1);
}
