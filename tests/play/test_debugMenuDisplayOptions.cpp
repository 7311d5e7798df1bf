// The Display Options window of the developer mode: F11 opens it beside the game, a click on "Actors" takes the
// actors out of the picture and a second click brings them back; Escape closes it and F11 opens it again.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <thread>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_gadgets";
constexpr const char* WINDOW_TITLE = "Display Options";
// The centre of the window's first row, "Actors", in its pixels.
constexpr int ACTORS_ROW_X = 20, ACTORS_ROW_Y = 19;
// The window takes the mask's state half a second after it opens.
constexpr auto BOXES_SYNCED = std::chrono::milliseconds(900);
// The gadget garden's actors stand on the lawn in the middle of the 640 x 480 picture: the hero and the areas'
// upright markers, drawn over the lawn and the sky where the flat pads are not.
constexpr int AREA_LEFT = 120, AREA_TOP = 120, AREA_RIGHT = 520, AREA_BOTTOM = 400;
// The markers cover far more than the camera's shake moves.
constexpr size_t MIN_ACTOR_PIXELS = 3000;

// Pixels of the area that are neither lawn nor sky.
size_t objectPixels(const Picture& p) {
  size_t n = 0;
  for (int y = AREA_TOP; y < AREA_BOTTOM && y < p.height; ++y)
    for (int x = AREA_LEFT; x < AREA_RIGHT && x < p.width; ++x) {
      const int r = p.at(x, y)[0], g = p.at(x, y)[1], b = p.at(x, y)[2];
      const bool lawn = g > r + 20 && g > b + 10, sky = b > r + 30 && b >= g;
      n += !lawn && !sky;
    }
  return n;
}
}  // namespace

TEST(DisplayOptions, TheActorsRowTakesTheActorsOutOfThePictureAndBack) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({"-debugmenu", LEVEL}));
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("Stopwatch: counting down")) << game.output();
  Picture shown;
  ASSERT_TRUE(waitUntil(
      [&] {
        shown = game.capture();
        return objectPixels(shown) > MIN_ACTOR_PIXELS;
      },
      std::chrono::seconds(20)))
      << "the garden's markers are drawn";

  game.press(XK_F11);
  ASSERT_TRUE(display.waitForWindow(WINDOW_TITLE, std::chrono::seconds(10))) << game.output();
  const Window options = display.findWindow(WINDOW_TITLE);
  std::this_thread::sleep_for(BOXES_SYNCED);
  display.pointTo(options, ACTORS_ROW_X, ACTORS_ROW_Y);
  display.click(options, 1);
  Picture hidden;
  EXPECT_TRUE(waitUntil(
      [&] {
        hidden = game.capture();
        return objectPixels(hidden) + MIN_ACTOR_PIXELS < objectPixels(shown);
      },
      std::chrono::seconds(10)))
      << "unticking Actors leaves the actors drawn: " << objectPixels(shown) << " " << objectPixels(hidden);

  display.click(options, 1);
  EXPECT_TRUE(waitUntil([&] { return objectPixels(game.capture()) > objectPixels(hidden) + MIN_ACTOR_PIXELS; },
                        std::chrono::seconds(10)))
      << "ticking Actors again leaves them out";

  display.press(options, XK_Escape);
  EXPECT_TRUE(waitUntil([&] { return display.findWindow(WINDOW_TITLE) == 0; }, std::chrono::seconds(10)));
  game.press(XK_F11);
  EXPECT_TRUE(display.waitForWindow(WINDOW_TITLE, std::chrono::seconds(10))) << "the window opens again";
  EXPECT_TRUE(game.running()) << game.output();
}
