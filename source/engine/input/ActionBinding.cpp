/*
 * Holds the key, pad and mouse codes of each action and exchanges settings with text files in the
 * game directory. A constant table supplies names and default codes, and a static object copies
 * the codes into the live table at start-up. The writers build the whole text in memory before a
 * single call replaces the file. loadKeyIni returns the values of the [music] and [mp] sections
 * and leaves the bindings alone.
 */
#include "engine/input/ActionBinding.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "core/text/IniFile.h"
#include "port/input/Keyboard.h"

// writeKeyIni saves just these actions, in this order, whereas writeDefaultKeyFiles goes through
// the whole table.
const eKeyFunction KEY_MENU_ACTIONS[KEY_MENU_ACTION_COUNT] = {
    KF_JUMP,        KF_PUNCH,    KF_ROLL,      KF_THROW, KF_STRAFE,   KF_L2,       KF_FPP, KF_SELECT, KF_RESET_CAMERA,
    KF_RFORWARD,    KF_RBACKWARD, KF_RLEFT,    KF_RRIGHT, KF_FORWARD, KF_BACKWARD, KF_LEFT, KF_RIGHT,
};

namespace {
struct DefaultBinding {
  const char* name;
  int32_t key;
  int32_t pad;
  int32_t mouse;
};

// Rows are found by action number, so their order must follow eKeyFunction. A row too few still
// compiles and leaves a null name at the end.
constexpr DefaultBinding DEFAULT_BINDINGS[ACTION_COUNT] = {
    {"KF_ACTION", 57, 1, 0},          {"KF_SHOOT", -1, 7, 0},         {"KF_RELOAD", -1, 1, 1},
    {"KF_DRAG", -1, -1, 0},           {"KF_DRAW", -1, -1, 0},         {"KF_LEFT_HAND", 42, 6, -1},
    {"KF_RIGHT_HAND", 54, 7, -1},     {"KF_JUMP", 54, 1, -1},         {"KF_PUNCH", 184, 3, -1},
    {"KF_ROLL", 57, 1, -1},           {"KF_THROW", 42, 0, 0},         {"KF_STRAFE", 56, 7, -1},
    {"KF_L2", 54, 7, -1},             {"KF_FPP", 157, 5, -1},         {"KF_L1", -1, 6, -1},
    {"KF_R1", 210, 4, -1},            {"KF_SELECT", 199, 8, -1},      {"KF_START", 1, 9, -1},
    {"KF_DIG_UP", -1, 12, -1},        {"KF_DIG_LEFT", -1, 13, -1},    {"KF_DIG_RIGHT", -1, 15, -1},
    {"KF_DIG_DOWN", -1, 14, -1},      {"KF_RESET_CAMERA", 80, 10, -1}, {"KF_LEFTSTICK", -1, 11, -1},
    {"KF_RFORWARD", 72, 0x5089, -1},  {"KF_RBACKWARD", 76, 0x5083, -1}, {"KF_RLEFT", 75, 0x5086, -1},
    {"KF_RRIGHT", 77, 0x5080, -1},    {"KF_ACCEPT", 28, -1, 0},       {"KF_CANCEL", 1, -1, 1},
    {"KF_FORWARD", 200, -1, -1},      {"KF_BACKWARD", 208, -1, -1},   {"KF_LEFT", 203, -1, -1},
    {"KF_RIGHT", 205, -1, -1},
};

constexpr const char* MENU_LANGUAGES[] = {"pl", "en", "fr", "de"};
constexpr const char* ACTION_PREFIX = "KF_";
constexpr const char* KEY_INI = "key.ini";
constexpr const char* MENU_LANG_INI = "menuLang.ini";

// The whole text replaces the file, or the file stays as it was.
bool writeWhole(const eString& path, const std::string& text) {
  return replaceFile(path.c_str(), text.data(), int64_t(text.size()));
}
}  // namespace

