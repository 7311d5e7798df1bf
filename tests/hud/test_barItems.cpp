#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/TriMesh.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"
#include "hud/HudScene.h"
#include "ui/BarItems.h"

namespace {
// The fill's right edge after the next draw.
float drawnFill(eTriMesh* mesh) {
  eDrawContext ctx;
  mesh->modifier()->apply(mesh->geoSet(), ctx);
  const e3fXArray& p = *mesh->geoSet()->positions();
  return p[1].x - p[0].x;
}
}  // namespace

using BarItems = HudScene;

TEST_F(BarItems, ABarItemShowsAWholePercentage) {
  eRefPtr<eUIBarItem> item(new eUIBarItem);
  item->begin(hero.get(), nullptr);
  ASSERT_NE(item->barMesh(), nullptr);
  EXPECT_STREQ(item->getRoot()->name().c_str(), "eUIBarItem");
  EXPECT_STREQ(item->barMesh()->name().c_str(), "eUIBarItem mesh");
  EXPECT_EQ(item->barMesh()->parent(), static_cast<eGroup*>(item->getRoot()));
  EXPECT_EQ(item->foreground(), nullptr);
  item->onCountChanged(1, 3, 0);
  EXPECT_EQ(item->barModifier()->value(), 33);
  EXPECT_FLOAT_EQ(drawnFill(item->barMesh()), 128 * 0.33f);
  EXPECT_EQ(item->state(), eUIItemBase::SLIDING_IN);
  // No maximum: the bar keeps its fill rather than taking a NaN.
  item->onCountChanged(5, 0, 0);
  EXPECT_EQ(item->barModifier()->value(), 33);
  item->end();
}

TEST_F(BarItems, AnExtendedBarAddsItsExtensionAboveTheThreshold) {
  eRefPtr<eUIExtendedBarItem> item(new eUIExtendedBarItem);
  item->begin(hero.get(), nullptr);
  EXPECT_STREQ(item->getRoot()->name().c_str(), "eUIExtendedBarItem");
  // Without extName the extension mesh hangs from the root, with no frame and no transform.
  EXPECT_EQ(item->extensionMesh()->parent(), static_cast<eGroup*>(item->getRoot()));
  EXPECT_EQ(item->extensionFrame(), nullptr);
  EXPECT_EQ(item->extensionTransform(), nullptr);

  item->onCountChanged(1, 3, 0);
  EXPECT_NEAR(item->barModifier()->value(), 33.333f, 1e-3f);
  EXPECT_FALSE(item->extensionMesh()->hasFlags(eNode::SHOWN));
  item->onCountChanged(100, 100, 0);  // exactly the threshold: a plain bar
  EXPECT_FLOAT_EQ(item->barModifier()->value(), 100);
  EXPECT_FALSE(item->extensionMesh()->hasFlags(eNode::SHOWN));

  item->onCountChanged(125, 150, 0);
  EXPECT_FLOAT_EQ(item->barModifier()->value(), 100);
  EXPECT_FLOAT_EQ(item->extensionModifier()->value(), 50);
  EXPECT_FLOAT_EQ(item->extensionModifier()->width(), 64);
  EXPECT_TRUE(item->extensionMesh()->hasFlags(eNode::SHOWN));
  // Anchored: the extension starts at its transform's origin.
  eDrawContext ctx;
  item->extensionModifier()->apply(item->extensionMesh()->geoSet(), ctx);
  EXPECT_FLOAT_EQ((*item->extensionMesh()->geoSet()->positions())[0].x, 0);
  EXPECT_FLOAT_EQ((*item->extensionMesh()->geoSet()->positions())[1].x, 32);

  item->onCountChanged(50, 150, 0);  // below the threshold the extension is empty, not negative
  EXPECT_FLOAT_EQ(item->extensionModifier()->value(), 0);
  EXPECT_FLOAT_EQ(item->barModifier()->value(), 50);
  item->onCountChanged(7, 0, 0);  // no maximum: the bars keep their state
  EXPECT_FLOAT_EQ(item->barModifier()->value(), 50);
  EXPECT_FALSE(std::isnan(item->extensionModifier()->value()));
  item->end();
}

TEST_F(BarItems, ADrawnBarClampsItsValueToItsMaximum) {
  eRefPtr<eUIBarItem2> item(new eUIBarItem2);
  item->begin(hero.get(), nullptr);
  EXPECT_STREQ(item->getRoot()->name().c_str(), "eUIBarItem2");
  EXPECT_FLOAT_EQ(item->maximum(), 100);
  struct Step {
    bool isMax;
    float argument;
    float value, maximum, fraction;
  };
  const Step steps[] = {
      {false, 40, 40, 100, 0.4f},
      {false, 250, 100, 100, 1},  // above the maximum stores the maximum
      {true, 50, 50, 50, 1},      // a lower maximum lowers the value
      {false, -3, 0, 50, 0},
      {false, 20, 20, 50, 0.4f},
      {true, -5, 0, 0, 0},        // a negative maximum is 0, and so is the fraction
  };
  for (const Step& s : steps) {
    s.isMax ? item->setMax(s.argument) : item->setValue(s.argument);
    EXPECT_FLOAT_EQ(item->value(), s.value) << s.argument;
    EXPECT_FLOAT_EQ(item->maximum(), s.maximum) << s.argument;
    EXPECT_FLOAT_EQ(item->fraction(), s.fraction) << s.argument;
  }
  item->end();
}

TEST_F(BarItems, AnEndedDrawnBarLeavesNoProxyToItsTarget) {
  eRefPtr<eUIBarItem2> item(new eUIBarItem2);
  item->begin(hero.get(), nullptr);
  eRefPtr<eTransform> root(item->getRoot());
  ASSERT_EQ(root->childCount(), 1);
  item->end();
  item = nullptr;
  EXPECT_EQ(root->childCount(), 0);
}
