// The HUD garden as a player sees it: from the start, the screen shows the minigames' and rides' HUD items at
// work, each in its own place of the 640 x 480 window: the score counter's panel, the speedometer's dial, swinging
// pointer and odometer, the filling two-part bar, the screen counter's seconds, the music box's notes, the cooking
// game's symbols, the gun cursor in the middle (at any window size) and the icon that flies from the hero's start to
// the plain item.
// Walking forward from the start, the hero steps on the chapter pad, which enters the second chapter.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_hud";

struct Region {
  int x0, y0, x1, y1;
};
using Colour = std::function<bool(int r, int g, int b)>;

size_t countIn(const Picture& p, const Region& a, const Colour& colour) {
  size_t n = 0;
  for (int y = a.y0; y < a.y1 && y < p.height; ++y)
    for (int x = a.x0; x < a.x1 && x < p.width; ++x) n += colour(p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2]);
  return n;
}

// The gun cursor's cross.
bool magenta(int r, int g, int b) { return r > 200 && g < 80 && b > 200; }
constexpr size_t MIN_CROSS_PIXELS = 100;

// Each item: where it is, the colour that shows it, how many pixels of it at least, and whether that count moves
// from one picture to the next (a pointer that swings, a bar that fills, digits that count, symbols that scroll).
struct Item {
  const char* what;
  Region region;
  Colour colour;
  size_t least;
  bool moves;
};
const Item ITEMS[] = {
    {"score counter's panel", {480, 20, 640, 110}, [](int r, int g, int b) { return r > 200 && g > 150 && b < 90; },
     200, false},
    {"speedometer's dial", {460, 150, 640, 330}, [](int r, int g, int b) { return r > 220 && g > 220 && b > 200; },
     3000, false},
    {"speedometer's pointer", {460, 150, 640, 330}, [](int r, int g, int b) { return r > 180 && g < 70 && b < 70; },
     30, true},
    // The fill takes the current colour (darkened here by what was drawn before it).
    // The odometer's first digit, in black on the dial left of the hub.
    {"speedometer's odometer", {495, 232, 525, 254}, [](int r, int g, int b) { return r < 60 && g < 60 && b < 60; },
     8, false},
    {"two-part bar's fill", {270, 20, 470, 60}, [](int r, int g, int b) { return g > r + 15 && g > b + 5; }, 50,
     true},
    {"screen counter's seconds", {20, 140, 120, 210}, [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; },
     20, true},
    {"music box's notes", {140, 400, 640, 470}, [](int r, int g, int b) { return r > 190 && g < 100 && b < 100; },
     100, true},
    {"cooking bar's symbols", {0, 310, 640, 380}, [](int r, int g, int b) { return r > 200 && g < 160 && b < 80; },
     100, true},
    // The red-to-green ramp of the extended bar, the top left, filling into its framed extension.
    {"extended bar's fill", {40, 70, 320, 112}, [](int r, int g, int b) { return r + g > 150 && b < 80; }, 50, true},
    {"gun cursor", {280, 200, 360, 280}, magenta, MIN_CROSS_PIXELS, false},
};

// The flying icon, the hero's dark figure, crosses the sky above the start on its way to the plain item.
constexpr Region FLIGHT = {240, 90, 400, 215};
bool dark(int r, int g, int b) { return r < 70 && g < 60 && b < 60; }
constexpr size_t MIN_ICON_PIXELS = 300;
}  // namespace

using DemoHud = PlayTest;

TEST_F(DemoHud, EveryItemIsOnScreenAndAtWork) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "HudItems: on screen"));
  const auto shows = [](const Picture& p, const Item& item) {
    return countIn(p, item.region, item.colour) >= item.least;
  };
  // The pixels of the item's colour in one picture and not in the other, or the other way round.
  const auto changed = [](const Picture& first, const Picture& second, const Item& item) {
    size_t n = 0;
    const Region& r = item.region;
    for (int y = r.y0; y < r.y1 && y < first.height && y < second.height; ++y)
      for (int x = r.x0; x < r.x1 && x < first.width && x < second.width; ++x) {
        const uint8_t *p = first.at(x, y), *q = second.at(x, y);
        n += item.colour(p[0], p[1], p[2]) != item.colour(q[0], q[1], q[2]);
      }
    return n;
  };
  // The items fade in: a first picture once every one shows, then pictures until each that moves has moved.
  Picture first;
  waitUntil([&] {
    first = game.capture();
    return std::all_of(std::begin(ITEMS), std::end(ITEMS), [&](const Item& item) { return shows(first, item); });
  });
  std::vector<const Item*> still;
  for (const Item& item : ITEMS)
    if (item.moves) still.push_back(&item);
  Picture second;
  waitUntil([&] {
    second = game.capture();
    std::erase_if(still, [&](const Item* item) { return changed(first, second, *item) > item->least / 4; });
    return still.empty();
  });
  for (const Item& item : ITEMS) {
    EXPECT_TRUE(shows(first, item)) << item.what << first.save(game.home() / "hud.ppm");
    EXPECT_TRUE(shows(second, item)) << item.what;
  }
  for (const Item* item : still) ADD_FAILURE() << item->what << " stands still";
  EXPECT_TRUE(game.waitFor("HudItems: notes burst at the accept point")) << game.output();
  EXPECT_TRUE(game.waitFor("HudItems: the cooking bar eats a symbol")) << game.output();

  ASSERT_TRUE(game.waitFor("HudItems: a power-up icon flies to the plain item")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return countIn(game.capture(), FLIGHT, dark) > MIN_ICON_PIXELS; },
                        std::chrono::seconds(2)))
      << "no icon flies";
  EXPECT_TRUE(game.waitFor("HudItems: the score passes five digits")) << game.output();
  EXPECT_TRUE(game.running());
}

TEST_F(DemoHud, TheChapterPadAheadEntersTheSecondChapterWhoseOpeningLevelStarts) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "HudItems: on screen"));
  game.hold(XK_Up, true);
  const bool stepped = game.waitFor("ChapterPad: entering chapter 2", 1, std::chrono::seconds(30));
  game.hold(XK_Up, false);
  ASSERT_TRUE(stepped) << game.output();
  ASSERT_TRUE(game.waitFor("theGame.enterChapter( chapter0B=1 )")) << game.output();
  // The second chapter opens at the well.
  const size_t entered = game.output().size();
  EXPECT_TRUE(game.waitForAfter(entered, "*** [\"The well\"]:")) << game.output();
  EXPECT_TRUE(game.running());
}

using GunCursor = SizedPlayTest;

// At each window size the gun cursor's cross stands in the middle of the window, not in its top left corner.
TEST_P(GunCursor, ItsCrossStandsInTheMiddleOfTheWindow) {
  constexpr int HALF = 40;
  const WindowSize size = GetParam();
  ASSERT_TRUE(startReady(game, size.options({LEVEL}), "HudItems: on screen"));
  const Region middle{size.width / 2 - HALF, size.height / 2 - HALF, size.width / 2 + HALF, size.height / 2 + HALF};
  Picture p;
  EXPECT_TRUE(waitUntil([&] {
    p = game.capture();
    return countIn(p, middle, magenta) >= MIN_CROSS_PIXELS;
  }, WAIT_LIMIT)) << p.save(game.home() / "hud.ppm");
  EXPECT_LT(countIn(p, Region{0, 0, 2 * HALF, 2 * HALF}, magenta), MIN_CROSS_PIXELS) << "nor in the top left corner";
}

INSTANTIATE_TEST_SUITE_P(Sizes, GunCursor, testing::ValuesIn(WINDOW_SIZES));