eActionBinding actionBindings[ACTION_COUNT];
namespace {
// Defined after actionBindings in the same source file, so the table's strings are constructed
// before the codes are filled in. Static initialisers elsewhere may run earlier and cannot count
// on the defaults.
struct TableAtStartUp {
  TableAtStartUp() { resetActionBindings(); }
} s_tableAtStartUp;
}  // namespace
uint8_t invertXAxis = 0;
uint8_t invertYAxis = 0;
// Each negative direction stands six entries after its positive one.
const char16_t* const padAxisNames[2 * BOUND_AXIS_COUNT] = {
    u"axisZ", u"axisRX", u"axisRY", u"axisRZ", u"slider1", u"slider2",
    u"-axisZ", u"-axisRX", u"-axisRY", u"-axisRZ", u"-slider1", u"-slider2",
};

const char* actionName(int action) { return DEFAULT_BINDINGS[action].name; }

// The reference leads into the live table, so writing through it rebinds the action; the index
// must be below ACTION_COUNT.
eActionBinding& getActionBinding(int action) { return actionBindings[action]; }

eActionBinding defaultActionBinding(int action) {
  const DefaultBinding& d = DEFAULT_BINDINGS[action];
  return eActionBinding{eString(d.name), d.key, d.pad, d.mouse};
}

bool isCharacterBoundToAction(int character) {
  const int scanCode = portScanCodeOfCharacter(character);
  // A negative code has to stop here, since -1 would equal the key of actions such as KF_SHOOT,
  // whose default key is -1.
  if (scanCode < 0) return false;
  for (const eActionBinding& b : actionBindings)
    if (b.key == scanCode) return true;
  return false;
}

void resetActionBindings() {
  // Names are not copied: actionName reads them from the constant table.
  for (int i = 0; i < ACTION_COUNT; ++i) {
    actionBindings[i].key = DEFAULT_BINDINGS[i].key;
    actionBindings[i].pad = DEFAULT_BINDINGS[i].pad;
    actionBindings[i].mouse = DEFAULT_BINDINGS[i].mouse;
  }
}

void writeKeyIni(std::ostream& out) {
  out << "[" << KEYBOARD_LAYOUT_NAME << "]\n";
  for (eKeyFunction a : KEY_MENU_ACTIONS) {
    out << actionName(a) << "_key   = " << actionBindings[a].key << "\n";
    out << actionName(a) << "_pad   = " << actionBindings[a].pad << "\n";
    out << actionName(a) << "_mouse = " << actionBindings[a].mouse << "\n";
  }
  // Without the cast a uint8_t would be written as a character instead of a number.
  out << "invertXAxis = " << int(invertXAxis) << "\n";
  out << "invertYAxis = " << int(invertYAxis) << "\n";
}

eString keyIniNickname(const eString& nick) {
  eString safe;
  int count = 0;
  // The count covers the bytes kept, so dropped control characters do not use up the limit.
  for (const char* p = nick.c_str(); *p && count < MAX_NICKNAME_CHARS; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) continue;
    // The name is written between double quotes, which a quote inside it would end early: A"b
    // becomes A'b.
    safe += c == '"' ? '\'' : char(c);
    ++count;
  }
  return safe;
}

// The file is rebuilt from the live table and s, so any other section or comment it held is gone
// afterwards.
bool saveKeyIni(const eKeyIniSettings& s) {
  std::ostringstream out;
  writeKeyIni(out);
  out << "[music]\n";
  out << "musicVolume = " << s.musicVolume << "\n";
  out << "sfxVolume = " << s.sfxVolume << "\n";
  out << "[mp]\n";
  out << "nick = \"" << keyIniNickname(s.nick).c_str() << "\"\n";
  out << "model = " << s.model << "\n";
  out << "autoSwitch = " << (s.autoSwitch ? 1 : 0) << "\n";
  return writeWhole(getGameDirectory() + KEY_INI, out.str());
}

