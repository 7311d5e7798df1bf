/*
 * Runs the save-slot pages as a state machine in m_panelState, with mode 0 loading and mode 1
 * saving. activateItem picks a slot and then asks, starts the action or opens the row's sub-panel;
 * answer handles the reply. update steps through the BEFORE_ACTION states to ACTING, where
 * saveToSlot or loadGame does the work through theMC and the installed host. The static slots
 * table is shared by all panels and is refilled from the card by refreshSlots. eSavePanelSet owns
 * three such panels and wires their rows, questions and listeners together.
 */
#include "framework/menu/SavePanel.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/platform/Log.h"
#include "engine/app/theLang.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/Vibrate.h"
#include "engine/sound/musicManager.h"
#include "framework/menu/MemoryCard.h"
#include "framework/menu/Menu.h"
#include "framework/menu/MenuState.h"
#include "framework/menu/NickMenu.h"
#include "framework/menu/Question.h"

// An empty fileName marks a free slot; size counts only while the name is set.
eSavePanel::Slot eSavePanel::slots[SLOT_COUNT] = {};

namespace {
// Not owned. Without a host, saveToSlot and loadGame both fail and restoreSettings does nothing.
eSaveHost* s_host = nullptr;

// The mixed case is for building the name only: slots hold it in lower case, and updateSlot lowers
// its expected name before comparing.
constexpr const char* SLOT_FILE_FORMAT = "savegame%d.PammaroSaved";
constexpr float SLOT_ROW_SCALE = 0.9f;
constexpr float SLOT_ROW_X = 60;
constexpr float TITLE_SCALE = 1.5f;
constexpr float TITLE_SPACING = -32;
constexpr float BACK_SPACING = 64;
constexpr float PANEL_X = 140;
constexpr float PANEL_Y = 32;
// ANSWER_YES (256) plus ANSWER_NO_ACTION (255): a plain row without a shortcut button. The no word
// is 512 + 255 in the same way.
constexpr uint32_t ANSWER_YES_WORD = 511;
constexpr uint32_t ANSWER_NO_WORD = 767;
constexpr int NAME_SEPARATOR_DASHES = 78;

eWString slotName(const char16_t name[eMemoryCard::SAVE_NAME_CHARS]) {
  // A name that fills the whole array has no terminator, so the length limit is tested before the
  // character is read.
  int n = 0;
  while (n < eMemoryCard::SAVE_NAME_CHARS && name[n]) ++n;
  return eWString(name, size_t(n));
}

bool isSlot(int slot) { return slot >= 0 && slot < eSavePanel::SLOT_COUNT; }
bool isFilled(int slot) { return isSlot(slot) && eSavePanel::slots[slot].fileName[0] != 0; }
}  // namespace

void setSaveHost(eSaveHost* host) { s_host = host; }
eSaveHost* saveHost() { return s_host; }

eSavePanel::eSavePanel(eMenuItem* slotRows, int32_t mode, bool profileMode)
    : m_slotRows(slotRows), m_mode(mode), m_profileMode(profileMode) {
  if (mode == 0) m_checkSaves = 0;
}

void eSavePanel::printEndAskMode() { printf("calling depreacateed eSavePanel::endAskMode\n"); }

void eSavePanel::onEnter() {
  leaveBusy();
  resetCheck();
  // Set again after resetCheck, which in FAILURE_MESSAGE only notes a pending reset and leaves the
  // state alone; clearing m_resetPending below drops that note.
  m_panelState = IDLE;
  m_needsRefresh = 1;
  m_savedOK = 0;
  m_resetPending = 0;
}

void eSavePanel::onLeave() {
  if (m_panelState == SCANNING) m_panelState = IDLE;
}

void eSavePanel::onBack() {
  if (m_panelState == ASKING) printEndAskMode();
  m_panelState = IDLE;
}

void eSavePanel::resetCheck() {
  // A failure message stays up until it is accepted: the reset is put off, and activateItem
  // carries it out once the message is dismissed.
  if (m_panelState == FAILURE_MESSAGE) {
    m_resetPending = 1;
    return;
  }
  eBootMenu::resetCheck();
  m_panelState = IDLE;
  m_needsRefresh = 1;
}

