// The quick save of the running game: F2 writes it whole beside the level archives where the README says, F3 loads
// it back and the game goes on; a damaged one is named and skipped, and the game goes on from where it was.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "PlayGame.h"

using namespace play;

namespace {
namespace fs = std::filesystem;
constexpr const char* GARDEN = "demo_garden";
const std::string SAVED = "archive 'build/demo_garden.qs' saved.";
// The line a level start ends with.
const std::string GARDEN_STARTED = "TIMEINFO:                    demo_garden:";
}  // namespace

TEST(QuickSave, F2WritesItBesideTheLevelsF3LoadsItAndADamagedOneIsSkipped) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  const fs::path quickSave = fs::path(PAMMARO_GAME_PROGRAM).parent_path() / "media" / "build" / "demo_garden.qs";
  fs::remove(quickSave);
  Game game(display);
  ASSERT_TRUE(startReady(game, {GARDEN}, GARDEN_STARTED));
  // The garden's starter goes once the game draws and takes keys.
  ASSERT_TRUE(game.waitFor("Starter: go")) << game.output();

  size_t mark = game.mark();
  game.press(XK_F2);
  ASSERT_TRUE(game.waitForAfter(mark, SAVED)) << game.output();
  ASSERT_TRUE(fs::exists(quickSave));
  const auto size = fs::file_size(quickSave);
  EXPECT_GT(size, 0u);
  EXPECT_FALSE(fs::exists(game.writableRoot() / "build")) << "nothing of it in the player's folder";

  mark = game.mark();
  game.press(XK_F3);
  ASSERT_TRUE(game.waitForAfter(mark, "archive 'build/demo_garden.qs' loaded.")) << game.output();
  // The game goes on: the next save comes from its next frames.
  mark = game.mark();
  game.press(XK_F2);
  ASSERT_TRUE(game.waitForAfter(mark, SAVED)) << game.output();

  {
    std::ofstream damaged(quickSave, std::ios::binary | std::ios::trunc);
    damaged << "velm" << std::string(size_t(size) / 2, '\x7f');
  }
  mark = game.mark();
  game.press(XK_F3);
  ASSERT_TRUE(game.waitForAfter(mark, "WARNING: the quick save 'build/demo_garden.qs' is damaged (")) << game.output();
  EXPECT_NE(game.output().find("): skipped.", mark), std::string::npos) << game.output();
  mark = game.mark();
  game.press(XK_F2);
  ASSERT_TRUE(game.waitForAfter(mark, SAVED)) << game.output();
  EXPECT_EQ(fs::file_size(quickSave), size) << "written whole again from the state the game went on with";
  game.press(XK_q);
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  fs::remove(quickSave);
}
