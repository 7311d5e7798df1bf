// The game shell in the garden as a player meets it: the checkpoint pad behind the start becomes the level's active
// checkpoint, which a restart starts from; the post behind it shows the intro movie, after which a START still held
// from skipping it does not open the pause menu.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>

#include "SceneDump.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_garden";
constexpr auto WALK_LIMIT = std::chrono::seconds(30);
// The frames a held START is given to open the menu: a menu opened on the first of them would show by the last.
constexpr int HELD_FRAMES = 60;
constexpr int FRESH_PRESSES = 4;
constexpr double CHECKPOINT[2] = {-200, -220};
// A hero placed at the checkpoint stands on it; one walked away is further than this.
constexpr double AT_CHECKPOINT = 40;
constexpr double AWAY = 150;
constexpr const char* HERO = "$hero";

double fromCheckpoint(const Placement& p) { return std::hypot(p.pos[0] - CHECKPOINT[0], p.pos[1] - CHECKPOINT[1]); }

// The yellow of the pause menu's title and rows, in the screen's upper middle, above the level's own yellow boxes.
size_t yellowPixels(const Picture& p) {
  size_t n = 0;
  for (int y = 0; y < p.height / 2; ++y)
    for (int x = p.width / 4; x < p.width * 3 / 4; ++x) {
      const uint8_t* c = p.at(x, y);
      n += c[0] > 200 && c[1] > 180 && c[2] < 100;
    }
  return n;
}
}  // namespace

using GardenShell = PlayTest;

TEST_F(GardenShell, TheCheckpointBehindTheStartIsCommittedAndARestartStartsThere) {
  ASSERT_TRUE(startReady(game, {"-edx", LEVEL}, "Starter: run "));
  {
    HeldKeys back(display, game.window(), {XK_Down});
    ASSERT_TRUE(game.waitFor("--------------------.commit: 'checkpoint1'.-----", 1, WALK_LIMIT)) << game.output();
  }
  ASSERT_TRUE(game.waitFor("Checkpoint: active")) << game.output();
  // Short strides ahead, each followed by a look: a held key on a busy machine would walk the hero on to the
  // level's goal, which ends the level, before the look comes.
  auto committed = dumpPlacements(game);
  ASSERT_TRUE(committed.count(HERO)) << game.output();
  Placement checkpoint = committed[HERO];
  checkpoint.pos[0] = CHECKPOINT[0];
  checkpoint.pos[1] = CHECKPOINT[1];
  auto away = pressUntilMoved(game, XK_Up, HERO, checkpoint, AWAY, std::chrono::seconds(1), WALK_LIMIT);
  ASSERT_TRUE(away.count(HERO) && fromCheckpoint(away[HERO]) > AWAY) << "the hero walks away from the checkpoint: " << (away.count(HERO) ? fromCheckpoint(away[HERO]) : -1);
  const size_t mark = game.mark();
  game.press('e', TYPING_HOLD);
  ASSERT_TRUE(game.waitForAfter(mark, ".restart.")) << game.output().substr(mark);
  // The restart takes some frames: the scene is printed until it holds the hero again.
  std::map<std::string, Placement> now;
  ASSERT_TRUE(waitUntil([&] {
    now = dumpPlacements(game);
    return now.count(HERO) > 0;
  })) << game.output().substr(mark);
  EXPECT_LT(fromCheckpoint(now[HERO]), AT_CHECKPOINT) << now[HERO].pos[0] << ", " << now[HERO].pos[1];
}

TEST_F(GardenShell, ThePostBehindTheStartShowsTheIntroAndAHeldStartOpensNoMenu) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "Starter: run "));
  const size_t playing = yellowPixels(game.capture());
  {
    HeldKeys back(display, game.window(), {XK_Down});
    ASSERT_TRUE(game.waitFor("MoviePost: the intro movie", 1, WALK_LIMIT)) << game.output();
  }
  {
    // Escape is START: it skips the movie and is still held when the level plays on.
    HeldKeys start(display, game.window(), {XK_Escape});
    ASSERT_TRUE(game.waitFor("MoviePost: movie over")) << game.output();
    for (int frame = 0; frame < HELD_FRAMES; ++frame) ASSERT_TRUE(game.waitForNewFrame()) << "the level plays on";
    EXPECT_LT(yellowPixels(game.capture()), playing + 1000) << "the held START opened the menu";
  }
  // Once the game has seen START released a press opens the menu; a press may come before that frame.
  bool opened = false;
  for (int i = 0; i < FRESH_PRESSES && !opened; ++i) {
    game.press(XK_Escape);
    opened = waitUntil([&] { return yellowPixels(game.capture()) > playing + 1000; }, std::chrono::seconds(5));
  }
  EXPECT_TRUE(opened) << "a fresh START opens the pause menu";
}
