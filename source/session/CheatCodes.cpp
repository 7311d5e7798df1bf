/*
 * Keeps the cheat flags and recognises typed codes. Between beginEntry and endEntry, pollEntry
 * turns the release of a face button into a letter, enterLetters appends it to a short history,
 * and matchCodes searches that history and toggles the flag it finds. Flags and letters belong to
 * the object, but whether entry is active is one state for the whole program.
 */
#include "session/CheatCodes.h"

#include <cstdio>
#include <cstring>

#include "engine/input/Pad.h"

namespace {
const char* const FLAG_NAMES[CHEAT_FLAG_COUNT] = {
    "OPEN_NEXT_LEVEL", "OPEN_ALL_LEVELS", "OPEN_BONUS_LEVELS", "UNLIMITED_ENERGY", "UNLIMITED_BOOMERANGS",
    "STARS_50",        "STARS_100",       "STARS_150",         "STARS_200",        "STARS_250",
    "SHOW_HERO_POS",   "EASY_KILLING",    "MP_STRAFE_MODE",    "LOADTEST",
};
// Codes in the button alphabet; flags without one are switched from the menu only.
const char* const CODES[CHEAT_FLAG_COUNT] = {
    nullptr,       "abababxy", nullptr, "aaabbbxxxyy", "yyyxxxbbbaa", nullptr,       nullptr, nullptr, nullptr,
    nullptr,       "axbyaxbyaxb",       "byaxbyaxbya", "xyxyab",      "aabbxxyya",
};
// Indexed like the face buttons: pad action 7 gives a, and action 10 gives y.
const char BUTTON_ALPHABET[eCheatCodeState::FACE_BUTTONS + 1] = "abxy";

bool s_entryActive = false;
}  // namespace

const char* eCheatCodeState::flagName(int i) { return i >= 0 && i < CHEAT_FLAG_COUNT ? FLAG_NAMES[i] : nullptr; }
const char* eCheatCodeState::codeFor(int flag) { return flag >= 0 && flag < CHEAT_FLAG_COUNT ? CODES[flag] : nullptr; }

void eCheatCodeState::initCheatState() {
  m_letters = eString();
  m_listener = nullptr;
  clearFlags();
}

void eCheatCodeState::clearFlags() {
  for (int i = 0; i < CHEAT_FLAG_COUNT; ++i)
    if (i != CHEAT_MP_STRAFE_MODE) m_flags[i] = 0;
}

void eCheatCodeState::toggleFlag(int i) {
  if (i < 0 || i >= CHEAT_FLAG_COUNT) return;
  if (!m_flags[i]) {
    m_flags[i] = 1;
    if (m_listener) m_listener->onCheatChanged();
  } else if (i == CHEAT_SHOW_HERO_POS || i == CHEAT_EASY_KILLING || i == CHEAT_MP_STRAFE_MODE) {
    m_flags[i] = 0;
    if (m_listener) m_listener->onCheatChanged();
  }
  printf("%s\n", FLAG_NAMES[i]);
}

void eCheatCodeState::setFlag(int i, bool on) {
  // Changes the flag without calling the listener, unlike toggleFlag.
  if (i >= 0 && i < CHEAT_FLAG_COUNT) m_flags[i] = on ? 1 : 0;
}

void eCheatCodeState::beginEntry() {
  s_entryActive = true;
  m_frameCounter = 0;
  m_letters = eString();
  memset(m_latches, 0, sizeof m_latches);
}

void eCheatCodeState::endEntry() { s_entryActive = false; }
bool eCheatCodeState::isEntryActive() { return s_entryActive; }
bool eCheatCodeState::isHoldDown() { return isPadButtonDown(HOLD_ACTION); }

void eCheatCodeState::pollEntry() {
  if (!s_entryActive) return;
  ++m_frameCounter;
  // Letting go of the hold action discards the letters typed so far.
  if (!isHoldDown()) {
    m_letters = eString();
    return;
  }
  bool released[FACE_BUTTONS];
  for (int b = 0; b < FACE_BUTTONS; ++b) {
    const bool down = isPadButtonDown(FIRST_FACE_ACTION + b);
    // A letter counts on release: the latch says the button was down when last sampled.
    released[b] = m_latches[b] && !down;
    m_latches[b] = down;
  }
  enterLetters(released);
}

void eCheatCodeState::enterLetters(const bool released[FACE_BUTTONS]) {
  for (int b = 0; b < FACE_BUTTONS; ++b) {
    if (!released[b]) continue;
    m_letters += BUTTON_ALPHABET[b];
    // Keeps the newest letters, so a twelfth one pushes out the oldest.
    if (m_letters.length() > MAX_CODE_LETTERS) m_letters = m_letters.right(MAX_CODE_LETTERS);
    matchCodes();
  }
}

void eCheatCodeState::matchCodes() {
  for (int i = 0; i < CHEAT_FLAG_COUNT; ++i) {
    // A code may stand anywhere in the history, so stray letters before it don't matter. Clearing
    // the letters after a match keeps the remaining codes from matching too.
    if (!CODES[i] || !strstr(m_letters.c_str(), CODES[i])) continue;
    toggleFlag(i);
    m_letters = eString();
  }
}
