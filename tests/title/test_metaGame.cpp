// The meta game: its starts and players, the unlocking of levels and groups of levels in both lists, whose
// profile and statistic a hero reaches, and the players' statistics.
#include <gtest/gtest.h>

#include "TitleTestUtil.h"
#include "engine/scene/Observer.h"
#include "engine/script/runtime/Actor.h"
#include "net/splitscreen/theMPGame.h"
#include "session/SaveStore.h"
#include "title/MetaGame.h"
#include "title/playerStatistic.h"

namespace {
// Keeps a reference to the one object theMetaGame() returns, so what a test changes there is still
// in place for the next test. Tests therefore begin with a start call or a fresh level list
// instead of counting on an untouched state.
struct MetaGame : TitleData {
  eMetaGame& meta = theMetaGame();
  // Clears what the tests leave outside the level data: the heroes entered in theMPGame and the
  // static unlockAllLevels switch. A switch left on would make the starts of later tests open
  // every level and break their checks for closed ones.
  void TearDown() override {
    theMPGame().removeAllPlayers();
    eMetaGame::unlockAllLevels = false;
    TitleData::TearDown();
  }
  // Looks the level up in the list that is current, so the same index can mean another level after
  // setMPMode. The index must exist, as the result is dereferenced without a check.
  bool open(int index) { return theGame().getLevel(index)->progress.available != 0; }
};
}  // namespace

TEST_F(MetaGame, StartsForgetThePlayersAndOpenTheFirstLevelsOfBothLists) {
  levels("hub\nlevel1\nlevel2\nlevel3\nlevel4\nlevel5\nmp_hub\nmp_arena\nmp_b\n");
  const std::string single = printedBy([&] {
    meta.startSingleplayer();
    meta.addPlayer(eWString(u"Ana"));
  });
  // The whole output is compared, so the start may open level 1 and no other, and the player's
  // name must appear in quotes.
  EXPECT_EQ(single,
            "eMetaGame::startSingleplayer\neMetaGame::unlockLevelInSPandMP: unlocking level #1\n"
            "eMetaGame::addPlayer: 'Ana'\n");
  EXPECT_TRUE(meta.isSingleplayer());
  EXPECT_EQ(meta.playerCount(), 1);
  EXPECT_TRUE(open(1));
  EXPECT_FALSE(open(2));
  theGame().setMPMode(true);
  EXPECT_TRUE(open(1)) << "the index opens in the multiplayer list too";
  theGame().setMPMode(false);

  // The mark is set before the start because the start reads the hall of fame. Levels 2 and 5 are
  // opened by the multiplayer start itself and level 4 by this mark; level 3 has neither and stays
  // closed, which shows that no range of levels is opened.
  theHOF().markLevel(4, false);
  const std::string multi = printedBy([&] { meta.startMultiplayer(); });
  EXPECT_NE(multi.find("unlocking level #5\n"), std::string::npos);
  EXPECT_NE(multi.find("unlocking level #4"), std::string::npos) << "the hall of fame's open levels open too";
  EXPECT_TRUE(meta.isMultiplayerSequence());
  EXPECT_EQ(meta.playerCount(), 0);
  EXPECT_TRUE(open(2) && open(4) && open(5));
  EXPECT_FALSE(open(3));

  // Level 3 was closed a moment ago, so finding it open after the next start can only come from
  // this switch.
  eMetaGame::unlockAllLevels = true;
  printedBy([&] { meta.startSingleplayer(); });
  EXPECT_TRUE(open(3)) << "-unlockall opens every level of the current list first";
}

TEST_F(MetaGame, PlayersAndTheTurnStayWithinTheFourSlots) {
  levels("hub\nlevel1\n");
  printedBy([&] {
    meta.startMultiplayer();
    // Five names for four slots: the fifth is dropped without an error, and asking for slot 4
    // afterwards gives an empty string.
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) meta.addPlayer(eWString(name));
  });
  EXPECT_EQ(meta.playerCount(), eMetaGame::MAX_PLAYERS);
  EXPECT_EQ(meta.getPlayerName(3), eWString(u"D"));
  EXPECT_EQ(meta.getPlayerName(4), eWString());
  // Six switches tell a turn that stops from one that wraps. Counted from player 0, wrapping would
  // end at 6 mod 4 = 2, while the turn has to stand at the last slot, 3.
  for (int i = 0; i < 6; ++i) printedBy([&] { meta.switchToNextPlayerInSequence(); });
  EXPECT_EQ(meta.currentPlayer(), eMetaGame::MAX_PLAYERS - 1);

  printedBy([&] {
    meta.startMultiplayer();
    for (const char16_t* name : {u"A", u"B", u"C"}) meta.addPlayer(eWString(name));
    meta.playMultiplayerSequence();
  });
  EXPECT_FALSE(meta.hasSequenceFinished());
  // Three players need two switches, 0 to 1 to 2. The sequence counts as finished as soon as the
  // turn reaches the last player, not after a further switch.
  meta.switchToNextPlayerInSequence();
  meta.switchToNextPlayerInSequence();
  EXPECT_TRUE(meta.hasSequenceFinished());
  printedBy([&] { meta.quitGame(); });
  EXPECT_EQ(meta.playerCount(), 3) << "quitting clears the names, not the count";
  EXPECT_EQ(meta.getPlayerName(0), eWString());
  printedBy([&] {
    meta.startSingleplayer();
    meta.addPlayer(eWString(u"PL"));
  });
  EXPECT_TRUE(meta.hasSequenceFinished()) << "one player has finished from the start";
}

