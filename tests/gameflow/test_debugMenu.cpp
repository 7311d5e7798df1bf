// The debug menu's pages and codes, its kept viewer and hero text, and the application's cheat-flag checks.
#include <gtest/gtest.h>

#include <string>

#include "core/platform/Log.h"
#include "engine/app/theLang.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Observer.h"
#include "framework/AppMenus.h"
#include "framework/DebugMenu.h"
#include "framework/GameSession.h"
#include "framework/menu/CheatCode.h"
#include "framework/quib2main.h"

namespace {
// Runs the debug menu and the application's cheat-flag checks against a plain three-level list
// that SetUp installs as the global game session, so codes that open levels act on that list. The
// menu keeps its state in two global places, the key press counts and theCheatCode's flags, and
// both outlive a test. TearDown clears the flags, while the tests that change key counts end with
// them back at zero.
class DebugMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    // The order fixes the indexes the tests rely on: "front" is level 0, "garden" 1 and "well" 2.
    for (const char* line : {"front", "garden", "well"}) levels.addLevelLine(line);
    setGameSession(&levels);
    eLogf_SetThrowExceptions(true);
  }
  void TearDown() override {
    // The global session points at a member of this fixture, so it is cleared before the list is
    // destroyed.
    setGameSession(nullptr);
    theCheatCode.resetFlags();
  }
  ePlainLevelList levels;
};
}  // namespace

TEST_F(DebugMenuTest, PagesAndCodes) {
  eDebugMenu menu;
  menu.build(true, "town");
  ASSERT_EQ(menu.levelGroup.itemCount(), 4) << "title, the level by name, then entries 1 and 2";
  EXPECT_EQ(menu.levelGroup.item(1)->command, eDebugMenu::CODE_USER_LEVEL);
  EXPECT_EQ(menu.levelGroup.item(2)->command, 20481);
  EXPECT_EQ(menu.levelGroup.item(3)->command, 20482);
  EXPECT_EQ(menu.debugGroup.itemCount(), 8);
  EXPECT_EQ(menu.debugGroup.item(0)->command, 768);
  EXPECT_EQ(menu.quickSaveRow.command, 770);
  EXPECT_EQ(menu.plotsGroup.itemCount(), 4 + eDebugMenu::PLOT_PAGES);

  // The plots have no state of their own here: the count of 'F' turns them on, 'M' makes them
  // large and '\\' holds the page number, so page code + 3 must leave 1, 1 and 3.
  setKeyPressCount('F', 0);
  EXPECT_TRUE(menu.onCommand(eDebugMenu::CODE_PLOT_PAGE + 3));
  EXPECT_EQ(getKeyPressCount('F'), 1) << "plots off: a page turns them on, large";
  EXPECT_EQ(getKeyPressCount('M'), 1);
  EXPECT_EQ(getKeyPressCount('\\'), 3);
  EXPECT_TRUE(menu.onCommand(eDebugMenu::CODE_PLOTS_SMALL));
  EXPECT_EQ(getKeyPressCount('M'), 0);
  EXPECT_EQ(getKeyPressCount('\\'), 3) << "the page stays";
  EXPECT_TRUE(menu.onCommand(eDebugMenu::CODE_UNLOCK_ALL));
  EXPECT_TRUE(levels.isLevelOpen(2));
  // 1440 is the application's options entry. The menu answers false for a code that is not its
  // own, which leaves the command to other handlers.
  EXPECT_FALSE(menu.onCommand(1440));
  setKeyPressCount('F', 0);
  setKeyPressCount('M', 0);
  setKeyPressCount('\\', 0);

  // The three fixture levels and these 48 make 51, more than the level page accepts.
  for (int i = 0; i < 48; ++i) levels.addLevelLine(("extra" + std::to_string(i)).c_str());
  EXPECT_THROW(menu.build(false, ""), eErrorfException) << "51 levels";
}

