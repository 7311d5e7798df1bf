// The title's application: "-mpseq=", the start of play through the meta game, the restart that cancels the
// minigame; and the players-selection page that starts a multiplayer game with the chosen players.
#include <gtest/gtest.h>

#include "TitleTestUtil.h"
#include "framework/GameSession.h"
#include "framework/menu/CheatCode.h"
#include "framework/menu/SavePanel.h"
#include "session/SaveStore.h"
#include "title/MetaGame.h"
#include "title/PlayersSelectGroup.h"
#include "title/VimboGamelet.h"
#include "title/playerStatistic.h"

// The program's factory; these tests make their applications themselves.
eApplication* createGameApplication() { return nullptr; }

namespace {
// Gives each test a list of six levels on top of the shared texts, and undoes the global links
// that the applications leave behind.
struct Application : TitleData {
  void SetUp() override {
    TitleData::SetUp();
    // The tests rely on the length of this list: starting a multiplayer game unlocks up to #5, and
    // the players' page test asks for getLevel(4).
    levels("hub\nlevel1\nlevel2\nlevel3\nlevel4\nlevel5\n");
  }
  // The links are global and outlive the application of a test, which is gone when its body ends.
  // They are cleared here so the next test starts without them; the base class then clears the
  // level lists.
  void TearDown() override {
    // The shell links go back to the framework's own.
    setGameSession(nullptr);
    setSaveStore(nullptr);
    setSaveHost(nullptr);
    installCheatCode(nullptr);
    TitleData::TearDown();
  }
  // Joins the names in playing order, each followed by a space, so one comparison checks the
  // count, the order and the spelling. That is why the expected texts end in a space.
  std::string names() const {
    std::string text;
    for (int i = 0; i < theMetaGame().playerCount(); ++i) text += theMetaGame().getPlayerName(i).toString().c_str() + std::string(" ");
    return text;
  }
};
}  // namespace

TEST_F(Application, PlayStartsAsOnePlayerADuelOrTheSequenceOfMpseq) {
  eVimboGamelet app;
  eMetaGame& meta = theMetaGame();
  // Without an option and without the duel flag, play starts with the single player "PL".
  printedBy([&] { app.startPlay(false); });
  EXPECT_TRUE(meta.isSingleplayer());
  EXPECT_EQ(names(), "PL ");

  ASSERT_TRUE(app.parseOption("-mpseq=3"));
  // The option is kept by the application and takes effect at the next start. The output is
  // compared as a whole, so the order is fixed too: unlock the levels, add the players, then play
  // the sequence.
  const std::string sequence = printedBy([&] { app.startPlay(false); });
  EXPECT_TRUE(meta.isMultiplayerSequence());
  EXPECT_EQ(meta.currentPlayer(), 0);
  EXPECT_EQ(names(), "PL1 PL2 PL3 ");
  EXPECT_EQ(sequence,
            "eMetaGame::startMultiplayer\n"
            "eMetaGame::unlockLevelInSPandMP: unlocking level #1\n"
            "eMetaGame::unlockLevelInSPandMP: unlocking level #2\n"
            "eMetaGame::unlockLevelInSPandMP: unlocking level #5\n"
            "unlocking level #1\nunlocking level #2\nunlocking level #5\n"
            "eMetaGame::addPlayer: 'PL1'\neMetaGame::addPlayer: 'PL2'\neMetaGame::addPlayer: 'PL3'\n"
            "eMetaGame::playMultiplayerSequence\n");

  // The same application still holds the count of 3 from the option, yet the duel flag gives two
  // players.
  printedBy([&] { app.startPlay(true); });
  EXPECT_TRUE(meta.isMultiplayerDuel()) << "a duel wins over -mpseq=";
  EXPECT_EQ(names(), "PL1 PL2 ");
}

