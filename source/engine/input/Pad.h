#pragma once
// The input layer: the keyboard, the mouse, up to two pads and the Wii remotes turned, once per poll, into a
// table of per-player pad records that game code reads through the current pad.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input/ActionBinding.h"

class portHidDevice;
class portKeyboard;
class portMouse;
class eWiimote;

constexpr int PAD_ACTION_BYTES = 36;
// The byte past the bound actions that the screenshot button (the keyboard's Print Screen) fills.
constexpr int PAD_SCREENSHOT_BYTE = 34;
constexpr int PAD_RECORD_COUNT = 11;
// Records 1 and 2 are the local players; Wii remote i writes record i + 1.
constexpr int MAX_FED_WIIMOTES = 10;
constexpr int MAX_JOYSTICKS = 2;
constexpr int MERGED_ACTIONS = 32;
// Joystick buttons and mouse buttons feed the actions below this one.
constexpr int DEVICE_ACTIONS = 30;
constexpr int JOYSTICK_RAW_BUTTONS = 16;
constexpr float MOUSE_UNITS = 1024;
// A raw axis beyond this is "pushed" for the key configuration menu.
constexpr int32_t RAW_AXIS_PUSHED = 800;

struct ePadValues {
  float leftX, leftY;    // X grows to the right, Y upward
  float rightX, rightY;
  float cursorX, cursorY;  // 0..1 of the window, origin top left
  float motionA[3];        // the Wii remote's acceleration, in g
  float motionB[3];        // the Nunchuk's
  uint8_t actions[PAD_ACTION_BYTES];
  uint8_t present;
};

class ePadDevice {
 public:
  virtual ~ePadDevice() = default;
  virtual bool isConnected() { return true; }
  virtual void setVibration(int /*motor*/, float /*power*/) {}
  virtual bool isButtonDown(int action) { return current.actions[action] != 0; }
  virtual bool isButtonUp(int action) { return current.actions[action] == 0; }
  virtual bool wasButtonPressed(int) { return false; }
  virtual bool wasButtonReleased(int) { return false; }
  virtual float getLeftX() { return current.leftX; }
  virtual float getLeftY() { return current.leftY; }
  virtual float getRightX() { return current.rightX; }
  virtual float getRightY() { return current.rightY; }

  ePadValues current{};
  ePadValues previous{};
};

// May rewrite the current pad's state after each poll (the multiplayer item selector).
class eInputFilter {
 public:
  virtual ~eInputFilter() = default;
  virtual void filter(ePadValues& state) = 0;
};

// The devices the layer reads; tests hand in fakes.
struct eInputDevices {
  std::unique_ptr<portKeyboard> keyboard;
  std::unique_ptr<portMouse> mouse;  // may be absent
  bool openPads = true;
  std::vector<std::unique_ptr<portHidDevice>> wiimotes;
};
eInputDevices openInputDevices();

// Set-up and shutdown.
void initDirectInput();
void initInputDevices(eInputDevices devices);
void shutdownInput();
void acquireInputDevices();
void unacquireInputDevices();
void setMouseExclusive(bool on);
bool isMouseExclusive();
// While set (a tool window beside the game is open) the game neither grabs nor warps the pointer, whatever use
// setMouseExclusive asked for; that use comes back when it is cleared.
void setPointerFree(bool free);
void pollInput();
// The game window's focus came back: every device is acquired again.
void onInputActivated();

// Pad queries, on the current pad unless a pad number is given (-1 means record 0).
void setCurrentPad(int n);
int getCurrentPad();
ePadDevice* getPadDevice(int n);
bool isPadButtonDown(int action);
bool isPadButtonUp(int action);
float getPadLeftX();
float getPadLeftY();
float getPadRightX();
float getPadRightY();
void getPadCursorPos(float& x, float& y);
void getPadPrevCursorPos(float& x, float& y);
const float* getPadVector3A();
const float* getPadVector3B();
bool isPadPresent();
bool isPadPresentAt(int n);
void setPadMenuMode(bool on);
bool isPadMenuMode();
void disableKeyboardInput();
void enableKeyboardInput();
void setJoystickCount(int n);
int getJoystickCount();
// The only joystick goes to the second player (the game's second hero of a multiplayer level).
void setSingleJoystickForSecondPlayer(bool on);
// Split-screen players on this machine (the split-screen game sets it).
void setLocalPlayerCount(int n);
// What the poll asks of the network session above it; unset, this machine hosts nothing and has its player.
struct ePadSessionHooks {
  // This machine serves a running session: the remote players' records are the network's.
  bool (*isHosting)() = nullptr;
  // False on a dedicated server, whose own devices feed no player record.
  bool (*hasLocalPlayer)() = nullptr;
};
inline ePadSessionHooks padSessionHooks;
bool setPadVibration(int pad, int motor, int mode, float power);
bool isVibrationRequested();
void stopAllVibration();
void setPadOverride(eInputFilter* filter);
bool isAltF4Pressed();
bool isAltTabPressed();
// "???" for a key without a name.
const char* getKeyName(int scanCode);
void printKeyNames();
bool isPlayerPointerReady(int player);
void noteControllerActivity();
void padCursorChangedHook();
// Run by every poll on the own pad record before its sticks are merged (the movie player's held-button latch).
inline void (*padRecordPollHook)(ePadValues& record) = nullptr;

// Raw device state for the key configuration menu; the keyboard's bytes are keyDownTable.
extern uint8_t mouseButtonStates[8];
extern uint8_t joystickButtonStates[MAX_JOYSTICKS][JOYSTICK_RAW_BUTTONS];
extern int32_t rawJoystickAxes[8];
extern bool rawJoystickAxisWasPushed[8];
// The axes that rested pushed past RAW_AXIS_PUSHED when the joystick came (a throttle, a trigger): the capture
// skips them. The raw buttons, axes and flags above are those of the joystick rawJoystickIndex, read last.
extern bool rawJoystickAxisIgnored[8];
extern int rawJoystickIndex;
extern float joystickLeftStick[2];
// In 1/1024 of the window.
extern float mouseX;
extern float mouseY;

const std::vector<eWiimote*>& getWiimotes();
