#pragma once
// The mouse as the input layer reads it: relative motion and 8 buttons in exclusive use, the pointer's place in
// the window otherwise.
#include <cstdint>
#include <memory>

constexpr int MOUSE_BUTTON_COUNT = 8;

struct portMouseState {
  int32_t dx = 0;
  int32_t dy = 0;
  // Bit 7 set while held, as DirectInput reports buttons.
  uint8_t buttons[MOUSE_BUTTON_COUNT] = {};
  // The pointer in window pixels; moved is set when it moved inside the window since the last read.
  int32_t x = 0;
  int32_t y = 0;
  bool moved = false;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
};

class portMouse {
 public:
  virtual ~portMouse() = default;
  // Exclusive: the pointer is grabbed and hidden and only its relative motion counts.
  virtual bool setExclusive(bool on) = 0;
  // False while the input is lost.
  virtual bool readState(portMouseState& state) = 0;
};

class portFakeMouse : public portMouse {
 public:
  bool setExclusive(bool on) override {
    exclusive = on;
    return true;
  }
  bool readState(portMouseState& s) override;

  portMouseState next;
  bool exclusive = false;
  bool lost = false;
};

// The window's owner tells of a button press it received (X button number: 1 left, 2 middle, 3 right): a click that
// went down and up between two reads of the mouse is down in the next read.
void portNoteMouseButtonPress(int button);

// The pointer of the X display in that window; null without a display.
std::unique_ptr<portMouse> portOpenX11Mouse(unsigned long window);

// True when a debugger traces this process.
bool portDebuggerPresent();
