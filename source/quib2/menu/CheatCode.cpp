/*
 * Hands the menus' cheat requests on to the flags that theGame() keeps, and stores none itself.
 * Each change comes back through onCheatChanged(), since the constructor registers the object as
 * listener; the sound server, if set, then plays. That constructor already calls theGame() during
 * static initialisation.
 */
#include "quib2/menu/CheatCode.h"

#include "game/LevelList.h"

eCheatCode theCheatCode;

namespace {
eCheatCodeState& flags() { return theGame().cheats(); }
}  // namespace

eCheatCode::eCheatCode() { flags().setListener(this); }

void eCheatCode::onCheatChanged() {
  if (m_server) m_server->playCheatSound();
}

const char* eCheatCode::flagName(int i) {
  const char* name = eCheatCodeState::flagName(i);
  return name ? name : "";
}

void eCheatCode::activateFlag(int i) { flags().toggleFlag(i); }
void eCheatCode::clearFlag(int i) { flags().setFlag(i, false); }
void eCheatCode::resetFlags() { flags().clearFlags(); }
bool eCheatCode::isSet(int i) const { return flags().isFlagOn(i); }

void eCheatCode::arm() { flags().beginEntry(); }
void eCheatCode::disarm() { flags().endEntry(); }
bool eCheatCode::isArmed() const { return eCheatCodeState::isEntryActive(); }

bool eCheatCode::isEntryHeld() const { return eCheatCodeState::isHoldDown(); }
