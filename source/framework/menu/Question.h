#pragma once
// Questions: a menu page with the question as its caption and one row per answer, the rows taken from a fixed pool
// of temporary rows; the answer codes and their direct input actions; the pad-cursor hit test of menu rows.
#include <cstdint>

#include "core/lang/String.h"

class eMenuItem;
class eMenuItemGroup;
struct eMenuResult;

// The temporary row pool: the request that would make the count reach this is fatal.
constexpr int MAX_TEMP_ITEMS = 166;

// Answer codes (bits 8 to 19 of an answer word).
enum eAnswerCode : uint32_t {
  ANSWER_YES = 256,
  ANSWER_NO = 512,
  ANSWER_DELETE_OLD = 1024,
  ANSWER_FORMAT = 2048,
  ANSWER_SKIP_LOADING = 4096,
  ANSWER_SKIP_SAVING = 8192,
  ANSWER_RETRY = 0x4000,
  ANSWER_MANAGE_CARD = 0x8000,
  ANSWER_RETRY_LOAD = 0x10000,
  ANSWER_DELETE = 0x20000,
};
// Layout of an answer word (a row's command).
constexpr uint32_t ANSWER_CODE_MASK = 0xFFF00;
constexpr uint32_t ANSWER_ACTION_MASK = 0xFF;
constexpr uint32_t ANSWER_NO_ACTION = 255;
constexpr uint32_t ANSWER_HELD_LATCH = 0x100000;
// Every code bit set: no answers.
constexpr uint32_t NO_ANSWERS = 0xFFFFF;
// The answer word of a code answered directly by an input action.
constexpr uint32_t answerWord(uint32_t code, uint32_t action) { return code | action; }

eMenuItem* allocTempMenuItem();
// Handed out so far.
int tempMenuItemCount();
void addAnswerItem(uint32_t answerWord, uint32_t code, eMenuItemGroup* group, const char* tag);
void addQuestionAnswers(eMenuItemGroup* group, uint32_t answerWord);
void setupQuestion(eMenuItemGroup* group, eMenuItemGroup* askingPanel, const eWString& text, uint32_t spareWord,
                   uint32_t firstAnswers, uint32_t secondAnswers, uint32_t thirdAnswers);
// Sets the held latch of every answer row whose action is held now, clears the others'. Every row counts, the
// first too: a question whose one answer is a direct action must be answerable.
void latchHeldAnswerActions(eMenuItemGroup* question);
// The first answer row whose action went down since it was latched answers the asking panel (its result in
// result); true when one did.
bool answerByShortcut(eMenuItemGroup* question, eMenuItemGroup* askingPanel, eMenuResult* result);
// Pad-cursor hit test in screen units (strict bounds); fraction: how far across the rectangle the cursor lies.
bool isCursorInRect(float x, float y, float w, float h, float* fraction, bool onlyWhenMoved);
