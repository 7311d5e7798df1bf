/*
 * Turns the memory card's status into a state that decides whether the rows are drawn, whether
 * they can be activated and which question is put. checkMedium() sets the state, getQuestion()
 * picks the page for it, and answer() stores the player's code until handleInput() uses it up.
 * While m_busy is set, questions are held back and the checking text is drawn instead. eMainMenu
 * adds a latch on the accept button and deals with some answers itself.
 */
#include "framework/menu/BootMenu.h"

#include "core/lang/String.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/Pad.h"
#include "framework/menu/MemoryCard.h"
#include "framework/menu/Question.h"

namespace {
// With this status checkMedium() leaves the state of the previous check standing.
constexpr int CARD_STATUS_KEEP = 1;
}  // namespace

eBootMenu::eBootMenu() = default;

// The card is scanned and updated before the lookups, which search for savegame0 and the following
// slots; the result lies between 0 and SAVE_SLOTS.
int eBootMenu::countSaves() {
  theMC.scan("savegame");
  theMC.update();
  int files = 0;
  for (int i = 0; i < SAVE_SLOTS; ++i)
    if (theMC.findFile(eString::format("savegame%d", i).c_str()) >= 0) ++files;
  return files;
}

bool eBootMenu::checkMedium(int slot) {
  const int status = theMC.getStatus(slot);
  if (!m_checkEnabled) {
    m_state = MEDIUM_READY;
    return true;
  }
  switch (status) {
    case CARD_STATUS_KEEP: break;
    case eMemoryCard::ABSENT: m_state = MEDIUM_MISSING; break;
    case MEDIUM_PASSED_5: m_state = MEDIUM_PASSED_5; break;
    case MEDIUM_PASSED_6: m_state = MEDIUM_PASSED_6; break;
    case eMemoryCard::UNSUPPORTED: m_state = MEDIUM_UNFORMATTED; break;
    default:
      m_state = MEDIUM_READY;
      // The saves are counted only when room is short. None at all gives MEDIUM_NO_SAVE; below
      // MIN_FREE with a slot still unused gives MEDIUM_FULL. With every slot filled the state
      // stays ready, however little is free.
      if (m_checkSaves && theMC.getFreeSpace() < ROOM_NEEDED) {
        const int files = countSaves();
        if (files == 0)
          m_state = MEDIUM_NO_SAVE;
        else if (theMC.getFreeSpace() < MIN_FREE && files < SAVE_SLOTS)
          m_state = MEDIUM_FULL;
      }
      break;
  }
  if (m_state == MEDIUM_MISSING) return false;
  // A full medium passes as well; being busy fails the check whatever the state.
  return (m_state == MEDIUM_READY || m_state == MEDIUM_FULL) && !m_busy;
}

// Loading or saving only changes the skip answer of the missing and format questions. The second
// set, chosen by m_alternate, also offers a retry.
void eBootMenu::buildQuestions(bool loading) {
  const uint32_t skip = loading ? ANSWER_SKIP_LOADING : ANSWER_SKIP_SAVING;
  setupQuestion(&questionMissing, this, cardMessages.loadFailed, 0, answerWord(skip, KF_JUMP), NO_ANSWERS, NO_ANSWERS);
  setupQuestion(&questionNoSave, this, cardMessages.emptySlot, 0, answerWord(ANSWER_SKIP_SAVING, KF_JUMP), NO_ANSWERS,
                NO_ANSWERS);
  setupQuestion(&questionFormat, this, cardMessages.formatting, 0, answerWord(ANSWER_RETRY, KF_JUMP),
                answerWord(ANSWER_FORMAT, KF_ROLL), answerWord(skip, KF_PUNCH));
  setupQuestion(&questionMissing2, this, cardMessages.loadFailed, 0, answerWord(ANSWER_RETRY, KF_THROW),
                answerWord(ANSWER_SKIP_SAVING, KF_JUMP), NO_ANSWERS);
  setupQuestion(&questionNoSave2, this, cardMessages.emptySlot, 0, answerWord(ANSWER_RETRY, KF_THROW),
                answerWord(ANSWER_SKIP_SAVING, KF_JUMP), NO_ANSWERS);
}

eWString eBootMenu::getNoRoomText() { return cardMessages.noRoom; }

void eBootMenu::resetCheck() {
  m_busy = 0;
  m_waitTimer = 0;
}

