/*
 * Tests a counter that shows its value as a grid of pictures, and a life counter that adds a
 * background and an icon to such a grid. Layout fields are set before begin, which builds the
 * cells from them; after that, value changes only switch the SHOWN flag of the pictures. The
 * fixture stores the picture under its full path while the counter gets the bare file name.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/geometry/TriMesh.h"
#include "engine/scene/Transform.h"
#include "game/GameTestUtil.h"
#include "hud/HudScene.h"
#include "ui/BulletCounter.h"

namespace {
int shownBullets(const eUIBulletCounter& counter) {
  int n = 0;
  // Adds the flag test itself, so hasFlags has to give 0 or 1.
  for (int i = 0; i < counter.bulletCount(); ++i) n += counter.bullet(i)->hasFlags(eNode::SHOWN);
  return n;
}
}  // namespace

struct BulletCounter : HudScene {
  eRefPtr<eUIBulletCounter> counter{new eUIBulletCounter};
  void SetUp() override {
    HudScene::SetUp();
    storePicture("menu\\UserInterface\\bullet.tga");
    counter->m_textureName = "bullet.tga";
  }
  void TearDown() override {
    // Some tests end the counter themselves or never begin it, hence the check.
    if (counter->isActive()) counter->end();
    HudScene::TearDown();
  }
};

TEST_F(BulletCounter, AGridOfPicturesShowsTheFirstValueOnes) {
  counter->m_bulletSpacingX = 2;
  counter->m_bulletSpacingY = 3;
  counter->begin(hero.get(), nullptr);
  ASSERT_EQ(counter->bulletCount(), 12);
  // Index 7 in rows of six is the second cell of the second row, and names count from 1. Cells are
  // 64 wide plus spacing, so x is 64 + 2 = 66 and y is 64 + 3 = 67.
  EXPECT_STREQ(counter->bullet(7)->name().c_str(), "Bullet2/2");
  EXPECT_EQ(counter->cell(7)->local().pos.x, 66);
  EXPECT_EQ(counter->cell(7)->local().pos.y, 67);
  EXPECT_EQ(counter->m_timeOnScreen, -1);
  counter->restart();
  EXPECT_EQ(counter->value(), 6);
  EXPECT_EQ(counter->state(), eUIItemBase::SLIDING_IN);
  EXPECT_EQ(shownBullets(*counter), 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(counter->bullet(i)->hasFlags(eNode::SHOWN)) << i;
  struct Case {
    int set, shown;
  };
  // The grid has 12 pictures: 20 shows them all and -3 shows none.
  for (Case c : {Case{20, 12}, Case{-3, 0}, Case{4, 4}}) {
    counter->setValue(c.set);
    EXPECT_EQ(shownBullets(*counter), c.shown) << c.set;
  }
  // The count arrives as a float and loses its fraction.
  counter->onCountChanged(9.7f, 100, 0);
  EXPECT_EQ(counter->value(), 9);
}

TEST_F(BulletCounter, AHiddenCounterShowsNothingAndHidesAtOnce) {
  counter->begin(hero.get(), nullptr);
  counter->restart();
  std::string said = capturedStdout([&] { counter->hide(); });
  EXPECT_NE(said.find("eUIItemBase::forceHide()"), std::string::npos);
  EXPECT_EQ(counter->state(), eUIItemBase::HIDDEN);  // no slide out
  EXPECT_EQ(shownBullets(*counter), 0);
  // The value is stored while hidden, and show then brings up three pictures without another
  // setValue.
  counter->setValue(3);
  EXPECT_EQ(shownBullets(*counter), 0);
  counter->show();
  EXPECT_EQ(shownBullets(*counter), 3);
}

TEST_F(BulletCounter, AVerticalGridRunsDownItsColumns) {
  counter->m_horizontalOrientation = false;
  counter->begin(hero.get(), nullptr);
  // Cell (c 1, r 0): x from the row, y from the column.
  EXPECT_STREQ(counter->bullet(1)->name().c_str(), "Bullet2/1");
  EXPECT_EQ(counter->cell(1)->local().pos.x, 0);
  EXPECT_EQ(counter->cell(1)->local().pos.y, 64);
  counter->setMaxRows(1);
  EXPECT_EQ(counter->rowLimit(), 1);
  // 0 means no limit of its own, so the full two rows return.
  counter->setMaxRows(0);
  EXPECT_EQ(counter->rowLimit(), 2);
}

TEST_F(BulletCounter, FaultsAreFatal) {
  counter->m_textureName = "";
  EXPECT_EQ(fatalText([&] { counter->begin(hero.get(), nullptr); }), "eUIBulletCounter: texture filename not set!");
  // Closes the begin that failed, so that the next one starts from an ended counter.
  counter->end();
  counter->m_textureName = "bullet.tga";
  // 1000 x 6 is 6000 pictures, far past the 256 allowed.
  counter->m_maxRows = 1000;
  EXPECT_EQ(fatalText([&] { counter->begin(hero.get(), nullptr); }),
            "eUIBulletCounter: 1000 x 6 pictures exceed MAX_BULLETS (256).");
}

TEST_F(BulletCounter, ALifeCounterAddsItsBackgroundAndIcon) {
  counter->end();
  storePicture("menu\\UserInterface\\face.tga");
  eRefPtr<eUILifeCounter> life(new eUILifeCounter);
  // This is a separate object from the fixture's counter, so it needs its own texture name and its
  // own end.
  life->m_textureName = "bullet.tga";
  life->m_iconFileName = "face.tga";
  life->m_bgHeight = 20;
  life->m_bgOffset = {3, 1};
  life->begin(hero.get(), nullptr);
  EXPECT_EQ(life->bulletCount(), 12);
  ASSERT_NE(life->icon(), nullptr);
  EXPECT_STREQ(life->icon()->name().c_str(), "LifeCounter Icon");
  EXPECT_EQ(life->icon()->parent(), static_cast<eGroup*>(life->iconTransform()));
  EXPECT_EQ(life->iconTransform()->local().pos.x, 8);
  // No background file: no background, and its transform leaves the root.
  EXPECT_EQ(life->background(), nullptr);
  EXPECT_EQ(life->backgroundTransform()->parent(), nullptr);
  EXPECT_EQ(life->backgroundTransform()->local().pos.y, 15);
  life->end();
}
