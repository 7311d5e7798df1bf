#pragma once
// The input layer over fake devices for one test: a keyboard and a mouse the test drives, no pads unless asked.
#include <gtest/gtest.h>

#include "engine/input/Pad.h"
#include "port/input/Hid.h"
#include "port/input/Keyboard.h"
#include "port/input/Mouse.h"

class FakeInput : public testing::Test {
 protected:
  void SetUp() override {
    mouseX = mouseY = MOUSE_UNITS / 2;
    start(false);
  }
  void TearDown() override {
    shutdownInput();
    setPadMenuMode(false);
    setLocalPlayerCount(1);
    resetActionBindings();
  }

  void start(bool pads, std::vector<std::unique_ptr<portHidDevice>> wiimotes = {}) {
    eInputDevices devices;
    auto k = std::make_unique<portFakeKeyboard>();
    auto m = std::make_unique<portFakeMouse>();
    keyboard = k.get();
    mouse = m.get();
    devices.keyboard = std::move(k);
    devices.mouse = std::move(m);
    devices.openPads = pads;
    devices.wiimotes = std::move(wiimotes);
    initInputDevices(std::move(devices));
  }

  const ePadValues& padRecord(int n) { return getPadDevice(n)->current; }

  portFakeKeyboard* keyboard = nullptr;
  portFakeMouse* mouse = nullptr;
};
