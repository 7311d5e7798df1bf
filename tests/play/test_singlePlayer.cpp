// The single-player game as a player takes it: a new profile named on the on-screen keyboard is saved where the
// README says and leads to the world map, where the garden starts; the next run loads the profile back with its
// settings and its map; the pause menu's rows; the quit key and the developer keys; the chat line only in a network
// game.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PlayGame.h"
#include "TitleScreens.h"

using namespace play;

namespace {
constexpr const char* FRONT_END = "demo_menu";
constexpr const char* GARDEN = "demo_garden";
constexpr const char* PROFILE = "ORVA";
constexpr const char* SAVE_FILE = "savegames/savegame0.PammaroSaved";
constexpr const char* SAVE_MAGIC = "esg.v2\n\r";
constexpr size_t SAVE_NAME_OFFSET = 8;
// The keyboard's keys in order, ten to a row.
constexpr const char* KEYBOARD_KEYS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!-:";
constexpr int KEYS_PER_ROW = 10;
constexpr size_t LETTER_KEYS = 36;
// Where the keyboard's rows and its word keys lie in a 640 × 480 window.
constexpr int KEYS_TOP = 170, KEYS_BOTTOM = 370, KEYS_LEFT = 128;
constexpr int WORD_KEYS_TOP = 375, WORD_KEYS_BOTTOM = 415;
constexpr size_t MIN_GLYPH_PIXELS = 20;
constexpr int ROW_GAP = 15, SAME_KEY = 8;
constexpr auto FRAMES = std::chrono::milliseconds(250);
// A page change animates for half a second and takes no keys before its end, which the menu prints.
constexpr const char* PAGE_SHOWN = "eMenu: page shown";

// The line a level start ends with: "TIMEINFO: " and the name right-aligned in 30 columns.
std::string timeInfo(const char* level) {
  return "TIMEINFO: " + std::string(30 - strlen(level), ' ') + level + ":";
}

bool isWhite(const uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
bool isMagenta(const uint8_t* p) { return p[0] > 200 && p[1] < 80 && p[2] > 200; }

size_t countPixels(const Picture& p, bool (*test)(const uint8_t*), int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = p.width;
  if (y1 < 0) y1 = p.height;
  size_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(p.at(x, y));
  return n;
}

bool isYellow(const uint8_t* c) { return c[0] > 200 && c[1] > 180 && c[2] < 100; }

size_t yellowPixels(const Picture& p) { return countPixels(p, isYellow); }

// The yellow pixels of a picture that were not yellow in the level's own picture: the pause menu's text over it, in
// the screen's upper middle (a talking head's subtitles run below it).
size_t newYellowPixels(const Picture& level, const Picture& p) {
  if (p.width != level.width || p.height != level.height) return yellowPixels(p);
  size_t n = 0;
  for (int y = 0; y < p.height / 2; ++y)
    for (int x = p.width / 4; x < p.width * 3 / 4; ++x) n += isYellow(p.at(x, y)) && !isYellow(level.at(x, y));
  return n;
}

// The options page's volume rows: in each row of pixels that shows a bar's orange, the label's yellow ends this far
// left of the bar at least (the bar's frame alone is narrower).
constexpr int LABEL_GAP = 16;
bool isBarOrange(const uint8_t* c) { return c[0] > 230 && c[1] > 110 && c[1] < 190 && c[2] < 60; }
// The number of pixel rows with a bar, and whether each one's label ends clear of it.
std::pair<int, bool> labelsClearOfBars(const Picture& p) {
  int rows = 0;
  bool clear = true;
  for (int y = 0; y < p.height; ++y) {
    int bar = -1;
    for (int x = 0; x < p.width && bar < 0; ++x)
      if (isBarOrange(p.at(x, y))) bar = x;
    if (bar < 0) continue;
    ++rows;
    for (int x = bar - LABEL_GAP; x < bar; ++x)
      if (x >= 0 && isYellow(p.at(x, y))) clear = false;
  }
  return {rows, clear};
}

// A glyph drawn in white: its box.
struct Glyph {
  int x0, y0, x1, y1;
  int cx() const { return (x0 + x1) / 2; }
  int cy() const { return (y0 + y1) / 2; }
};

// The white glyphs of a part of the window larger than a snowflake, each as one box (glyphs of two strokes merged).
std::vector<Glyph> whiteGlyphs(const Picture& p, int x0, int y0, int x1, int y1) {
  std::vector<uint8_t> seen(size_t(p.width) * size_t(p.height), 0);
  std::vector<Glyph> found;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (seen[size_t(y) * p.width + x] || !isWhite(p.at(x, y))) continue;
      Glyph g{x, y, x, y};
      size_t n = 0;
      std::vector<std::pair<int, int>> todo = {{x, y}};
      seen[size_t(y) * p.width + x] = 1;
      while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        ++n;
        g = Glyph{std::min(g.x0, px), std::min(g.y0, py), std::max(g.x1, px), std::max(g.y1, py)};
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int qx = px + dx, qy = py + dy;
          if (qx < x0 || qy < y0 || qx >= x1 || qy >= y1 || seen[size_t(qy) * p.width + qx]) continue;
          if (!isWhite(p.at(qx, qy))) continue;
          seen[size_t(qy) * p.width + qx] = 1;
          todo.push_back({qx, qy});
        }
      }
      if (n < MIN_GLYPH_PIXELS / 4) continue;
      bool merged = false;
      for (Glyph& other : found)
        if (std::abs(other.cx() - g.cx()) < SAME_KEY && std::abs(other.cy() - g.cy()) < ROW_GAP) {
          other = Glyph{std::min(other.x0, g.x0), std::min(other.y0, g.y0), std::max(other.x1, g.x1),
                        std::max(other.y1, g.y1)};
          merged = true;
        }
      if (!merged && n >= MIN_GLYPH_PIXELS / 4) found.push_back(g);
    }
  found.erase(std::remove_if(found.begin(), found.end(),
                             [](const Glyph& g) { return (g.x1 - g.x0 + 1) * (g.y1 - g.y0 + 1) < int(MIN_GLYPH_PIXELS); }),
              found.end());
  return found;
}

