// The multiplayer pages: the join page's server list from the driver's discovery, the host page's level list and
// its commands, and the set the application builds for the main menu.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../net/IdleNetDrv.h"
#include "core/io/Paths.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "framework/AppMenus.h"
#include "framework/GameSession.h"
#include "framework/MultiplayerMenus.h"
#include "framework/quib2main.h"
#include "net/NetMgr.h"

namespace {
// A driver whose discovery answers with the servers queued in it.
class DiscoveryDriver : public IdleNetDrv {
 public:
  // One answer to the search: the server's address and the time it took to reply, in seconds.
  struct Server {
    std::string host;
    float seconds;
  };
  // Reports each queued server once, all with the same 8-byte info block, then empties the queue.
  // A later poll finds nothing unless the test queues more.
  void checkDiscovery(eNetDiscoverNotify* notify) override {
    for (const Server& s : queued) notify->serverFound(info, sizeof info, s.host.c_str(), s.seconds);
    queued.clear();
  }
  // The attempt is counted even when searchWorks makes it fail.
  bool startServerSearch() override {
    ++searches;
    return searchWorks;
  }
  void stopServerSearch() override { ++stops; }

  std::vector<Server> queued;
  uint8_t info[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int searches = 0;
  int stops = 0;
  bool searchWorks = true;
};

// The demo data's texts, which hold every tag of the multiplayer pages.
class DemoTexts : public testing::Environment {
 public:
  // Loads the language texts from the demo data once for the whole program. The game directory is
  // switched just for the load and then put back.
  void SetUp() override {
    const eString gameDirectory = getGameDirectoryCopy();
    setGameDirectory(PAMMARO_MEDIA_DIR);
    theLang.load();
    setGameDirectory(gameDirectory);
  }
};
// Registered while static objects are set up, so that it is in place before the tests run.
// GoogleTest owns the object and deletes it.
const testing::Environment* const demoTexts = testing::AddGlobalTestEnvironment(new DemoTexts);

// Records the commands a page posts and ignores menus opening and closing.
struct Listener : eMenuListener {
  void onMenuOpened(int) override {}
  void onMenuClosed(int) override {}
  void postCommand(int32_t command) override { commands.push_back(command); }
  std::vector<int32_t> commands;
};

// Hands a fresh driver to the network manager and keeps a plain pointer to it for queueing answers
// and reading the counters. TearDown takes the driver away from the manager, after which the
// pointer must not be used.
class JoinPageTest : public testing::Test {
 protected:
  void SetUp() override {
    driver = new DiscoveryDriver;
    theNetMgr().setDriver(driver);
    page.loadTexts();
    page.setServerCommand(eQuib2Gamelet::CMD_JOIN_GAME);
  }
  void TearDown() override { theNetMgr().setDriver(nullptr); }
  DiscoveryDriver* driver = nullptr;
  eJoinGameMenuGroup page;
};
}  // namespace

// Follows one page through a whole cycle: enter, discover, choose, join, time out, refresh and
// leave. The page hears of servers through its update(), so queued answers have no effect until
// the next call.
TEST_F(JoinPageTest, TheDiscoveryFillsAtMostFiveRowsWithMaskedAddressesAndPings) {
  page.onEnter();
  EXPECT_EQ(driver->searches, 1);
  EXPECT_TRUE(page.isSearching());
  for (const char* host : {"box", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "sixth"})
    driver->queued.push_back({host, 0.0123f});
  // 0.0001 s is 0.1 ms and is raised to the minimum of 1. The other servers' 0.0123 s is 12.3 ms
  // and comes out as 13.
  driver->queued.front().seconds = 0.0001f;
  page.update(1);
  ASSERT_EQ(page.serverCount(), eJoinGameMenuGroup::MAX_SERVERS) << "a sixth server is ignored";
  const eJoinGameMenuGroup::ServerRow& box = page.server(0);
  EXPECT_STREQ(box.address, "box");
  // Only the caption is masked; the address keeps its plain text, since it is what the join needs.
  EXPECT_EQ(box.row.caption, eWString::eWStringFromBuffer(u"bo\uffff", 3)) << "every x stands masked";
  EXPECT_FLOAT_EQ(box.pingMs, 1) << "at least one millisecond";
  EXPECT_FLOAT_EQ(page.server(1).pingMs, 13);
  EXPECT_EQ(box.length, 8);
  EXPECT_TRUE(box.row.visible && box.row.enabled);
  EXPECT_EQ(box.row.command, eQuib2Gamelet::CMD_JOIN_GAME);

  // Choosing a row remembers its server; the application's join asks the network manager for it.
  page.selectIndex(2);
  eMenuItemGroup* panel = &page;
  page.activateItem(panel, nullptr);
  ASSERT_NE(page.selectedServer(), nullptr);
  page.joinSelected();
  EXPECT_STREQ(theNetMgr().serverAddress().c_str(), "10.0.0.2");
  EXPECT_FALSE(theNetMgr().isServer());

  // The search stops after its time limit; the page searches again once the refresh time has passed.
  page.update(eJoinGameMenuGroup::SEARCH_LIMIT);
  EXPECT_FALSE(page.isSearching());
  EXPECT_EQ(driver->stops, 1);
  page.update(eJoinGameMenuGroup::REFRESH_TIME);
  EXPECT_EQ(driver->searches, 2);
  // A new search drops the rows of the last one at once, before any server has answered.
  EXPECT_EQ(page.serverCount(), 0);
  EXPECT_FALSE(page.server(0).row.visible);

  page.onLeave();
  EXPECT_FALSE(page.isSearching());
  driver->queued.push_back({"late", 0.01f});
  page.update(1);
  EXPECT_EQ(page.serverCount(), 0) << "a server found while not searching is ignored";
}

// When the driver cannot start a search, the page does not count as searching and ignores answers
// that arrive anyway.
TEST_F(JoinPageTest, AFailedSearchFindsNothing) {
  driver->searchWorks = false;
  page.onEnter();
  EXPECT_FALSE(page.isSearching());
  driver->queued.push_back({"10.0.0.2", 0.01f});
  page.update(1);
  EXPECT_EQ(page.serverCount(), 0);
}

TEST(HostPage, ItListsTheLevelsAndPostsTheChosenOnesCommand) {
  // Stepping off either end of the list comes in at the other: -1 of 3 gives 2, and 3 of 3 gives
  // 0.
  const struct {
    int i, n, wrapped;
  } cases[] = {{-1, 3, 2}, {3, 3, 0}, {1, 3, 1}, {0, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(eHostGameMenuGroup::wrapIndex(c.i, c.n), c.wrapped) << c.i;

  eHostGameMenuGroup page;
  eMissionObjectives missions;
  Listener listener;
  page.setMissionObjectives(&missions);
  page.addLevel(eWString::eWStringFromChars("garden"), nullptr);
  page.addLevel(eWString::eWStringFromChars("well"), nullptr);
  page.onEnter();
  // The page reads the stick from the current pad's values, so the test writes them directly. They
  // are shared by the whole program and are set back to 0 at the end.
  ePadValues& values = getPadDevice(getCurrentPad())->current;
  values.leftY = -1;
  page.update(1);
  EXPECT_EQ(page.selectedLevel(), 1) << "the stick down selects the next level";
  EXPECT_EQ(missions.title, eWString::eWStringFromChars("well"));
  // The stick has not returned to the middle since the last update, so this one must not step
  // again.
  page.update(1);
  EXPECT_EQ(page.selectedLevel(), 1) << "holding the stick steps once";
  eMenuItemGroup* panel = &page;
  EXPECT_EQ(page.activateItem(panel, &listener), uint32_t(MENU_NO_CODE));
  ASSERT_EQ(listener.commands.size(), 1u);
  // The command counts from one, so selected level 1 is posted as HOST_LEVEL_COMMAND + 2.
  EXPECT_EQ(listener.commands[0], eHostGameMenuGroup::HOST_LEVEL_COMMAND + 2) << "list index 2";
  values.leftY = 0;
  page.releaseLists();
  EXPECT_EQ(page.levelCount(), 0);
}

// Builds the menus from a level list with two multiplayer levels, then checks the row order, which
// rows show in each state and the level captions. A list without such levels comes last and must
// add nothing to the main menu.
TEST(MultiplayerMenuSet, TheMainMenuListsItsEntryWhenMultiplayerLevelsExist) {
  ePlainLevelList levels;
  for (const char* line : {"front", "garden", "mp_menu", "mp_arena"}) levels.addLevelLine(line);
  // The session is set before the application exists, and the inner block destroys the application
  // before the session is changed.
  setGameSession(&levels);
  {
    eQuib2Gamelet app;
    eMenuItemGroup main;
    app.buildMultiplayerMenu(&main);
    eMultiplayerMenuSet& mp = app.menus().multiplayer;
    ASSERT_EQ(main.itemCount(), 1);
    EXPECT_EQ(main.item(0), &mp.entryPage.caption);
    EXPECT_EQ(mp.entryPage.yes.command, eQuib2Gamelet::CMD_MULTIPLAYER);
    // The items are compared by address, so the page must hold these very rows in this order and
    // not copies of them.
    const eMenuItem* order[] = {&mp.captionRow,   &mp.hostRow,    &mp.joinRow,
                                &mp.newMatchRow,  &mp.changeMapRow, &mp.missionRow,
                                &app.menus().options.entry, &mp.disconnectPage.caption, &mp.backPage.caption};
    ASSERT_EQ(mp.page.itemCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mp.page.item(i), order[i]) << i;
    EXPECT_EQ(mp.hostRow.subPanel, &mp.hostPage);
    EXPECT_EQ(mp.joinRow.subPanel, &mp.joinPage);
    EXPECT_EQ(mp.hostPage.getBackCommand(), eQuib2Gamelet::CMD_KEEP_MAP);

    // The two states are opposites: with (true, false) the host, join and back rows show, and with
    // (false, true) the disconnect, mission and new match rows take their place.
    mp.prepare(true, false);
    EXPECT_TRUE(mp.hostRow.visible && mp.joinRow.visible && mp.backPage.caption.visible);
    EXPECT_FALSE(mp.disconnectPage.caption.visible || mp.missionRow.visible || mp.newMatchRow.visible);
    mp.prepare(false, true);
    EXPECT_FALSE(mp.hostRow.visible || mp.joinRow.visible || mp.backPage.caption.visible);
    EXPECT_TRUE(mp.disconnectPage.caption.visible && mp.missionRow.visible && mp.newMatchRow.visible);
    EXPECT_FLOAT_EQ(mp.missionRow.spacing, eMultiplayerMenuSet::MISSION_SPACING_HOST);
    // Switching the match rows off disables and greys the change map row.
    mp.setMatchRows(false);
    EXPECT_FALSE(mp.changeMapRow.enabled);
    EXPECT_FLOAT_EQ(mp.changeMapRow.colour.r, eMultiplayerMenuSet::GREY);

    app.setMenuFlag(false);
    EXPECT_FALSE(mp.entryPage.caption.visible);

    // The mission caption of a multiplayer level: its text, or its name without one; none for the front end.
    levels.setMPMode(true);
    // In multiplayer mode levels count from 1, with mp_menu as the front end, so level 2 is
    // mission 0 and level 3 is mission 1. Level 3 has no text of its own and falls back to its
    // name.
    app.setLevelCaption(2);
    EXPECT_EQ(mp.missions.mission, 0);
    EXPECT_EQ(mp.missions.title, theLang.convertText("mp_level_2"));
    app.setLevelCaption(1);
    EXPECT_TRUE(mp.missions.title.isEmpty());
    levels.addLevelLine("mp_extra");
    app.setLevelCaption(3);
    EXPECT_EQ(mp.missions.mission, 1);
    EXPECT_EQ(mp.missions.title, eWString::eWStringFromChars("mp_extra"));
    levels.setMPMode(false);
  }
  {
    ePlainLevelList singleOnly;
    singleOnly.addLevelLine("front");
    setGameSession(&singleOnly);
    eQuib2Gamelet app;
    eMenuItemGroup main;
    app.buildMultiplayerMenu(&main);
    EXPECT_EQ(main.itemCount(), 0) << "no multiplayer levels, no multiplayer entry";
  }
  // The lists above are local, so the global session must not go on pointing at one.
  setGameSession(nullptr);
}