// The argument is ignored; the mode decides. The five questions below take 7 rows from the
// temporary pool on each call, besides what the base class uses, so call this once per panel.
void eSavePanel::buildQuestions(bool) {
  eBootMenu::buildQuestions(m_mode == 0);
  setupQuestion(&overwriteQuestion, this, theLang.convertText("profile_overwrite_message"), 0, ANSWER_YES_WORD,
                ANSWER_NO_WORD, NO_ANSWERS);
  setupQuestion(&loadQuestion, this, theLang.convertText("are_you_sure_to_load"), 0, ANSWER_YES_WORD, ANSWER_NO_WORD,
                NO_ANSWERS);
  setupQuestion(&loadFailedQuestion, this, cardMessages.loadFailed, 0, answerWord(ANSWER_SKIP_LOADING, 7), NO_ANSWERS,
                NO_ANSWERS);
  setupQuestion(&savedQuestion, this, eWString(), 0, answerWord(ANSWER_SKIP_SAVING, 7), NO_ANSWERS, NO_ANSWERS);
  setupQuestion(&saveFailedQuestion, this, cardMessages.saveFailed, 0, answerWord(ANSWER_SKIP_SAVING, KF_JUMP),
                NO_ANSWERS, NO_ANSWERS);
}

bool eSavePanel::allowsNavigation() {
  if (m_busy || !isUsable(m_state)) return false;
  return m_panelState == IDLE || m_panelState == LISTED || m_panelState == ASKING || m_panelState == FORMAT_QUESTION;
}

bool eSavePanel::isAcceptPressed() {
  if (m_panelState == FORMAT_QUESTION || m_busy) return false;
  return eMenuItemGroup::isAcceptPressed();
}

eMenuItemGroup* eSavePanel::getQuestion() {
  // A failure message hides all questions, the base class's included.
  if (m_panelState == FAILURE_MESSAGE) return nullptr;
  if (eMenuItemGroup* own = eBootMenu::getQuestion()) return own;
  if (m_busy) return nullptr;
  switch (m_panelState) {
    case LOAD_FAILED: return &loadFailedQuestion;
    case SAVE_FAILED: return &saveFailedQuestion;
    case ASKING: return m_mode == 1 ? &overwriteQuestion : &loadQuestion;
    case FORMAT_QUESTION: return &questionFormat;
    // The text is empty in this state only after a successful save, because showMessage blanks it;
    // other messages are drawn as text by draw.
    case MESSAGE: return m_messageText.isEmpty() ? &savedQuestion : nullptr;
    default: return nullptr;
  }
}

void eSavePanel::draw(eDrawContext& ctx, eFont* font, float t, float alpha) {
  if (m_busy) {
    eBootMenu::draw(ctx, font, t, alpha);
    return;
  }
  if (m_needsRefresh && isUsable(m_state) && theMC.isBusy()) return;
  eMenuItem* row = getSelectedItem();
  // On a load page the selection may not rest on an empty slot; it jumps to the last row, which is
  // the back row added last in setupSavePanels.
  if (row && row->caption == cardMessages.emptySlot && m_mode == 0) selectIndex(itemCount() - 1);
  eWString text;
  // These range tests, and the + 1 stepping in update, rely on the order of the state values: keep
  // the FORMATTING states consecutive and MESSAGE to FAILURE_MESSAGE free of other states.
  if (m_panelState >= FORMATTING_1 && m_panelState <= FORMATTING_4)
    text = cardMessages.formatting;
  else if (m_panelState >= MESSAGE && m_panelState <= FAILURE_MESSAGE)
    text = m_messageText;
  if (!text.isEmpty())
    drawCentredText(ctx, font, text, alpha);
  else if (!m_profileMode)
    eMenuItemGroup::draw(ctx, font, t, alpha);
}

eMenuResult eSavePanel::answer(uint32_t code) {
  eBootMenu::answer(code);
  if (m_panelState == ASKING && m_overwriteAsked) {
    if (code == ANSWER_YES) {
      selectChosenRow();
      // Yes to overwriting does not save yet: it opens the target panel, the keyboard group given
      // to setOverwriteTarget. Yes to loading starts the action at once.
      if (m_mode == 1) return {MENU_GOTO_PANEL, 0, m_overwriteTarget};
      onQuestionCommand(QUESTION_YES);
      return {};
    }
    if (code == ANSWER_NO) {
      onQuestionCommand(QUESTION_NO);
      selectChosenRow();
      return {};
    }
  }
  if (code == ANSWER_SKIP_SAVING) {
    m_answer = NO_ANSWER;
    return {MENU_CLOSE, CLOSE_COMMAND, nullptr};
  }
  if (code == ANSWER_RETRY) m_panelState = BEFORE_ACTION_1;
  if (code == ANSWER_RETRY_LOAD && m_panelState == LOAD_FAILED) m_panelState = BEFORE_ACTION_1;
  return {};
}