// The on-screen keyboard as the window shows it: the centre of each visible character key, and of the word key at
// the right (accept), when shown.
struct Keyboard {
  std::map<char, std::pair<int, int>> keys;
  std::pair<int, int> accept{-1, -1};
};

Keyboard readKeyboard(const Picture& p) {
  Keyboard k;
  std::vector<Glyph> glyphs = whiteGlyphs(p, KEYS_LEFT, KEYS_TOP, p.width, KEYS_BOTTOM);
  std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.cy() < b.cy(); });
  std::vector<std::vector<Glyph>> rows;
  for (const Glyph& g : glyphs) {
    if (rows.empty() || g.cy() - rows.back().back().cy() > ROW_GAP) rows.emplace_back();
    rows.back().push_back(g);
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    std::sort(rows[r].begin(), rows[r].end(), [](const Glyph& a, const Glyph& b) { return a.cx() < b.cx(); });
    for (size_t c = 0; c < rows[r].size() && c < size_t(KEYS_PER_ROW); ++c) {
      const size_t index = r * KEYS_PER_ROW + c;
      if (index < strlen(KEYBOARD_KEYS)) k.keys[KEYBOARD_KEYS[index]] = {rows[r][c].cx(), rows[r][c].cy()};
    }
  }
  const std::vector<Glyph> words = whiteGlyphs(p, p.width / 2, WORD_KEYS_TOP, p.width, WORD_KEYS_BOTTOM);
  if (!words.empty()) {
    Glyph all = words.front();
    for (const Glyph& g : words) all = Glyph{std::min(all.x0, g.x0), std::min(all.y0, g.y0), std::max(all.x1, g.x1),
                                            std::max(all.y1, g.y1)};
    k.accept = {all.cx(), all.cy()};
  }
  return k;
}

