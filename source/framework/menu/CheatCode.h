#pragma once
// eCheatCode: the fourteen cheat flags the game code reads, switched by index; the sound server it tells about
// every change; the arming of the pad code entry while the menu is open. The menus reach the flags through
// currentCheatCode(): these flags of its own until the game session installs its cheat state in their place.
#include <cstdint>

class eCheatCode {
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

  eCheatCode() { clearFlags(); }
  virtual ~eCheatCode() = default;

  static const char* flagName(int i);
  // A clear flag is set and the server told; a set toggle (SHOW_HERO_POS, EASY_KILLING, MP_STRAFE_MODE) is
  // cleared and the server told; other set flags stay. The name is printed in every case.
  virtual void activateFlag(int i);
  virtual void clearFlag(int i);
  // Every flag but MP_STRAFE_MODE is cleared.
  virtual void resetFlags() { clearFlags(); }
  virtual bool isSet(int i) const { return i >= 0 && i < FLAG_COUNT && m_flags[i] != 0; }

  virtual void arm() { m_armed = true; }
  virtual void disarm() { m_armed = false; }
  virtual bool isArmed() const { return m_armed; }
  virtual bool isEntryHeld() const;

  virtual void setSoundServer(SoundServer* server) { m_server = server; }
  virtual SoundServer* soundServer() const { return m_server; }

 private:
  void clearFlags();

  uint8_t m_flags[FLAG_COUNT] = {};
  bool m_armed = false;
  SoundServer* m_server = nullptr;
};

// The built-in flags.
extern eCheatCode theCheatCode;
// The cheat code the menus use: theCheatCode unless another was installed (null restores theCheatCode).
eCheatCode& currentCheatCode();
void installCheatCode(eCheatCode* cheatCode);