void eSavePanel::onQuestionCommand(int32_t code) {
  // Replies count only while a question is up; any code other than QUESTION_YES then returns to
  // the list.
  if (m_panelState != ASKING) return;
  m_panelState = code == QUESTION_YES ? BEFORE_ACTION_1 : LISTED;
}

uint32_t eSavePanel::activateItem(eMenuItemGroup*& panel, eMenuListener* listener) {
  const bool ready = checkMedium(0);
  if (!m_busy && m_state != MEDIUM_READY && m_state != MEDIUM_FULL) resetCheck();
  if (!ready) {
    m_needsRefresh = 1;
    printf("X to continue.\n");
    m_panelState = IDLE;
    // Without a usable medium, accepting acts like the back row, the last one, whatever row is
    // selected.
    if (itemCount() > 0) panel = item(itemCount() - 1)->subPanel;
    return MENU_CHANGED;
  }
  switch (m_panelState) {
    case FAILURE_MESSAGE:
      if (m_resetPending) {
        // Must leave FAILURE_MESSAGE first, or resetCheck would only postpone itself again.
        m_panelState = IDLE;
        resetCheck();
        m_resetPending = 0;
      } else {
        m_panelState = LISTED;
      }
      break;
    case LOAD_FAILED:
      m_panelState = LISTED;
      return MENU_CHANGED;
    case MESSAGE:
      // A negative timer marks a message that waits for this press; a timed one is ended by update
      // instead.
      if (m_messageTimer < 0) m_panelState = LISTED;
      break;
    case MEDIUM_FULL_STATE:
      m_panelState = LISTED;
      break;
    case LISTED: {
      // Row 0 is the title, so slot n is row n + 1. With 3 slots there are 5 rows: the back row is
      // row 4, giving 4 - 1 = 3, which equals 5 - 2 in the test below.
      m_chosen = m_profileMode ? theMenuState.currentProfileSlot : selected - 1;
      if (m_chosen == itemCount() - 2) {
        m_panelState = IDLE;
        return eBootMenu::activateItem(panel, listener);
      }
      if (m_chosen < 0) {
        m_panelState = IDLE;
        return MENU_NO_CODE;
      }
      if (!isSlot(m_chosen)) {
        m_panelState = IDLE;
        return MENU_NO_CODE;
      }
      // A filled slot asks first in both modes: overwrite when saving, confirm when loading.
      if (isFilled(m_chosen)) {
        m_panelState = ASKING;
        m_overwriteAsked = 1;
        break;
      }
      if (m_mode == 0) {
        m_panelState = BEFORE_ACTION_1;
        break;
      }
      m_overwriteAsked = 0;
      // An empty slot to save into: on a formatted medium the row's own sub-panel opens, otherwise
      // the format question comes first.
      if (theMC.isFormatted()) {
        if (eMenuItem* row = getSelectedItem()) panel = row->subPanel;
        return MENU_CHANGED;
      }
      m_panelState = FORMAT_QUESTION;
      break;
    }
    case ASKING:
      if (eMenuItem* row = getSelectedItem()) onQuestionCommand(row->command);
      printEndAskMode();
      selectChosenRow();
      break;
    default:
      break;
  }
  return MENU_IN_PROGRESS;
}

void eSavePanel::showMessage(const eWString& text, bool keep) {
  m_messageText = text;
  // An empty text counts as a failure, and callers use it for that. The state is chosen from the
  // argument before the success text is blanked below.
  m_panelState = text == cardMessages.saveFailed || text == cardMessages.loadFailed || text.isEmpty() ? FAILURE_MESSAGE
                                                                                                     : MESSAGE;
  if (!text.isEmpty() && text == cardMessages.saveSuccess) {
    m_messageTimer = SAVED_TIME_OUT;
    m_messageText = eWString();
  } else {
    // -1 keeps the message until it is accepted.
    m_messageTimer = keep ? -1 : MESSAGE_TIME_OUT;
  }
}

