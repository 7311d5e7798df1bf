// The Display Options window of the developer mode: F11 opens it beside the game, a click on "Actors" takes the
// actors out of the picture and a second click brings them back, "Proxies" reaches the scene dump; Escape closes it
// and F11 opens it again. The rows of the portal walk outline the doorway of the two-room level and print the cell
// behind it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <utility>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_gadgets";
constexpr const char* WINDOW_TITLE = "Display Options";
// The centre of the window's first row, "Actors", in its pixels.
constexpr int ACTORS_ROW_X = 20, ACTORS_ROW_Y = 19, PROXIES_ROW_Y = 63;
constexpr const char* SKIP_PROXIES = " skipProxies";
// The window takes the mask's state a while after it opens, and a click's a while after the click.
constexpr const char* BOXES_SYNCED = "Display Options: boxes synced";
constexpr const char* CLICK_APPLIED = "Display Options: row ";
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

using DisplayOptions = PlayTest;

TEST_F(DisplayOptions, TheActorsRowTakesTheActorsOutOfThePictureAndTheProxiesRowOutOfTheDump) {
  ASSERT_TRUE(startReady(game, {"-debugmenu", LEVEL}, "Stopwatch: counting down"));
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
  ASSERT_TRUE(game.waitFor(BOXES_SYNCED)) << game.output();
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

  // Unticking "Proxies" makes the scene dump ("j") stop at the proxies.
  const fs::path dump = game.writableRoot() / "scene_dump.esd";
  const auto optionsLine = [&] {
    const std::string text = fs::exists(dump) ? readFile(dump) : "";
    const size_t at = text.find("options:");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  game.press(XK_j);
  ASSERT_TRUE(waitUntil([&] { return !optionsLine().empty(); })) << game.output();
  EXPECT_EQ(optionsLine().find(SKIP_PROXIES), std::string::npos) << optionsLine();
  fs::remove(dump);
  const size_t clicked = game.mark();
  display.pointTo(options, ACTORS_ROW_X, PROXIES_ROW_Y);
  display.click(options, 1);
  ASSERT_TRUE(game.waitForAfter(clicked, CLICK_APPLIED)) << game.output();
  game.press(XK_j);
  ASSERT_TRUE(waitUntil([&] { return !optionsLine().empty(); })) << game.output();
  EXPECT_NE(optionsLine().find(SKIP_PROXIES), std::string::npos) << optionsLine();

  display.press(options, XK_Escape);
  EXPECT_TRUE(waitUntil([&] { return display.findWindow(WINDOW_TITLE) == 0; }, std::chrono::seconds(10)));
  game.press(XK_F11);
  EXPECT_TRUE(display.waitForWindow(WINDOW_TITLE, std::chrono::seconds(10))) << "the window opens again";
  game.press(XK_Escape);
  EXPECT_TRUE(waitUntil([&] { return display.findWindow(WINDOW_TITLE) == 0; }, std::chrono::seconds(10)))
      << "Escape in the game's window closes it too";
  EXPECT_TRUE(game.running()) << game.output();
}

namespace {
constexpr int VIS_2D_VIEW_ROW_Y = 239, VIS_2D_PORTAL_ROW_Y = 261;
constexpr auto TURN = std::chrono::seconds(15);
constexpr size_t MIN_OUTLINE_PIXELS = 50;

// The walk's outlines: the clipped doorway in green, the screen rectangle it leaves open in yellow.
size_t outlinePixels(const Picture& p) {
  size_t n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = p.at(x, y);
      const bool green = c[0] < 80 && c[1] > 230 && c[2] < 80, yellow = c[0] > 230 && c[1] > 200 && c[2] < 60;
      n += green || yellow;
    }
  return n;
}
}  // namespace

