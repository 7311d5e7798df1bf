/*
 * Builds question pages from a fixed pool of menu rows and answers them. setupQuestion places the
 * caption and turns up to three answer words into rows, each keeping its whole word as its
 * command. latchHeldAnswerActions marks the buttons already down; answerByShortcut, run after it,
 * hands the code of the first fresh press to the asking panel.
 */
#include "framework/menu/Question.h"

#include <cmath>

#include "core/platform/Log.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "engine/render/GLUtil.h"
#include "framework/menu/MenuItem.h"

namespace {
eMenuItem s_tempItems[MAX_TEMP_ITEMS];
int s_tempCount = 0;

constexpr float ANSWER_WIDTH = 460;
constexpr float QUESTION_X = 100;
constexpr float QUESTION_Y = 140;
constexpr int QUESTION_LINES_AT_TOP = 4;
constexpr float QUESTION_LINE_STEP = 30;
constexpr float FIRST_ANSWER_SPACING = 40;

struct AnswerRow {
  uint32_t code;
  const char* tag;
};
const AnswerRow ANSWER_ROWS[] = {
    {ANSWER_YES, "menu_yes"},          {ANSWER_NO, "menu_no"},           {ANSWER_FORMAT, "format"},
    {ANSWER_SKIP_LOADING, "skip_loading"}, {ANSWER_SKIP_SAVING, "skip_saving"}, {ANSWER_RETRY, "retry"},
    {ANSWER_MANAGE_CARD, "manage_card"}, {ANSWER_RETRY_LOAD, "retry"},      {ANSWER_DELETE_OLD, "delete"},
    {ANSWER_DELETE, "delete"},
};

// NO_ANSWERS has every code bit set; passed on unfiltered it would make addQuestionAnswers add a
// row for all ten codes.
bool isNoAnswers(uint32_t word) { return (word & ANSWER_CODE_MASK) == ANSWER_CODE_MASK; }

float s_lastCursorX = -1, s_lastCursorY = -1;
}  // namespace

eMenuItem* allocTempMenuItem() {
  // At most 165 rows are handed out: with 165 taken, 165 + 1 reaches 166. No row returns to the
  // pool, so each question built uses some up for good.
  if (s_tempCount + 1 >= MAX_TEMP_ITEMS) eFatal("Too many temp items. Increase MAX_TEMP_ITEMS (%i).", MAX_TEMP_ITEMS);
  return &s_tempItems[s_tempCount++];
}

int tempMenuItemCount() { return s_tempCount; }

void addAnswerItem(uint32_t word, uint32_t code, eMenuItemGroup* group, const char* tag) {
  if (!(word & code)) return;
  eMenuItem* row = allocTempMenuItem();
  row->caption = theLang.convertText(tag);
  row->command = int32_t(word);
  row->defaultFocus = code == ANSWER_NO;
  row->textFlags = 0;
  row->scale = builtInFont ? fitTextScale(row->caption.c_str(), ANSWER_WIDTH, 1.0f) : 1.0f;
  // Rows other than yes and no stay hidden and disabled; they are answered by the action in the
  // low byte of their command.
  if (code != ANSWER_YES && code != ANSWER_NO) row->enabled = row->visible = 0;
  group->addItem(row);
}

void addQuestionAnswers(eMenuItemGroup* group, uint32_t word) {
  for (const AnswerRow& a : ANSWER_ROWS) addAnswerItem(word, a.code, group, a.tag);
}

void setupQuestion(eMenuItemGroup* group, eMenuItemGroup*, const eWString& text, uint32_t, uint32_t first,
                   uint32_t second, uint32_t third) {
  group->setScale(1.0f);
  group->setText(text);
  const int lines = splitLines(builtInFont.get(), text, 60, 70, group->getTextScale(), 1 << 20).count();
  group->requestedX = QUESTION_X;
  // Up to four lines start at 140; longer text starts higher by whole steps: 7 lines give (7 - 3)
  // / 2 = 2 steps of 30, so 80.
  group->requestedY =
      lines <= QUESTION_LINES_AT_TOP ? QUESTION_Y : QUESTION_Y - float((lines - 3) / 2) * QUESTION_LINE_STEP;
  const int before = group->itemCount();
  addQuestionAnswers(group, first);
  if (group->itemCount() > before) group->item(before)->spacing = FIRST_ANSWER_SPACING;
  if (!isNoAnswers(second)) addQuestionAnswers(group, second);
  if (!isNoAnswers(third)) addQuestionAnswers(group, third);
}

void latchHeldAnswerActions(eMenuItemGroup* question) {
  for (int i = 0; i < question->itemCount(); ++i) {
    eMenuItem* row = question->item(i);
    const uint32_t action = uint32_t(row->command) & ANSWER_ACTION_MASK;
    if (action == ANSWER_NO_ACTION) continue;
    if (isPadButtonDown(int(action)))
      row->command = int32_t(uint32_t(row->command) | ANSWER_HELD_LATCH);
    else
      row->command = int32_t(uint32_t(row->command) & ~ANSWER_HELD_LATCH);
  }
}

bool answerByShortcut(eMenuItemGroup* question, eMenuItemGroup* askingPanel, eMenuResult* result) {
  for (int i = 0; i < question->itemCount(); ++i) {
    eMenuItem* row = question->item(i);
    const uint32_t word = uint32_t(row->command);
    const uint32_t action = word & ANSWER_ACTION_MASK;
    if (action == ANSWER_NO_ACTION) continue;
    if (!isPadButtonDown(int(action))) {
      row->command = int32_t(word & ~ANSWER_HELD_LATCH);
      continue;
    }
    // This press was already down when the latch was set; the button must be seen released, which
    // clears the latch above, before it can answer.
    if (word & ANSWER_HELD_LATCH) continue;
    const eMenuResult r = askingPanel ? askingPanel->answer(word & ANSWER_CODE_MASK) : eMenuResult{};
    if (result) *result = r;
    return true;
  }
  return false;
}

bool isCursorInRect(float x, float y, float w, float h, float* fraction, bool onlyWhenMoved) {
  float cx, cy;
  getPadCursorPos(cx, cy);
  const bool moved = std::fabs(cx - s_lastCursorX) >= 0.001f || std::fabs(cy - s_lastCursorY) >= 0.001f;
  // One position serves all callers and is renewed on every call, so moved means since the
  // previous call, whatever its rectangle.
  s_lastCursorX = cx;
  s_lastCursorY = cy;
  if (onlyWhenMoved && !moved) return false;
  const float px = cx * virtualScreenWidth();
  const float py = cy * virtualScreenHeight();
  // Written even when the cursor is outside: with x 100 and w 200, px 150 gives 0.25 and px 50
  // gives -0.25.
  if (fraction && w != 0) *fraction = (px - x) / w;
  return x < px && px < x + w && y < py && py < y + h;
}
