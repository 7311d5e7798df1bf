#pragma once
// The keyboard as the input layer reads it: 256 state bytes in DirectInput scan-code order (non-zero while
// held), and the keyboard's keys with their display names.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int KEYBOARD_STATE_SIZE = 256;

struct portKeyObject {
  int scanCode;
  std::string name;
};

class portKeyboard {
 public:
  virtual ~portKeyboard() = default;
  // False while the input is lost (the window lacks the focus); the state is then undefined.
  virtual bool readState(uint8_t state[KEYBOARD_STATE_SIZE]) = 0;
  virtual std::vector<portKeyObject> keyObjects() const = 0;
};

// Holds what a test presses.
class portFakeKeyboard : public portKeyboard {
 public:
  bool readState(uint8_t state[KEYBOARD_STATE_SIZE]) override;
  std::vector<portKeyObject> keyObjects() const override;

  void press(int scanCode) { keys[scanCode & 0xFF] = 0x80; }
  void release(int scanCode) { keys[scanCode & 0xFF] = 0; }
  void releaseAll();

  uint8_t keys[KEYBOARD_STATE_SIZE] = {};
  bool lost = false;
};

// The scan code of the key that types the character on the US layout (Return, Backspace, Tab and Escape
// included); -1 for a character typed with Shift or none.
int portScanCodeOfCharacter(int c);

// The X window of the current GL context (the game window), 0 without one.
unsigned long portCurrentWindow();

// The keyboard of the X display that shows the window, read only while that window has the focus; null
// without a display.
std::unique_ptr<portKeyboard> portOpenX11Keyboard(unsigned long window);