eMenuResult eSavePanel::update(float dt) {
  eBootMenu::update(dt);
  eMenuItemGroup::update(dt);
  // Read after the base updates, so only a change found by checkMedium counts as a change of
  // medium.
  const int32_t old = m_state;
  const bool ready = checkMedium(0);
  // A save of our own may turn the medium from ready to full; that must not reset the page, or the
  // saved message would vanish.
  if (!m_busy && m_state != old && !(old == MEDIUM_READY && m_state == MEDIUM_FULL && m_savedOK)) {
    if (m_panelState == ASKING) printEndAskMode();
    resetCheck();
  }
  if (m_panelState == FAILURE_MESSAGE) return {};
  if (m_resetPending) {
    m_resetPending = 0;
    resetCheck();
  }
  if (m_busy) return {};
  if (!ready) {
    if (m_panelState == ASKING) {
      printEndAskMode();
      resetCheck();
      m_panelState = IDLE;
    }
    if (m_panelState == MEDIUM_FULL_STATE && m_state == MEDIUM_MISSING) showMessage(eWString(), false);
    m_needsRefresh = 1;
    return {};
  }
  // While the card is busy the flag stays set and the next update tries again. Once it is free,
  // the whole refresh runs in this one call and overwrites m_panelState, so no action may be
  // pending when the flag is set.
  if (m_needsRefresh && isUsable(m_state)) {
    if (theMC.isBusy()) return {};
    m_panelState = SCANNING;
    countSaves();
    refreshSlots();
    m_panelState = m_mode == 1 && m_state == MEDIUM_FULL ? MEDIUM_FULL_STATE : LISTED;
    selectFirst();
    m_needsRefresh = 0;
  }
  if (m_panelState == LOAD_FAILED) {
    if (m_answer == ANSWER_DELETE) {
      m_answer = NO_ANSWER;
      // The file is deleted before its name is cleared, since deleteSlotFile takes the name from
      // the slot.
      deleteSlotFile(m_chosen);
      if (isSlot(m_chosen)) slots[m_chosen].fileName[0] = 0;
      updateSlot(m_chosen, false);
      m_panelState = LISTED;
    }
    return {};
  }
  switch (m_panelState) {
    case SCANNING:
      refreshSlots();
      m_panelState = m_mode == 1 && m_state == MEDIUM_FULL ? MEDIUM_FULL_STATE : LISTED;
      break;
    // Three updates pass before ACTING, so the save or load itself runs in the fourth.
    case BEFORE_ACTION_1:
      m_messageTimer = 0;
      m_panelState = BEFORE_ACTION_2;
      break;
    case BEFORE_ACTION_2: m_panelState = BEFORE_ACTION_3; break;
    case BEFORE_ACTION_3: m_panelState = ACTING; break;
    case ACTING:
      if (m_mode == 1) {
        if (!theMC.isPresent()) {
          showMessage(eWString(), false);
          break;
        }
        theMC.prepareSave();
        if (saveToSlot(m_chosen)) {
          showMessage(cardMessages.saveSuccess, false);
          m_savedOK = 1;
          // Needs the name that saveToSlot has just stored and its rescan of the card; without
          // them the slot would be shown as empty.
          updateSlot(m_chosen, true);
        } else {
          // The saves on disk are as they were (a write replaces a save whole or not at all): the slots show them
          // so, and the page says that saving failed.
          m_panelState = SAVE_FAILED;
          theMC.scan("savegame");
          refreshSlots();
        }
      } else if (loadGame(m_chosen)) {
        // A loaded profile has no level session yet: it is chosen as the first level, where its progress leads.
        const int level = s_host ? s_host->currentLevel() : -1;
        // The level travels inside the command: level 4 posts LEVEL_COMMAND + 4, and a negative
        // level posts LEVEL_COMMAND itself.
        if (m_listener) m_listener->postCommand(LEVEL_COMMAND + (level >= 0 ? level : 0));
        m_panelState = IDLE;
        eMenuResult r;
        r.code = 1;
        return r;
      }
      break;
    case FORMAT_QUESTION:
      if (m_answer == ANSWER_FORMAT) {
        m_answer = NO_ANSWER;
        m_panelState = FORMATTING_1;
      }
      break;
    case FORMATTING_1:
    case FORMATTING_2:
    case FORMATTING_3: m_panelState = m_panelState + 1; break;
    case FORMATTING_4:
      // Formats only if the medium is still unformatted by the time the message has been up for
      // the earlier steps.
      if (!theMC.isFormatted()) theMC.format();
      m_panelState = IDLE;
      break;
    case MESSAGE:
      // Only timers of zero or more run down; -1 is left for activateItem. When time is up, a load
      // page or a page that has saved closes, any other returns to its list.
      if (m_messageTimer >= 0) {
        m_messageTimer -= dt;
        if (m_messageTimer <= 0) {
          m_panelState = LISTED;
          if (m_mode == 0 || m_savedOK) return {MENU_CLOSE, CLOSE_COMMAND, nullptr};
        }
      }
      break;
    case MESSAGE_NEXT: m_panelState = MESSAGE; break;
    default: break;
  }
  return {};
}

