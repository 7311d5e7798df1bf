/*
 * Drives the save, load and profile panels against real files in a savegames folder, with a fake
 * host in place of the game session. A test writes save images there, enters a panel so that the
 * slots are listed, then selects a row, answers a question or runs updates, and checks the panel
 * state, the question and the captions. Saving, and loading by an answer, are stepped by update,
 * so their results appear some updates later. The panel set and the slot table outlast a test, so
 * the folder, host and listener are set up anew before each one.
 */
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "framework/menu/MemoryCard.h"
#include "framework/menu/MenuState.h"
#include "framework/menu/Question.h"
#include "framework/menu/SavePanel.h"
#include "menus/MenuTestUtil.h"

namespace {
// Builds the bytes of a save: 8 of header, the name as eight 16-bit units with the low byte first,
// 8 zero bytes, then the percentage at offset 32 as four bytes, low byte first. That makes 36
// bytes, padded with 'x' to the requested size; a size below 36 would cut the percentage. For 42
// percent the bytes at 32 are 42, 0, 0, 0.
std::string saveImage(const std::u16string& name, int32_t percent, size_t size = 64) {
  std::string b("esg.v2\n\r", 8);
  for (int i = 0; i < 8; ++i) {
    // A short name is filled up with zeros and a long one is cut at eight units, so a full name
    // has no terminator of its own.
    const char16_t c = i < int(name.size()) ? name[size_t(i)] : 0;
    b += char(c & 0xFF);
    b += char(c >> 8);
  }
  b.append(8, '\0');
  for (int i = 0; i < 4; ++i) b += char((uint32_t(percent) >> (8 * i)) & 0xFF);
  b.resize(size, 'x');
  return b;
}

// The session side: writes the save through theMC as the autosaver does, and records loads.
struct FakeHost : eSaveHost {
  int saveProfile(int slot, int32_t* size) override {
    const std::string image = saveImage(u"Saved", 12);
    *size = int32_t(image.size());
    // The commit is reached only when the file was written; a failed write is reported as ABSENT,
    // which the failed-write test relies on.
    const bool ok = theMC.saveFile(eString::format("savegame%d.PammaroSaved", slot).c_str(), image.data(), *size);
    return ok ? theMC.commitSave() : eMemoryCard::ABSENT;
  }
  bool loadProfile(const char*, const uint8_t*, int32_t size) override {
    ++loads;
    loadedSize = size;
    return true;
  }
  // The level test expects this 3 added to LEVEL_COMMAND.
  int currentLevel() override { return 3; }
  float persistentFloat(int) override { return 1; }
  int loads = 0;
  int32_t loadedSize = 0;
};
}  // namespace

class SavePanelTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    cardFolder = gameDirectory() + "/savegames/";
    // Slots left by an earlier test would otherwise be listed in this one.
    std::string cmd = "rm -rf '" + cardFolder + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    mkdir(cardFolder.c_str(), 0755);
    theMC.setupCardMessages();
    // The panels' questions take rows of the temporary pool, which never gives them back: one set per run.
    static eSavePanelSet* const shared = [] {
      auto* s = new eSavePanelSet;
      s->setupSavePanels(&mainMenu(), &nick());
      return s;
    }();
    sharedSet() = shared;
    // The shared set outlives the fixture, while the listener and the host are members of it, so
    // both are attached again for every test.
    shared->setPanelListener(&listener);
    setSaveHost(&host);
  }
  void TearDown() override {
    setSaveHost(nullptr);
    MenuTest::TearDown();
  }
  void put(int slot, const std::string& bytes) {
    std::ofstream(cardFolder + "savegame" + std::to_string(slot) + ".PammaroSaved", std::ios::binary) << bytes;
  }
  // Enters the panel and runs updates until the slots are listed.
  void enter(eSavePanel& panel) {
    panel.onEnter();
    panel.update(1);
  }
  std::string caption(const eMenuItem& row) { return row.caption.toString().c_str(); }

  static eMainMenu& mainMenu() {
    static eMainMenu menu;
    return menu;
  }
  static eMenuItemGroup& nick() {
    static eMenuItemGroup page;
    return page;
  }
  std::string cardFolder;
  RecordingListener listener;
  FakeHost host;
  static eSavePanelSet*& sharedSet() {
    static eSavePanelSet* set = nullptr;
    return set;
  }
  static eSavePanelSet& setRef() { return *sharedSet(); }
};

