// The game's window for a test program, fake keyboard and mouse, and a game-controller pad attached through SDL's
// virtual joystick.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/GlutDriver.h"
#include "engine/input/Pad.h"
#include "port/input/Hid.h"
#include "port/input/Keyboard.h"
#include "port/input/Mouse.h"

inline void openTestWindow(const char* programName) {
  std::string program = programName, width = "-w=320", height = "-h=240";
  std::vector<char*> argv = {program.data(), width.data(), height.data()};
  int argc = int(argv.size());
  glutAppInit(argc, argv.data());
}

inline void useFakeKeyboardAndMouse() {
  eInputDevices devices;
  devices.keyboard = std::make_unique<portFakeKeyboard>();
  devices.mouse = std::make_unique<portFakeMouse>();
  initInputDevices(std::move(devices));
}

// The index of the attached pad, or -1 with SDL's error.
inline int attachVirtualPad() {
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  return SDL_JoystickAttachVirtualEx(&d);
}
