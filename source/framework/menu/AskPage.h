#pragma once
// eAskPage: the autosaver's question to the player (retry, skip saving) as a page of the menu: asking opens the
// menu on it, choosing a row answers and closes the menu again.
#include <cstdint>

#include "framework/menu/MenuItem.h"
#include "session/AskCallback.h"

class eAskPage : public eMenuItemGroup, public eAskCallback {
 public:
  static constexpr int MAX_ANSWERS = 3;

  // Opens the menu on the question; the answers are language tags, an empty one is left out.
  void ask(const char* questionKey, const char* answer1Key, const char* answer2Key, const char* answer3Key,
           bool flag) override;
  // The answer once chosen (1 for the first row, 2 for the second ...), then none again until the next question.
  int getAnswer() override;

  uint32_t activateItem(eMenuItemGroup*& panel, eMenuListener* listener) override;
  bool isClosable() override { return false; }
  bool isAsking() const { return m_asking; }

 private:
  eMenuItem m_rows[MAX_ANSWERS];
  eMenuItemGroup* m_replacedRoot = nullptr;
  int32_t m_answer = ANSWER_NONE;
  bool m_asking = false;
};

// The question page the title gives the autosaver.
eAskPage& theAskPage();
