/*
 * Checks that the score counter prints its count, shrinks the number from five digits on and keeps
 * it centred at both sizes. The fonts and the pane picture are ready before begin builds the text
 * field, and end drops the field again.
 */
#include <gtest/gtest.h>

#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/scene/Transform.h"
#include "hud/HudScene.h"
#include "ui/ScoreCounter.h"

using ScoreCounter = HudScene;

TEST_F(ScoreCounter, TheNumberShrinksAtFiveDigitsAndStaysCentred) {
  loadBuiltInFonts(false);
  storePicture("menu\\UserInterface\\Common\\paneMirrored.tga");
  eRefPtr<eUIScoreCounter> score(new eUIScoreCounter);
  score->begin(hero.get(), nullptr);
  EXPECT_STREQ(score->getRoot()->name().c_str(), "eUIScoreCounter");
  EXPECT_STREQ(score->text().c_str(), "0");
  struct Case {
    float count;
    const char* text;
    float scale;
  };
  for (Case c : {Case{9999, "9999", 1}, Case{10000, "10000", 0.8f}}) {
    score->onCountChanged(c.count, 0, 0);
    EXPECT_STREQ(score->text().c_str(), c.text);
    const eSRP& at = score->textTransform()->local();
    EXPECT_FLOAT_EQ(at.scale, c.scale);
    const eWString wide = eWString::eWStringFromChars(c.text);
    const float w = builtInFont->getTextWidth(wide.c_str(), 1);
    ASSERT_GT(w, 0);
    // The width is measured at scale 1, so its half is scaled before it is added to the left edge:
    // a text 100 wide at 0.8 starts at 64 - 40 = 24.
    EXPECT_NEAR(at.pos.x + c.scale * w / 2, 64, 1e-3f) << c.text;  // centred on tfPosX
    EXPECT_LT(at.pos.y, 0);
  }
  score->setColor(int32_t(0xFF0000FFu));
  EXPECT_FLOAT_EQ(score->textField()->colors(0)[1], 0);
  score->end();
  EXPECT_EQ(score->textField(), nullptr);
}
