#pragma once
// eCheatCode: the menus' side of the fourteen cheat flags that theGame keeps, switched by index; the sound server it
// tells about every change; the arming of the pad code entry while the menu is open.
#include <cstdint>

#include "game/CheatCodes.h"

class eCheatCode : public eCheatListener {
 public:
  enum Flag : int {
    OPEN_NEXT_LEVEL, OPEN_ALL_LEVELS, OPEN_BONUS_LEVELS, UNLIMITED_ENERGY, UNLIMITED_BOOMERANGS, STARS_50, STARS_100,
    STARS_150, STARS_200, STARS_250, SHOW_HERO_POS, EASY_KILLING, MP_STRAFE_MODE, LOADTEST, FLAG_COUNT
  };
  // The action held to enter a code; the menu ignores accept and back meanwhile.
  static constexpr int ENTRY_ACTION = 15;

  class SoundServer {
   public:
    virtual ~SoundServer() = default;
    virtual void playCheatSound() = 0;
  };

  eCheatCode();
  void onCheatChanged() override;

  static const char* flagName(int i);
  // A clear flag is set and the server told; a set toggle (SHOW_HERO_POS, EASY_KILLING, MP_STRAFE_MODE) is
  // cleared and the server told; other set flags stay. The name is printed in every case.
  void activateFlag(int i);
  void clearFlag(int i);
  // Every flag but MP_STRAFE_MODE is cleared.
  void resetFlags();
  bool isSet(int i) const;

  void arm();
  void disarm();
  bool isArmed() const;
  bool isEntryHeld() const;

  void setSoundServer(SoundServer* server) { m_server = server; }
  SoundServer* soundServer() const { return m_server; }

 private:
  SoundServer* m_server = nullptr;
};

extern eCheatCode theCheatCode;