namespace {
// A number of key.ini as the game reads it: a float truncated toward zero to its low byte.
int32_t byteOf(float v) {
  // As a float this rounds up to 2147483648, hence the strict comparisons. 300.7 becomes 300 and
  // then 44, -1 becomes 255, and NaN, infinity or a value out of range becomes 0.
  constexpr float LIMIT = 2147483647.0f;
  return std::isfinite(v) && v > -LIMIT && v < LIMIT ? int32_t(int64_t(v) & 0xFF) : 0;
}

// The fault as one line.
std::string oneLine(const eString& text) {
  std::string line(text.c_str());
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}
}  // namespace

eKeyIniSettings loadKeyIni() {
  eKeyIniSettings s;
  try {
    const eQuietErrors quiet;
    // A text file holds no NUL byte: one that does is torn, not a file of no settings.
    int32_t size = 0;
    uint8_t* raw = eFS::loadFile(KEY_INI, &size, false);
    const bool torn = raw && size > 0 && memchr(raw, 0, size_t(size)) != nullptr;
    // The bytes are examined before the buffer is released, and the release comes before eFatal so
    // that raising the fault does not skip it.
    eFS::freeBuffer(raw);
    if (torn) eFatal("it holds NUL bytes");
    const eIniFile ini(KEY_INI);
    s.hasMusic = ini.hasSection("music");
    if (s.hasMusic) {
      s.musicVolume = ini.getFloat("music", "musicVolume", 0);
      s.sfxVolume = ini.getFloat("music", "sfxVolume", 0);
    }
    if (ini.hasSection("mp")) {
      s.nick = keyIniNickname(ini.getString("mp", "nick"));
      s.model = byteOf(ini.getFloat("mp", "model", 0));
      // A missing key means on; a key that is present must be above 0.
      s.autoSwitch = !ini.hasKey("mp", "autoSwitch") || ini.getFloat("mp", "autoSwitch", 0) > 0;
    }
  } catch (const eFileNotFoundException&) {
    // An absent file is a normal case: plain defaults, no warning, and replaced is not set to
    // true.
    s = eKeyIniSettings();
  } catch (const eException& e) {
    // The fault may come after some fields were read, so all of them start again. Nothing is
    // written here; replaced tells the caller what happened.
    s = eKeyIniSettings();
    s.replaced = true;
    printf("WARNING: %s%s cannot be read (%s): replaced by the defaults.\n", getGameDirectory().c_str(), KEY_INI,
           oneLine(e.getMessage()).c_str());
    fflush(stdout);
  }
  // This covers a missing file, a missing section and a name of which nothing was left after
  // filtering.
  if (s.nick.isEmpty()) s.nick = DEFAULT_NICKNAME;
  return s;
}

bool writeDefaultKeyFiles() {
  // The live bindings go back to the defaults too, not just the file.
  resetActionBindings();
  std::ostringstream keys;
  keys << "[" << KEYBOARD_LAYOUT_NAME << "]\n";
  // No [music] or [mp] section is written, so a later loadKeyIni reports hasMusic as false and
  // uses the default nickname.
  for (int a = 0; a < ACTION_COUNT; ++a) {
    keys << actionName(a) << "_key   = " << actionBindings[a].key << "\n";
    keys << actionName(a) << "_pad   = " << actionBindings[a].pad << "\n";
    keys << actionName(a) << "_mouse   = " << actionBindings[a].mouse << "\n";
  }
  std::ostringstream menu;
  for (int a = 0; a < ACTION_COUNT; ++a) {
    menu << "[" << actionName(a) << "]\n";
    // Each language gets the same text, the action name without its prefix: KF_JUMP becomes
    // "JUMP".
    for (const char* language : MENU_LANGUAGES)
      menu << language << " = \"" << actionName(a) + strlen(ACTION_PREFIX) << "\"\n";
  }
  const eString root = getGameDirectory();
  // If the first write fails, the second is not tried. A false result can also mean that key.ini
  // is new while menuLang.ini is still the old one.
  return writeWhole(root + KEY_INI, keys.str()) && writeWhole(root + MENU_LANG_INI, menu.str());
}