// Presses the menu's keys one after the other, each with a few frames between.
void press(Game& game, std::initializer_list<KeySym> keys) {
  for (KeySym key : keys) {
    game.press(key);
    std::this_thread::sleep_for(FRAMES);
  }
}

// Return pressed until the game answers, then the new page swapped in and standing.
testing::AssertionResult enterPage(Game& game, const char* answer, size_t textPixels = MENU_TEXT_PIXELS) {
  const size_t key = game.mark();
  if (!game.pressUntil(XK_Return, key, answer)) return testing::AssertionFailure() << "no " << answer;
  if (!game.waitForAfter(key, PAGE_SHOWN)) return testing::AssertionFailure() << "no new page after " << answer;
  if (!menuStands(game, textPixels))
    return testing::AssertionFailure() << "the page after " << answer << " never stood ("
                                       << menuTextPixels(game.capture()) << " text pixels)";
  return testing::AssertionSuccess();
}

// Whether the menu's magenta pointer shows at the key.
bool pointerAt(const Picture& p, std::pair<int, int> at) {
  constexpr size_t POINTER_PIXELS = 20;
  return countPixels(p, isMagenta, std::max(at.first - 10, 0), std::max(at.second - 10, 0),
                     std::min(at.first + 30, p.width), std::min(at.second + 30, p.height)) > POINTER_PIXELS;
}

// Points at the key, waits until the game draws its pointer there, and accepts.
void hoverAndAccept(Game& game, std::pair<int, int> at) {
  game.pointTo(at.first, at.second);
  waitUntil([&] { return pointerAt(game.capture(), at); });
  game.press(XK_Return);
}

// Presses the quit key until the game ends; answers its exit code (-1 while it still runs).
int quit(Game& game) {
  waitUntil([&] {
    game.press(XK_q);
    return game.waitForExit(PRESS_ANSWER) >= 0;
  });
  return game.waitForExit(std::chrono::seconds(0));
}

// Opens the pause menu with Escape, pressed again while the menu's backdrop still leaves from its last closing
// (which takes no key), until the menu's yellow rows show.
bool openPauseMenu(Game& game, const Picture& playing) {
  const auto shown = [&] { return newYellowPixels(playing, game.capture()) > 1000; };
  return waitUntil([&] {
    press(game, {XK_Escape});
    return waitUntil(shown, PRESS_ANSWER);
  }) || shown();
}

class SinglePlayer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.usable()) << "no X server with the XTest extension"; }

  // Starts the game on a level and waits until it runs with its window shown and drawing its frames.
  void startOn(Game& game, const char* level, std::vector<std::string> options = {}) {
    const size_t mark = game.output().size();
    options.push_back(level);
    ASSERT_TRUE(game.start(options));
    ASSERT_TRUE(game.waitForAfter(mark, timeInfo(level))) << game.output();
    ASSERT_TRUE(game.waitForWindow());
    ASSERT_TRUE(game.waitForNewFrame()) << "the level's frames";
  }

  PrivateDisplay display;
};
}  // namespace

