/*
 * Checks the cheat flags and the letter codes that toggle them, both on an eCheatCodeState of its
 * own and on the one an eLevelList holds. Codes go in one released button at a time between
 * beginEntry and endEntry; whether entry is active is asked of the class, not of an object.
 * Toggling a flag prints its name, so those calls run inside capturedStdout.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/GameTestUtil.h"
#include "session/CheatCodes.h"
#include "session/LevelList.h"

namespace {
struct CountingListener : eCheatListener {
  void onCheatChanged() override { ++changes; }
  int changes = 0;
};

void type(eCheatCodeState& s, const char* letters) {
  // A letter's place in this string is its button index, so 'b' releases button 1. The index comes
  // straight from strchr, so only these four letters may be passed.
  static const char alphabet[] = "abxy";
  for (const char* p = letters; *p; ++p) {
    bool released[eCheatCodeState::FACE_BUTTONS] = {};
    released[strchr(alphabet, *p) - alphabet] = true;
    s.enterLetters(released);
  }
}
}  // namespace

TEST(CheatCodes, ToggleSwitchesOnAndOnlyThreeFlagsOff) {
  eCheatCodeState s;
  CountingListener listener;
  s.initCheatState();
  s.setListener(&listener);
  EXPECT_EQ(capturedStdout([&] {
              s.toggleFlag(CHEAT_UNLIMITED_ENERGY);
              s.toggleFlag(CHEAT_UNLIMITED_ENERGY);
              s.toggleFlag(CHEAT_SHOW_HERO_POS);
              s.toggleFlag(CHEAT_SHOW_HERO_POS);
              s.toggleFlag(14);
            }),
            "UNLIMITED_ENERGY\nUNLIMITED_ENERGY\nSHOW_HERO_POS\nSHOW_HERO_POS\n");
  EXPECT_TRUE(s.isFlagOn(CHEAT_UNLIMITED_ENERGY));
  EXPECT_FALSE(s.isFlagOn(CHEAT_SHOW_HERO_POS));
  // Four names are printed but three changes reported: the second energy toggle leaves the flag
  // on, and 14 does neither.
  EXPECT_EQ(listener.changes, 3);
}

TEST(CheatCodes, ANewGameKeepsOnlyTheStrafeMode) {
  eLevelList game;
  capturedStdout([&] {
    for (int i = 0; i < CHEAT_FLAG_COUNT; ++i) game.cheats().toggleFlag(i);
    game.resetProgress();
  });
  for (int i = 0; i < CHEAT_FLAG_COUNT; ++i)
    EXPECT_EQ(game.cheats().isFlagOn(i), i == CHEAT_MP_STRAFE_MODE) << eCheatCodeState::flagName(i);
}

TEST(CheatCodes, TypedCodesToggleTheirFlags) {
  eCheatCodeState s;
  s.initCheatState();
  s.beginEntry();
  EXPECT_TRUE(eCheatCodeState::isEntryActive());
  for (int flag = 0; flag < CHEAT_FLAG_COUNT; ++flag) {
    const char* code = eCheatCodeState::codeFor(flag);
    if (!code) continue;
    capturedStdout([&] {
      type(s, "ba");  // noise before the code
      type(s, code);
    });
    EXPECT_TRUE(s.isFlagOn(flag)) << eCheatCodeState::flagName(flag);
    // A match empties the letters, so the next code starts afresh.
    EXPECT_TRUE(s.enteredLetters().isEmpty());
  }
  type(s, "abababababababab");
  EXPECT_LE(s.enteredLetters().length(), eCheatCodeState::MAX_CODE_LETTERS);
  s.endEntry();
  EXPECT_FALSE(eCheatCodeState::isEntryActive());
}
