#pragma once
// The menus' shared state record: the settings the option rows write and the application reads back.
#include <cstdint>

struct eMenuState {
  // The automatic weapon switch ("autoSwitch" of key.ini).
  uint8_t autoSwitchWeapon = 0;
  // Camera control: 0 digital, 1 analog.
  uint8_t cameraAnalog = 0;
  // The picture offset of the screen-position page, saved in the profile.
  int32_t screenOffsetX = 0;
  int32_t screenOffsetY = 0;
  // The save slot of the profile in play.
  int32_t currentProfileSlot = 0;
};

extern eMenuState theMenuState;
