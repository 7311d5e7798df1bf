#pragma once
// The 34 actions every input feeds, the table that binds each to a key, a pad button or axis and a mouse
// button, the right stick's invert flags and the writers of key.ini.
#include <cstdint>
#include <iosfwd>

#include "core/lang/String.h"

enum eKeyFunction : int {
  KF_ACTION, KF_SHOOT, KF_RELOAD, KF_DRAG, KF_DRAW, KF_LEFT_HAND, KF_RIGHT_HAND, KF_JUMP, KF_PUNCH, KF_ROLL,
  KF_THROW, KF_STRAFE, KF_L2, KF_FPP, KF_L1, KF_R1, KF_SELECT, KF_START, KF_DIG_UP, KF_DIG_LEFT, KF_DIG_RIGHT,
  KF_DIG_DOWN, KF_RESET_CAMERA, KF_LEFTSTICK, KF_RFORWARD, KF_RBACKWARD, KF_RLEFT, KF_RRIGHT, KF_ACCEPT,
  KF_CANCEL, KF_FORWARD, KF_BACKWARD, KF_LEFT, KF_RIGHT,
  ACTION_COUNT
};

constexpr int32_t UNBOUND = -1;
// Pad codes from here on name axes: AXIS_CODE_NEGATED + k reads axis k negated, AXIS_CODE + k as it is (k: Z,
// rotation X, Y, Z, slider 0, slider 1).
constexpr int32_t FIRST_AXIS_CODE = 0x5000;
constexpr int32_t AXIS_CODE_NEGATED = 0x5080;
constexpr int32_t AXIS_CODE = 0x5086;
constexpr int BOUND_AXIS_COUNT = 6;
constexpr int PAD_BUTTON_CODES = 128;
constexpr const char* KEYBOARD_LAYOUT_NAME = "qwerty";
// The player record carries at most this many characters of a nickname.
constexpr int MAX_NICKNAME_CHARS = 13;

struct eActionBinding {
  eString label;
  int32_t key;
  int32_t pad;
  int32_t mouse;
};

extern eActionBinding actionBindings[ACTION_COUNT];
extern uint8_t invertXAxis;
extern uint8_t invertYAxis;
// "axisZ" … "-slider2": the pad axes by bound-axis index, unnegated first (the key configuration menu's names).
extern const char16_t* const padAxisNames[2 * BOUND_AXIS_COUNT];

// The actions the key configuration menu offers, in the order key.ini lists them.
constexpr int KEY_MENU_ACTION_COUNT = 17;
extern const eKeyFunction KEY_MENU_ACTIONS[KEY_MENU_ACTION_COUNT];

// "KF_ACTION" … "KF_RIGHT".
const char* actionName(int action);
eActionBinding& getActionBinding(int action);
// Whether the key that types the character (a key code of the window below 256) is bound to an action.
bool isCharacterBoundToAction(int character);
// The built-in binding of the action.
eActionBinding defaultActionBinding(int action);
void resetActionBindings();

// The bindings section of key.ini: the 17 actions the key menu offers, and the invert flags.
void writeKeyIni(std::ostream& out);

// What the game application keeps in key.ini after the bindings.
struct eKeyIniSettings {
  // Whether the file had a [music] section; the volumes are its values.
  bool hasMusic = false;
  float musicVolume = 0;
  float sfxVolume = 0;
  eString nick;
  int32_t model = 0;
  bool autoSwitch = true;
  // The file could not be read and these are the defaults, which the caller writes in its place.
  bool replaced = false;
};
// The nickname as key.ini can hold it between double quotes: no quotes, no control characters, at most
// MAX_NICKNAME_CHARS characters.
eString keyIniNickname(const eString& nick);
// key.ini in the writable root, replaced whole; false when it could not be written.
bool saveKeyIni(const eKeyIniSettings& settings);
// The music and multiplayer sections of key.ini in the writable root (the bindings are never read back); a
// missing file or key keeps its default, the model is a number truncated to its low byte, an empty nickname
// becomes DEFAULT_NICKNAME. A torn or malformed file gives the defaults marked replaced, with a warning that names
// the file and the fault.
eKeyIniSettings loadKeyIni();
constexpr const char* DEFAULT_NICKNAME = "player";
// Resets the bindings and writes the default key.ini and the menuLang.ini template into the writable root.
bool writeDefaultKeyFiles();
