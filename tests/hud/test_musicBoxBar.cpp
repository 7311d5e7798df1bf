/*
 * Tests the symbol lists, progress, ratings and messages of the two music bars without drawing
 * them. The fixture stores a picture for each material name before begin, begins the bar on a
 * player that counts messages, and restarts it. Symbols are then added with a time and a type.
 * updateSymbolBar moves a common scroll past the fixed times, while the cooking bar's moveSymbols
 * changes the time of each symbol.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HudScene.h"
#include "core/lang/Message.h"
#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/render/GLUtil.h"
#include "ui/hudfx/MusicBoxBar.h"

namespace {
// An actor that counts the "noMoreSymbols" messages it receives.
struct Player : Actor {
  int noMore = 0;
  int receiveMsg(eMsg* msg) override {
    // Counts first and still passes the message on, so the actor behaves as usual.
    if (msg->is("noMoreSymbols")) ++noMore;
    return Actor::receiveMsg(msg);
  }
};

template <typename Bar>
struct BarScene : HudScene {
  eRefPtr<Player> player{new Player};
  eRefPtr<Bar> bar{new Bar};
  void SetUp() override {
    HudScene::SetUp();
    loadBuiltInFonts(false);
    for (const eString* name : {&bar->m_materialLeftHand, &bar->m_materialRightHand, &bar->m_materialRightHandAlternative,
                                &bar->m_materialLeftHandAletrantive, &bar->m_materialBar, &bar->m_materialAcceptPoint,
                                &bar->m_materialTimeBar, &bar->m_materialMultiplier, &bar->m_materialMultiplierBar})
      storePicture(name->c_str());
    // The condition is settled at compile time, so these two names are not looked up for the other
    // bar.
    if constexpr (std::is_same_v<Bar, eCookingBar>) {
      storePicture(bar->m_materialAcceptFill.c_str());
      storePicture(bar->m_materialShaking.c_str());
    }
    bar->begin(player.get(), nullptr);
    bar->restart();
  }
  void TearDown() override {
    // The bar must end before HudScene ends the UI manager.
    bar->end();
    HudScene::TearDown();
  }
};
using MusicBoxBar = BarScene<eMusicBoxBar>;
using CookingBar = BarScene<eCookingBar>;
}  // namespace

TEST_F(MusicBoxBar, HideSymbolMatchesTimesExactly) {
  const float t = 12.5f;
  bar->addSymbol(t, eMusicBoxBar::LEFT_HAND);
  bar->addSymbol(t, eMusicBoxBar::RIGHT_HAND);
  // The next float above 12.5: a match with any tolerance would hide this one too. The hand plays
  // no part, as both symbols at t go.
  bar->addSymbol(std::nextafter(t, 20.0f), eMusicBoxBar::LEFT_HAND);
  bar->hideSymbol(t);
  EXPECT_EQ(bar->symbols()[0].visible, 0);
  EXPECT_EQ(bar->symbols()[1].visible, 0);
  EXPECT_EQ(bar->symbols()[2].visible, 1);
}

TEST_F(MusicBoxBar, MultiplierValuesAndText) {
  // The counter is in tenths: 35 gives 3.5.
  bar->setMultiplierCounter(35);
  EXPECT_FLOAT_EQ(bar->getMultiplier(), 3.5f);  // without the gauge's + 1
  bar->setMultiplier(3.9f);
  // The text cuts the fraction off, so 3.9 shows as 3 and is not rounded up.
  EXPECT_EQ(bar->multiplierField()->glyphCount(), 2);  // "x3"
  bar->setMultiplierOffset(100, 200);
  // The field sits 10 left of and 66 above the given point, and moving it also empties its text.
  EXPECT_FLOAT_EQ(bar->multiplierField()->x, 90);
  EXPECT_FLOAT_EQ(bar->multiplierField()->y, 134);
  EXPECT_EQ(bar->multiplierField()->glyphCount(), 0);
}

// The progress line divides by the tempo and the song's length: either being 0 gives no line, never a NaN.
TEST_F(MusicBoxBar, ProgressLineIsFiniteForEverySong) {
  EXPECT_EQ(bar->progressWidth(), 0);
  bar->addSymbol(0, eMusicBoxBar::LEFT_HAND);
  // A single symbol at time 0 makes a song of length 0.
  bar->updateSymbolBar(10);
  EXPECT_EQ(bar->progressWidth(), 0);
  bar->addSymbol(200, eMusicBoxBar::RIGHT_HAND);
  bar->setTempo(0);
  EXPECT_EQ(bar->progressWidth(), 0);
  bar->setTempo(0.15f);
  bar->updateSymbolBar(100 - 10);  // scroll 15 of 30 after the first 1.5
  // The first step of 10 added 1.5 and this one adds 90 * 0.15 = 13.5. The sum of 15 divided by
  // 0.15 is 100 of 200, half the screen width.
  EXPECT_NEAR(bar->progressWidth(), (1.5f + 13.5f) / 0.15f / 200 * virtualScreenWidth(), 1e-3f);
}

TEST_F(MusicBoxBar, PulsesOnlyForTheFiveHands) {
  // Indices below and above the range are ignored, and no pulse changes.
  for (int i : {-1, 5, 1000}) bar->pulseHand(i);
  for (int i = 0; i < eMusicBoxBar::PULSES; ++i) EXPECT_EQ(bar->handPulse(i), 0);
  bar->pulseHand(4);
  EXPECT_FLOAT_EQ(bar->handPulse(4), eMusicBoxBar::PULSE_PEAK);
}

TEST_F(MusicBoxBar, RatingLivesEightUnitsAndRestartEmptiesTheSong) {
  bar->showRating(eMusicBoxBar::RATE_GREAT, 2);
  for (int i = 0; i < 8; ++i) {
    scene->update(1, 0);
    bar->update(nullptr);
  }
  EXPECT_EQ(bar->rating(), eMusicBoxBar::RATE_GREAT);
  // The rating still stands at exactly eight units and goes with the ninth.
  scene->update(1, 0);
  bar->update(nullptr);
  EXPECT_EQ(bar->rating(), eMusicBoxBar::NO_RATING);
  bar->addSymbol(1, 1);
  bar->setTempo(2);
  // Gives the song, tempo and scroll something for restart to clear.
  bar->updateSymbolBar(3);
  bar->restart();
  EXPECT_EQ(bar->symbols().count(), 0);
  EXPECT_EQ(bar->scroll(), 0);
  EXPECT_FLOAT_EQ(bar->tempo(), eMusicBoxBar::RESTART_TEMPO);
}

TEST_F(CookingBar, SymbolsSlowDownInsideTheZoneOnlyAndAreEatenThere) {
  const float a = bar->acceptX(), e = bar->acceptEndX();
  EXPECT_FLOAT_EQ(a, virtualScreenWidth() / 3);
  bar->setTempo(1);
  bar->addSymbol(a, eMusicBoxBar::LEFT_HAND);           // the edges count as outside
  bar->addSymbol(e, eMusicBoxBar::LEFT_HAND);
  bar->addSymbol((a + e) / 2, eMusicBoxBar::RIGHT_HAND);
  bar->addSymbol(e + 100, eMusicBoxBar::LEFT_HAND);
  // Two left-hand symbols lie on the edges, one lies beyond, and the one inside is for the right
  // hand, so there is nothing to eat.
  EXPECT_FALSE(bar->eatSymbolInAcceptBar(eMusicBoxBar::LEFT_HAND));
  bar->moveSymbols(10);
  // A symbol moves at 1.35 times the tempo outside the zone and 0.65 times inside: 10 units give
  // 13.5 and 6.5. The zone is tested at the position before the move.
  EXPECT_FLOAT_EQ(bar->symbols()[0].time, a - 13.5f);
  EXPECT_FLOAT_EQ(bar->symbols()[1].time, e - 13.5f);
  EXPECT_FLOAT_EQ(bar->symbols()[2].time, (a + e) / 2 - 6.5f);
  EXPECT_TRUE(bar->eatSymbolInAcceptBar(eMusicBoxBar::LEFT_HAND));  // the one that moved into the zone
  EXPECT_EQ(bar->symbols()[1].visible, 0);
  EXPECT_FLOAT_EQ(bar->burstTransform(1)->local().pos.x, e - 13.5f - 80);
  // The eaten symbol is hidden and does not count again.
  EXPECT_FALSE(bar->eatSymbolInAcceptBar(eMusicBoxBar::LEFT_HAND));
  EXPECT_FALSE(bar->isShaking());
  bar->addSymbol((a + e) / 2, eMusicBoxBar::SHAKING_START);
  // A step of 0 moves nothing but still looks for a shaking start inside the zone.
  bar->moveSymbols(0);
  EXPECT_TRUE(bar->isShaking());
}

// Kept from the original: once the last symbol is gone, "noMoreSymbols" goes out once per symbol in every update.
TEST_F(CookingBar, GoneLastSymbolSendsNoMoreSymbolsOncePerSymbolPerUpdate) {
  bar->setTempo(1);
  bar->addSymbol(500, eMusicBoxBar::LEFT_HAND);
  bar->addSymbol(-100, eMusicBoxBar::LEFT_HAND);
  bar->addSymbol(-70, eMusicBoxBar::RIGHT_HAND);
  bar->moveSymbols(1);
  EXPECT_EQ(player->noMore, 1);  // the last symbol went off screen at the loop's last step
  bar->moveSymbols(1);
  // All three symbols now send it, the one near 500 included.
  EXPECT_EQ(player->noMore, 1 + 3);
  bar->moveSymbols(1);
  EXPECT_EQ(player->noMore, 1 + 3 + 3);
  EXPECT_EQ(bar->firstVisible(), 2);
  // reset keeps the list and makes its symbols visible again, where restart empties it.
  bar->reset();
  EXPECT_EQ(bar->firstVisible(), 0);
  EXPECT_EQ(bar->symbols()[1].visible, 1);
}
