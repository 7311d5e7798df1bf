/*
 * Tests the overlay button by feeding its update a pointer position, the state of the action and a
 * frame time, then reading back clicks, captions, the hit rectangle and the tooltip. No input
 * device is involved, so each loop turn is exactly one scene unit and click times can be counted
 * in frames. The fixture loads the built-in fonts first, because a new button starts with the
 * extra one and the font decides how a caption is stored.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HudScene.h"
#include "engine/app/builtInFonts.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Group.h"
#include "ui/UIButton.h"

namespace {
constexpr float FRAME = 1.0f / 30;  // one scene unit

struct UIButton : HudScene {
  void SetUp() override {
    HudScene::SetUp();
    loadBuiltInFonts(false);
  }
  // The button's corner is at (100, 100) and its side is 64, so it spans 100 to 164 both ways and
  // its middle is 100 + 32 = 132.
  static eRefPtr<eUIButton> make(float rate, bool onRelease, float alpha = 1) {
    return eRefPtr<eUIButton>(new eUIButton(nullptr, 100, 100, 64, "", "", rate, alpha, onRelease, nullptr));
  }
  // The pointer over the button's middle, as fractions of the overlay.
  static float insideX() { return 132 / virtualScreenWidth(); }
  static float insideY() { return 132 / virtualScreenHeight(); }
};
}  // namespace

TEST_F(UIButton, ExtraFontCaptionsAreUpperCasedOthersKept) {
  eRefPtr<eUIButton> b = make(1, false);
  ASSERT_EQ(b->getFont(), builtInExtraFont.get());
  b->setCaption(u"\u017ad\u017ab\u0142o");
  EXPECT_EQ(b->getCaption(), eWString(u"\u0179D\u0179B\u0141O"));
  b->setCaption(u"\u0105\u0142");
  EXPECT_EQ(b->getCaption(), eWString(u"\u0104\u0141"));
  // Upper-casing happens when a caption is set, under the font of that moment, so the caption is
  // set again after the font change.
  b->setFont(builtInFont.get());
  b->setCaption(u"\u0105\u0142");
  EXPECT_EQ(b->getCaption(), eWString(u"\u0105\u0142"));
}

TEST_F(UIButton, CaptionEqualsIgnoresCaseOnlyForTheTableLetters) {
  eRefPtr<eUIButton> b = make(1, false);
  // With this font the stored caption keeps its case, so the comparison itself has to do the
  // folding; the extra font would have upper-cased one side already.
  b->setFont(builtInFont.get());
  // U+00F7 and U+00D7 lie 0x20 apart just like the Latin-1 letter pairs, so folding by a plain
  // offset would wrongly make them equal.
  struct Case {
    const char16_t *caption, *other;
    bool equal;
  } cases[] = {
      {u"Play", u"PLAY", true},
      {u"\u017ad\u017ab\u0142o", u"\u0179D\u0179B\u0141O", true},       // Polish
      {u"\u0434\u0430", u"\u0414\u0410", true},                    // Cyrillic
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9", true},                  // Latin-1
      {u"\u00f7", u"\u00d7", false},                               // the division sign is no letter
      {u"\u00ff", u"\u0178", false},                               // outside the table
      {u"\u0451", u"\u0401", false},
      {u"Play", u"Pray", false},
  };
  for (const Case& c : cases) {
    b->setCaption(c.caption);
    EXPECT_EQ(b->captionEquals(c.other), c.equal) << int(c.caption[0]);
  }
}

TEST_F(UIButton, HeldActionRepeatsTheClickAtTheRate) {
  eRefPtr<eUIButton> b = make(2, false);
  std::vector<float> clicks;
  // At rate 2 the clicks come about 16 units apart, so three of them fit into 50 held frames. The
  // tolerance of one unit is there because a click can only fall on a frame.
  for (int frame = 0; frame < 50; ++frame) {
    b->update(insideX(), insideY(), true, FRAME);
    if (b->wasClicked()) clicks.push_back(b->clock());
  }
  ASSERT_EQ(clicks.size(), 3u);
  for (size_t i = 1; i < clicks.size(); ++i) EXPECT_NEAR(clicks[i] - clicks[i - 1], 16, 1.01f);
}

TEST_F(UIButton, ClickOnReleaseComesOnceAfterTheRelease) {
  eRefPtr<eUIButton> b = make(2, true);
  int clicks = 0;
  // 40 frames are more than two repeat intervals at this rate, so a button that clicked while held
  // would show it here, and one that repeated after the release would show it in the second loop.
  for (int frame = 0; frame < 40; ++frame) {
    b->update(insideX(), insideY(), true, FRAME);
    clicks += b->wasClicked();
  }
  EXPECT_EQ(clicks, 0);
  for (int frame = 0; frame < 40; ++frame) {
    b->update(insideX(), insideY(), false, FRAME);
    clicks += b->wasClicked();
  }
  EXPECT_EQ(clicks, 1);
}

TEST_F(UIButton, NoClickWhenTransparentLockedOrOutside) {
  // Each button fails one condition alone: an alpha of 0.005, a lock, or a pointer at 0.9 of the
  // overlay, far from the button's 100 to 164.
  eRefPtr<eUIButton> faint = make(2, false, 0.005f), locked = make(2, false), outside = make(2, false);
  locked->lock();
  for (int frame = 0; frame < 40; ++frame) {
    faint->update(insideX(), insideY(), true, FRAME);
    locked->update(insideX(), insideY(), true, FRAME);
    outside->update(0.9f, 0.9f, true, FRAME);
    EXPECT_FALSE(faint->wasClicked());
    EXPECT_FALSE(locked->wasClicked());
    EXPECT_FALSE(outside->wasClicked());
  }
}

TEST_F(UIButton, HitRectangleCoversACaptionThatSticksOut) {
  eRefPtr<eUIButton> b = make(1, false);
  // The text starts 70 units from the button's corner, already past its width of 64, so the
  // caption's own width pushes the right edge further out.
  b->setTextPos(70, 10);
  b->setCaption(u"A long caption");
  EXPECT_GT(b->hitRect()[2], 100 + 64);
  b->setCenteredCaption(true);
  // Centred, the rectangle reaches just to the text position, 100 + 70. The empty caption below
  // gives the same edge, while the bottom stays at 164 because a text 10 units down does not stick
  // out there.
  EXPECT_FLOAT_EQ(b->hitRect()[2], 100 + 70);
  b->setCaption(u"");
  b->setCenteredCaption(false);
  EXPECT_FLOAT_EQ(b->hitRect()[2], 100 + 70);
  EXPECT_FLOAT_EQ(b->hitRect()[3], 100 + 64);
}

TEST_F(UIButton, WideTooltipIsCutIntoLinesAndEarlierLinesStay) {
  eRefPtr<eUIButton> b = make(1, false);
  b->appendTooltipText(u"short", 0.5f, 9.5f);
  eWString wide;
  for (int i = 0; i < 40; ++i) wide += eWString(u"word ");
  b->appendTooltipText(wide, 1, 9.5f);
  // The short line plus at least two pieces of the 200-character text make more than 2 lines.
  ASSERT_GT(b->tooltipLines().count(), 2);
  EXPECT_EQ(b->tooltipLines()[0], eWString(u"short"));
  // The delay of 9.5 units lies between two frames: nine updates fall short of it and the tenth
  // passes it. Moving the pointer away hides the tooltip at once.
  for (int frame = 0; frame < 9; ++frame) b->update(insideX(), insideY(), false, FRAME);
  EXPECT_FALSE(b->isTooltipShown());
  b->update(insideX(), insideY(), false, FRAME);
  EXPECT_TRUE(b->isTooltipShown());
  b->update(0.95f, 0.95f, false, FRAME);
  EXPECT_FALSE(b->isTooltipShown());
}

// The proxy stays in a group the button does not own; a destroyed button must leave it no target to draw.
TEST_F(UIButton, DestroyedButtonLeavesTheListAndItsProxyTheGroup) {
  const int before = eUIButton::liveButtonCount();
  eRefPtr<eUIButton> b = make(1, false);
  // The test's own reference keeps the proxy alive after the button is gone, so its parent can
  // still be read.
  eRefPtr<eDrawProxy> proxy = b->drawProxy();
  eGroup* common = ui.uiGroup(ui.uiGroupCount() - 1);
  ASSERT_EQ(proxy->parent(), common);
  EXPECT_EQ(eUIButton::getLastUIButton(), b.get());
  b = nullptr;
  EXPECT_EQ(eUIButton::liveButtonCount(), before);
  EXPECT_EQ(proxy->parent(), nullptr);
}
