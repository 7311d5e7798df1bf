/*
 * Tests how persistent script fields travel between running actors and a level's saved progress.
 * beginSession collects the scene's persistent actors, syncSession copies their fields into the
 * current level, and restoreCurrentLevelFields copies them back if the layout still matches. The
 * fixture writes both list files before the game loads them and makes level 1 current.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/TestFiles.h"
#include "core/math/Crc32.h"
#include "gadgets/ScriptedGadgets.h"
#include "game/GameTestUtil.h"
#include "session/LevelList.h"

namespace {
// Only _count is persistent, so this actor takes one saved cell; the plain field must not be
// counted.
constexpr const char* KEEPER = "?persistent actor Keeper {\n  persistent int _count = 5\n  int plain = 1\n}\n";
constexpr const char* OTHER_KEEPER = "?persistent actor OtherKeeper {\n  persistent int _other = 2\n}\n";

// Reads a cell of the actor as an int, found through the script's field table. If the field is
// missing it refers to a dummy, so a test fails on the value instead of using a bad index.
int& countOf(Actor* a) {
  static int dummy;
  const int field = a->script()->findField("_count");
  if (field < 0) return dummy;
  return *reinterpret_cast<int*>(&a->cells[a->script()->fields()[field].cell()]);
}

// A level list of two levels, with level 1 being played.
struct SessionFixture : testing::Test {
  ScriptedScene s;
  eLevelList game;
  void SetUp() override {
    // The layout check compares CRCs, so the table has to exist before any session work.
    eCrc32::initTable();
    s.files.write("levels_demo.ini", "hub\nlevel_a\n");
    s.files.write("items.ini", "; none\n");
    capturedStdout([&] {
      game.load();
      game.resetProgress();
    });
    game.setCurrentLevel(1);
  }
};
}  // namespace

TEST_F(SessionFixture, PersistentFieldsGoToTheLevelAndComeBackAtARestart) {
  Actor* keeper = s.add(KEEPER);
  ScriptedScene::start(keeper);
  capturedStdout([&] { game.beginSession(s.scene.get()); });
  ASSERT_EQ(game.sessionActors().count(), 1);
  EXPECT_EQ(game.lastVisitedLevel(), 1);
  EXPECT_TRUE(game.getLevel(1)->progress.available);
  countOf(keeper) = 42;
  EXPECT_EQ(capturedStdout([&] { game.syncSession(); }),
            "theGame.syncSession()/active\ncopyFieldsToSaveGame: _numPersistentCells=1\n");
  EXPECT_EQ(game.getLevel(1)->progress.cellCount, 1);
  // Changed after the sync, so that 42 can only come from the saved cell.
  countOf(keeper) = 7;
  capturedStdout([&] { game.restoreCurrentLevelFields(); });
  EXPECT_EQ(countOf(keeper), 42);
}

TEST_F(SessionFixture, AChangedLevelLayoutKeepsTheFieldsAndWarns) {
  Actor* keeper = s.add(KEEPER);
  ScriptedScene::start(keeper);
  capturedStdout([&] {
    game.beginSession(s.scene.get());
    game.syncSession();
  });
  // A second persistent actor changes the layout and with it the CRC, so the saved cells are not
  // copied and the 9 set below stays.
  ScriptedScene::start(s.add(OTHER_KEEPER));
  countOf(keeper) = 9;
  const std::string out = capturedStdout([&] { game.restoreCurrentLevelFields(); });
  EXPECT_NE(out.find("WARNING: copySaveGameToFields: crc check failed: saveCrc=0x"), std::string::npos) << out;
  EXPECT_EQ(countOf(keeper), 9);
}

TEST_F(SessionFixture, APassedLevelAcceptsAnyLayoutAndWritesOnes) {
  Actor* keeper = s.add(KEEPER);
  ScriptedScene::start(keeper);
  game.getLevel(1)->markPassed();
  capturedStdout([&] { game.restoreCurrentLevelFields(); });
  // A passed level has no real cells to match, so the field becomes 1, not its initial 5.
  EXPECT_EQ(countOf(keeper), 1);
}

TEST_F(SessionFixture, WithoutASessionNothingIsTracked) {
  Actor* keeper = s.add(KEEPER);
  ScriptedScene::start(keeper);
  // This option turns saving off, and then beginSession collects no actors.
  EXPECT_TRUE(game.parseOptions("-dsg"));
  EXPECT_EQ(capturedStdout([&] { game.beginSession(s.scene.get()); }), "");
  EXPECT_EQ(game.sessionActors().count(), 0);
  capturedStdout([&] { game.endSession(); });
  EXPECT_EQ(game.currentLevel(), 1);
}
