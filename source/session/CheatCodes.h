#pragma once
// eCheatCodeState: the game's fourteen cheat flags, switched by the cheat menu or typed as pad codes while the
// menu is open, and the state of that entry.
#include <cstdint>

#include "core/lang/String.h"

// Told about every change of a flag.
class eCheatListener {
 public:
  virtual ~eCheatListener() = default;
  virtual void onCheatChanged() = 0;
};

enum eCheatFlag : int {
  CHEAT_OPEN_NEXT_LEVEL = 0,
  CHEAT_OPEN_ALL_LEVELS = 1,
  CHEAT_OPEN_BONUS_LEVELS = 2,
  CHEAT_UNLIMITED_ENERGY = 3,
  CHEAT_UNLIMITED_BOOMERANGS = 4,
  CHEAT_STARS_50 = 5,
  CHEAT_STARS_100 = 6,
  CHEAT_STARS_150 = 7,
  CHEAT_STARS_200 = 8,
  CHEAT_STARS_250 = 9,
  CHEAT_SHOW_HERO_POS = 10,
  CHEAT_EASY_KILLING = 11,
  CHEAT_MP_STRAFE_MODE = 12,
  CHEAT_LOADTEST = 13,
  CHEAT_FLAG_COUNT = 14
};

class eCheatCodeState {
 public:
  static constexpr int FACE_BUTTONS = 4;
  // Letters kept once there are this many: the longest code.
  static constexpr int MAX_CODE_LETTERS = 11;
  // The pad action that must be held while a code is typed.
  static constexpr int HOLD_ACTION = 15;
  static constexpr int FIRST_FACE_ACTION = 7;

  static const char* flagName(int i);

  void initCheatState();
  // Every flag off except MP_STRAFE_MODE, which survives a new game.
  void clearFlags();
  // Off → on; on → off only for SHOW_HERO_POS, EASY_KILLING and MP_STRAFE_MODE.
  void toggleFlag(int i);
  void setFlag(int i, bool on);
  bool isFlagOn(int i) const { return i >= 0 && i < CHEAT_FLAG_COUNT && m_flags[i] == 1; }
  void setListener(eCheatListener* listener) { m_listener = listener; }

  void beginEntry();
  void endEntry();
  static bool isEntryActive();
  static bool isHoldDown();
  // One frame of code entry: the face buttons let go while HOLD_ACTION is held become letters.
  void pollEntry();
  // The letters of the buttons let go this frame, in button order, as pollEntry sees them.
  void enterLetters(const bool released[FACE_BUTTONS]);
  const eString& enteredLetters() const { return m_letters; }
  int frameCounter() const { return m_frameCounter; }
  static const char* codeFor(int flag);

 private:
  void matchCodes();

  eString m_letters;
  int32_t m_frameCounter = 0;
  uint8_t m_flags[CHEAT_FLAG_COUNT] = {};
  uint8_t m_latches[FACE_BUTTONS] = {};
  eCheatListener* m_listener = nullptr;
};
