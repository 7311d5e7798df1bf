// The game shell in the garden as a player meets it: the post behind the start shows the intro movie, after which
// a START still held from skipping it does not open the pause menu.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <thread>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_garden";
constexpr auto WALK_LIMIT = std::chrono::seconds(30);
constexpr auto HELD_AFTER = std::chrono::seconds(2);
constexpr int FRESH_PRESSES = 4;

size_t yellowPixels(const Picture& p) {
  size_t n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = p.at(x, y);
      n += c[0] > 200 && c[1] > 180 && c[2] < 100;
    }
  return n;
}
}  // namespace

TEST(GardenShell, ThePostBehindTheStartShowsTheIntroAndAHeldStartOpensNoMenu) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("Starter: run ")) << game.output();
  const size_t playing = yellowPixels(game.capture());
  {
    HeldKeys back(display, game.window(), {XK_Down});
    ASSERT_TRUE(game.waitFor("MoviePost: the intro movie", 1, WALK_LIMIT)) << game.output();
  }
  {
    // Escape is START: it skips the movie and is still held when the level plays on.
    HeldKeys start(display, game.window(), {XK_Escape});
    ASSERT_TRUE(game.waitFor("MoviePost: movie over")) << game.output();
    std::this_thread::sleep_for(HELD_AFTER);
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
