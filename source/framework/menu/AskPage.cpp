/*
 * Shows a question as the root page of a menu context and keeps the chosen answer until it is
 * polled. ask() fills the rows and remembers the root it replaces, activateItem() notes the answer
 * and puts that root back, and getAnswer() hands the answer out once.
 */
#include "framework/menu/AskPage.h"

#include <cstdio>

#include "engine/app/theLang.h"
#include "framework/menu/Menu.h"

namespace {
// The menu context the game's menus open: the application's pages are its roots.
constexpr int MENU_CONTEXT = 1;
}  // namespace

void eAskPage::ask(const char* questionKey, const char* answer1Key, const char* answer2Key, const char* answer3Key,
                   bool) {
  printf("eAskPage::ask: %s\n", questionKey);
  clearItems();
  setText(theLang.convertText(questionKey));
  const char* keys[MAX_ANSWERS] = {answer1Key, answer2Key, answer3Key};
  for (int i = 0; i < MAX_ANSWERS; ++i) {
    // A row keeps its number when one before it is left out: with the second key empty, the third
    // row still answers 3.
    if (!keys[i] || !*keys[i]) continue;
    m_rows[i].setText(theLang.convertText(keys[i]), 0, nullptr);
    addItem(&m_rows[i]);
  }
  m_answer = ANSWER_NONE;
  m_asking = true;
  eMenu* menu = eMenu::current();
  if (!menu) return;
  eMenuContext& ctx = menu->context(MENU_CONTEXT);
  // When a question follows while the page is already the root, the first remembered root must
  // stay, or answering would put the page back in its own place.
  if (ctx.root != this) m_replacedRoot = ctx.root;
  menu->setContextRoot(MENU_CONTEXT, this, false, false);
  menu->setMenuOpen(true, false);
  // The question opens on its first answer, as every question presenter does.
  selectIndex(0);
}

int eAskPage::getAnswer() {
  const int answer = m_answer;
  m_answer = ANSWER_NONE;
  return answer;
}

uint32_t eAskPage::activateItem(eMenuItemGroup*&, eMenuListener*) {
  const eMenuItem* row = getSelectedItem();
  for (int i = 0; i < MAX_ANSWERS && m_asking; ++i) {
    if (row != &m_rows[i]) continue;
    m_answer = i + 1;
    m_asking = false;
    printf("eAskPage::answer: %i\n", m_answer);
    if (eMenu* menu = eMenu::current(); menu && m_replacedRoot)
      menu->setContextRoot(MENU_CONTEXT, m_replacedRoot, false, false);
    m_replacedRoot = nullptr;
    return MENU_NO_CODE;
  }
  return MENU_IN_PROGRESS_NO_COMMAND;
}

eAskPage& theAskPage() {
  static eAskPage s_page;
  return s_page;
}
