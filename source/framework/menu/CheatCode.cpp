/*
 * Keeps the cheat flags in use behind a pointer that falls back to the built-in set, and switches
 * them by index. Replacing the set carries the sound server across, so changes made in the new set
 * are still announced.
 */
#include "framework/menu/CheatCode.h"

#include <cstdio>

#include "engine/input/Pad.h"

eCheatCode theCheatCode;

namespace {
eCheatCode* s_installed = nullptr;
}  // namespace

eCheatCode& currentCheatCode() { return s_installed ? *s_installed : theCheatCode; }

namespace {
// The constructor reads the server before the swap and the destructor hands it over after it, so
// the two calls reach different cheat codes. A null server is not passed on, which leaves the new
// cheat code with its own.
struct SoundServerKeeper {
  eCheatCode::SoundServer* server = currentCheatCode().soundServer();
  ~SoundServerKeeper() {
    if (server) currentCheatCode().setSoundServer(server);
  }
};
}  // namespace

void installCheatCode(eCheatCode* cheatCode) {
  // The menu that serves the sounds keeps serving them.
  SoundServerKeeper keep;
  s_installed = cheatCode;
}

namespace {
const char* const FLAG_NAMES[eCheatCode::FLAG_COUNT] = {
    "OPEN_NEXT_LEVEL", "OPEN_ALL_LEVELS", "OPEN_BONUS_LEVELS", "UNLIMITED_ENERGY", "UNLIMITED_BOOMERANGS",
    "STARS_50",        "STARS_100",       "STARS_150",         "STARS_200",        "STARS_250",
    "SHOW_HERO_POS",   "EASY_KILLING",    "MP_STRAFE_MODE",    "LOADTEST"};

bool isToggle(int i) {
  return i == eCheatCode::SHOW_HERO_POS || i == eCheatCode::EASY_KILLING || i == eCheatCode::MP_STRAFE_MODE;
}
}  // namespace

const char* eCheatCode::flagName(int i) { return i >= 0 && i < FLAG_COUNT ? FLAG_NAMES[i] : ""; }

void eCheatCode::activateFlag(int i) {
  // Bad indices leave here because the print at the end reads FLAG_NAMES[i] unchecked.
  if (i < 0 || i >= FLAG_COUNT) return;
  if (!m_flags[i]) {
    m_flags[i] = 1;
    if (m_server) m_server->playCheatSound();
  } else if (isToggle(i)) {
    m_flags[i] = 0;
    if (m_server) m_server->playCheatSound();
  }
  printf("%s\n", FLAG_NAMES[i]);
}

void eCheatCode::clearFlag(int i) {
  if (i >= 0 && i < FLAG_COUNT) m_flags[i] = 0;
}

void eCheatCode::clearFlags() {
  for (int i = 0; i < FLAG_COUNT; ++i)
    if (i != MP_STRAFE_MODE) m_flags[i] = 0;
}

bool eCheatCode::isEntryHeld() const { return isPadButtonDown(ENTRY_ACTION); }