TEST_F(Application, AnMpseqCountOutsideOneToFourStopsTheGame) {
  eVimboGamelet app;
  eLogf_SetThrowExceptions(true);  // the application reports fatal errors by ending the process
  for (const char* option : {"-mpseq=0", "-mpseq=5", "-mpseq=x"}) {
    // "-mpseq=" has seven characters, so index 7 is the first one of the value. The text "x" is
    // reported as 0, the same as a real 0.
    const std::string value = option[7] == '5' ? "5" : "0";
    EXPECT_EQ(fatalOf([&] { app.parseOption(option); }),
              "invalid numPlayers for '-mpseq=numPlayers'. (numPlayers=" + value + "); allowed: 1,2,3,4.")
        << option;
  }
}

TEST_F(Application, ARestartCancelsTheRunningMinigame) {
  eVimboGamelet app;
  eMetaGame& meta = theMetaGame();
  ASSERT_TRUE(app.parseOption("-mpseq=2"));
  printedBy([&] { app.startPlay(false); });
  // The tag is registered before its value is set. Index 1 is the second player, so the restart
  // has to reset more than the current or first one.
  meta.statistic(1)->addTag(eString("hits"), eOneStatItem::TAG_TYPE_INT);
  meta.statistic(1)->setValue(eString("hits"), 5);
  // Moves on to player 1; otherwise finding player 0 after the restart would prove nothing.
  meta.switchToNextPlayerInSequence();
  printedBy([&] { app.requestRestart(); });
  EXPECT_EQ(meta.currentPlayer(), 0);
  EXPECT_EQ(meta.statistic(1)->getValue(eString("hits")), 0);
  EXPECT_EQ(meta.statistic(1)->count(), 1) << "the tags stay registered";
}

TEST_F(Application, ThePlayersPageStartsWithTwoPlayersAndAcceptsTheCounterValue) {
  ePlayersMenu menu;
  menu.build();
  ePlayersSelectGroup& page = menu.group;
  EXPECT_EQ(menu.header.subPanel, &page);
  // The page opens with its minimum of two players. Items below the counter's value are enabled
  // and bright, the others disabled and dimmed to 0.455.
  EXPECT_EQ(page.counter.value(), 2);
  for (int i = 0; i < ePlayersSelectGroup::MAX_PLAYERS; ++i) {
    EXPECT_EQ(page.players[i].enabled, i < 2 ? 1 : 0) << i;
    EXPECT_EQ(page.players[i].colour.r, i < 2 ? 1.0f : 0.455f) << i;
  }
  EXPECT_EQ(page.players[0].caption, eWString(u"PLAYER1"));
  page.counter.decrease();
  EXPECT_EQ(page.counter.value(), 2) << "the counter stays at its minimum";
  page.counter.increase();
  // The items are brought up to date by this call, made directly here because no menu loop runs in
  // the test.
  page.refreshPlayerItems();
  EXPECT_EQ(page.players[2].enabled, 1);

  // The command number is a base plus the player's index, so adding 0 edits the first player.
  ASSERT_TRUE(page.handleCommand(ePlayersSelectGroup::CMD_EDIT_PLAYER + 0));
  EXPECT_EQ(page.nickEntry.name, eWString(u"PLAYER1")) << "editing starts from the current name";
  // Eleven characters: the page shows them in full, but the meta game's name is cut to the first
  // eight, "ELEVENCH".
  page.nickEntry.name = eWString(u"ELEVENCHARS");
  ASSERT_TRUE(page.handleCommand(ePlayersSelectGroup::CMD_NAME_ACCEPTED));
  EXPECT_EQ(page.players[0].caption, eWString(u"ELEVENCHARS"));

  // Unlocked beforehand so that the reset has something to undo. Level 4 is not among #1, #2 and
  // #5, which a multiplayer start unlocks, so it stays locked afterwards.
  theGame().getLevel(4)->unlock();
  ASSERT_TRUE(printedBy([&] { page.handleCommand(ePlayersSelectGroup::CMD_ACCEPT); }).find("startMultiplayer") !=
              std::string::npos);
  EXPECT_EQ(names(), "ELEVENCH PLAYER2 PLAYER3 ");
  EXPECT_FALSE(theGame().getLevel(4)->progress.available) << "the level progress was reset first";
  EXPECT_FALSE(page.handleCommand(0x702));
}
