// The world maps without their pictures: worlds and their levels, the selection coming back from a level, movie
// numbers, film strips, the board's swing, the multiplayer map's levels and duels; the loading screen's scenes.
#include <gtest/gtest.h>

#include "TitleTestUtil.h"
#include "title/MetaGame.h"
#include "title/VimboLoadingScreen.h"
#include "title/WorldMap.h"
#include "title/WorldMapMP.h"

namespace {
struct Maps : TitleData {
  // Forty-one single-player levels: the front end and five worlds.
  void singlePlayerLevels() {
    // The hub takes index 0, so every other level's index equals the number in its name and the
    // last one is 40.
    std::string lines = "hub\n";
    for (int i = 1; i <= 40; ++i) lines += "level" + std::to_string(i) + "\n";
    levels(lines);
  }
};
}  // namespace

TEST_F(Maps, ComingBackFromALevelOpensItsWorldWithTheLevelThirdFromTheTop) {
  singlePlayerLevels();
  eRefPtr<eWorldMap> map(new eWorldMap);
  map->initializeWorldList();
  EXPECT_EQ(map->worldCount(), 6);
  // The level, the current index and the session are set before restart, which takes the selection
  // from them. Without them, as in the next test, the map begins at chapter 0. Level 12 lies in
  // chapter 1, while 13 already belongs to world 2.
  theGame().getLevel(12)->unlock();
  theGame().setCurrentLevel(12);
  theGame().beginSession(nullptr);
  printedBy([&] { map->restart(); });
  EXPECT_EQ(map->mode(), eWorldMap::LEVEL_MODE);
  EXPECT_EQ(map->currentChapter(), 1);
  // Counted from 0, with the strip's top at 0, so 2 is the third row.
  EXPECT_EQ(map->chosenLevel(), 2);
  EXPECT_EQ(map->getSelectedLevelIndex(), 12);
  EXPECT_EQ(map->levelStrip(1).top, 0);
  EXPECT_EQ(map->levelStrip(1).count, 10);
  EXPECT_EQ(map->chapterStrip().count, 8);
  EXPECT_EQ(map->boardOpen(), 1);
}

TEST_F(Maps, AWorldOpensWithItsFirstOpenLevelAndALockedOneTakesNoSelection) {
  singlePlayerLevels();
  eRefPtr<eWorldMap> map(new eWorldMap);
  map->initializeWorldList();
  printedBy([&] { map->restart(); });
  EXPECT_FALSE(map->isWorldUnlocked(2));
  // One open level is enough to open its world. Index 41, one past the last level, is answered
  // with false and not with an error.
  theGame().getLevel(13)->unlock();
  EXPECT_TRUE(map->isWorldUnlocked(2));
  EXPECT_FALSE(map->isLevelUnlocked(41));
  // The second world's tile (entry 2) lies in the chapter column's third row.
  eFilmStrip& chapters = map->chapterStrip();
  EXPECT_TRUE(map->actionPressed(true));
  EXPECT_FALSE(map->actionPressed(true)) << "a held button presses once";
  map->select(chapters.x + 10, 2 * eFilmStrip::TILE + 10);
  EXPECT_EQ(map->highlighted(), 2);
  // select only highlights the world and starts the timer; the chapter itself changes while the
  // board swings. It does so between 7 and 8 units, which fits the middle at 7.5 that
  // boardUnrollFor shows in a later test.
  EXPECT_EQ(map->swingTimer(), eWorldMap::SWING_START);
  map->swing(7);
  EXPECT_EQ(map->currentChapter(), 0) << "not yet: the board swings to its middle first";
  map->swing(1);
  EXPECT_EQ(map->currentChapter(), 2);
  EXPECT_EQ(map->highlighted(), -1);
  // Level 13 is the only level of world 2 this test opened, so closing it locks the world again.
  // The same click that worked before must now highlight nothing.
  theGame().getLevel(13)->progress.available = 0;
  map->select(chapters.x + 10, 2 * eFilmStrip::TILE + 10);
  EXPECT_EQ(map->highlighted(), -1) << "a locked world ignores the action button";
}