TEST_F(DebugMenuTest, TheViewerStaysAcrossAReloadOnlyWithTheFreeCamera) {
  eDebugMenu menu;
  eRefPtr<eObserver> viewer(new eObserver(ePoint3{10, 20, 30}, 0, 0));
  // A '*' count of 1 means the free camera is on, so the position is kept (y = 20) and put back
  // once.
  setKeyPressCount('*', 1);
  menu.keepViewer(viewer.get());
  viewer->setPosition(ePoint3{0, 0, 0});
  menu.restoreViewer(viewer.get());
  EXPECT_FLOAT_EQ(viewer->local().pos.y, 20);
  EXPECT_FALSE(menu.isViewerKept());
  // With a count of 2 nothing is restored: y stays 0, and the count itself drops back to 0.
  setKeyPressCount('*', 2);
  menu.keepViewer(viewer.get());
  viewer->setPosition(ePoint3{0, 0, 0});
  menu.restoreViewer(viewer.get());
  EXPECT_FLOAT_EQ(viewer->local().pos.y, 0);
  EXPECT_EQ(getKeyPressCount('*'), 0);
}

TEST_F(DebugMenuTest, OffTogglesClearTheirFlagsAndTheHeroTextNamesTheLevel) {
  eDebugMenu menu;
  for (int flag : {eCheatCode::UNLIMITED_ENERGY, eCheatCode::SHOW_HERO_POS, eCheatCode::EASY_KILLING})
    theCheatCode.activateFlag(flag);
  // The toggles of a new menu are off, and refreshing copies that state over the flags set above.
  menu.refreshToggles();
  for (int flag : {eCheatCode::UNLIMITED_ENERGY, eCheatCode::SHOW_HERO_POS, eCheatCode::EASY_KILLING})
    EXPECT_FALSE(theCheatCode.isSet(flag)) << flag;
  EXPECT_EQ(std::string(eDebugMenu::heroPositionText(nullptr, "garden").c_str()), "Hero at 0, 0, 0   garden");
}

TEST_F(DebugMenuTest, CheatFlagsPostTheNextLevelStartTheLoadTestAndOpenEveryLevel) {
  eQuib2Gamelet app;
  theCheatCode.activateFlag(eCheatCode::OPEN_NEXT_LEVEL);
  theCheatCode.activateFlag(eCheatCode::LOADTEST);
  theCheatCode.activateFlag(eCheatCode::OPEN_ALL_LEVELS);
  app.checkCheatFlags();
  EXPECT_EQ(app.pendingCommand(), eQuib2Gamelet::CMD_OPEN_NEXT_LEVEL);
  EXPECT_TRUE(app.isLoadTest());
  EXPECT_TRUE(levels.isLevelOpen(1) && levels.isLevelOpen(2));
  // Acting on a flag also clears it, so one activation has one effect however often the check
  // runs.
  for (int flag : {eCheatCode::OPEN_NEXT_LEVEL, eCheatCode::LOADTEST, eCheatCode::OPEN_ALL_LEVELS})
    EXPECT_FALSE(theCheatCode.isSet(flag)) << flag;
}

TEST_F(DebugMenuTest, TheOptionPutsTheDeveloperPageOnTheMainMenuWithPlotsAndQuickSave) {
  eQuib2Gamelet app;
  eLogf_SetThrowExceptions(true);
  // The option has to be parsed before setupMenus, which decides there whether the developer page
  // joins the main menu.
  ASSERT_TRUE(app.parseOption("-debugmenu"));
  app.setupMenus();
  eAppMenus& m = app.menus();
  ASSERT_GT(m.mainMenu.itemCount(), 0);
  EXPECT_EQ(m.mainMenu.item(m.mainMenu.itemCount() - 1), &m.debugMenu.rootRow);
  const int n = m.debugMenu.debugGroup.itemCount();
  // Eight rows as in a menu built alone, plus the plots, quick save and version rows at the end.
  ASSERT_EQ(n, 11);
  EXPECT_EQ(m.debugMenu.debugGroup.item(n - 3), &m.debugMenu.plotsRow);
  EXPECT_EQ(m.debugMenu.debugGroup.item(n - 2)->command, eQuib2Gamelet::CMD_QUICK_SAVE);
  EXPECT_EQ(m.newGame.subPanel, &m.savePanels.newProfilePanel) << "a new game starts with its profile";
  // The last row opens the version page: three version lines and the notice, none selectable, then the way back.
  const eMenuItemGroup* version = m.debugMenu.debugGroup.item(n - 1)->subPanel;
  ASSERT_EQ(version, &m.versionPage);
  ASSERT_EQ(version->itemCount(), 5);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(version->item(i)->enabled) << i;
  EXPECT_EQ(version->item(0)->caption, theLang.convertText("game_version_1"));
  const eMenuItem* back = version->item(4);
  EXPECT_EQ(back->subPanel, &m.mainMenu);
  EXPECT_EQ(back->kind, eMenuItem::RETURNS);
}
