// The title through the running game: the front end's world map, a new game through the profile's nick page to
// the map, a level chosen on it and finished at its goal, back to the map with the next level open; the players'
// page to the multiplayer map and its duel; the meta game's options and the property documentation.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "PlayGame.h"
#include "TitleScreens.h"

using namespace play;

namespace {
// The nick page's first key lies at its origin; the word keys ("OK", "back") sit 200 units lower.
constexpr double NICK_ORIGIN_X = 125, NICK_ORIGIN_Y = 165, NICK_WORD_ROW = 200;

// A new game: the first empty profile row, one letter typed on the nick page and its OK key.
void makeProfile(Game& game, const MapPointer& pointer) {
  ASSERT_TRUE(menuStands(game)) << "the main menu";
  const size_t mark = game.mark();
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "CALL menuPanel")) << game.output();
  ASSERT_TRUE(menuStands(game)) << "the profiles' page";
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "MC_SAVEGAMEx")) << game.output();
  ASSERT_TRUE(menuStands(game)) << "the nick page";
  pointer.click(NICK_ORIGIN_X + 4, NICK_ORIGIN_Y + 4);
  ASSERT_TRUE(pointer.sweepClick(game, NICK_ORIGIN_Y + NICK_WORD_ROW + 4, "MC NEW GAME")) << game.output();
  ASSERT_TRUE(game.waitFor("MC_PROFILE_SAVED")) << game.output();
}
}  // namespace

using PlayTitle = PlayTest;

TEST_F(PlayTitle, AFinishedLevelLeadsBackToTheWorldMapWhereTheNextLevelIsOpen) {
  ASSERT_TRUE(startReady(game, {"demo_garden"}, "Orvalind: ready"));
  ASSERT_TRUE(walkToTheGoal(display, game, 0)) << game.output();
  ASSERT_TRUE(game.waitFor("LevelGoal: to the map")) << game.output();
  const size_t back = game.mark();
  ASSERT_TRUE(game.waitForAfter(back, "WorldMap: shown")) << game.output();
  EXPECT_TRUE(game.says("eLevelDesc::makeFinished(): 'demo_garden'")) << game.output();
  EXPECT_TRUE(game.says("eMetaGame::unlockLevelInSPandMP: unlocking level #2")) << game.output();
  EXPECT_TRUE(game.says("LevelGoal: next levels open")) << game.output();

  // The map opens the garden's world with the garden chosen; the well, its second tile, is open now.
  // The tile is clicked until the map takes it (it takes none while its board still swings), then play until
  // the map tells the level chosen.
  MapPointer pointer(display, game);
  const size_t beforeWell = game.mark();
  ASSERT_TRUE(pointer.clickUntil(game, pointer.stripX(), pointer.rowY(1), beforeWell, "eWorldMap::select: level 1"))
      << game.output();
  ASSERT_TRUE(pointer.clickUntil(game, PLAY_X, BUTTON_Y, beforeWell, "WorldMap: level")) << game.output();
  ASSERT_TRUE(game.waitForAfter(beforeWell, "WorldMap: level 2")) << game.output();
  EXPECT_TRUE(game.waitForAfter(beforeWell, "loading 'levels/psp/demo_well.ar'")) << game.output();
}

// New game → the first empty profile row → one letter and OK on the nick page → the world map → the garden.
TEST_F(PlayTitle, ANewGameLeadsThroughTheProfileToTheWorldMapAndALevel) {
  ASSERT_TRUE(startReady(game, {}, "WorldMap: shown"));
  EXPECT_FALSE(game.says("Starter: run")) << "no race countdown over the front end's map";
  MapPointer pointer(display, game);
  makeProfile(game, pointer);
  EXPECT_TRUE(game.says("eMetaGame::startSingleplayer")) << game.output();
  // The menu fades out before the map takes the pointer: the map's picture stands still once it has gone.
  ASSERT_TRUE(menuStands(game)) << "the map after the menu";
  const size_t beforeLevel = game.mark();
  ASSERT_TRUE(playFirstWorldsLevel(pointer, game)) << game.output();
  ASSERT_TRUE(game.waitForAfter(beforeLevel, "WorldMap: level 1")) << game.output();
  ASSERT_TRUE(game.waitForAfter(beforeLevel, "loading 'levels/psp/demo_garden.ar'")) << game.output();
}