eMenuResult eBootMenu::update(float dt) {
  if (m_busy) {
    // The busy time runs from the last resetCheck(), which puts the timer back to zero.
    m_waitTimer += dt;
    if (m_waitTimer >= BUSY_TIME) m_busy = 0;
  }
  const int32_t old = m_state;
  checkMedium(0);
  if (m_state != old && !m_busy) resetCheck();
  eMenuResult r;
  r.code = !m_busy && isUsable(m_state) ? 1 : 0;
  return r;
}

// Each handled answer is cleared as it is read, otherwise it would act again on the next call.
int eBootMenu::handleInput(float) {
  switch (m_answer) {
    case ANSWER_RETRY:
      resetCheck();
      m_answer = NO_ANSWER;
      return INPUT_GO_ON;
    case ANSWER_SKIP_SAVING:
      m_answer = NO_ANSWER;
      return INPUT_CLOSE;
    case ANSWER_SKIP_LOADING:
      m_answer = NO_ANSWER;
      return INPUT_GO_BACK;
    default:
      return INPUT_GO_ON;
  }
}

eMenuResult eBootMenu::answer(uint32_t code) {
  m_answer = code;
  return {};
}

eMenuItemGroup* eBootMenu::getQuestion() {
  if (m_busy) return nullptr;
  if (m_state == MEDIUM_MISSING || m_state == MEDIUM_UNFORMATTED) return m_alternate ? &questionMissing2 : &questionMissing;
  if (m_state == MEDIUM_NO_SAVE && m_checkSaves) return m_alternate ? &questionNoSave2 : &questionNoSave;
  return nullptr;
}

// While saves are checked and the medium cannot be used, activating a row does nothing, so the
// question has to be settled first.
uint32_t eBootMenu::activateItem(eMenuItemGroup*& panel, eMenuListener* listener) {
  if (m_checkSaves && (m_state == MEDIUM_MISSING || m_state == MEDIUM_NO_SAVE || m_state == MEDIUM_UNFORMATTED))
    return MENU_IN_PROGRESS;
  return eMenuItemGroup::activateItem(panel, listener);
}

void eBootMenu::draw(eDrawContext& ctx, eFont* font, float t, float alpha) {
  if (m_busy) {
    drawCentredText(ctx, font, cardMessages.checking, 1);
  } else if (isUsable(m_state)) {
    if (hidesRows())
      drawCentredText(ctx, font, eWString(), 1);
    else
      eMenuItemGroup::draw(ctx, font, t, alpha);
  }
}

// True means that the check did not pass. The busy mark is cleared first, because checkMedium()
// fails while it is set.
bool eBootMenu::startCheck() {
  m_busy = 0;
  return !checkMedium(1);
}

void eBootMenu::leaveBusy() {
  theMC.update();
  m_busy = 0;
}

// ---- eMainMenu ----

void eMainMenu::selectFirst() {
  eMenuItemGroup::selectFirst();
  m_timer = 0;
}

eMenuResult eMainMenu::update(float) {
  if (m_recheck) checkMedium(0);
  return {};
}

void eMainMenu::onEnter() {
  leaveBusy();
  m_skip = 0;
  m_saveQuestion = 0;
}

void eMainMenu::draw(eDrawContext& ctx, eFont* font, float t, float alpha) { eMenuItemGroup::draw(ctx, font, t, alpha); }

bool eMainMenu::isAcceptPressed() {
  if (m_busy) return false;
  // A press held over from before is swallowed until the button is seen up; the call that sees the
  // release still answers false, so only a later press counts.
  if (m_acceptLatch) {
    if (!isPadButtonDown(KF_ACCEPT)) m_acceptLatch = 0;
    return false;
  }
  return eMenuItemGroup::isAcceptPressed();
}

// The base class stores the code first. Skipping and formatting are settled here and cleared
// again, while a retry stays stored for handleInput().
eMenuResult eMainMenu::answer(uint32_t code) {
  eBootMenu::answer(code);
  switch (code) {
    case ANSWER_SKIP_SAVING:
      if (m_saveQuestion == 1) m_saveQuestion = 0;
      m_skip = 1;
      m_answer = NO_ANSWER;
      break;
    case ANSWER_FORMAT:
      m_saveQuestion = 2;
      m_answer = NO_ANSWER;
      break;
    case ANSWER_RETRY:
      if (m_saveQuestion == 1) m_saveQuestion = 0;
      break;
    default:
      break;
  }
  return {};
}

void eMainMenu::buildQuestions(bool loading) {
  eBootMenu::buildQuestions(loading);
  setupQuestion(&questionNoRoom, this, getNoRoomText(), 0, answerWord(ANSWER_SKIP_SAVING, KF_JUMP), NO_ANSWERS,
                NO_ANSWERS);
}
