// The harness itself against the built game: its window on a display of the test's own shows the lit demo level,
// and a key sent through XTest reaches the game.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "PlayGame.h"

using namespace play;

using PlayHarness = PlayTest;

TEST_F(PlayHarness, TheGameOnItsOwnDisplayShowsTheLevelAndTakesKeys) {
  ASSERT_TRUE(startReady(game, {"demo_garden"}, "Starter: landed"));
  const Picture picture = game.capture();
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_GE(picture.distinctColours(), 16u);

  // Escape opens the pause menu, its title and rows in yellow over the dimmed level, in the screen's upper middle,
  // above the level's own yellow boxes.
  auto yellowPixels = [](const Picture& p) {
    size_t n = 0;
    for (int y = 0; y < p.height / 2; ++y)
      for (int x = p.width / 4; x < p.width * 3 / 4; ++x)
        n += p.at(x, y)[0] > 200 && p.at(x, y)[1] > 180 && p.at(x, y)[2] < 100;
    return n;
  };
  const size_t before = yellowPixels(picture);
  game.press(XK_Escape);
  ASSERT_TRUE(waitUntil([&] { return yellowPixels(game.capture()) > before + 1000; }, std::chrono::seconds(10)));
  EXPECT_TRUE(game.running());
}

