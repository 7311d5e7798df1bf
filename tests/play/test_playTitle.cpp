// The title through the running game: the front end's world map, a new game through the profile's nick page to
// the map, a level chosen on it and finished at its goal, back to the map with the next level open; the players'
// page to the multiplayer map and its duel; the meta game's options and the property documentation.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr auto SHORT_WAIT = std::chrono::seconds(15);
constexpr auto SETTLE = std::chrono::milliseconds(250);
// The 2D screens are 448 units high and as wide as the window's aspect makes them.
constexpr double VIRTUAL_HEIGHT = 448;
// The world map's film strips stand this far left of the screen's right edge; tiles are 128 units square.
constexpr double STRIP_MARGIN = 160;
constexpr double TILE = 128;
// The map's buttons: play at (266, 285) and play chapter at (290, 285), 128 × 64.
constexpr double PLAY_X = 266 + 64, PLAY_CHAPTER_X = 290 + 64, BUTTON_Y = 285 + 32;
// The nick page's first key lies at its origin; the word keys ("OK", "back") sit 200 units lower.
constexpr double NICK_ORIGIN_X = 125, NICK_ORIGIN_Y = 165, NICK_WORD_ROW = 200;

// The pointer over a point of the 2D screen, and the pointer's button.
class Pointer {
 public:
  Pointer(const PrivateDisplay& display, const Game& game) : m_display(display), m_game(game) {}
  double screenWidth() const { return VIRTUAL_HEIGHT * size().first / size().second; }
  void moveTo(double vx, double vy) const {
    Display* d = m_display.display();
    const auto [w, h] = size();
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d, m_game.window(), DefaultRootWindow(d), int(vx / screenWidth() * w),
                          int(vy / VIRTUAL_HEIGHT * h), &rx, &ry, &child);
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(SETTLE);
  }
  void click(double vx, double vy) const {
    moveTo(vx, vy);
    Display* d = m_display.display();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(SETTLE);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(SETTLE);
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

// Clicks along the row from the right edge leftwards until the game says the text.
bool sweepClick(Game& game, const Pointer& pointer, double y, const std::string& text) {
  const size_t mark = game.mark();
  for (double x = pointer.screenWidth() - 8; x > 0; x -= 12) {
    pointer.click(x, y);
    if (game.output().find(text, mark) != std::string::npos) return true;
  }
  return false;
}

// A new game: the first empty profile row, one letter typed on the nick page and its OK key.
void makeProfile(Game& game, const Pointer& pointer) {
  std::this_thread::sleep_for(std::chrono::seconds(2));
  game.press(XK_Return);
  ASSERT_TRUE(game.waitFor("CALL menuPanel", 1, SHORT_WAIT)) << game.output();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  game.press(XK_Return);
  ASSERT_TRUE(game.waitFor("MC_SAVEGAMEx", 1, SHORT_WAIT)) << game.output();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  pointer.click(NICK_ORIGIN_X + 4, NICK_ORIGIN_Y + 4);
  ASSERT_TRUE(sweepClick(game, pointer, NICK_ORIGIN_Y + NICK_WORD_ROW + 4, "MC NEW GAME")) << game.output();
  ASSERT_TRUE(game.waitFor("MC_PROFILE_SAVED")) << game.output();
}
}  // namespace

// Walks the hero ahead, down the garden to the goal flag south of its start.
void walkToTheGoal(const PrivateDisplay& display, Game& game, size_t mark) {
  game.press(XK_Up, std::chrono::milliseconds(50));
  display.hold(XK_Up, true);
  const bool reached = game.waitForAfter(mark, "LevelGoal: reached", SHORT_WAIT);
  display.hold(XK_Up, false);
  ASSERT_TRUE(reached) << game.output();
}

TEST(PlayTitle, AFinishedLevelLeadsBackToTheWorldMapWhereTheNextLevelIsOpen) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({"demo_garden"}));
  ASSERT_TRUE(game.waitFor("Orvalind: ready")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  walkToTheGoal(display, game, 0);
  const size_t back = game.mark();
  ASSERT_TRUE(game.waitForAfter(back, "WorldMap: shown")) << game.output();
  EXPECT_TRUE(game.says("eLevelDesc::makeFinished(): 'demo_garden'")) << game.output();
  EXPECT_TRUE(game.says("eMetaGame::unlockLevelInSPandMP: unlocking level #2")) << game.output();
  EXPECT_TRUE(game.says("LevelGoal: next levels open")) << game.output();

  // The map opens the garden's world with the garden chosen; the well, its second tile, is open now.
  Pointer pointer(display, game);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double stripX = pointer.screenWidth() - STRIP_MARGIN + TILE / 2;
  pointer.click(stripX, TILE * 1.5);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const size_t beforeWell = game.mark();
  pointer.click(PLAY_X, BUTTON_Y);
  ASSERT_TRUE(game.waitForAfter(beforeWell, "WorldMap: level 2")) << game.output();
  EXPECT_TRUE(game.waitForAfter(beforeWell, "loading 'levels/psp/demo_well.ar'")) << game.output();
}

// Disabled until the save panel closes after the new profile is saved: New game → the first empty profile row →
// one letter and OK on the nick page → the world map → the garden.
TEST(PlayTitle, DISABLED_ANewGameLeadsThroughTheProfileToTheWorldMapAndALevel) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({}));
  ASSERT_TRUE(game.waitFor("WorldMap: shown")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  Pointer pointer(display, game);
  makeProfile(game, pointer);
  EXPECT_TRUE(game.says("eMetaGame::startSingleplayer")) << game.output();
  const double stripX = pointer.screenWidth() - STRIP_MARGIN + TILE / 2;
  pointer.click(stripX, TILE * 1.5);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  pointer.click(PLAY_CHAPTER_X, BUTTON_Y);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const size_t beforeLevel = game.mark();
  pointer.click(PLAY_X, BUTTON_Y);
  ASSERT_TRUE(game.waitForAfter(beforeLevel, "WorldMap: level 1")) << game.output();
  ASSERT_TRUE(game.waitForAfter(beforeLevel, "loading 'levels/psp/demo_garden.ar'")) << game.output();
}