TEST_F(Maps, ALevelWithoutAMovieShowsTheNearestLowerOne) {
  // Pairs of a level and the movie expected for it. 3, 7, 14 and 21 stand in for the levels above
  // them, as 17 goes down to 14; 40 has its own, and 0 stays 0.
  const int cases[][2] = {{1, 1}, {4, 3}, {8, 7}, {17, 14}, {24, 21}, {40, 40}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(eWorldMap::movieNumberOf(c[0]), c[1]) << c[0];
}

TEST_F(Maps, FilmStripsScrollByWholeStepsAndHitTheTileUnderTheCursor) {
  eFilmStrip strip;
  strip.reset(10, 400);
  // The down arrow has to be visible for scrollByArrows to move down. top changes at once, while
  // the timer lets the picture follow over ten frames.
  strip.downAlpha = 1;
  strip.scrollByArrows();
  EXPECT_EQ(strip.top, 1);
  int frames = 0;
  while (strip.isScrolling()) {
    strip.drawnScroll(1);
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  strip.scrollByArrows();
  strip.drawnScroll(0.5f);
  EXPECT_EQ(strip.scrollTimer, 9) << "the timer runs down by whole steps";
  // With ten tiles the limit is 10 - 4 = 6. The timer is cleared so that the half-run scroll from
  // above cannot be what stops this one.
  strip.top = 6;
  strip.scrollTimer = 0;
  strip.scrollByArrows();
  EXPECT_EQ(strip.top, 6) << "no further than four tiles above the end";
  struct Hit {
    float x, y;
    int top, tile;
  };
  // At y 200 the cursor is in the second visible row, so with top 2 the tile is 2 + 1 = 3. Near
  // the upper or lower edge there is no tile while more tiles lie in that direction: y 10 hits
  // tile 0 at top 0 but nothing at top 2. An x of 390 is left of the strip, which begins at 400.
  const Hit hits[] = {{410, 10, 0, 0}, {410, 10, 2, -1}, {410, 200, 2, 3}, {390, 200, 0, -1}, {410, 440, 0, -1}};
  for (const Hit& h : hits) {
    strip.top = h.top;
    EXPECT_EQ(strip.hitTest(h.x, h.y, 448), h.tile) << h.x << ", " << h.y << " top " << h.top;
  }
}

TEST_F(Maps, TheBoardShowsItsNewPictureAfterTheSwingsMiddleAndItsButtonsAfterIt) {
  // The timer begins at the open board, reaches the closed one at 7.5 and runs on below zero,
  // where the board is open again.
  EXPECT_FLOAT_EQ(eWorldMap::boardUnrollFor(15), 1);
  EXPECT_NEAR(eWorldMap::boardUnrollFor(7.5f), 0, 1e-6);
  EXPECT_FLOAT_EQ(eWorldMap::boardUnrollFor(-15), 1);
  EXPECT_EQ(eWorldMap::buttonAlphaFor(1), 0);
  EXPECT_LT(eWorldMap::buttonAlphaFor(0.25f), 0) << "below zero: no clicks yet";
  // Below zero the buttons appear as -t / 5: 2.5 / 5 = 0.5, and full at -5.
  EXPECT_FLOAT_EQ(eWorldMap::buttonAlphaFor(-2.5f), 0.5f);
  EXPECT_EQ(eWorldMap::buttonAlphaFor(-5), 1);
}

TEST_F(Maps, TheMultiplayerMapOffersTheTaggedLevelsAndDuelsForTwoPlayers) {
  levels("hub\nl1\nl2\nl3 [mp]\nl4\nl5\nl6\nl7 [duel]\nl8\nl9 [mp] [duel]\n");
  eRefPtr<eWorldMapMP> map(new eWorldMapMP);
  const std::string printed = printedBy([&] { map->initializeWorldList(); });
  EXPECT_EQ(printed, "eWorldMapMP::initializeWorldList: count=9\n");
  // These numbers leave out the hub and count from 0, so l3, l7 and l9 are 2, 6 and 8. Either tag
  // is enough, and l9 with both is listed once. levelIdOf counts the offered levels from 1 and
  // gives the game's own index, so 1 leads to 3 and a fourth does not exist.
  EXPECT_EQ(map->multiplayerLevels(), (std::vector<int>{2, 6, 8}));
  EXPECT_EQ(map->levelIdOf(1), 3);
  EXPECT_EQ(map->levelIdOf(4), -1);
  printedBy([&] { map->restart(); });
  EXPECT_EQ(map->mode(), eWorldMap::LEVEL_MODE);
  EXPECT_EQ(map->levelStrip(0).count, 4) << "three levels and the end tile";
  // selectLevel takes the game's index, while highlighted is the row in the strip: level 9 is the
  // third one offered.
  map->selectLevel(9);
  EXPECT_EQ(map->highlighted(), 2);
  map->selectLevel(4);
  EXPECT_EQ(map->highlighted(), 2) << "a level the map does not offer changes nothing";

  eMetaGame& meta = theMetaGame();
  printedBy([&] {
    meta.startMultiplayer();
    for (const char16_t* n : {u"A", u"B", u"C"}) meta.addPlayer(eWString(n));
  });
  EXPECT_FALSE(map->isMPLevelRequested()) << "three players never duel";
}

TEST_F(Maps, TheLoadingScreensScenesSwitchToTheirBangAtNinetyPercent) {
  using S = eVimboLoadingScreen;
  // Answers whether a scene shows a picture at progress p, on a screen of 597.33 by 448, which is
  // 4:3.
  auto has = [](int scene, float p, int picture, bool french = false) {
    for (const S::Placed& placed : S::layout(scene, p, 597.33f, 448, french))
      if (placed.picture == picture) return true;
    return false;
  };
  for (int scene = 0; scene < S::SCENES; ++scene) {
    EXPECT_TRUE(has(scene, 0.5f, S::FRENCH_LOGO, true)) << scene;
    EXPECT_FALSE(has(scene, 0.5f, S::LOGO, true)) << scene;
  }
  // 0.89 and 0.9 lie on either side of the switch, and 0.9 itself already belongs to the bang.
  EXPECT_FALSE(has(S::SAFE, 0.89f, S::STAR));
  EXPECT_TRUE(has(S::SAFE, 0.9f, S::STAR));
  EXPECT_TRUE(has(S::GUN, 0.89f, S::BULLET));
  EXPECT_TRUE(has(S::GUN, 0.9f, S::BANG));
  EXPECT_FALSE(has(S::GUN, 0.9f, S::BULLET));
  for (const S::Placed& placed : S::layout(S::DYNAMITE, 0.89f, 597.33f, 448, false))
    if (placed.picture == S::SHORT_FUSE) EXPECT_FLOAT_EQ(placed.w, 33.5f);
  EXPECT_EQ(S::layout(S::DYNAMITE, 0.9f, 597.33f, 448, false).size(), 2u) << "the logo and the star";
  EXPECT_EQ(S::sceneFor(0), 0);
  EXPECT_EQ(S::sceneFor(0.999f), 4);
}
