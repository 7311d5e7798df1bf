// Pads over SDL2: game controllers in the layout of a DirectInput two-stick pad, other joysticks axis by
// axis; rumble through the joystick's rumble, or its haptic device when it has no rumble of its own.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "port/input/Pads.h"

namespace {
// Game-controller buttons by DirectInput button number.
constexpr struct {
  SDL_GameControllerButton button;
  int index;
} CONTROLLER_BUTTONS[] = {
    {SDL_CONTROLLER_BUTTON_X, 0},          {SDL_CONTROLLER_BUTTON_A, 1},
    {SDL_CONTROLLER_BUTTON_B, 2},          {SDL_CONTROLLER_BUTTON_Y, 3},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 6}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 7},
    {SDL_CONTROLLER_BUTTON_BACK, 8},       {SDL_CONTROLLER_BUTTON_START, 9},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 10}, {SDL_CONTROLLER_BUTTON_LEFTSTICK, 11},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 12},   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 13},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 14}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 15},
    {SDL_CONTROLLER_BUTTON_GUIDE, 16},
};
// The triggers are buttons 4 and 5 beyond half-way, and the rotation X and Y axes.
constexpr int LEFT_TRIGGER_BUTTON = 4;
constexpr int RIGHT_TRIGGER_BUTTON = 5;
// SDL's triggers run from 0 to 32767; the comparison is strict, so 16384 itself still counts as
// released.
constexpr int32_t TRIGGER_BUTTON_THRESHOLD = 16384;
// The order is that of the axes array in portJoystickState, which these values index.
enum Axis { AXIS_X, AXIS_Y, AXIS_Z, AXIS_RX, AXIS_RY, AXIS_RZ, AXIS_SLIDER0, AXIS_SLIDER1 };
constexpr uint32_t RUMBLE_STRENGTH = 0xFFFF;
// SDL ends a rumble after at most this long; a held request renews it at half the time.
constexpr uint32_t RUMBLE_MS = 0xFFFF;

// With a controller open, joystick is borrowed from it and must not be closed separately. Pads are
// copied into and moved within the vector, so the handles are released by closePad and not by a
// destructor.
struct Pad {
  SDL_Joystick* joystick = nullptr;
  SDL_GameController* controller = nullptr;
  SDL_Haptic* haptic = nullptr;
  SDL_JoystickID id = -1;
  bool rumbling = false;
  uint32_t rumbleStart = 0;
};

bool s_open = false;
// The rumble last asked for, kept apart from the pads so that one plugged in later can join in.
bool s_rumble = false;
// A slot is an index here, so removing a pad moves those after it down by one.
std::vector<Pad> s_pads;

// Angles run clockwise from up in hundredths of a degree. A centred hat falls to the default.
uint32_t hatToPov(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOYSTICK_POV_CENTRED;
  }
}

// Tries the joystick's own rumble first and turns to the haptic device only when that call fails.
// The haptic handle is opened on first need and kept until closePad. The rumbling flag records the
// request, whichever way was taken.
void startRumble(Pad& pad, bool on) {
  const uint16_t strength = on ? RUMBLE_STRENGTH : 0;
  if (SDL_JoystickRumble(pad.joystick, strength, strength, on ? RUMBLE_MS : 0) != 0) {
    if (!pad.haptic) pad.haptic = SDL_HapticOpenFromJoystick(pad.joystick);
    if (pad.haptic && SDL_HapticRumbleInit(pad.haptic) == 0) {
      if (on)
        SDL_HapticRumblePlay(pad.haptic, 1.0f, RUMBLE_MS);
      else
        SDL_HapticRumbleStop(pad.haptic);
    }
  }
  pad.rumbling = on;
  pad.rumbleStart = SDL_GetTicks();
}

// Closing a controller also closes the joystick it opened, so just one of the two is closed here.
// The haptic device goes first because it was opened from that joystick.
void closePad(Pad& pad) {
  if (pad.haptic) SDL_HapticClose(pad.haptic);
  if (pad.controller)
    SDL_GameControllerClose(pad.controller);
  else if (pad.joystick)
    SDL_JoystickClose(pad.joystick);
}

// Takes a device index, which can change as pads come and go; the instance id stays with the pad
// while it is connected. The id check matters because SDL also announces pads already present at
// start, which open() has added itself.
void addPad(int deviceIndex) {
  if (int(s_pads.size()) >= portPads::MAX_PADS) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const Pad& p : s_pads)
    if (p.id == id) return;
  Pad pad;
  if (SDL_IsGameController(deviceIndex)) pad.controller = SDL_GameControllerOpen(deviceIndex);
  pad.joystick = pad.controller ? SDL_GameControllerGetJoystick(pad.controller) : SDL_JoystickOpen(deviceIndex);
  if (!pad.joystick) return;  // a pad that cannot be opened is skipped
  pad.id = SDL_JoystickInstanceID(pad.joystick);
  if (s_rumble) startRumble(pad, true);
  s_pads.push_back(pad);
}

// Takes an instance id, not a device index. An id without a slot, such as a pad beyond MAX_PADS,
// is ignored.
void removePad(SDL_JoystickID id) {
  auto gone = std::find_if(s_pads.begin(), s_pads.end(), [id](const Pad& p) { return p.id == id; });
  if (gone == s_pads.end()) return;
  closePad(*gone);
  s_pads.erase(gone);
}

