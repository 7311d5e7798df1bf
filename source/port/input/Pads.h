#pragma once
// Game pads as the input layer reads them, in DirectInput's extended joystick layout: eight axes in
// -1000..1000 (X, Y, Z, rotation X, Y, Z, slider 0, slider 1) with a dead zone of 40 %, four POV values in
// hundredths of a degree and 128 buttons; rumble on or off. Pads come and go while the program runs.
#include <cstdint>

constexpr int JOYSTICK_AXIS_COUNT = 8;
constexpr int JOYSTICK_POV_COUNT = 4;
constexpr int JOYSTICK_BUTTON_COUNT = 128;
constexpr int32_t JOYSTICK_AXIS_RANGE = 1000;
// DirectInput's unit: 10000 is the whole half range.
constexpr int32_t JOYSTICK_DEAD_ZONE = 4000;
constexpr int32_t JOYSTICK_DEAD_ZONE_FULL = 10000;
constexpr uint32_t JOYSTICK_POV_CENTRED = 0xFFFFFFFFu;

struct portJoystickState {
  int32_t axes[JOYSTICK_AXIS_COUNT];
  uint32_t povs[JOYSTICK_POV_COUNT];
  uint8_t buttons[JOYSTICK_BUTTON_COUNT];  // bit 7 set while held
};

// A raw axis value of -32768..32767 in the pad's range, after the dead zone.
int32_t portScaleJoystickAxis(int32_t raw);

namespace portPads {
constexpr int MAX_PADS = 2;
// Starts SDL's joystick, game-controller and haptic parts (no window); false when they cannot start.
bool open();
void close();
// Takes in pads plugged in or pulled out since the last call.
void update();
int count();
// False when no pad is in that slot.
bool read(int slot, portJoystickState& state);
void setRumble(bool on);
bool isRumbling(int slot);
}  // namespace portPads