namespace {
// Counts the files the hall of fame writes.
struct CountingStore : eSaveStore {
  // Installs itself on construction and passes null on destruction, not the store that was set
  // before. As a local of the test it is gone before the fixture's TearDown runs.
  CountingStore() { setSaveStore(this); }
  ~CountingStore() override { setSaveStore(nullptr); }
  // The comma expression counts the call and then answers true, so the caller takes the write as
  // done and has no failure to handle.
  bool saveFile(const char*, const eWString&, const eSaveGame&) override { return ++saves, true; }
  int commitSave(const eSaveGame&) override { return COMMIT_DONE; }
  // No file has a size and no read succeeds, so nothing saved earlier can reach the test through
  // this store.
  int32_t fileSize(const char*) override { return -1; }
  bool readFile(const char*, void*, int32_t) override { return false; }
  int saves = 0;
};
}  // namespace

TEST_F(MetaGame, OpeningALevelAnswersWhetherItWasLockedAndSavesTheHallOfFameOnlyThen) {
  levels("hub\nlevel1\nlevel2\n");
  CountingStore store;
  // first and beyond start as the opposite of what is expected, so these two checks fail if the
  // calls below do not assign them.
  bool first = false, again = false, beyond = true;
  printedBy([&] {
    first = meta.unlockLevelInSPandMP(2, true);
    again = meta.unlockLevelInSPandMP(2, true);
    // The three levels have the indices 0 to 2, so 3 is one past the end. It is answered with
    // false, just like a level that is already open.
    beyond = meta.unlockLevelInSPandMP(3, true);
  });
  EXPECT_TRUE(first);
  EXPECT_FALSE(again);
  EXPECT_FALSE(beyond);
  EXPECT_TRUE(theHOF().levelBlock(2)->mark);
  // Three calls, one write: neither the repeated call nor the one past the end may save.
  EXPECT_EQ(store.saves, 1) << "a level already open writes no hall of fame";
}

TEST_F(MetaGame, TheNextGroupOfLevelsFollowsTheGroupOfTheCurrentLevel) {
  struct Case {
    int current;
    bool opens;
    std::vector<int> opened;
  };
  const Case cases[] = {{1, true, {3, 4}}, {0, true, {3, 4}}, {3, false, {}}, {4, false, {}}};
  for (const Case& c : cases) {
    // A levelParam of 1 begins a new group: levels 0 to 2 (1, 2, 3) form the first and levels 3
    // and 4 (1, 2) the second. From level 0 or 1 the second group opens; from 3 or 4 no group
    // follows and the answer is false. The list is built again for every case because the last two
    // expect levels 3 and 4 closed after earlier cases opened them.
    levels("a [levelParam=1]\nb [levelParam=2]\nc [levelParam=3]\nd [levelParam=1]\ne [levelParam=2]\n");
    theGame().setCurrentLevel(c.current);
    bool opened = false;
    printedBy([&] { opened = meta.unlockNextGroupOfLevels(); });
    EXPECT_EQ(opened, c.opens) << "current level " << c.current;
    for (int i = 1; i < 5; ++i) {
      const bool expected = std::find(c.opened.begin(), c.opened.end(), i) != c.opened.end();
      EXPECT_EQ(open(i), expected) << "current level " << c.current << ", level " << i;
    }
  }
}

TEST_F(MetaGame, AHeroReachesItsSlotInADuelAndTheCurrentPlayersInASequence) {
  levels("hub\nlevel1\n");
  eRefPtr<Actor> first(new Actor), second(new Actor), stranger(new Actor);
  eRefPtr<eObserver> view(new eObserver(ePoint3{0, 0, 0}, 0, 0));
  // The order of these calls gives the slots: first gets 0 and second gets 1. stranger is left out
  // on purpose and stands for an actor that is no hero.
  theMPGame().addPlayer(first.get(), view.get());
  theMPGame().addPlayer(second.get(), view.get());
  printedBy([&] {
    meta.startMultiplayer();
    meta.addPlayer(eWString(u"PL1"));
    meta.addPlayer(eWString(u"PL2"));
    meta.playMultiplayerDuel();
  });
  EXPECT_EQ(meta.getPlayerProfile(second.get()), meta.profile(1));
  EXPECT_EQ(meta.getPlayerStatistic(first.get()), meta.statistic(0));
  printedBy([&] { meta.playMultiplayerSequence(); });
  meta.switchToNextPlayerInSequence();
  // In a sequence the turn decides, not the hero's own slot: after one switch the hero of slot 0
  // reaches statistic 1. The next check alone would not show this, since second has slot 1 in a
  // duel as well.
  EXPECT_EQ(meta.getPlayerStatistic(first.get()), meta.statistic(1));
  EXPECT_EQ(meta.getPlayerProfile(second.get()), meta.profile(1));
  EXPECT_EQ(meta.getPlayerProfile(nullptr), nullptr);
  // Starts as a slot's profile, so that the null checked below has to come from the call.
  ePlayerProfile* none = meta.profile(0);
  printedBy([&] { none = meta.getPlayerProfile(stranger.get()); });
  EXPECT_EQ(none, nullptr);
  // The two lookups treat an unknown actor differently: the profile is null, the statistic is a
  // fatal error.
  EXPECT_NE(fatalOf([&] { meta.getPlayerStatistic(stranger.get()); })
                .find("eMetaGame::getPlayerStatistic(): works only with heros."),
            std::string::npos);
}