TEST_F(SinglePlayer, ANewProfilePlaysTheGardenFromTheWorldMapAndLoadGameBringsItBackWithItsSettings) {
  Game game(display);
  startOn(game, FRONT_END);
  ASSERT_TRUE(waitUntil([&] { return yellowPixels(game.capture()) > 1000; })) << "the front end opens with its main menu";
  menuStands(game);

  // Options (below new game, load game, multiplayer and the party game): vibration off, the picture three steps
  // right, apply.
  size_t mark = game.mark();
  press(game, {XK_Down, XK_Down, XK_Down, XK_Down});
  ASSERT_TRUE(enterPage(game, "MC_CONFIG_ENTER")) << game.output();
  // The sound and music volume bars stand clear of their rows' labels.
  Picture options;
  // The page slides in: its rows are read once it stands.
  EXPECT_TRUE(waitUntil([&] {
    options = game.capture();
    const auto [rows, clear] = labelsClearOfBars(options);
    return rows > 0 && clear;
  })) << options.save(game.home() / "options.ppm");
  press(game, {XK_Down, XK_Down, XK_Right, XK_Down});
  ASSERT_TRUE(enterPage(game, "backupValue: 0 0")) << game.output();
  press(game, {XK_Right, XK_Right, XK_Right});
  ASSERT_TRUE(enterPage(game, "MC_SC_ACCEPT")) << game.output();
  EXPECT_TRUE(game.says(" eSCMenu::setScreenPos() 3 0"));
  press(game, {XK_Down, XK_Down, XK_Down, XK_Down});
  ASSERT_TRUE(enterPage(game, "MC_CONFIG_ACCEPT")) << game.output();

  // New game, the first (empty) slot, then the nick keyboard.
  mark = game.mark();
  press(game, {XK_Up, XK_Up, XK_Up, XK_Up});
  ASSERT_TRUE(enterPage(game, "theMC.getFreeSpace()")) << game.output();
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "MC_SAVEGAMEx")) << game.output();
  // The keys fly in; they are read once every digit and letter key shows (the small signs may pass for snow) and the name's letters stand on the screen in two pictures
  // some frames apart.
  Keyboard keyboard;
  waitUntil([&] {
    const Keyboard before = keyboard;
    std::this_thread::sleep_for(STANDING_FOR);
    keyboard = readKeyboard(game.capture());
    if (keyboard.keys.size() < LETTER_KEYS) return false;
    for (const char* c = PROFILE; *c; ++c)
      if (!keyboard.keys.count(*c) || !before.keys.count(*c) || before.keys.at(*c) != keyboard.keys.at(*c)) return false;
    return true;
  });
  for (const char* c = PROFILE; *c; ++c) ASSERT_TRUE(keyboard.keys.count(*c)) << "no key " << *c << " on screen";
  game.pointTo(keyboard.keys[PROFILE[0]].first, keyboard.keys[PROFILE[0]].second);
  Picture pointed;
  EXPECT_TRUE(waitUntil([&] {
    pointed = game.capture();
    return pointerAt(pointed, keyboard.keys[PROFILE[0]]);
  })) << "the menu's pointer shows where the mouse is" << pointed.save(game.home() / "pointer.ppm");
  for (const char* c = PROFILE; *c; ++c) hoverAndAccept(game, keyboard.keys[*c]);
  keyboard = readKeyboard(game.capture());
  ASSERT_GE(keyboard.accept.first, 0) << "the accept key shows once a name is typed";
  hoverAndAccept(game, keyboard.accept);
  ASSERT_TRUE(game.waitForAfter(mark, "eSavePanel::validateNick: 'ORVA'")) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, "MC_PROFILE_SAVED")) << game.output();
  EXPECT_TRUE(game.says("eMetaGame::startSingleplayer\neMetaGame::unlockLevelInSPandMP: unlocking level #1\n"
                        "eMetaGame::addPlayer: 'ORVA'\n"))
      << game.output();

  // The menu fades out over the world map, which then takes the pointer: the first world's first level is the
  // garden.
  const MapPointer pointer(display, game);
  ASSERT_TRUE(menuStands(game)) << "the map after the menu";
  mark = game.mark();
  ASSERT_TRUE(playFirstWorldsLevel(pointer, game)) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, "WorldMap: level 1")) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, timeInfo(GARDEN))) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, "Orvalind: ready")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  // The garden's goal finishes it and saves the profile's progress.
  ASSERT_TRUE(walkToTheGoal(display, game, mark)) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, "LevelGoal: to the map")) << game.output();
  EXPECT_TRUE(game.waitForAfter(mark, "END: saveGame( 0 )")) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, "WorldMap: shown")) << game.output();

  const std::string save = readFile(game.writableRoot() / SAVE_FILE);
  ASSERT_GT(save.size(), SAVE_NAME_OFFSET + 8);
  EXPECT_EQ(save.substr(0, strlen(SAVE_MAGIC)), SAVE_MAGIC);
  std::string name;
  for (size_t i = 0; i < strlen(PROFILE); ++i) name += save[SAVE_NAME_OFFSET + 2 * i];
  EXPECT_EQ(name, PROFILE);

  game.press(XK_q);
  ASSERT_EQ(game.waitForExit(), 0) << game.output();

  // The next run: Load game lists the profile; loading it plays on with its settings.
  startOn(game, FRONT_END);
  menuStands(game);
  mark = game.mark();
  press(game, {XK_Down});
  ASSERT_TRUE(enterPage(game, "updateSlot( 0 ): savegame0.pammarosaved")) << game.output();
  // The question's page holds few words.
  ASSERT_TRUE(enterPage(game, "ATTACHING question", QUIT_PAGE_TEXT_PIXELS)) << game.output();
  press(game, {XK_Up});
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "END: loadGame( 0 )")) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, "restoreSettings: vibration 0, ")) << game.output();
  EXPECT_TRUE(game.waitForAfter(mark, "screen 6 0"));
  // The profile comes back to the front end's map, without the menu, with the garden it played chosen.
  ASSERT_TRUE(game.waitForAfter(mark, timeInfo(FRONT_END))) << game.output();
  ASSERT_TRUE(menuStands(game)) << "the map after the menu";
  const size_t loaded = game.mark();
  ASSERT_TRUE(waitUntil([&] {
    pointer.click(PLAY_X, BUTTON_Y);
    return game.output().find("WorldMap: level", loaded) != std::string::npos;
  })) << game.output();
  ASSERT_TRUE(game.waitForAfter(loaded, "WorldMap: level 1")) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, timeInfo(GARDEN))) << game.output();
  ASSERT_TRUE(game.waitForNewFrame()) << "the garden's frames";
  mark = game.mark();
  ASSERT_TRUE(openPauseMenu(game, game.capture()));
  ASSERT_TRUE(menuStands(game)) << "the pause menu";
  press(game, {XK_Down});
  ASSERT_TRUE(enterPage(game, "MC_CONFIG_ENTER")) << game.output();
  press(game, {XK_Down, XK_Down, XK_Down, XK_Return});
  EXPECT_TRUE(game.waitForAfter(mark, "backupValue: 3 0")) << "the loaded profile's screen offset";
  game.press(XK_q);
  EXPECT_EQ(game.waitForExit(), 0);
}

