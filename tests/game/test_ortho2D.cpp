/*
 * Pins down which window an eOrtho2D holds, without drawing anything. A new node covers the
 * virtual screen, a node read back from an archive starts from that same window, and a clone
 * carries over the fit flag and the edges of its source. Turning fitting on takes the virtual
 * screen's size at that moment, so the last test changes a global width and has to put it back.
 */
#include <gtest/gtest.h>

#include "core/ArchiveBytes.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "engine/input/FrameState.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Ortho2D.h"

namespace {
void expectWindow(const eOrtho2D& o, float left, float right, float bottom, float top) {
  EXPECT_EQ(o.left(), left);
  EXPECT_EQ(o.right(), right);
  EXPECT_EQ(o.bottom(), bottom);
  EXPECT_EQ(o.top(), top);
}
}  // namespace

TEST(Ortho2D, ItsRecordCreatesItAndANewOneCoversTheVirtualScreenYDown) {
  const eTypeInfo* record = eOrtho2D::staticTypeInfo();
  EXPECT_EQ(record->uid, 0x0000AACCu);
  EXPECT_EQ(record->base, eGroup::staticTypeInfo());
  EXPECT_EQ(record->classHandler(), eGroup::staticTypeInfo()->classHandler());
  eObject* made = record->createInstance();
  ASSERT_TRUE(made->isKindOf<eOrtho2D>());
  // The reference takes over the raw instance and releases it when the test ends. The kind is
  // asserted first because the static cast checks nothing itself.
  eRefPtr<eOrtho2D> held(static_cast<eOrtho2D*>(made));
  const eOrtho2D& o = *held;
  EXPECT_TRUE(o.fitsToScreen());
  expectWindow(o, 0, virtualScreenWidth(), virtualScreenHeight(), 0);
}

TEST(Ortho2D, TheArchiveHoldsTheGroupAndTheWindowStartsAnewWhileACloneKeepsIt) {
  eRefPtr<eOrtho2D> o(new eOrtho2D);
  o->setName("OrthoNode");
  new eGroup("hud", o.get());
  // These values differ from the defaults, so a window that was kept can be told from one that was
  // started anew.
  o->setFitToScreen(false);
  o->setHorizontal(0, 480);
  o->setVertical(0, 272);

  eRefPtr<eOrtho2D> back = loadFromBytes<eOrtho2D>(saveToBytes(o.get()));
  ASSERT_TRUE(back);
  const eOrtho2D& loaded = *back;
  EXPECT_STREQ(loaded.name().c_str(), "OrthoNode");
  ASSERT_EQ(loaded.childCount(), 1);
  EXPECT_STREQ(loaded.child(0)->name().c_str(), "hud");
  EXPECT_TRUE(loaded.fitsToScreen());
  expectWindow(loaded, 0, virtualScreenWidth(), virtualScreenHeight(), 0);

  Cloner cloner;
  eRefPtr<eOrtho2D> copy(cloner.cloneAs(o.get()));
  EXPECT_FALSE(copy->fitsToScreen());
  expectWindow(*copy, 0, 480, 0, 272);
  EXPECT_EQ(copy->childCount(), 1);
}

TEST(Ortho2D, FittingToTheScreenTakesTheVirtualScreenAsItIsThen) {
  const float savedWidth = virtualScreenWidthUnits;
  eOrtho2D o;
  o.setFitToScreen(false);
  o.setHorizontal(-1, 1);
  virtualScreenWidthUnits = 796;
  // Only the horizontal edges were set. The vertical ones keep the values the node was built with,
  // and the new width of 796 does not reach an unfitted window.
  expectWindow(o, -1, 1, virtualScreenHeight(), 0);
  o.setFitToScreen(true);
  expectWindow(o, 0, 796, virtualScreenHeight(), 0);
  virtualScreenWidthUnits = savedWidth;
}