void eSavePanel::refreshSlots() {
  printf("theMC.getFreeSpace() = %i\n", theMC.getFreeSpace());
  for (int i = 0; i < SLOT_COUNT; ++i) {
    const int index = theMC.findFile(eString::format("savegame%d", i).c_str());
    if (index < 0) {
      updateSlot(i, false);
      continue;
    }
    char name[eMemoryCard::MAX_FILE_NAME];
    theMC.getFileName(index, name, int(sizeof name));
    // Checked before the copy below, which relies on the name and its terminator fitting the slot.
    if (strlen(name) > size_t(MAX_SLOT_NAME))
      eFatal("refreshSlots: Buffer overrun. strlen(fileName) = %i, sizeof(fileName)=%i.", int(strlen(name)),
             MAX_SLOT_NAME + 1);
    slots[i].size = theMC.getFileSize(index);
    printf("[size: %4i]: %s\n", slots[i].size, name);
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
    for (char* p = name; *p; ++p) *p = char(tolower(uint8_t(*p)));
    memcpy(slots[i].fileName, name, strlen(name) + 1);
    updateSlot(i, true);
  }
}

// Call with filled set only after slots[slot].fileName has been written in lower case. If the card
// has no such file or the names differ, the slot is shown as empty and its name is cleared.
void eSavePanel::updateSlot(int slot, bool filled) {
  if (!isSlot(slot)) return;
  eMenuItem& row = slotRow(slot);
  eString expected = eString::format(SLOT_FILE_FORMAT, slot);
  expected.toLower();
  const int index = filled ? theMC.findFile(eString::format("savegame%d", slot).c_str()) : -1;
  if (filled && index >= 0 && expected == slots[slot].fileName) {
    printf("updateSlot( %i ): %s\n", slot, slots[slot].fileName);
    char16_t name[eMemoryCard::SAVE_NAME_CHARS];
    theMC.getSaveName(index, name);
    // For example, 42 and the name NICK give " 42%  'NICK'".
    row.caption = eWString::format("%3i%%  '", theMC.getSaveInfo(index)) + slotName(name) + u"'";
    row.enabled = 1;
  } else {
    row.caption = cardMessages.emptySlot;
    slots[slot].fileName[0] = 0;
    // An empty slot can be chosen only for saving, and only while at least MIN_FREE is left.
    row.enabled = m_mode == 1 && theMC.getFreeSpace() >= MIN_FREE;
  }
  row.scale = SLOT_ROW_SCALE;
  row.textFlags = 1;
  row.xOffset = SLOT_ROW_X;
  needsLayout = 1;
}

void eSavePanel::dumpSlots() {
  printf("BGN dumpSlots.\n");
  for (int i = 0; i < SLOT_COUNT; ++i) printf("slot#%i: <%30s> %i bytes\n", i, slots[i].fileName, slots[i].size);
  printf("END dumpSlots.\n");
}

void eSavePanel::deleteSlotFile(int slot) {
  if (isFilled(slot)) theMC.deleteFile(slots[slot].fileName);
}

bool eSavePanel::saveToSlot(int slot) {
  if (!isSlot(slot)) {
    printf("eSavePanel::saveToSlot(%i): no such slot.\n", slot);
    return false;
  }
  int32_t size = 0;
  const int status = s_host ? s_host->saveProfile(slot, &size) : eMemoryCard::ABSENT;
  if (!s_host) printf("eSavePanel::saveToSlot(%i): no save host installed.\n", slot);
  // Anything but PRESENT is a failure and returns before the slot entry is touched, so it still
  // describes the earlier save.
  if (status != eMemoryCard::PRESENT) return false;
  snprintf(slots[slot].fileName, sizeof slots[slot].fileName, SLOT_FILE_FORMAT, slot);
  for (char* p = slots[slot].fileName; *p; ++p) *p = char(tolower(uint8_t(*p)));
  slots[slot].size = size;
  // Rescans so that the findFile call in updateSlot can find the new file.
  theMC.scan("savegame");
  return true;
}