TEST_F(PlayTitle, ThePartyGameChoosesItsPlayersAndPlaysAnArenaDuelFromTheMultiplayerMap) {
  ASSERT_TRUE(startReady(game, {}, "WorldMap: shown"));
  ASSERT_TRUE(menuStands(game)) << "the main menu";
  // The main menu: new game, load game, multiplayer, then the party game.
  for (int i = 0; i < 3; ++i) game.press(XK_Down);
  ASSERT_TRUE(game.pressUntil(XK_Return, game.mark(), "CALL menuPanel")) << game.output();
  ASSERT_TRUE(menuStands(game)) << "the players' page";
  // The players' page: the counter (two players), the two players' names, then accept.
  for (int i = 0; i < 3; ++i) game.press(XK_Down);
  const size_t accepted = game.mark();
  game.press(XK_Return);
  ASSERT_TRUE(game.waitForAfter(accepted, "WorldMapMP: shown")) << game.output();
  const std::string party = game.output().substr(accepted);
  EXPECT_LT(party.find("eMetaGame::startMultiplayer"), party.find("loading 'levels/psp/mp_menu.ar'"));
  EXPECT_NE(party.find("eMetaGame::addPlayer: 'PLAYER1'\neMetaGame::addPlayer: 'PLAYER2'\n"), std::string::npos)
      << party;
  EXPECT_NE(party.find("eWorldMapMP::initializeWorldList: count=2"), std::string::npos) << party;

  // The arena's board unrolls, then the duel button (two players, a duel level) starts it: it is clicked until the
  // board takes it.
  MapPointer pointer(display, game);
  const size_t duel = game.mark();
  ASSERT_TRUE(pointer.clickUntil(game, PLAY_X, BUTTON_Y, duel, "WorldMapMP: level 1")) << game.output();
  ASSERT_TRUE(game.waitForAfter(duel, "TIMEINFO:                      mp_garden")) << game.output();
  const std::string arena = game.output().substr(duel);
  EXPECT_NE(arena.find("deactivateButtons"), std::string::npos);
  EXPECT_NE(arena.find("eMetaGame::playMultiplayerDuel"), std::string::npos) << arena;

  // Leaving the arena through its menu brings the players back to the multiplayer map: Escape (pressed again until
  // the menu's text shows), quit, then yes on the page that asks.
  const size_t playing = menuTextPixels(game.capture());
  ASSERT_TRUE(waitUntil([&] {
    game.press(XK_Escape);
    return waitUntil([&] { return menuTextPixels(game.capture()) > playing + MENU_TEXT_PIXELS; }, PRESS_ANSWER);
  })) << "the arena's menu";
  ASSERT_TRUE(menuStands(game)) << "the arena's menu";
  game.press(XK_Down);
  game.press(XK_Down);
  ASSERT_TRUE(game.pressUntil(XK_Return, game.mark(), "MENU_CHANGED")) << game.output();
  ASSERT_TRUE(menuStands(game, QUIT_PAGE_TEXT_PIXELS)) << "the quit page";
  game.press(XK_Up);
  const size_t left = game.mark();
  game.press(XK_Return);
  ASSERT_TRUE(game.waitForAfter(left, "WorldMapMP: shown")) << game.output();
}

TEST_F(PlayTitle, UnlockallOpensEveryLevelAtTheStartOfPlay) {
  ASSERT_TRUE(game.start({"-unlockall", "-automatic", "-quit", "demo_menu"}));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  EXPECT_TRUE(game.says("eMetaGame::startSingleplayer\neLevelList::unlockAll\n")) << game.output();
  EXPECT_FALSE(game.says("option \"-unlockall\" not recognized")) << game.output();
}

TEST_F(PlayTitle, MpseqStartsASequenceOfItsPlayersAndRefusesACountBeyondFour) {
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

TEST_F(PlayTitle, TheDocumentationToolWritesItsPageIntoTheWritableRootInPlaceOfALink) {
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

TEST_F(PlayTitle, TheLiveObjectDumpCountsItsClassesAtEachLevelStart) {
  ASSERT_TRUE(game.start({"-dic", "-automatic", "-quit", "demo_garden"}));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  // Each class's line goes to both streams, which the game's log holds together.
  EXPECT_EQ(game.count("::IC: "), 2u * 23u) << game.output();
  EXPECT_TRUE(game.says("               eNode::IC: ")) << game.output();
  EXPECT_TRUE(game.says("\nnumLists = ")) << game.output();
  EXPECT_TRUE(game.says("\nnumTextures = ")) << game.output();
  EXPECT_FALSE(game.says("option \"-dic\" not recognized")) << game.output();
}