namespace {
// The front end started in a window of the size, its main menu shown.
testing::AssertionResult openFrontEnd(Game& game, const WindowSize& size) {
  testing::AssertionResult started = startReady(game, size.options({FRONT_END}), timeInfo(FRONT_END));
  if (!started) return started;
  if (!waitUntil([&] { return yellowPixels(game.capture()) > 1000; }))
    return testing::AssertionFailure() << "the front end's main menu";
  return testing::AssertionSuccess();
}
using NickKeyboard = SizedPlayTest;
}  // namespace

// At each window size the nick page's keyboard shows all ten columns of its rows inside the window, and its back key
// clear of the left edge.
TEST_P(NickKeyboard, AllItsKeysLieInsideTheWindow) {
  constexpr int COLUMNS = 10, FULL_ROWS = 3;
  const WindowSize size = GetParam();
  const size_t mark = game.mark();
  ASSERT_TRUE(openFrontEnd(game, size));
  const size_t key = game.mark();
  ASSERT_TRUE(game.pressUntil(XK_Return, key, "theMC.getFreeSpace()")) << game.output();
  ASSERT_TRUE(game.waitForAfter(key, PAGE_SHOWN)) << game.output();
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "MC_SAVEGAMEx")) << game.output();
  // The rows of the keyboard and the word keys below them, in the window's pixels (laid out for 480 rows).
  const double scale = size.height / 480.0;
  const int top = int(KEYS_TOP * scale), bottom = int(KEYS_BOTTOM * scale), wordsBottom = int(WORD_KEYS_BOTTOM * scale);
  std::vector<std::vector<Glyph>> rows;
  Picture p;
  // The keys fly in: the page is read once its first rows hold their ten keys or the time is up.
  waitUntil([&] {
    p = game.capture();
    std::vector<Glyph> glyphs = whiteGlyphs(p, 0, top, p.width, bottom);
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.cy() < b.cy(); });
    rows.clear();
    for (const Glyph& g : glyphs) {
      if (rows.empty() || g.cy() - rows.back().back().cy() > ROW_GAP * scale) rows.emplace_back();
      rows.back().push_back(g);
    }
    if (rows.size() < size_t(FULL_ROWS)) return false;
    for (int r = 0; r < FULL_ROWS; ++r)
      if (rows[r].size() != size_t(COLUMNS)) return false;
    return true;
  });
  ASSERT_GE(rows.size(), size_t(FULL_ROWS)) << p.save(game.home() / "nick.ppm");
  for (int r = 0; r < FULL_ROWS; ++r) {
    EXPECT_EQ(rows[r].size(), size_t(COLUMNS)) << "row " << r << p.save(game.home() / "nick.ppm");
    for (const Glyph& g : rows[r]) EXPECT_LT(g.x1, p.width - 1) << "row " << r;
  }
  const std::vector<Glyph> words = whiteGlyphs(p, 0, bottom, p.width / 2, wordsBottom);
  ASSERT_FALSE(words.empty()) << "the back key" << p.save(game.home() / "nick.ppm");
  for (const Glyph& g : words) EXPECT_GT(g.x0, 0) << "the back key clear of the left edge";
}