void eSavePanel::restoreSettings() {
  if (!s_host) return;
  // Six consecutive cells: vibration, stereo, effects volume, music volume, screen x and y.
  // loadGame calls this only after loadProfile has succeeded. The offsets are cut towards zero, so
  // 3.9 becomes 3.
  const float f[6] = {s_host->persistentFloat(SETTINGS_CELL), s_host->persistentFloat(SETTINGS_CELL + 1),
                      s_host->persistentFloat(SETTINGS_CELL + 2), s_host->persistentFloat(SETTINGS_CELL + 3),
                      s_host->persistentFloat(SETTINGS_CELL + 4), s_host->persistentFloat(SETTINGS_CELL + 5)};
  eVibrate::vibrationEnabled = f[0] != 0;
  theMusicManager()->setStereo(f[1] != 0);
  theMusicManager()->setEffectsVolume(f[2]);
  theMusicManager()->setMusicVolume(f[3]);
  theMenuState.screenOffsetX = int32_t(f[4]);
  theMenuState.screenOffsetY = int32_t(f[5]);
  printf("restoreSettings: vibration %i, stereo %i, sound %g, music %g, screen %i %i\n", int(f[0] != 0),
         int(f[1] != 0), f[2], f[3], theMenuState.screenOffsetX, theMenuState.screenOffsetY);
}

