#pragma once
// The title as a player reaches it: the pointer over its 2D screens (448 units high, as wide as the window's aspect
// makes them), the world map's places (its film strip at the right, the board's buttons, a level started from the
// map), a menu page that has stopped sliding, and the walk to the garden's goal.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>

#include "PlayGame.h"

namespace play {
constexpr auto MAP_SETTLE = std::chrono::milliseconds(250);
constexpr double VIRTUAL_HEIGHT = 448;
// The world map's film strips stand this far left of the screen's right edge; tiles are 128 units square.
constexpr double STRIP_MARGIN = 160;
constexpr double TILE = 128;
// The strip's scroll arrow covers its lowest 64 units.
constexpr double ARROW = 64;
// The map's buttons: play at (266, 285) and play chapter at (290, 285), 128 × 64.
constexpr double PLAY_X = 266 + 64, PLAY_CHAPTER_X = 290 + 64, BUTTON_Y = 285 + 32;

class MapPointer {
 public:
  MapPointer(const PrivateDisplay& display, const Game& game) : m_display(display), m_game(game) {}
  double screenWidth() const { return VIRTUAL_HEIGHT * size().first / size().second; }
  // The centre of the strip's tile in the given row from the top.
  double stripX() const { return screenWidth() - STRIP_MARGIN + TILE / 2; }
  double rowY(int row) const { return TILE * (row + 0.5); }
  void moveTo(double vx, double vy) const {
    Display* d = m_display.display();
    const auto [w, h] = size();
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d, m_game.window(), DefaultRootWindow(d), int(vx / screenWidth() * w),
                          int(vy / VIRTUAL_HEIGHT * h), &rx, &ry, &child);
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(MAP_SETTLE);
  }
  void click(double vx, double vy) const {
    moveTo(vx, vy);
    Display* d = m_display.display();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(MAP_SETTLE);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(MAP_SETTLE);
  }
  // Clicks the place again until the game says the text after the mark.
  bool clickUntil(const Game& game, double vx, double vy, size_t mark, const std::string& text) const {
    return waitUntil([&] {
      click(vx, vy);
      return game.output().find(text, mark) != std::string::npos;
    });
  }
  // Scrolls the strip down one tile to the given top tile: its arrow is clicked until the strip says it scrolled
  // (the arrow takes a click once it has faded in under the pointer and the last scroll is over).
  bool scrollDownTo(const Game& game, int top) const {
    return clickUntil(game, stripX(), VIRTUAL_HEIGHT - ARROW / 2, game.mark(),
                      "eFilmStrip: scrolled to " + std::to_string(top) + "\n");
  }
  // Clicks the strip's tile in the given row until the game says the text after the mark; first the pointer goes
  // there and waits for the down arrow to fade (a click while it shows would scroll the strip instead).
  bool clickTileUntil(const Game& game, int row, size_t mark, const std::string& text) const {
    moveTo(stripX(), rowY(row));
    const auto arrowHidden = [&] {
      const std::string out = game.output();
      const size_t shown = out.rfind("eFilmStrip: down arrow shown");
      const size_t hidden = out.rfind("eFilmStrip: down arrow hidden");
      return shown == std::string::npos || (hidden != std::string::npos && hidden > shown);
    };
    return waitUntil(arrowHidden) && clickUntil(game, stripX(), rowY(row), mark, text);
  }
  // Clicks along the row from the right edge leftwards until the game says the text.
  bool sweepClick(Game& game, double y, const std::string& text) const {
    const size_t mark = game.mark();
    for (double x = screenWidth() - 8; x > 0; x -= 12) {
      click(x, y);
      if (game.output().find(text, mark) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::pair<double, double> size() const {
    XWindowAttributes a;
    XGetWindowAttributes(m_display.display(), m_game.window(), &a);
    return {double(a.width), double(a.height)};
  }
  const PrivateDisplay& m_display;
  const Game& m_game;
};

// A menu page slides in and takes no key until it stands: its yellow text the same in two pictures some frames
// apart (at least `textPixels` of it), however long a busy machine takes to slide it.
constexpr auto STANDING_FOR = std::chrono::milliseconds(700);
constexpr auto STAND_LIMIT = std::chrono::seconds(30);
constexpr size_t MENU_TEXT_PIXELS = 1000;
// A menu's quit page (leave the level or the arena) holds two short rows: less text than a full page.
constexpr size_t QUIT_PAGE_TEXT_PIXELS = 400;
inline size_t menuTextPixels(const Picture& p) {
  return p.count([](const uint8_t* c) { return c[0] > 200 && c[1] > 180 && c[2] < 100; });
}
inline bool menuStands(Game& game, size_t textPixels = MENU_TEXT_PIXELS) {
  size_t last = 0;
  return waitUntil([&] {
    std::this_thread::sleep_for(STANDING_FOR);
    const size_t now = menuTextPixels(game.capture());
    const bool still = now > textPixels && now == last;
    last = now;
    return still;
  }, STAND_LIMIT);
}

// From the map's chapters: the first world's tile, clicked until the map takes it, then its play-chapter button
// and play on the level it highlights (both under the one place), clicked until the map tells the level chosen.
inline bool playFirstWorldsLevel(const MapPointer& pointer, const Game& game) {
  const size_t mark = game.mark();
  return pointer.clickUntil(game, pointer.stripX(), pointer.rowY(1), mark, "eWorldMap::select: chapter 1") &&
         pointer.clickUntil(game, PLAY_X, BUTTON_Y, mark, "WorldMap: level");
}

// Walks the hero ahead, down the garden to the goal flag south of its start.
inline bool walkToTheGoal(const PrivateDisplay& display, Game& game, size_t mark) {
  game.press(XK_Up, std::chrono::milliseconds(50));
  display.hold(XK_Up, true);
  const bool reached = game.waitForAfter(mark, "LevelGoal: reached");
  display.hold(XK_Up, false);
  return reached;
}
}  // namespace play