INSTANTIATE_TEST_SUITE_P(Sizes, NickKeyboard, testing::ValuesIn(WINDOW_SIZES));

namespace {
// The players' page's counter row (its "Players" label, the arrows and the count), in a window of 480 rows.
constexpr int COUNTER_ROW_TOP = 100, COUNTER_ROW_BOTTOM = 140;
// The label and the counter stand apart by this much at least (in a window of 480 rows); laid over each other
// their letters leave no such gap.
constexpr int LABEL_TO_COUNTER = 40;

// The widest run of columns without yellow between the row's first and last yellow column, and those two columns.
struct RowGap {
  int widest = 0, first = -1, last = -1;
};
RowGap yellowRowGap(const Picture& p, int top, int bottom) {
  RowGap g;
  int run = 0;
  for (int x = 0; x < p.width; ++x) {
    bool yellow = false;
    for (int y = top; y < bottom && !yellow; ++y) yellow = isYellow(p.at(x, y));
    if (!yellow) {
      ++run;
      continue;
    }
    if (g.first >= 0) g.widest = std::max(g.widest, run);
    if (g.first < 0) g.first = x;
    g.last = x;
    run = 0;
  }
  return g;
}
using PlayersRow = SizedPlayTest;
}  // namespace

// At each window size the party game's players' page shows the "Players" label and its counter side by side,
// inside the window.
TEST_P(PlayersRow, TheLabelAndTheCounterLieSideBySideInsideTheWindow) {
  const WindowSize size = GetParam();
  const size_t mark = game.mark();
  ASSERT_TRUE(openFrontEnd(game, size));
  press(game, {XK_Down, XK_Down, XK_Down});
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "CALL menuPanel")) << game.output();
  const double scale = size.height / 480.0;
  const int top = int(COUNTER_ROW_TOP * scale), bottom = int(COUNTER_ROW_BOTTOM * scale);
  Picture p;
  RowGap gap;
  // The page slides in: it is read once the row stands apart or the time is up.
  waitUntil([&] {
    p = game.capture();
    gap = yellowRowGap(p, top, bottom);
    return gap.widest >= LABEL_TO_COUNTER * scale;
  });
  EXPECT_GE(gap.widest, LABEL_TO_COUNTER * scale) << p.save(game.home() / "players.ppm");
  EXPECT_GT(gap.first, 0) << "clear of the left edge";
  EXPECT_LT(gap.last, p.width - 1) << "clear of the right edge";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayersRow, testing::ValuesIn(WINDOW_SIZES));