// Each failing exit sets the state itself, either FAILURE_MESSAGE through showMessage or
// LOAD_FAILED, so update does nothing more when this returns false.
bool eSavePanel::loadGame(int slot) {
  const int status = theMC.getStatus(0);
  printf("E loadGame: dse = %i\n", status);
  if (status == eMemoryCard::UNSUPPORTED) {
    printf("emc::UNSUPPORTED = %i\n", status);
    showMessage(eWString(), false);
    return false;
  }
  if (status == eMemoryCard::ABSENT) {
    printf("emc::ABSENT = %i\n", status);
    showMessage(cardMessages.loadFailed, true);
    return false;
  }
  if (!theMC.isFormatted()) {
    showMessage(eWString(), false);
    return false;
  }
  // An invalid or empty slot gives size 0 and is turned away below, so the later uses of
  // slots[slot] have a valid index and a buffer of at least one byte.
  const int32_t size = isFilled(slot) ? slots[slot].size : 0;
  printf("BGN: loadGame( %i )\n", slot);
  printf("size = %i\n", size);
  if (size < 1 || size > eMemoryCard::MAX_SAVE_SIZE) {
    m_panelState = LOAD_FAILED;
    return false;
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  const bool loaded = theMC.readFile(slots[slot].fileName, buffer.data(), size) && s_host &&
                      s_host->loadProfile(slots[slot].fileName, buffer.data(), size);
  printf("END: loadGame( %i )\n", slot);
  if (!loaded) {
    m_panelState = LOAD_FAILED;
    return false;
  }
  restoreSettings();
  return true;
}

// Returns an empty string when the name is free, otherwise the message to show. Names are read
// from the card, not from the row captions.
eWString eSavePanel::validateNick(const eWString& nick) {
  printf("// %s\n", eString::eStringFill('-', NAME_SEPARATOR_DASHES).c_str());
  printf("eSavePanel::validateNick: '%s', myUISlot=%i\n", nick.toString().c_str(), m_chosen);
  for (int i = 0; i < SLOT_COUNT; ++i) {
    // The slot being written is skipped, so a profile may be overwritten under its own name.
    if (i == m_chosen) continue;
    const int index = theMC.findFile(eString::format("savegame%d", i).c_str());
    if (index < 0) {
      printf("uislot %i is empty.\n", i);
      continue;
    }
    char16_t name[eMemoryCard::SAVE_NAME_CHARS];
    theMC.getSaveName(index, name);
    const eWString saved = slotName(name);
    printf("uislot %i: name='%s'.\n", i, saved.toString().c_str());
    if (saved == nick) {
      printf("eSavePanel::validateNick: NICK is DUPLICATED: duplicate: dupUISlot=%i, dupMCSlot=%i\n", i, index);
      return theLang.convertAndReplace("profile_exist", eWString(u"%PROFILENAME%"),
                                       eWString(u"#RED#") + nick + u"#WHITE#");
    }
  }
  printf("eSavePanel::validateNick: NICK is unique...\n");
  return eWString();
}

void eSavePanel::startCreatingProfile(int slot) {
  printf("eSavePanel::startCreatingProfile\n");
  m_panelState = BEFORE_ACTION_1;
  m_chosen = slot;
  // A pending refresh would make update replace BEFORE_ACTION_1 with LISTED, and the save would
  // never start.
  m_needsRefresh = 0;
}

// ---- eSavePanelSet ----

eSavePanelSet::eSavePanelSet()
    : loadPanel(loadRows, 0), newProfilePanel(saveRows, 1), profilePanel(saveRows, 1, true) {
  newProfilePanel.disableCheck();
  loadEntryRow.setKind(eMenuItem::PUSHES_CALLER);
  backRow.setKind(eMenuItem::RETURNS);
}

void eSavePanelSet::setPanelListener(eMenuListener* listener) {
  loadPanel.setListener(listener);
  newProfilePanel.setListener(listener);
  profilePanel.setListener(listener);
}

void eSavePanelSet::setupSavePanels(eMenuItemGroup* mainMenu, eMenuItemGroup* nickGroup) {
  eSavePanel* panels[] = {&loadPanel, &newProfilePanel, &profilePanel};
  for (eSavePanel* p : panels) p->spareBytes[0] = p->spareBytes[1] = 0;
  loadEntryRow.setText(theLang.convertText("load_game"), eSavePanel::LOAD_ENTRY_COMMAND, &loadPanel);
  backRow.setText(theLang.convertText("back"), 0, mainMenu);
  backRow.spacing = BACK_SPACING;
  const char* titles[2] = {"create_profile", "load_game"};
  for (int i = 0; i < 2; ++i) {
    titleRows[i].setText(theLang.convertText(titles[i]), 0, nullptr);
    titleRows[i].scale = TITLE_SCALE;
    titleRows[i].spacing = TITLE_SPACING;
    titleRows[i].enabled = 0;
    titleRows[i].kind = eMenuItem::RETURNS;
  }
  // The title goes in first, then the slots, then the back row at the end of this function;
  // activateItem and draw compute with these positions.
  newProfilePanel.addItem(&titleRows[0]);
  loadPanel.addItem(&titleRows[1]);
  newProfilePanel.requestedX = PANEL_X;
  for (int i = 0; i < eSavePanel::SLOT_COUNT; ++i) {
    const eWString caption = eWString::format("slot %i", i);
    loadRows[i].setText(caption, eSavePanel::SLOT_COMMAND + i, nullptr);
    loadPanel.addItem(&loadRows[i]);
    // Only the save rows lead to the keyboard group; activateItem opens it for an empty slot.
    saveRows[i].setText(caption, eSavePanel::SLOT_COMMAND + i, nickGroup);
    newProfilePanel.addItem(&saveRows[i]);
    newProfilePanel.setOverwriteTarget(nickGroup);
  }
  // A null or different group simply gets no validator. The keyboard keeps a plain pointer, so
  // newProfilePanel must outlive its use there.
  if (auto* keyboard = dynamic_cast<eNickMenuGroup*>(nickGroup)) keyboard->setValidator(&newProfilePanel);
  for (eSavePanel* p : {&loadPanel, &newProfilePanel}) {
    p->requestedX = PANEL_X;
    p->requestedY = PANEL_Y;
  }
  for (eSavePanel* p : panels) {
    p->setScale(1.0f);
    p->buildQuestions(p->mode() == 0);
    // One back row object serves all three panels; the profile panel gets no title or slot rows
    // here.
    p->addItem(&backRow);
  }
}

void eSavePanelSet::handleSavePanelCommand(int32_t command) {
  // Has no effect unless the load panel is asking a question at that moment.
  if (command == eSavePanel::LOAD_ENTRY_COMMAND) loadPanel.onQuestionCommand(eSavePanel::QUESTION_LOAD_ENTRY);
}

void eSavePanelSet::clearSlotTexts() {
  for (int i = 0; i < eSavePanel::SLOT_COUNT; ++i) {
    // The captions stay blank until updateSlot writes them at the next refresh.
    saveRows[i].caption = eWString();
    loadRows[i].caption = eWString();
  }
}

// The slot is not checked here; an invalid one is refused later by saveToSlot and ends in
// SAVE_FAILED.
void eSavePanelSet::startCreatingProfile() { profilePanel.startCreatingProfile(theMenuState.currentProfileSlot); }
