/*
 * Turns the keyboard, mouse, joysticks and Wii remotes into pad records, one pass per pollInput.
 * The device readers write through record(), the entry that s_input.currentPad selects; the poll
 * switches that index while it works and puts it back, since the game's queries use it too.
 * Joysticks are read before the keyboard and mouse, because they assign values the others then add
 * to. Record 0 ends as the clamped sum of the local players' records. initInputDevices has to come
 * first, and a poll does nothing while the devices are not acquired.
 */
#include "engine/input/Pad.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/math/Maths.h"
#include "core/platform/Log.h"
#include "core/text/MiscIni.h"
#include "engine/input/FrameState.h"
#include "engine/input/Wiimote.h"
#include "port/input/Hid.h"
#include "port/input/Keyboard.h"
#include "port/input/Mouse.h"
#include "port/input/Pads.h"

namespace {
// DirectInput scan codes the layer reads itself.
constexpr int SC_TAB = 15;
constexpr int SC_W = 17;
constexpr int SC_A = 30;
constexpr int SC_S = 31;
constexpr int SC_D = 32;
constexpr int SC_LSHIFT = 42;
constexpr int SC_RSHIFT = 54;
constexpr int SC_LALT = 56;
constexpr int SC_SPACE = 57;
constexpr int SC_F4 = 62;
constexpr int SC_SYSRQ = 183;
constexpr int SC_UP = 200;
constexpr int SC_LEFT = 203;
constexpr int SC_RIGHT = 205;
constexpr int SC_DOWN = 208;

// The actions the keyboard drives directly.
constexpr int KEYBOARD_ACTIONS[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 22, 28, 29};
constexpr float MOUSE_START = 512;
constexpr float MOUSE_MOTION_SCALE = 2;
constexpr float STICK_CURSOR_START = 500;
constexpr float STICK_CURSOR_DEAD_ZONE = 0.2f;
constexpr float STICK_CURSOR_PUSH = 6;
constexpr float STICK_CURSOR_THRUST = 1.5f;
constexpr float STICK_CURSOR_SPRING = 0.0035f;
constexpr float STICK_CURSOR_MAX_SPEED = 100;
// The stick cursor's constants are per step of 1/30 second, so a frame of that length gives t = 1
// in updateStickCursor.
constexpr float STEPS_PER_SECOND = 30;
constexpr int MAX_KEY_NAME_CHARS = 259;
constexpr int INPUT_ERROR_CODE = int(0x80004005u);  // E_FAIL

struct KeyName {
  int scanCode;
  char name[MAX_KEY_NAME_CHARS + 1];
};

struct InputLayer {
  std::unique_ptr<portKeyboard> keyboard;
  std::unique_ptr<portMouse> mouse;
  bool padsOpen = false;
  int joystickCount = 0;
  // While set, joystickCount replaces the number of pads found; shutdownInput clears it.
  bool joystickCountOverridden = false;
  // Gates the whole of pollInput: while false the records keep their last values.
  bool acquired = false;
  bool mouseExclusive = false;
  bool pointerFree = false;  // a tool window is open: the pointer is the user's, exclusive use or not
  bool singleJoystickForSecond = false;
  int localPlayers = 1;
  bool menuMode = false;
  bool keyboardOff = false;
  bool keyboardRead = false;  // the frame's keyboard read answered
  // The wanted and the last sent state; updateWiimotes talks to the devices only when the two
  // differ.
  bool vibrationRequested = false;
  bool vibrationSent = false;
  eInputFilter* filter = nullptr;
  // The index behind record() and the pad queries. It is not range checked, so it must stay within
  // 0 to PAD_RECORD_COUNT - 1.
  int currentPad = 0;
  bool altF4Down = false;
  bool altTabDown = false;
  std::vector<KeyName> keyNames;
  std::vector<eWiimote*> wiimotes;
  float cursorPos[2] = {STICK_CURSOR_START, STICK_CURSOR_START};
  // Where the spring pulls the cursor once the stick is let go; it stays put while the stick is
  // pushed.
  float cursorRest[2] = {STICK_CURSOR_START, STICK_CURSOR_START};
  float cursorSpeed[2] = {0, 0};
  // Per joystick slot: whether its first read since it came has been taken, and which axes rested pushed then.
  bool restChecked[MAX_JOYSTICKS] = {};
  bool restingPushed[MAX_JOYSTICKS][JOYSTICK_AXIS_COUNT] = {};
} s_input;

ePadDevice s_pads[PAD_RECORD_COUNT];

[[noreturn]] void inputFailure(int line, const char* step) {
  eFatal("%s(%i): 0x%X: %s  Error: %s", "pad", line, unsigned(INPUT_ERROR_CODE), step, "E_FAIL");
}

ePadValues& record() { return s_pads[s_input.currentPad].current; }

// The range check makes UNBOUND (-1) read as a key that is up, so callers can pass a binding
// without testing it.
bool keyDown(int scanCode) { return scanCode >= 0 && scanCode < KEY_DOWN_TABLE_SIZE && keyDownTable[scanCode]; }
int boundKeyDown(int action) { return keyDown(actionBindings[action].key) ? 1 : 0; }

float clampUnit(float v) { return v < -1 ? -1 : v > 1 ? 1 : v; }
float clampTo(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// A count set by setJoystickCount wins even over closed pads, but readJoystick still checks
// padsOpen before it reads.
int effectiveJoystickCount() {
  return s_input.joystickCountOverridden ? s_input.joystickCount : (s_input.padsOpen ? portPads::count() : 0);
}

// An axis of a pad code at or above FIRST_AXIS_CODE; 0 for a code that names none.
float boundAxis(const portJoystickState& s, int32_t code) {
  // With this offset 0x5087 is k = 1 and reads axes[3], while 0x5081 reads the same axis negated.
  constexpr int FIRST_BOUND_AXIS = 2;  // Z; X and Y are the left stick
  if (code >= AXIS_CODE_NEGATED && code < AXIS_CODE_NEGATED + BOUND_AXIS_COUNT)
    return -float(s.axes[FIRST_BOUND_AXIS + code - AXIS_CODE_NEGATED]) / JOYSTICK_AXIS_RANGE;
  if (code >= AXIS_CODE && code < AXIS_CODE + BOUND_AXIS_COUNT)
    return float(s.axes[FIRST_BOUND_AXIS + code - AXIS_CODE]) / JOYSTICK_AXIS_RANGE;
  return 0;
}

// The joystick's left stick copy, also one of the statistics overlay's probes.
void publishLeftStick(float x, float y) {
  joystickLeftStick[0] = statisticsProbePairs[PROBE_PAIR_JOYSTICK][0] = x;
  joystickLeftStick[1] = statisticsProbePairs[PROBE_PAIR_JOYSTICK][1] = y;
}

// Only the top bit of a button byte means pressed. Codes outside the button range, UNBOUND and
// axis codes among them, read as up.
bool buttonDown(const portJoystickState& s, int32_t code) {
  return code >= 0 && code < JOYSTICK_BUTTON_COUNT && (s.buttons[code] & 0x80);
}

// Two button codes act as a digital axis: the positive one held alone gives 1, both held give 0,
// and one of them unbound gives 0. As soon as either code names an axis, the positive code alone
// decides, as its axis already covers both directions.
float computeBoundAxis(const portJoystickState& s, int32_t positive, int32_t negative) {
  if (positive < FIRST_AXIS_CODE && negative < FIRST_AXIS_CODE) {
    if (positive < 0 || negative < 0) return 0;
    return float(buttonDown(s, positive)) - float(buttonDown(s, negative));
  }
  return boundAxis(s, positive);
}

// Fills the current record from joystick j. Sticks and bound actions are assigned, not added, so
// this must run before the keyboard and mouse readers or it would wipe their input.
void readJoystick(int j) {
  portJoystickState s;
  if (!s_input.padsOpen || j >= effectiveJoystickCount() || !portPads::read(j, s)) {
    // Forgetting the rest state on a failed read makes the next good read count as a new arrival,
    // so a pad plugged in again has its resting axes sampled afresh.
    if (j < MAX_JOYSTICKS) s_input.restChecked[j] = false;
    return;
  }
  ePadValues& r = record();
  r.present = 1;
  const bool opened = j < MAX_JOYSTICKS && !s_input.restChecked[j];
  for (int a = 0; a < JOYSTICK_AXIS_COUNT; ++a) {
    // Has to look at the old value before the next line overwrites it; a change from not pushed to
    // pushed can then be told from an axis that is merely held.
    rawJoystickAxisWasPushed[a] = std::abs(rawJoystickAxes[a]) > RAW_AXIS_PUSHED;
    rawJoystickAxes[a] = s.axes[a];
    // Sampled on the first read only. An axis that rests at 1000, past the limit of 800, stays
    // ignored until the joystick is lost and comes back.
    if (opened) s_input.restingPushed[j][a] = std::abs(s.axes[a]) > RAW_AXIS_PUSHED;
    rawJoystickAxisIgnored[a] = j < MAX_JOYSTICKS && s_input.restingPushed[j][a];
  }
  if (j < MAX_JOYSTICKS) {
    s_input.restChecked[j] = true;
    rawJoystickIndex = j;
  }
  r.leftX = float(s.axes[0]) / JOYSTICK_AXIS_RANGE;
  // Negated because the record's Y grows upward.
  r.leftY = -float(s.axes[1]) / JOYSTICK_AXIS_RANGE;
  publishLeftStick(r.leftX, r.leftY);
  for (int a = 0; a < DEVICE_ACTIONS; ++a) {
    const int32_t b = actionBindings[a].pad;
    // Axis codes and UNBOUND fail this test and leave the action as it was.
    if (b >= 0 && b < JOYSTICK_BUTTON_COUNT) r.actions[a] = buttonDown(s, b) ? 1 : 0;
  }
  if (j < MAX_JOYSTICKS)
    for (int b = 0; b < JOYSTICK_RAW_BUTTONS; ++b) joystickButtonStates[j][b] = (s.buttons[b] & 0x80) ? 1 : 0;
  r.rightX = computeBoundAxis(s, actionBindings[KF_RRIGHT].pad, actionBindings[KF_RLEFT].pad);
  r.rightY = computeBoundAxis(s, actionBindings[KF_RFORWARD].pad, actionBindings[KF_RBACKWARD].pad);
  if (invertXAxis) r.rightX = -r.rightX;
  if (invertYAxis) r.rightY = -r.rightY;
}

// The keyboard is read once a frame (a tap since the last read shows in that read only); the second local player's
// keys come from the same read.
void readKeyboard(bool fresh) {
  // On a computer the keyboard is a pad, with the window's focus or without: the no-pad notice waits for neither.
  if (s_input.keyboard) record().present = 1;
  // The record is already marked present here, so a switched-off keyboard still counts as a pad.
  if (s_input.keyboardOff || !s_input.keyboard) return;
  if (fresh) {
    memset(keyDownTable, 0, sizeof keyDownTable);
    // The answer is kept for the second player's call in the same poll, which passes fresh = false
    // and reuses the table.
    s_input.keyboardRead = s_input.keyboard->readState(keyDownTable);
    // Cleared again because a failed read may have left part of the table filled.
    if (!s_input.keyboardRead) memset(keyDownTable, 0, sizeof keyDownTable);
  }
  if (!s_input.keyboardRead) return;
  ePadValues& r = record();
  r.actions[PAD_SCREENSHOT_BYTE] |= keyDownTable[SC_SYSRQ];
  // Pad 2 has fixed keys, whatever the bindings say. The raw table bytes can be merged in as they
  // are, since the button queries only test for non-zero.
  if (s_input.currentPad == 2) {
    r.leftX += float(keyDown(SC_D)) - float(keyDown(SC_A));
    r.leftY += float(keyDown(SC_W)) - float(keyDown(SC_S));
    r.actions[KF_SHOOT] |= keyDownTable[SC_RSHIFT];
    r.actions[KF_RELOAD] |= keyDownTable[SC_SPACE];
    r.actions[KF_JUMP] |= keyDownTable[SC_LSHIFT];
  } else {
    // Clamped because a pushed stick and a held key add up: 0.6 + 1 becomes 1.
    r.leftX = clampUnit(r.leftX + float(boundKeyDown(KF_RIGHT) - boundKeyDown(KF_LEFT)));
    r.leftY = clampUnit(r.leftY + float(boundKeyDown(KF_FORWARD) - boundKeyDown(KF_BACKWARD)));
    // With no joystick to publish its left stick, the keyboard's stands in for it.
    if (effectiveJoystickCount() == 0) publishLeftStick(r.leftX, r.leftY);
    r.rightX += float(boundKeyDown(KF_RRIGHT) - boundKeyDown(KF_RLEFT));
    r.rightY += float(boundKeyDown(KF_RBACKWARD) - boundKeyDown(KF_RFORWARD));
    for (int a : KEYBOARD_ACTIONS) {
      // Left Shift suppresses the roll key, whatever key that action is bound to.
      if (a == KF_ROLL && keyDown(SC_LSHIFT)) continue;
      r.actions[a] |= uint8_t(boundKeyDown(a));
    }
  }
  // The arrow keys steer only with a single local player or in menus; in split-screen play they
  // add nothing here.
  if (s_input.localPlayers <= 1 || s_input.menuMode) {
    r.leftX += float(keyDown(SC_RIGHT)) - float(keyDown(SC_LEFT));
    r.leftY += float(keyDown(SC_UP)) - float(keyDown(SC_DOWN));
  }
}

// Moves the shared mouse position and writes it to the current record as 0 to 1. Bound buttons are
// merged into the actions, so a joystick button or key already held stays held.
void readMouse() {
  if (!s_input.mouse) return;
  portMouseState m;
  if (!s_input.mouse->readState(m)) return;
  ePadValues& r = record();
  if (s_input.mouseExclusive && !s_input.pointerFree) {
    // A grabbed pointer reports motion only: dx = 10 moves the position by 20 of the 1024 units.
    mouseX += MOUSE_MOTION_SCALE * float(m.dx);
    mouseY += MOUSE_MOTION_SCALE * float(m.dy);
  } else if (m.moved && m.windowWidth > 0 && m.windowHeight > 0) {
    // A free pointer gives its place in the window: x = 400 in a window 800 wide becomes 512.
    // Without movement the last position stands, and the size test avoids a division by zero.
    mouseX = float(m.x) * MOUSE_UNITS / float(m.windowWidth);
    mouseY = float(m.y) * MOUSE_UNITS / float(m.windowHeight);
  }
  mouseX = clampTo(mouseX, 0, MOUSE_UNITS);
  mouseY = clampTo(mouseY, 0, MOUSE_UNITS);
  r.cursorX = mouseX / MOUSE_UNITS;
  r.cursorY = mouseY / MOUSE_UNITS;
  for (int a = 0; a < DEVICE_ACTIONS; ++a) {
    const int32_t b = actionBindings[a].mouse;
    if (b >= 0 && b < MOUSE_BUTTON_COUNT && (m.buttons[b] & 0x80)) r.actions[a] |= 1;
  }
  for (int b = 0; b < MOUSE_BUTTON_COUNT; ++b) mouseButtonStates[b] = m.buttons[b] >> 7;
}

// Moves the second player's cursor from the record's left stick and the bound movement keys. It
// has to run after readJoystick and before readKeyboard, which would add the fixed W, A, S, D keys
// to the same stick.
void updateStickCursor() {
  ePadValues& r = record();
  const float t = STEPS_PER_SECOND * scaledFrameTime;
  float sx = applyDeadZone(r.leftX, STICK_CURSOR_DEAD_ZONE) + float(boundKeyDown(KF_RIGHT) - boundKeyDown(KF_LEFT));
  // The stick's Y grows upward and the cursor's downward, hence the minus sign and the swapped
  // keys.
  float sy = -applyDeadZone(r.leftY, STICK_CURSOR_DEAD_ZONE) + float(boundKeyDown(KF_BACKWARD) - boundKeyDown(KF_FORWARD));
  const float length = std::sqrt(sx * sx + sy * sy);
  // Keeps diagonals no faster than straight moves: (1, 1) becomes about (0.71, 0.71).
  if (length > 1) sx /= length, sy /= length;
  const float target[2] = {STICK_CURSOR_PUSH * sx, STICK_CURSOR_PUSH * sy};
  // An axis without input stops at once instead of coasting.
  if (sx == 0) s_input.cursorSpeed[0] = 0;
  if (sy == 0) s_input.cursorSpeed[1] = 0;
  const bool pushed = target[0] != 0 || target[1] != 0;
  const float spring = pushed ? 0 : STICK_CURSOR_SPRING;
  // Critical damping for this spring, about 0.118. Under a full push of 1.5 * 6 = 9 the speed
  // levels off near 76 units per step, below the cap of 100.
  const float damping = 2 * std::sqrt(STICK_CURSOR_SPRING);
  for (int i = 0; i < 2; ++i) {
    const float v = clampTo(s_input.cursorSpeed[i], -STICK_CURSOR_MAX_SPEED, STICK_CURSOR_MAX_SPEED);
    // Example with t = 1: a full push from rest at 500 gives a = 9, speed 9 and position 509.
    // Released at 600 with the rest point still at 500, a is -0.35 and the cursor settles at
    // 599.65.
    const float a = STICK_CURSOR_THRUST * target[i] - spring * (s_input.cursorPos[i] - s_input.cursorRest[i]) - damping * v;
    const float speed = v + a * t;
    s_input.cursorSpeed[i] = clampTo(speed, -STICK_CURSOR_MAX_SPEED, STICK_CURSOR_MAX_SPEED);
    s_input.cursorPos[i] = clampTo(s_input.cursorPos[i] + speed * t, 0, MOUSE_UNITS);
    // Taking the new position as the rest point ends the pull after one step; otherwise the cursor
    // would creep back to where the push began.
    if (!pushed) s_input.cursorRest[i] = s_input.cursorPos[i];
  }
  r.cursorX = s_input.cursorPos[0] / MOUSE_UNITS;
  r.cursorY = s_input.cursorPos[1] / MOUSE_UNITS;
}

void updateWiimotes() {
  const int fed = int(s_input.wiimotes.size()) < MAX_FED_WIIMOTES ? int(s_input.wiimotes.size()) : MAX_FED_WIIMOTES;
  // Remote i feeds record i + 1, so the first two share the local players' records.
  for (int i = 0; i < fed; ++i) s_input.wiimotes[i]->feedPadRecord(s_pads[i + 1].current, s_input.menuMode);
  if (s_input.vibrationRequested != s_input.vibrationSent) {
    for (eWiimote* w : s_input.wiimotes) w->setRumble(s_input.vibrationRequested);
    if (s_input.padsOpen) portPads::setRumble(s_input.vibrationRequested);
    s_input.vibrationSent = s_input.vibrationRequested;
  }
}

void buildKeyNames() {
  s_input.keyNames.clear();
  if (!s_input.keyboard) return;
  for (const portKeyObject& k : s_input.keyboard->keyObjects()) {
    KeyName entry{k.scanCode, {}};
    snprintf(entry.name, sizeof entry.name, "%s", k.name.c_str());
    s_input.keyNames.push_back(entry);
  }
}

// True for one call per press of the key while Alt is held. wasDown follows the key even without
// Alt, so pressing Alt after the key does not trigger it.
bool altEdge(int key, bool& wasDown) {
  const bool down = keyDown(key);
  const bool edge = down && !wasDown && keyDown(SC_LALT);
  wasDown = down;
  return edge;
}
}  // namespace

uint8_t mouseButtonStates[8];
uint8_t joystickButtonStates[MAX_JOYSTICKS][JOYSTICK_RAW_BUTTONS];
int32_t rawJoystickAxes[8];
bool rawJoystickAxisWasPushed[8];
bool rawJoystickAxisIgnored[8];
int rawJoystickIndex = 0;
float joystickLeftStick[2];
float mouseX = MOUSE_START;
float mouseY = MOUSE_START;

eInputDevices openInputDevices() {
  eInputDevices d;
  const unsigned long window = portCurrentWindow();
  d.keyboard = portOpenX11Keyboard(window);
  // The keyboard is required and its absence ends the program; a missing mouse is left null and
  // the readers skip it.
  if (!d.keyboard) inputFailure(__LINE__, "CreateDevice Keyboard");
  d.mouse = portOpenX11Mouse(window);
  d.wiimotes = portOpenHidDevices(eWiimote::VENDOR_ID, eWiimote::PRODUCT_ID);
  return d;
}

void initDirectInput() { initInputDevices(openInputDevices()); }

void initInputDevices(eInputDevices devices) {
  s_input.keyboard = std::move(devices.keyboard);
  s_input.mouse = std::move(devices.mouse);
  s_input.padsOpen = devices.openPads && portPads::open();
  // Makes the first read of each joystick sample its resting axes again.
  for (bool& checked : s_input.restChecked) checked = false;
  if (s_input.mouse) {
    const bool debugger = portDebuggerPresent();
    if (debugger) printf("Debugger is present ");
    // Beside a debugger the pointer stays shared, so that it remains usable outside the game
    // window.
    if (!s_input.mouse->setExclusive(!debugger)) inputFailure(__LINE__, "Set Cooperative Level Mouse");
    s_input.mouseExclusive = !debugger;
  }
  s_input.acquired = true;
  for (int i = 0; i < 5; ++i) {
    ePadValues& v = s_pads[i].current;
    v.leftX = v.leftY = v.rightX = v.rightY = 0;
    memset(v.actions, 0, MERGED_ACTIONS);
  }
  buildKeyNames();
  // Without key names no Wii remote is started, and the handles passed in are released with the
  // parameter.
  if (s_input.keyNames.empty()) return;
  enumerateWiimotes(std::move(devices.wiimotes), s_input.wiimotes);
  for (eWiimote* w : s_input.wiimotes) w->start();
}

void shutdownInput() {
  // Comes first, while the remotes and pads are still open to receive the rumble stop.
  stopAllVibration();
  unacquireInputDevices();
  // No reader thread may outlive the input layer.
  for (eWiimote* w : s_input.wiimotes) {
    w->close();
    delete w;
  }
  s_input.wiimotes.clear();
  if (s_input.mouse) s_input.mouse->setExclusive(false);
  s_input.keyboard.reset();
  s_input.mouse.reset();
  if (s_input.padsOpen) portPads::close();
  s_input.padsOpen = false;
  s_input.mouseExclusive = false;
  s_input.keyNames.clear();
  s_input.joystickCountOverridden = false;
}

// Without a keyboard the layer stays unacquired, so after shutdownInput this call does not restart
// polling.
void acquireInputDevices() { s_input.acquired = s_input.keyboard != nullptr; }
void unacquireInputDevices() { s_input.acquired = false; }

void onInputActivated() { acquireInputDevices(); }

void setMouseExclusive(bool on) {
  if (on == s_input.mouseExclusive || !s_input.mouse) return;
  const bool exclusive = on && !portDebuggerPresent();
  // While the pointer is free the device is left alone and only the wish is stored;
  // setPointerFree(false) applies it later.
  if (!s_input.pointerFree && !s_input.mouse->setExclusive(exclusive))
    inputFailure(__LINE__, "Set Cooperative Level Mouse");
  s_input.mouseExclusive = exclusive;
}

void setPointerFree(bool free) {
  if (free == s_input.pointerFree) return;
  s_input.pointerFree = free;
  if (!s_input.mouse || !s_input.mouseExclusive) return;
  // Letting go never fails; a pointer that cannot be taken back stays shared, as beside a debugger.
  if (!s_input.mouse->setExclusive(!free)) s_input.mouseExclusive = false;
}

bool isMouseExclusive() { return s_input.mouseExclusive; }

void pollInput() {
  if (!s_input.acquired) return;
  // The devices' reads end on a drained queue (EAGAIN): no failure of the caller's.
  struct KeepErrno {
    int saved = errno;
    ~KeepErrno() { errno = saved; }
  } keepErrno;
  if (s_input.padsOpen) portPads::update();
  const bool hosting = padSessionHooks.isHosting && padSessionHooks.isHosting();
  const bool localPlayer = !padSessionHooks.hasLocalPlayer || padSessionHooks.hasLocalPlayer();
  // How many records this poll shifts and clears, starting at 0. When hosting, those past the
  // machine's own player belong to the network and must keep their values.
  const int shifted = !hosting ? 3 : localPlayer ? 2 : 1;
  for (int i = 0; i < shifted; ++i) {
    s_pads[i].previous = s_pads[i].current;
    s_pads[i].current = ePadValues{};
  }
  const int remembered = s_input.currentPad;
  // Without a local player the devices feed record 0 directly and the summing below is skipped.
  const int p = localPlayer ? 1 : 0;
  s_input.currentPad = p;
  const int joysticks = effectiveJoystickCount();
  int nextJoystick = 0;
  // A lone joystick reserved for the second player is passed over here, which leaves nextJoystick
  // at 0 for the split-screen read.
  if (!(joysticks == 1 && s_input.singleJoystickForSecond)) {
    readJoystick(0);
    nextJoystick = 1;
  }
  readKeyboard(true);
  updateWiimotes();
  readMouse();
  ePadValues& own = s_pads[p].current;
  if (padRecordPollHook) padRecordPollHook(own);
  mergeSticks(own.leftX, own.leftY, own.rightX, own.rightY, s_input.menuMode);
  // Runs before the merge, so whatever the filter changes also reaches record 0.
  if (!s_input.menuMode && s_input.filter) s_input.filter->filter(own);
  if (s_input.localPlayers > 1 && !hosting) {
    s_input.currentPad = p + 1;
    readJoystick(nextJoystick);
    updateStickCursor();
    readKeyboard(false);
  }
  ePadValues& merged = s_pads[0].current;
  merged.cursorX = s_pads[1].current.cursorX;
  merged.cursorY = s_pads[1].current.cursorY;
  if (localPlayer) {
    const int m = hosting ? 1 : 2;
    for (int k = 1; k <= m; ++k) {
      ePadValues& r = s_pads[k].current;
      merged.leftX += r.leftX;
      merged.leftY += r.leftY;
      merged.rightX += r.rightX;
      merged.rightY += r.rightY;
      for (int i = 0; i < 3; ++i) {
        merged.motionA[i] += r.motionA[i];
        merged.motionB[i] += r.motionB[i];
      }
      for (int a = 0; a < MERGED_ACTIONS; ++a) merged.actions[a] |= r.actions[a];
      // The screenshot byte lies past MERGED_ACTIONS (34 against 32), so the loop above does not
      // cover it.
      merged.actions[PAD_SCREENSHOT_BYTE] |= r.actions[PAD_SCREENSHOT_BYTE];
      merged.present |= r.present;
      if (s_input.menuMode) {
        const float cx = r.cursorX, cy = r.cursorY;
        // In menus the input shows only in record 0; the player records are blanked after being
        // added, except for their cursors.
        r = ePadValues{};
        r.cursorX = cx;
        r.cursorY = cy;
      }
    }
  }
  // The sum can leave the unit range: two players pushing right give 2, which becomes 1.
  merged.leftX = clampUnit(merged.leftX);
  merged.leftY = clampUnit(merged.leftY);
  merged.rightX = clampUnit(merged.rightX);
  merged.rightY = clampUnit(merged.rightY);
  s_input.currentPad = remembered;
}

void setCurrentPad(int n) { s_input.currentPad = n; }
int getCurrentPad() { return s_input.currentPad; }
// Negative numbers give record 0; there is no upper check, so n must be below PAD_RECORD_COUNT.
ePadDevice* getPadDevice(int n) { return &s_pads[n < 0 ? 0 : n]; }
bool isPadButtonDown(int action) { return s_pads[s_input.currentPad].isButtonDown(action); }
bool isPadButtonUp(int action) { return s_pads[s_input.currentPad].isButtonUp(action); }
float getPadLeftX() { return s_pads[s_input.currentPad].getLeftX(); }
float getPadLeftY() { return s_pads[s_input.currentPad].getLeftY(); }
float getPadRightX() { return s_pads[s_input.currentPad].getRightX(); }
float getPadRightY() { return s_pads[s_input.currentPad].getRightY(); }

void getPadCursorPos(float& x, float& y) {
  x = record().cursorX;
  y = record().cursorY;
}

void getPadPrevCursorPos(float& x, float& y) {
  x = s_pads[s_input.currentPad].previous.cursorX;
  y = s_pads[s_input.currentPad].previous.cursorY;
}

// Points into the live record, so the three values change with the next poll; copy them to keep
// them.
const float* getPadVector3A() { return record().motionA; }
const float* getPadVector3B() { return record().motionB; }
bool isPadPresent() { return record().present != 0; }
bool isPadPresentAt(int n) { return s_pads[n].current.present != 0; }
void setPadMenuMode(bool on) { s_input.menuMode = on; }
bool isPadMenuMode() { return s_input.menuMode; }
void disableKeyboardInput() { s_input.keyboardOff = true; }
void enableKeyboardInput() { s_input.keyboardOff = false; }

void setJoystickCount(int n) {
  s_input.joystickCount = n;
  s_input.joystickCountOverridden = true;
}

int getJoystickCount() { return effectiveJoystickCount(); }
void setSingleJoystickForSecondPlayer(bool on) { s_input.singleJoystickForSecond = on; }
void setLocalPlayerCount(int n) { s_input.localPlayers = n; }

// Pad, motor and mode are ignored: any power above 0 rumbles every remote and pad. The devices
// hear of it in the next poll that runs.
bool setPadVibration(int, int, int, float power) {
  s_input.vibrationRequested = power > 0;
  return s_input.vibrationRequested;
}

bool isVibrationRequested() { return s_input.vibrationRequested; }

void stopAllVibration() {
  for (eWiimote* w : s_input.wiimotes) w->setRumble(false);
  if (s_input.padsOpen) portPads::setRumble(false);
  s_input.vibrationRequested = false;
  // Both flags are reset together, so the next poll sees no difference and sends nothing more.
  s_input.vibrationSent = false;
}

void setPadOverride(eInputFilter* filter) { s_input.filter = filter; }
bool isAltF4Pressed() { return altEdge(SC_F4, s_input.altF4Down); }
bool isAltTabPressed() { return altEdge(SC_TAB, s_input.altTabDown); }

// The name points into the key table and stays valid until the devices are set up again or shut
// down.
const char* getKeyName(int scanCode) {
  for (const KeyName& k : s_input.keyNames)
    if (k.scanCode == scanCode) return k.name;
  return "???";
}

void printKeyNames() {
  for (const KeyName& k : s_input.keyNames) printf("%s\n", k.name);
}

bool isPlayerPointerReady(int) { return true; }
void noteControllerActivity() {}
void padCursorChangedHook() {}

const std::vector<eWiimote*>& getWiimotes() { return s_input.wiimotes; }