TEST_F(SavePanelTest, FilledSlotsShowTheCompletionAndTheNameAndEmptySlotsTheEmptyText) {
  put(0, saveImage(u"Ola", 42));
  put(2, saveImage(u"Maximili", 100));
  put(10, saveImage(u"Ten", 7));  // a slot number the panel does not show
  enter(setRef().newProfilePanel);
  EXPECT_EQ(setRef().newProfilePanel.panelState(), eSavePanel::LISTED);
  EXPECT_EQ(caption(setRef().saveRows[0]), " 42%  'Ola'");
  EXPECT_EQ(caption(setRef().saveRows[1]), "empty_slot");
  EXPECT_EQ(caption(setRef().saveRows[2]), "100%  'Maximili'");
  EXPECT_TRUE(setRef().saveRows[1].enabled) << "a new profile may go into an empty slot";
  EXPECT_EQ(setRef().saveRows[0].scale, 0.9f);
  EXPECT_EQ(setRef().saveRows[0].xOffset, 60);
  // The slot table holds the name in lower case although put() wrote it in mixed case.
  EXPECT_STREQ(eSavePanel::slots[0].fileName, "savegame0.pammarosaved");

  enter(setRef().loadPanel);
  EXPECT_FALSE(setRef().loadRows[1].enabled) << "nothing to load from an empty slot";
}

TEST_F(SavePanelTest, ANickOfAnotherSlotIsRefusedWithTheProfileExistText) {
  put(0, saveImage(u"Ola", 42));
  put(3, saveImage(u"Bob", 5));
  enter(setRef().newProfilePanel);
  eMenuItemGroup* panel = &setRef().newProfilePanel;
  // Row 0 is not a slot, so slot n is row n + 1.
  setRef().newProfilePanel.selectIndex(1 + 3);  // slot 3, taken: overwriting it is the player's choice
  ASSERT_EQ(setRef().newProfilePanel.activateItem(panel, nullptr), MENU_IN_PROGRESS);
  EXPECT_EQ(setRef().newProfilePanel.chosenSlot(), 3);
  EXPECT_EQ(setRef().newProfilePanel.panelState(), eSavePanel::ASKING);
  EXPECT_EQ(setRef().newProfilePanel.getQuestion(), &setRef().newProfilePanel.overwriteQuestion);

  EXPECT_EQ(setRef().newProfilePanel.validateNick(eWString(u"Ola")).toString(), eString("Profile #RED#Ola#WHITE# exists"));
  // The comparison leaves out the chosen slot, here 3, so a row has to be activated before the
  // names are checked.
  EXPECT_TRUE(setRef().newProfilePanel.validateNick(eWString(u"Bob")).isEmpty()) << "its own slot's name may stay";
  EXPECT_TRUE(setRef().newProfilePanel.validateNick(eWString(u"ola")).isEmpty()) << "case counts";
}

TEST_F(SavePanelTest, ARecordedSizeOutsideTheSaveStreamFailsTheLoadWithoutReading) {
  put(1, saveImage(u"Ola", 42));
  enter(setRef().loadPanel);
  // The two sizes lie just outside either end of the accepted range. Writing to the slot table
  // replaces the size that listing recorded.
  for (int32_t size : {0, eMemoryCard::MAX_SAVE_SIZE + 1}) {
    eSavePanel::slots[1].size = size;
    EXPECT_FALSE(setRef().loadPanel.loadGame(1));
    EXPECT_EQ(setRef().loadPanel.panelState(), eSavePanel::LOAD_FAILED);
    EXPECT_EQ(setRef().loadPanel.getQuestion(), &setRef().loadPanel.loadFailedQuestion);
  }
  EXPECT_EQ(host.loads, 0);
  // 64 is the real length of the image, so the same slot loads once its recorded size is valid
  // again.
  eSavePanel::slots[1].size = 64;
  EXPECT_TRUE(setRef().loadPanel.loadGame(1));
  EXPECT_EQ(host.loadedSize, 64);
}

TEST_F(SavePanelTest, LoadingAFilledSlotAsksThenLoadsAndStartsTheProfilesLevel) {
  put(1, saveImage(u"Ola", 42));
  enter(setRef().loadPanel);
  eMenuItemGroup* panel = &setRef().loadPanel;
  setRef().loadPanel.selectIndex(2);
  EXPECT_EQ(setRef().loadPanel.activateItem(panel, nullptr), MENU_IN_PROGRESS);
  EXPECT_EQ(setRef().loadPanel.getQuestion(), &setRef().loadPanel.loadQuestion);
  EXPECT_EQ(setRef().loadPanel.answer(ANSWER_YES).code, 0u);
  eMenuResult r;
  // The answer only starts the load; the updates carry it out, and the loop stops at the first
  // nonzero code, or after five updates if none comes.
  for (int i = 0; i < 5 && r.code == 0; ++i) r = setRef().loadPanel.update(1);
  EXPECT_EQ(r.code, 1u);
  EXPECT_EQ(host.loads, 1);
  EXPECT_EQ(listener.commands, (std::vector<int32_t>{eSavePanel::LEVEL_COMMAND + 3}));
}