TEST_F(SinglePlayer, ThePauseMenusOptionsContinueAndLeaveTheLevelBringBackTheFrontEndsMenu) {
  Game game(display);
  startOn(game, GARDEN);
  const Picture playing = game.capture();
  size_t mark = game.mark();
  ASSERT_TRUE(openPauseMenu(game, playing));
  // A key pressed while a page still slides in is not taken: each page is read once it stands, and a key that
  // changes the page is pressed again until the page answers.
  ASSERT_TRUE(menuStands(game)) << "the pause menu";
  // Options, and back out of them.
  press(game, {XK_Down});
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "MC_CONFIG_ENTER")) << game.output();
  ASSERT_TRUE(menuStands(game)) << "the options page";
  ASSERT_TRUE(game.pressUntil(XK_Escape, mark, "B MC_CONFIG_CANCEL")) << game.output();
  ASSERT_TRUE(menuStands(game)) << "the pause menu again";
  // Continue closes the menu (it says nothing: its text goes).
  press(game, {XK_Up});
  const auto closed = [&] { return newYellowPixels(playing, game.capture()) < 500; };
  ASSERT_TRUE(waitUntil([&] {
    press(game, {XK_Return});
    return waitUntil(closed, PRESS_ANSWER);
  })) << "continue closes the menu";
  // The game plays on: the menu opens again in the level.
  ASSERT_TRUE(openPauseMenu(game, playing));
  EXPECT_FALSE(game.says(timeInfo(FRONT_END)));
  ASSERT_TRUE(menuStands(game)) << "the pause menu";
  // Leave the level, yes on the page that asks: the front end comes with its main menu open.
  mark = game.mark();
  press(game, {XK_Down, XK_Down});
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "CALL menuPanel")) << game.output();
  ASSERT_TRUE(menuStands(game, QUIT_PAGE_TEXT_PIXELS)) << "the page that asks";
  press(game, {XK_Up});
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, timeInfo(FRONT_END))) << game.output();
  EXPECT_TRUE(waitUntil([&] { return yellowPixels(game.capture()) > 1000; })) << "the front end shows its main menu";
  EXPECT_FALSE(game.says("Error["));
}

TEST_F(SinglePlayer, TheQuitKeyEndsTheGameAndLetsTheNextOneStart) {
  Game game(display);
  // Without a level: the legal screens and the intro, then the front end; Escape skips the movies.
  ASSERT_TRUE(game.start({}));
  ASSERT_TRUE(game.waitForWindow());
  while (game.running() && !game.says(timeInfo(FRONT_END))) game.press(XK_Escape);
  ASSERT_TRUE(game.waitFor(timeInfo(FRONT_END))) << game.output();
  ASSERT_EQ(quit(game), 0) << game.output();
  EXPECT_TRUE(game.says("the End."));
  startOn(game, GARDEN);
  EXPECT_FALSE(game.says("is already running"));
  game.press(XK_q);
  EXPECT_EQ(game.waitForExit(), 0);
}

TEST_F(SinglePlayer, DeveloperKeysWorkInALevelAndTheChatLineOpensOnlyInANetworkGame) {
  // The network game takes ports of its own, so that another game's on this machine cannot refuse it.
  const int ports = freePortBase();
  ASSERT_NE(ports, 0) << "no free ports on 127.0.0.1";
  Game game(display, "game", {"PAMMARO_NET_PORT_BASE=" + std::to_string(ports)});
  startOn(game, GARDEN);
  size_t mark = game.mark();
  game.press(XK_u);
  ASSERT_TRUE(game.waitForAfter(mark, "global_env")) << "'u' prints the scene" << game.output();
  mark = game.mark();
  game.type("t/d\r");
  // Keys are taken in order: once the scene print that follows them comes, the typed ones have had their answer.
  game.press(XK_u);
  ASSERT_TRUE(game.waitForAfter(mark, "global_env")) << game.output();
  EXPECT_EQ(game.output().find("netlog <d>isabled", mark), std::string::npos) << "no chat line in single player";
  game.press(XK_q);
  ASSERT_EQ(game.waitForExit(), 0);

  startOn(game, GARDEN, {"-net"});
  mark = game.mark();
  // Characters typed before a slow frame has opened the chat line go to the game: typed again until it answers.
  EXPECT_TRUE(game.repeatUntil([&] { game.type("t/d\r"); }, mark, "netlog <d>isabled...")) << game.output();
  game.press(XK_q);
  EXPECT_EQ(game.waitForExit(), 0);
}