// The right stick goes to Z and rotation Z. The D-pad is reported as buttons 12 to 15, so the POVs
// stay centred, and the sliders stay 0.
void readController(SDL_GameController* c, portJoystickState& s) {
  auto axis = [c](SDL_GameControllerAxis a) { return int32_t(SDL_GameControllerGetAxis(c, a)); };
  s.axes[AXIS_X] = portScaleJoystickAxis(axis(SDL_CONTROLLER_AXIS_LEFTX));
  s.axes[AXIS_Y] = portScaleJoystickAxis(axis(SDL_CONTROLLER_AXIS_LEFTY));
  s.axes[AXIS_Z] = portScaleJoystickAxis(axis(SDL_CONTROLLER_AXIS_RIGHTX));
  s.axes[AXIS_RZ] = portScaleJoystickAxis(axis(SDL_CONTROLLER_AXIS_RIGHTY));
  const int32_t left = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), right = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  s.axes[AXIS_RX] = portScaleJoystickAxis(left);
  s.axes[AXIS_RY] = portScaleJoystickAxis(right);
  for (const auto& b : CONTROLLER_BUTTONS)
    s.buttons[b.index] = SDL_GameControllerGetButton(c, b.button) ? 0x80 : 0;
  s.buttons[LEFT_TRIGGER_BUTTON] = left > TRIGGER_BUTTON_THRESHOLD ? 0x80 : 0;
  s.buttons[RIGHT_TRIGGER_BUTTON] = right > TRIGGER_BUTTON_THRESHOLD ? 0x80 : 0;
}

// Axes, hats and buttons beyond the layout's counts are dropped; those the device lacks keep the
// defaults set by read().
void readJoystick(SDL_Joystick* j, portJoystickState& s) {
  const int axes = std::min(SDL_JoystickNumAxes(j), JOYSTICK_AXIS_COUNT);
  for (int i = 0; i < axes; ++i) s.axes[i] = portScaleJoystickAxis(SDL_JoystickGetAxis(j, i));
  const int hats = std::min(SDL_JoystickNumHats(j), JOYSTICK_POV_COUNT);
  for (int i = 0; i < hats; ++i) s.povs[i] = hatToPov(SDL_JoystickGetHat(j, i));
  const int buttons = std::min(SDL_JoystickNumButtons(j), JOYSTICK_BUTTON_COUNT);
  for (int i = 0; i < buttons; ++i) s.buttons[i] = SDL_JoystickGetButton(j, i) ? 0x80 : 0;
}
}  // namespace

// Output grows from 0 at the edge of the dead zone instead of jumping there. Raw 16384 is about
// 0.5, and (0.5 - 0.4) / 0.6 gives 0.1667, so 166 after truncation. Raw -32768 is clamped to -1
// and gives -1000.
int32_t portScaleJoystickAxis(int32_t raw) {
  const double v = std::clamp(double(raw) / 32767.0, -1.0, 1.0);
  const double dead = double(JOYSTICK_DEAD_ZONE) / JOYSTICK_DEAD_ZONE_FULL;
  const double magnitude = std::fabs(v) <= dead ? 0 : (std::fabs(v) - dead) / (1 - dead);
  return int32_t((v < 0 ? -magnitude : magnitude) * JOYSTICK_AXIS_RANGE);
}

bool portPads::open() {
  if (s_open) return true;
  // Both hints are set before the subsystems start, so that they are in force from initialisation
  // on.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SIGTERM and SIGINT are the game's own (port/display/QuitSignals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool ready = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
  if (ready) SDL_InitSubSystem(SDL_INIT_HAPTIC);  // pads rumble without it when they can
  // SDL answers through its results; the error numbers its probing of the devices leaves are no failure.
  errno = 0;
  if (!ready) return false;
  s_open = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) addPad(i);
  return true;
}

void portPads::close() {
  if (!s_open) return;
  // The pads are closed while SDL's subsystems still run. Clearing the rumble request below means
  // that pads found by a later open() start still.
  for (Pad& p : s_pads) closePad(p);
  s_pads.clear();
  s_rumble = false;
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
  s_open = false;
}

void portPads::update() {
  if (!s_open) return;
  SDL_Event events[16];
  SDL_PumpEvents();
  int n;
  // Takes only the added and removed events, in batches of 16 until none are left. For an added
  // pad, which is a device index; for a removed one it is the instance id.
  while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED)) > 0) {
    for (int i = 0; i < n; ++i) {
      if (events[i].type == SDL_JOYDEVICEADDED) addPad(events[i].jdevice.which);
      if (events[i].type == SDL_JOYDEVICEREMOVED) removePad(events[i].jdevice.which);
    }
  }
  // Other events are discarded, since read() polls the state; left alone they would pile up in the
  // queue.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // Renewal comes after 32767 ms, well before the 65535 ms limit, provided update() keeps being
  // called. The unsigned difference stays right when the tick counter wraps.
  const uint32_t now = SDL_GetTicks();
  for (Pad& p : s_pads)
    if (p.rumbling && now - p.rumbleStart > RUMBLE_MS / 2) startRumble(p, true);
}

int portPads::count() { return int(s_pads.size()); }

// Also false for a pad that was pulled out but not yet removed by update(). The values are those
// SDL last took in, which pumping events in update() refreshes.
bool portPads::read(int slot, portJoystickState& s) {
  if (slot < 0 || slot >= int(s_pads.size()) || !SDL_JoystickGetAttached(s_pads[slot].joystick)) return false;
  memset(&s, 0, sizeof s);
  // Zero would mean "up" for a POV, so clearing the state is not enough.
  for (uint32_t& pov : s.povs) pov = JOYSTICK_POV_CENTRED;
  if (s_pads[slot].controller)
    readController(s_pads[slot].controller, s);
  else
    readJoystick(s_pads[slot].joystick, s);
  return true;
}

// A repeated request is sent to the pads again and restarts their renewal time.
void portPads::setRumble(bool on) {
  s_rumble = on;
  for (Pad& p : s_pads) startRumble(p, on);
}

bool portPads::isRumbling(int slot) { return slot >= 0 && slot < int(s_pads.size()) && s_pads[slot].rumbling; }