TEST_F(SavePanelTest, ASavedProfileShowsTheSavedPageUntilTheTimeOutThenClosesTheMenu) {
  // The slot has to be set before startCreatingProfile, since it decides which file is written:
  // savegame4 here.
  theMenuState.currentProfileSlot = 4;
  setRef().profilePanel.onEnter();
  setRef().profilePanel.update(1);
  setRef().startCreatingProfile();
  for (int i = 0; i < 4; ++i) setRef().profilePanel.update(1);
  EXPECT_EQ(setRef().profilePanel.panelState(), eSavePanel::MESSAGE);
  EXPECT_EQ(setRef().profilePanel.getQuestion(), &setRef().profilePanel.savedQuestion) << "the saved page carries the message";
  EXPECT_EQ(caption(setRef().saveRows[4]), " 12%  'Saved'");
  // The page is still open after 2 more units of time and closes by 3.5, so the time out is
  // reached during the second of these updates.
  EXPECT_EQ(setRef().profilePanel.update(2).code, 0u);
  const eMenuResult r = setRef().profilePanel.update(1.5f);
  EXPECT_EQ(r.code, MENU_CLOSE);
  EXPECT_EQ(r.command, eSavePanel::CLOSE_COMMAND);
  EXPECT_EQ(setRef().profilePanel.answer(ANSWER_SKIP_SAVING).command, eSavePanel::CLOSE_COMMAND)
      << "action 7 on the saved page closes at once";
}

TEST_F(SavePanelTest, AFailedWriteIsReportedAndTheSlotKeepsWhatItHad) {
  put(4, saveImage(u"Old", 30));
  theMenuState.currentProfileSlot = 5;
  mkdir((cardFolder + "savegame5.PammaroSaved").c_str(), 0755);  // the write cannot replace a folder
  setRef().profilePanel.onEnter();
  setRef().profilePanel.update(1);
  setRef().startCreatingProfile();
  for (int i = 0; i < 4; ++i) setRef().profilePanel.update(1);
  EXPECT_EQ(setRef().profilePanel.panelState(), eSavePanel::SAVE_FAILED);
  ASSERT_EQ(setRef().profilePanel.getQuestion(), &setRef().profilePanel.saveFailedQuestion);
  EXPECT_EQ(caption(*setRef().profilePanel.saveFailedQuestion.item(0)), "skip_saving");
  EXPECT_EQ(std::string(setRef().profilePanel.saveFailedQuestion.caption.toString().c_str()), "pc_save_failed")
      << "the page says that saving failed";
  // A folder under the save's name is not taken for a save, so the slot is listed as empty.
  EXPECT_EQ(caption(setRef().saveRows[5]), "empty_slot");
  EXPECT_EQ(caption(setRef().saveRows[4]), " 30%  'Old'") << "the other saves are shown as they are on disk";
}

TEST_F(SavePanelTest, AProfileSlotOutsideTheSixIsRefusedNeverWritten) {
  // SLOT_COUNT is the first index past the last slot; -1 below tests the other end through
  // loadGame.
  theMenuState.currentProfileSlot = eSavePanel::SLOT_COUNT;
  setRef().profilePanel.onEnter();
  setRef().profilePanel.update(1);
  setRef().startCreatingProfile();
  for (int i = 0; i < 4; ++i) setRef().profilePanel.update(1);
  EXPECT_EQ(setRef().profilePanel.panelState(), eSavePanel::SAVE_FAILED);
  EXPECT_FALSE(setRef().profilePanel.loadGame(-1));
  EXPECT_EQ(setRef().profilePanel.panelState(), eSavePanel::LOAD_FAILED);
}

TEST_F(SavePanelTest, TheSecondRetryOnlyActsAfterAFailedLoad) {
  put(1, saveImage(u"Ola", 42));
  enter(setRef().loadPanel);
  // With the slots merely listed this answer changes nothing. A recorded size of 0 then makes
  // loadGame fail, and the same answer starts the action again.
  setRef().loadPanel.answer(ANSWER_RETRY_LOAD);
  EXPECT_EQ(setRef().loadPanel.panelState(), eSavePanel::LISTED);
  eSavePanel::slots[1].size = 0;
  setRef().loadPanel.loadGame(1);
  setRef().loadPanel.answer(ANSWER_RETRY_LOAD);
  EXPECT_EQ(setRef().loadPanel.panelState(), eSavePanel::BEFORE_ACTION_1);
}
