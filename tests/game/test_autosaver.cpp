/*
 * Runs the autosaver against a memory card held in memory and a question callback with a preset
 * answer. beginAutosave() writes the file of the profile slot and takes the card's commit code; a
 * failure code leads to a question. isAutosave() is then polled: it waits while there is no
 * answer, saves again on retry and ends the wait on skip. The autosaver, the game and the settings
 * are global, so the fixture sets and clears what it changes around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTestUtil.h"
#include "session/AskCallback.h"
#include "session/Autosaver.h"
#include "session/HOF.h"
#include "session/LevelList.h"

namespace {
// Notes each question as "question/a1/a2/a3" and returns at once; the answer is read later, by
// polling.
struct Asker : eAskCallback {
  void ask(const char* question, const char* a1, const char* a2, const char* a3, bool) override {
    asked.push_back(std::string(question) + "/" + a1 + "/" + a2 + "/" + a3);
  }
  int getAnswer() override { return answer; }
  std::vector<std::string> asked;
  int answer = ANSWER_NONE;
};

struct AutosaverFixture : testing::Test {
  MemoryCard card;
  Asker asker;
  eAutosaver& saver = theAutosaver();
  void SetUp() override {
    saver.setAskCallback(&asker);
    theSaveSettings.profileSlot = 3;
  }
  // The saver outlives the fixture, so it must let go of the asker before that is destroyed.
  void TearDown() override {
    saver.setAskCallback(nullptr);
    theSaveSettings.profileSlot = 0;
  }
  std::string begin(bool canSave = true) {
    return capturedStdout([&] { saver.beginAutosave(canSave); });
  }
  bool poll() {
    // capturedStdout() returns the printed text, so the poll's own result leaves the lambda
    // through this variable.
    bool waiting = false;
    capturedStdout([&] { waiting = saver.isAutosave(); });
    return waiting;
  }
};
}  // namespace

TEST_F(AutosaverFixture, ACompletedSaveWritesTheSlotsFileAndEndsTheWait) {
  // Marked as changed first, so that the check at the end shows that a completed save clears the
  // mark.
  theGame().setDirty(true);
  const std::string out = begin();
  EXPECT_NE(out.find("BGN: saveGame( 3 / savegame3.PammaroSaved )"), std::string::npos);
  ASSERT_EQ(card.files.count("savegame3.PammaroSaved"), 1u);
  const std::string& file = card.files["savegame3.PammaroSaved"];
  EXPECT_EQ(file.compare(0, 8, "esg.v2\n\r"), 0);
  EXPECT_FALSE(poll());
  EXPECT_TRUE(asker.asked.empty());
  EXPECT_FALSE(theGame().isDirty());
}

TEST_F(AutosaverFixture, CardFailuresAskAndRetryOrSkip) {
  card.commitAnswer = eSaveStore::COMMIT_LOAD_FAILED;
  begin();
  ASSERT_EQ(asker.asked.size(), 1u);
  EXPECT_EQ(asker.asked[0], "gcn_load_failed/retry/skip_saving/");
  EXPECT_TRUE(poll());  // no answer yet
  asker.answer = eAskCallback::ANSWER_RETRY;
  card.commitAnswer = eSaveStore::COMMIT_SYSMEM_CORRUPTED;
  // The retry saves again within this poll. The new code fails as well and asks its own question,
  // so the wait goes on.
  EXPECT_TRUE(poll());
  EXPECT_EQ(card.saves, 2);
  EXPECT_EQ(asker.asked.back(), "wii_sysmem_corrupted/retry/skip_saving/");
  asker.answer = eAskCallback::ANSWER_SKIP;
  EXPECT_FALSE(poll());
  // The answer is read again on a poll after the skip, and a value outside the known ones is
  // fatal.
  asker.answer = 7;
  EXPECT_NE(fatalText([&] { capturedStdout([&] { saver.isAutosave(); }); })
                .find("_askCallback->getAnswer returned unsupported answer. eAnswer = 7"),
            std::string::npos);
}

TEST_F(AutosaverFixture, OtherCodesAndAMissingCallbackSkipWithAWarning) {
  // A code without a question of its own is not put to the player: it is logged and the save is
  // skipped. The same happens to a known failure when no callback is installed.
  card.commitAnswer = 4;
  testing::internal::CaptureStderr();
  begin();
  EXPECT_FALSE(poll());
  card.commitAnswer = eSaveStore::COMMIT_LOAD_FAILED;
  saver.setAskCallback(nullptr);
  begin();
  EXPECT_FALSE(poll());
  const std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("memory card answered 4"), std::string::npos);
  EXPECT_NE(warnings.find("no ask callback installed"), std::string::npos);
  EXPECT_TRUE(asker.asked.empty());
}

TEST_F(AutosaverFixture, AFailedWriteIsNotReportedAsDone) {
  // The card would still answer COMMIT_DONE, so the failed write alone must turn the result into a
  // failure and raise the question.
  card.failWrites = true;
  begin();
  EXPECT_EQ(saver.lastResult(), eSaveStore::COMMIT_LOAD_FAILED);
  EXPECT_EQ(asker.asked.size(), 1u);
}

TEST_F(AutosaverFixture, StoresTheSettingsInPersistentFloats) {
  theSaveSettings.titleSwitch = 1;
  theSaveSettings.panelSettings[0] = 4;
  theSaveSettings.panelSettings[1] = 9;
  saver.storeSettings();
  EXPECT_EQ(theGame().getPersistentFloat(20), 1.0f);
  // The panel settings lie in consecutive cells from 24 on, so entry 1 is in cell 25.
  EXPECT_EQ(theGame().getPersistentFloat(24), 4.0f);
  EXPECT_EQ(theGame().getPersistentFloat(25), 9.0f);
  // TearDown() resets only the profile slot, so the other settings are put back here.
  theSaveSettings = eSaveSettings();
}
