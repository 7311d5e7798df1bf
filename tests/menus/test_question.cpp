/*
 * Checks how a question page is laid out and answered, then the limit of the temporary row pool
 * and the cursor hit test. setupQuestion fills a page from a text and answer words, where one word
 * can carry an answer code together with the action that gives it. latchHeldAnswerActions has to
 * run when the page appears, before answerByShortcut is polled, which passes the code on to the
 * asking panel.
 */
#include <string>

#include "engine/render/GLUtil.h"
#include "framework/menu/Question.h"
#include "menus/MenuTestUtil.h"

namespace {
eWString linesOf(int n) {
  std::u16string text;
  for (int i = 0; i < n; ++i) text += i ? u"|line" : u"line";
  return eWString(text.c_str());
}
}  // namespace

class QuestionTest : public MenuTest {};

TEST_F(QuestionTest, TheQuestionSitsLowerTheFewerLinesItHas) {
  const struct {
    int lines;
    // The pairs stand on both sides of each step: up to four lines stay at 140, then every two
    // further lines move the page by 30, so 5 and 6 give 110, and 7 and 8 give 80.
    float y;
  } cases[] = {{1, 140}, {4, 140}, {5, 110}, {6, 110}, {7, 80}, {8, 80}};
  for (const auto& c : cases) {
    eMenuItemGroup q;
    setupQuestion(&q, nullptr, linesOf(c.lines), 0, 511, 767, NO_ANSWERS);
    EXPECT_EQ(q.requestedY, c.y) << c.lines << " lines";
    EXPECT_EQ(q.requestedX, 100);
  }
}

TEST_F(QuestionTest, YesAndNoRowsComeInTableOrderAndOnlyTheyAreShown) {
  eMenuItemGroup q;
  // Yes and no share one word by OR, so this argument alone yields two rows.
  setupQuestion(&q, nullptr, eWString(u"Sure?"), 0, answerWord(ANSWER_YES, ANSWER_NO_ACTION) | ANSWER_NO,
                answerWord(ANSWER_SKIP_SAVING, KF_JUMP), NO_ANSWERS);
  ASSERT_EQ(q.itemCount(), 3);
  EXPECT_TRUE(q.item(0)->caption == eWString(u"menu_yes"));
  EXPECT_TRUE(q.item(1)->caption == eWString(u"menu_no"));
  EXPECT_TRUE(q.item(2)->caption == eWString(u"skip_saving"));
  EXPECT_EQ(q.item(0)->spacing, 40) << "the first answer row is set apart from the text";
  EXPECT_TRUE(q.item(1)->defaultFocus);
  EXPECT_TRUE(q.item(0)->visible && q.item(1)->visible);
  EXPECT_FALSE(q.item(2)->visible || q.item(2)->enabled) << "answered only through its action";
  EXPECT_EQ(uint32_t(q.item(2)->command), answerWord(ANSWER_SKIP_SAVING, KF_JUMP));
  q.selectFirst();
  EXPECT_EQ(q.selected, 1) << "no has the default focus";
}

namespace {
struct AskingPanel : eMenuItemGroup {
  eMenuResult answer(uint32_t code) override {
    answers.push_back(code);
    return {};
  }
  std::vector<uint32_t> answers;
};
}  // namespace

TEST_F(QuestionTest, AnActionHeldWhenTheQuestionAppearsAnswersOnlyAfterItIsReleasedAndPressedAgain) {
  eMenuItemGroup q;
  AskingPanel asking;
  setupQuestion(&q, &asking, eWString(u"Card?"), 0, 511, answerWord(ANSWER_SKIP_LOADING, KF_JUMP), NO_ANSWERS);
  hold(KF_JUMP);
  latchHeldAnswerActions(&q);
  EXPECT_FALSE(answerByShortcut(&q, &asking, nullptr));
  EXPECT_FALSE(answerByShortcut(&q, &asking, nullptr)) << "still held since the question appeared";
  hold(KF_JUMP, false);
  // This poll sees the action up, which ends the latch; without it the next press would still
  // count as held.
  EXPECT_FALSE(answerByShortcut(&q, &asking, nullptr));
  hold(KF_JUMP);
  EXPECT_TRUE(answerByShortcut(&q, &asking, nullptr));
  ASSERT_EQ(asking.answers.size(), 1u);
  EXPECT_EQ(asking.answers[0], ANSWER_SKIP_LOADING) << "the code without its action";
}

TEST_F(QuestionTest, ThePoolHandsOut165RowsAndTheNextRequestIsFatalNamingTheLimit) {
  EXPECT_EXIT(
      {
        eLogf_SetThrowExceptions(false);
        while (tempMenuItemCount() < MAX_TEMP_ITEMS - 1) allocTempMenuItem();
        fprintf(stderr, "handed out %i\n", tempMenuItemCount());
        allocTempMenuItem();
      },
      testing::ExitedWithCode(1), "handed out 165(.|\n)*Too many temp items. Increase MAX_TEMP_ITEMS \\(166\\)\\.");
}

TEST_F(QuestionTest, TheCursorHitTestIsStrictAndGivesTheFractionAcross) {
  const float w = virtualScreenWidth(), h = virtualScreenHeight();
  // The pad keeps the cursor as a fraction of the virtual screen. An x of 150 in a rectangle from
  // 100, 200 wide, gives (150 - 100) / 200 = 0.25.
  pad().cursorX = 150 / w;
  pad().cursorY = 50 / h;
  float fraction = -1;
  EXPECT_TRUE(isCursorInRect(100, 0, 200, 100, &fraction, false));
  EXPECT_NEAR(fraction, 0.25f, 1e-4f);
  EXPECT_FALSE(isCursorInRect(150, 0, 200, 100, nullptr, false)) << "the left edge is outside";
  EXPECT_FALSE(isCursorInRect(100, 0, 200, 100, nullptr, true)) << "the cursor has not moved since the last test";
}
