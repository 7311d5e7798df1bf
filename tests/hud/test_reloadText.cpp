/*
 * Checks a text item that flashes three copies of one translated line in turn. The fixture loads
 * the fonts and a language file before begin, which takes the font and the text from them.
 * showText starts the flashing, update advances the clock by the animation's delta, and reload
 * stops it and blanks the copies.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animate.h"
#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/scene/Transform.h"
#include "hud/HudScene.h"
#include "ui/ReloadText.h"

namespace {
struct ReloadText : HudScene {
  DataRoot root;
  void SetUp() override {
    HudScene::SetUp();
    loadBuiltInFonts(false);
    root.writeLanguage("reload.ini", {{"reload", "Reload!"}});
    theLang.loadFile("reload.ini");
  }
};
}  // namespace

TEST_F(ReloadText, ThreeCopiesFlashInTurnUntilReloaded) {
  eRefPtr<eUIReloadText> item(new eUIReloadText);
  item->begin(hero.get(), nullptr);
  EXPECT_TRUE(item->m_permanentlyVisible);
  // The language file says "Reload!"; the item shows it in capitals.
  EXPECT_EQ(item->text(), eWString::eWStringFromChars("RELOAD!"));
  EXPECT_FLOAT_EQ(item->copyTransform(2)->local().scale, 1);
  EXPECT_FLOAT_EQ(item->copyTransform(1)->local().pos.y, 120);
  EXPECT_EQ(item->copy(0)->getFont(), builtInExtraFont.get());
  item->restart();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(item->copy(i)->alpha(), 0) << i;
  item->showText();
  eAnimate anim;
  anim.setLastDelta(10);
  struct Step {
    float a0, a1, a2;
  };
  // Clock 10, 20, ... 80: what each copy's alpha is after that update.
  const Step steps[] = {{1, 0, 0},   {1, 0, 0},   {0.5f, 1, 0}, {0, 1, 0},
                        {0, 0.5f, 1}, {0, 0, 1}, {0, 0, 0.5f}, {0, 0, 0}};
  // Each copy runs 20 units behind the one before: copy 0 is full at 10 and 20, half at 30 and
  // gone at 40, copy 1 full at 30 and 40, half at 50 and gone at 60.
  for (const Step& s : steps) {
    item->update(&anim);
    EXPECT_FLOAT_EQ(item->copy(0)->alpha(), s.a0) << item->clock();
    EXPECT_FLOAT_EQ(item->copy(1)->alpha(), s.a1) << item->clock();
    EXPECT_FLOAT_EQ(item->copy(2)->alpha(), s.a2) << item->clock();
  }
  item->update(&anim);  // 90 starts the cycle again
  EXPECT_EQ(item->clock(), 0);
  EXPECT_FLOAT_EQ(item->copy(0)->alpha(), 1);
  item->reload();
  EXPECT_FALSE(item->isRunning());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(item->copy(i)->alpha(), 0) << i;
  item->end();
}