TEST_F(MetaGame, StatisticsKeepTheirFirstTypeAndStopAtATagNeverAdded) {
  ePlayerStatistic s;
  s.addTag(eString("points"), eOneStatItem::TAG_TYPE_INT);
  s.setValue(eString("points"), 4);
  // Adding a known tag again changes neither its type nor its value, so the type stays INT and the
  // value stays 4.
  s.addTag(eString("points"), eOneStatItem::TAG_TYPE_TIME);
  s.addTag(eString("Points"), eOneStatItem::TAG_TYPE_PERCENT);
  ASSERT_EQ(s.count(), 2) << "tags are case-sensitive";
  EXPECT_EQ(s.item(0).type, eOneStatItem::TAG_TYPE_INT);
  EXPECT_EQ(s.getValue(eString("points")), 4);
  // Reading an unknown tag is fatal instead of giving 0. The text is compared whole, so it must
  // match the message letter for letter.
  EXPECT_EQ(fatalOf([&] { s.getValue(eString("time")); }),
            "You cannot acces not registered tag ! Please addTag to register item ! Not registerd item: time");
  // Only the values go back to 0. The tags stay registered, or the next getValue would be fatal.
  s.reset();
  EXPECT_EQ(s.getValue(eString("points")), 0);
  EXPECT_EQ(s.count(), 2);
}

TEST_F(MetaGame, TheStatisticGadgetWorksOnItsHerosSlotOrTheSecondPlayers) {
  levels("hub\nlevel1\n");
  eRefPtr<Actor> hero(new Actor), other(new Actor);
  eRefPtr<eObserver> view(new eObserver(ePoint3{0, 0, 0}, 0, 0));
  theMPGame().addPlayer(hero.get(), view.get());
  printedBy([&] {
    meta.startSingleplayer();
    meta.addPlayer(eWString(u"PL"));
  });
  eRefPtr<ePlayerStatisticGadget> gadget(new ePlayerStatisticGadget);
  gadget->begin(hero.get(), nullptr);
  gadget->addTag(eString("points"), eOneStatItem::TAG_TYPE_INT);
  // 2.5 and 1 add up to 3.5, so the INT type of a tag does not cut the stored value to a whole
  // number.
  gadget->incrementValue(eString("points"), 2.5f);
  gadget->incrementValue(eString("points"), 1);
  EXPECT_EQ(meta.statistic(0)->getValue(eString("points")), 3.5f);
  EXPECT_NE(fatalOf([&] { gadget->addTag(eString("points"), 3); }).find("Add tag tag type error !! points 3"),
            std::string::npos);

  // begin removes the tags themselves, unlike reset, which keeps them with the value 0. That is
  // why points has to be added again below before a value can be set.
  eRefPtr<ePlayerStatisticGadget> second(new ePlayerStatisticGadget);
  second->begin(hero.get(), nullptr);
  EXPECT_NE(fatalOf([&] { gadget->getValue(eString("points")); }).find("Not registerd item: points"),
            std::string::npos)
      << "a second gadget's begin empties the players' tables";
  // The hero has slot 0, but this flag sends the gadget's calls to statistic 1, though only one
  // player has been added.
  second->force2ndPlayer = true;
  second->addTag(eString("points"), eOneStatItem::TAG_TYPE_INT);
  second->setValue(eString("points"), 7);
  EXPECT_EQ(meta.statistic(1)->getValue(eString("points")), 7);
  eRefPtr<ePlayerStatisticGadget> stranger(new ePlayerStatisticGadget);
  // other was never added to theMPGame, so the hero check fails before the flag can choose a
  // statistic.
  stranger->begin(other.get(), nullptr);
  stranger->force2ndPlayer = true;
  EXPECT_NE(fatalOf([&] { stranger->setValue(eString("points"), 1); }).find("works only with heros"),
            std::string::npos)
      << "the second player's statistic still needs a hero";
  // Cancelling works like reset: the value returns to 0 and the tag remains readable.
  printedBy([&] { meta.cancelMinigame(); });
  EXPECT_EQ(meta.statistic(1)->getValue(eString("points")), 0);
  EXPECT_EQ(meta.currentPlayer(), 0);
}