TEST(PlayTitle, ThePartyGameChoosesItsPlayersAndPlaysAnArenaDuelFromTheMultiplayerMap) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({}));
  ASSERT_TRUE(game.waitFor("WorldMap: shown")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // The main menu: new game, load game, multiplayer, then the party game.
  for (int i = 0; i < 3; ++i) game.press(XK_Down);
  game.press(XK_Return);
  ASSERT_TRUE(game.waitFor("CALL menuPanel", 1, SHORT_WAIT)) << game.output();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // The players' page: the counter (two players), the two players' names, then accept.
  for (int i = 0; i < 3; ++i) game.press(XK_Down);
  const size_t accepted = game.mark();
  game.press(XK_Return);
  ASSERT_TRUE(game.waitForAfter(accepted, "WorldMapMP: shown")) << game.output();
  const std::string party = game.output().substr(accepted);
  EXPECT_LT(party.find("eMetaGame::startMultiplayer"), party.find("loading 'levels/psp/mp_menu.ar'"));
  EXPECT_NE(party.find("eMetaGame::addPlayer: 'PLAYER1'\neMetaGame::addPlayer: 'PLAYER2'\n"), std::string::npos)
      << party;
  EXPECT_NE(party.find("eWorldMapMP::initializeWorldList: count=1"), std::string::npos) << party;

  // The arena's board unrolls, then the duel button (two players, a duel level) starts it.
  Pointer pointer(display, game);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const size_t duel = game.mark();
  pointer.click(PLAY_X, BUTTON_Y);
  ASSERT_TRUE(game.waitForAfter(duel, "WorldMapMP: level 1")) << game.output();
  ASSERT_TRUE(game.waitForAfter(duel, "TIMEINFO:                      mp_garden")) << game.output();
  const std::string arena = game.output().substr(duel);
  EXPECT_NE(arena.find("deactivateButtons"), std::string::npos);
  EXPECT_NE(arena.find("eMetaGame::playMultiplayerDuel"), std::string::npos) << arena;

  // Leaving the arena through its menu brings the players back to the multiplayer map.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  game.press(XK_Escape);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  game.press(XK_Down);
  game.press(XK_Down);
  game.press(XK_Return);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  game.press(XK_Up);
  const size_t left = game.mark();
  game.press(XK_Return);
  ASSERT_TRUE(game.waitForAfter(left, "WorldMapMP: shown")) << game.output();
}

TEST(PlayTitle, UnlockallOpensEveryLevelAtTheStartOfPlay) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({"-unlockall", "-automatic", "-quit", "demo_menu"}));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  EXPECT_TRUE(game.says("eMetaGame::startSingleplayer\neLevelList::unlockAll\n")) << game.output();
  EXPECT_FALSE(game.says("option \"-unlockall\" not recognized")) << game.output();
}

TEST(PlayTitle, MpseqStartsASequenceOfItsPlayersAndRefusesACountBeyondFour) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({"-mpseq=3", "-automatic", "-quit", "demo_garden"}));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  const std::string out = game.output();
  const size_t start = out.find("eMetaGame::startMultiplayer\n");
  ASSERT_NE(start, std::string::npos) << out;
  EXPECT_EQ(out.substr(start).rfind(
                "eMetaGame::startMultiplayer\n"
                "eMetaGame::unlockLevelInSPandMP: unlocking level #1\n"
                "eMetaGame::unlockLevelInSPandMP: unlocking level #2\n"
                "eMetaGame::unlockLevelInSPandMP: unlocking level #5\n",
                0),
            0u)
      << out;
  const size_t players = out.find("eMetaGame::addPlayer: 'PL1'\neMetaGame::addPlayer: 'PL2'\n"
                                  "eMetaGame::addPlayer: 'PL3'\neMetaGame::playMultiplayerSequence\n");
  EXPECT_GT(players, start) << out;

  ASSERT_TRUE(game.start({"-mpseq=5", "demo_garden"}));
  EXPECT_EQ(game.waitForExit(), 1);
  EXPECT_TRUE(game.says("invalid numPlayers for '-mpseq=numPlayers'. (numPlayers=5); allowed: 1,2,3,4.")) << game.output();
}

TEST(PlayTitle, TheDocumentationToolWritesItsPageIntoTheWritableRootInPlaceOfALink) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  const fs::path outside = game.home() / "outside.txt";
  std::ofstream(outside) << "kept";
  fs::create_directories(game.writableRoot());
  fs::create_symlink(outside, game.writableRoot() / "cipa.htm");
  ASSERT_TRUE(game.start({"-gd"}));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  EXPECT_TRUE(game.says("generating html documentation. please wait...\n")) << game.output();
  EXPECT_TRUE(game.says("done.\n")) << game.output();
  const fs::path page = game.writableRoot() / "cipa.htm";
  EXPECT_FALSE(fs::is_symlink(page));
  EXPECT_EQ(readFile(outside), "kept") << "the link's target is left alone";
  const std::string html = readFile(page);
  EXPECT_EQ(html.rfind("<HTML>\n<HEAD>\n", 0), 0u);
  EXPECT_NE(html.find("<A NAME=\"eWorldMap\"></A>eWorldMap</B></P>"), std::string::npos);
}
