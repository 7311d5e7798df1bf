// The gadget garden as a player sees it: the areas by the start show their effects on their own (the hopping post,
// the camera shake, the red wash over the screen, the countdown on the HUD), and walking off the start reaches the
// pads that react to the hero (the rumble pad, the cinema curtains, the group post, a gem that flies to the hero).
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <thread>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_gadgets";
constexpr auto WALK = std::chrono::seconds(4);

double redExcess(const Picture& p) {
  double mean[3];
  p.mean(mean);
  return mean[0] - (mean[1] + mean[2]) / 2;
}

// The rows at the top of the window that are nearly black, as the cinema curtains leave them.
int blackTopRows(const Picture& p) {
  int rows = 0;
  for (int y = 0; y < p.height; ++y, ++rows)
    for (int x = 0; x < p.width; x += 8)
      if (p.at(x, y)[0] + p.at(x, y)[1] + p.at(x, y)[2] > 60) return rows;
  return rows;
}
}  // namespace

TEST(GadgetGarden, TheAreasShowTheirGadgetsAndThePadsAnswerTheHero) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("Stopwatch: counting down")) << game.output();

  // The values post hops, counted by its gadgets.
  EXPECT_TRUE(game.waitFor("Values: hop 3 height")) << game.output();
  // The earthquake stone shakes the camera.
  EXPECT_TRUE(game.waitFor("Shaker: shake")) << game.output();
  // The red lamp washes the whole screen red, and the wash goes again.
  const double before = redExcess(game.capture());
  ASSERT_TRUE(game.waitFor("Wash: red")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return redExcess(game.capture()) > before + 60; }, std::chrono::seconds(5)));
  ASSERT_TRUE(game.waitFor("Wash: clear")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return redExcess(game.capture()) < before + 20; }, std::chrono::seconds(5)));

  // Forward from the start: the cinema gate lowers the curtains, then the gem ahead flies to the hero.
  game.hold(XK_Up, true);
  const bool curtains = game.waitFor("Curtains: down", 1, WALK);
  const Picture framed = game.capture();
  const bool gem = game.waitFor("MagnetGem: flying to the hero", 1, WALK);
  game.hold(XK_Up, false);
  EXPECT_TRUE(curtains) << game.output();
  EXPECT_TRUE(gem) << game.output();
  EXPECT_TRUE(game.waitFor("MagnetGem: reached the hero")) << game.output();
  if (curtains) EXPECT_GT(blackTopRows(framed), 10) << "no curtain at the top of the picture";
  EXPECT_TRUE(game.waitFor("Curtains: up")) << game.output();
  EXPECT_TRUE(game.running());
}