TEST_F(SinglePlayer, ASaveThatCannotBeWrittenAsksTheQuestionAndSkippingGoesOnToTheMap) {
  Game game(display);
  // A file where the saves' folder belongs: no save can be written.
  fs::create_directories(game.writableRoot());
  std::ofstream(game.writableRoot() / "savegames") << "not a folder";
  startOn(game, GARDEN);
  size_t mark = game.mark();
  ASSERT_TRUE(walkToTheGoal(display, game, mark)) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, "eAskPage::ask: gcn_load_failed")) << game.output();
  ASSERT_TRUE(menuStands(game)) << "the question";
  EXPECT_FALSE(game.says("User answer is")) << "the game waits for the player's answer";
  // The walking key, still held when the question opened, may have moved its row: either answer may come first.
  mark = game.mark();
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "User answer is ")) << game.output();
  if (game.output().find("User answer is RETRY !!!", mark) != std::string::npos) {
    ASSERT_TRUE(game.waitForAfter(mark, "eAskPage::ask: gcn_load_failed")) << "the retry fails again";
    ASSERT_TRUE(menuStands(game)) << "the question again";
    // The question opens on its first answer, retry; the second skips saving.
    mark = game.mark();
    press(game, {XK_Down});
    ASSERT_TRUE(game.pressUntil(XK_Return, mark, "User answer is ")) << game.output();
  }
  ASSERT_TRUE(game.waitForAfter(mark, "User answer is SKIP !!!!")) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, "LevelGoal: to the map")) << game.output();
  ASSERT_TRUE(game.waitForAfter(mark, "WorldMap: shown")) << game.output();
  EXPECT_EQ(readFile(game.writableRoot() / "savegames"), "not a folder");
  game.press(XK_q);
  EXPECT_EQ(game.waitForExit(), 0);
}

TEST_F(SinglePlayer, AMovieHoldsItsPictureWhileTheWindowHasNoFocusAndGoesOnWhenItReturns) {
  // A movie frame is a gradient of many colours; the legal pictures between the movies are plain.
  constexpr size_t MOVIE_COLOURS = 64;
  // Longer than the rest of a demo logo movie, which plays 45 frames at 30 a second.
  constexpr auto HELD = std::chrono::seconds(3);
  constexpr auto STILL = std::chrono::seconds(1);
  Game game(display);
  ASSERT_TRUE(game.start({}));
  ASSERT_TRUE(game.waitForWindow());
  Picture shown;
  ASSERT_TRUE(waitUntil([&] {
    shown = game.capture();
    return !shown.empty() && shown.distinctColours() > MOVIE_COLOURS;
  })) << "a movie plays\n" << game.output();
  XSetInputFocus(display.display(), None, RevertToNone, CurrentTime);
  XSync(display.display(), False);
  Picture held;
  // Still through a whole second of captures: a game that is only slow between frames changes within it.
  ASSERT_TRUE(waitUntil([&] {
    held = game.capture();
    for (const auto since = Clock::now(); Clock::now() - since < STILL;)
      if (game.capture().rgb != held.rgb) return false;
    return true;
  })) << "the movie stops";
  EXPECT_GT(held.distinctColours(), MOVIE_COLOURS) << "on a frame of its own";
  for (const auto start = Clock::now(); Clock::now() - start < HELD;)
    ASSERT_EQ(game.capture().rgb, held.rgb) << "the movie holds its frame without the focus";
  display.focus(game.window());
  EXPECT_TRUE(waitUntil([&] { return game.capture().rgb != held.rgb; })) << "the movie goes on with the focus";
  EXPECT_TRUE(game.running());
}