TEST_F(DisplayOptions, TheWalkRowsOutlineTheDoorwayAndPrintTheCellBehindIt) {
  ASSERT_TRUE(startReady(game, {"-debugmenu", "demo_vis"}, "Orvalind: ready"));
  game.press(XK_F11);
  ASSERT_TRUE(display.waitForWindow(WINDOW_TITLE, std::chrono::seconds(10))) << game.output();
  const Window options = display.findWindow(WINDOW_TITLE);
  ASSERT_TRUE(game.waitFor(BOXES_SYNCED)) << game.output();
  for (int y : {VIS_2D_VIEW_ROW_Y, VIS_2D_PORTAL_ROW_Y}) {
    display.pointTo(options, ACTORS_ROW_X, y);
    display.click(options, 1);
  }
  // The hero turns until the doorway comes into view and its outlines are drawn.
  const size_t mark = game.mark();
  game.hold(XK_Left, true);
  const bool entered = game.waitForAfter(mark, "vis2DView: cell", TURN);
  const bool outlined = entered && waitUntil([&] { return outlinePixels(game.capture()) > MIN_OUTLINE_PIXELS; }, TURN);
  game.hold(XK_Left, false);
  ASSERT_TRUE(entered) << game.output();
  EXPECT_TRUE(game.says("through portal 0;")) << game.output();
  EXPECT_TRUE(outlined) << "the doorway's outlines are drawn";
}

namespace {
// The pointer's place in the window's pixels.
std::pair<int, int> pointerIn(Display* d, Window w) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = -1, y = -1;
  unsigned mask = 0;
  XQueryPointer(d, w, &root, &child, &rootX, &rootY, &x, &y, &mask);
  return {x, y};
}

// Whether another client holds the pointer: the test's own grab is refused then.
bool pointerHeldByOthers(Display* d) {
  const int result = XGrabPointer(d, DefaultRootWindow(d), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                  CurrentTime);
  if (result == GrabSuccess) XUngrabPointer(d, CurrentTime);
  XSync(d, False);
  return result != GrabSuccess;
}

constexpr int OFF_CENTRE = 100;
constexpr auto WATCHED_FOR = std::chrono::seconds(3);
}  // namespace

// The game holds the pointer in the middle of its window; while the tool window is open, it lets go, so that the
// window's rows can be clicked even with the game's window focused, and takes it again once the window is closed.
TEST_F(DisplayOptions, WhileTheWindowIsOpenTheGameLeavesThePointerAlone) {
  ASSERT_TRUE(startReady(game, {"-debugmenu", LEVEL}, "Stopwatch: counting down"));
  Display* d = display.display();
  const Picture size = game.capture();
  const std::pair<int, int> middle{size.width / 2, size.height / 2};
  display.focus(game.window());
  game.pointTo(OFF_CENTRE, OFF_CENTRE);
  EXPECT_TRUE(waitUntil([&] { return pointerIn(d, game.window()) == middle; })) << "the game takes the pointer";
  EXPECT_TRUE(pointerHeldByOthers(d));

  game.press(XK_F11);
  ASSERT_TRUE(display.waitForWindow(WINDOW_TITLE, std::chrono::seconds(10))) << game.output();
  display.focus(game.window());
  EXPECT_TRUE(waitUntil([&] { return !pointerHeldByOthers(d); })) << "the game lets the pointer go";
  game.pointTo(OFF_CENTRE, OFF_CENTRE);
  const auto start = Clock::now();
  bool stayed = true;
  while (stayed && Clock::now() - start < WATCHED_FOR) stayed = pointerIn(d, game.window()) == std::make_pair(OFF_CENTRE, OFF_CENTRE);
  EXPECT_TRUE(stayed) << "the pointer stays where it was put";

  game.press(XK_Escape);
  EXPECT_TRUE(waitUntil([&] { return display.findWindow(WINDOW_TITLE) == 0; })) << "Escape closes the window";
  display.focus(game.window());
  game.pointTo(OFF_CENTRE, OFF_CENTRE);
  EXPECT_TRUE(waitUntil([&] { return pointerIn(d, game.window()) == middle; })) << "the game takes the pointer back";
}
