/*
 * Tests how cursors stack in each player's slot, how the global alpha is scaled and which image
 * each player gets. activate puts a cursor on top of its slots and keeps the one below as its
 * oldCursor; passivate hands the slot back to that one. The slots and the alpha are static and
 * outlive a test, so TearDown resets both.
 */
#include <gtest/gtest.h>

#include "hud/HudScene.h"
#include "ui/Cursor.h"

namespace {
struct Cursors : HudScene {
  void TearDown() override {
    for (int slot = 0; slot < eCursor::E_MAX_CURSORS; ++slot) eCursor::setActiveCursor(nullptr, slot);
    eCursor::setGlobalAlpha(1);
    HudScene::TearDown();
  }
};
}  // namespace

TEST_F(Cursors, CursorsStackPerSlot) {
  eRefPtr<eCursor> menu(new eCursor), game(new eCursor), player1(new eCursor);
  // A cursor with a player index enters only that player's slot; the others here enter both.
  player1->m_playerIndex = 1;
  menu->activate();
  EXPECT_EQ(eCursor::activeCursor(0), menu.get());
  EXPECT_EQ(eCursor::activeCursor(1), menu.get());
  player1->activate();
  game->activate();
  // Links are kept per slot: the same cursor covers menu in slot 0 and player1 in slot 1.
  EXPECT_EQ(game->oldCursor(0), menu.get());
  EXPECT_EQ(game->oldCursor(1), player1.get());
  game->passivate();
  EXPECT_EQ(eCursor::activeCursor(0), menu.get());
  EXPECT_EQ(eCursor::activeCursor(1), player1.get());
  player1->passivate();
  EXPECT_EQ(eCursor::activeCursor(1), menu.get());
  menu->restart();
  EXPECT_EQ(eCursor::activeCursor(0), nullptr);
  EXPECT_EQ(eCursor::activeCursor(1), nullptr);
}

TEST_F(Cursors, ADestroyedCursorLeavesItsSlotsAndNoStaleLinks) {
  eRefPtr<eCursor> bottom(new eCursor), top(new eCursor);
  eRefPtr<eCursor> middle(new eCursor);
  bottom->activate();
  middle->activate();
  top->activate();
  EXPECT_EQ(top->oldCursor(0), middle.get());
  // Drops the only reference, which destroys the cursor while it is in the middle of the stack.
  middle = nullptr;
  EXPECT_EQ(top->oldCursor(0), bottom.get());  // the link passes to the cursor below
  top = nullptr;
  EXPECT_EQ(eCursor::activeCursor(0), nullptr);
  // Destroying the top one emptied the slots without bringing bottom back, so it has to be
  // activated again.
  bottom->activate();
  EXPECT_EQ(eCursor::activeCursor(0), bottom.get());
}

TEST_F(Cursors, GlobalAlphaFallsFourTimesFaster) {
  struct Case {
    float set, alpha;
  };
  // The alpha is 1 - 4 * (1 - set), not below 0: 0.875 gives 0.5, and 1.25 gives 2 with no upper
  // cap.
  for (Case c : {Case{1, 1}, Case{0.875f, 0.5f}, Case{0.75f, 0}, Case{0, 0}, Case{1.25f, 2}}) {
    eCursor::setGlobalAlpha(c.set);
    EXPECT_FLOAT_EQ(eCursor::globalAlpha(), c.alpha) << c.set;
  }
  eRefPtr<eCursor> cursor(new eCursor);
  // The loop left the alpha at 2, so the 1 below comes from restart.
  cursor->restart();
  EXPECT_FLOAT_EQ(eCursor::globalAlpha(), 1);
}

TEST_F(Cursors, TheSecondPlayerSharesTheFirstImageWithoutOneOfItsOwn) {
  storePicture("menu\\UserInterface\\cursors\\hand.tga");
  storePicture("menu\\UserInterface\\cursors\\hand2.tga");
  eRefPtr<eCursor> shared(new eCursor("hand.tga", 64));
  ASSERT_NE(shared->material(0), nullptr);
  EXPECT_EQ(shared->material(1), shared->material(0));
  eRefPtr<eCursor> own(new eCursor);
  own->m_cursorFileName = "hand.tga";
  own->m_cursorFileName2 = "hand2.tga";
  own->begin(hero.get(), nullptr);
  EXPECT_NE(own->material(1), own->material(0));
  EXPECT_EQ(own->playerIndex(), -1);  // the hero's name encodes no player
  own->end();
}
