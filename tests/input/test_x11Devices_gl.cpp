// The keyboard and the mouse over a real X display: keys pressed through the XTest extension reach the state
// bytes by DirectInput scan code while the window has the focus (a tap between two reads included), the exclusive
// mouse reads relative motion, and a click between two reads is seen.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "port/input/Keyboard.h"
#include "port/input/Mouse.h"

namespace {
constexpr int SC_RIGHT = 205, SC_SPACE = 57, SC_A = 30;
constexpr int WINDOW_SIZE = 200;

class X11Devices : public testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no display";
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, WINDOW_SIZE, WINDOW_SIZE, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
  }
  void TearDown() override {
    if (!display) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  void key(KeySym k, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), down, CurrentTime);
    XSync(display, False);
  }
  void button(unsigned int b, bool down) {
    XTestFakeButtonEvent(display, b, down, CurrentTime);
    XSync(display, False);
  }

  Display* display = nullptr;
  Window window = 0;
};
}  // namespace

TEST_F(X11Devices, HeldKeysReadByScanCodeOnlyWithTheFocus) {
  std::unique_ptr<portKeyboard> keyboard = portOpenX11Keyboard(window);
  ASSERT_NE(keyboard, nullptr);
  uint8_t state[KEYBOARD_STATE_SIZE];
  key(XK_Right, true);
  key(XK_space, true);
  ASSERT_TRUE(keyboard->readState(state));
  EXPECT_NE(state[SC_RIGHT], 0);
  EXPECT_NE(state[SC_SPACE], 0);
  EXPECT_EQ(state[SC_A], 0);
  key(XK_Right, false);
  key(XK_space, false);
  ASSERT_TRUE(keyboard->readState(state));
  EXPECT_EQ(state[SC_RIGHT], 0);

  const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 300, 0, 50, 50, 0, 0, 0);
  XMapWindow(display, other);
  XSync(display, False);
  XSetInputFocus(display, other, RevertToParent, CurrentTime);
  XSync(display, False);
  EXPECT_FALSE(keyboard->readState(state)) << "another window has the focus";
  XDestroyWindow(display, other);
}

// A slow frame: the key went down and up between two reads. The next read sees it once.
TEST_F(X11Devices, AKeyTappedBetweenTwoReadsIsDownInTheNextReadOnly) {
  std::unique_ptr<portKeyboard> keyboard = portOpenX11Keyboard(window);
  ASSERT_NE(keyboard, nullptr);
  uint8_t state[KEYBOARD_STATE_SIZE];
  ASSERT_TRUE(keyboard->readState(state));
  key(XK_Right, true);
  key(XK_Right, false);
  ASSERT_TRUE(keyboard->readState(state));
  EXPECT_NE(state[SC_RIGHT], 0);
  EXPECT_EQ(state[SC_SPACE], 0);
  ASSERT_TRUE(keyboard->readState(state));
  EXPECT_EQ(state[SC_RIGHT], 0);
}

TEST_F(X11Devices, AWindowManagersFrameWithTheFocusCounts) {
  const Window frame = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 300, 120, 120, 0, 0, 0);
  const Window client = XCreateSimpleWindow(display, frame, 10, 10, 100, 100, 0, 0, 0);
  XMapWindow(display, frame);
  XMapWindow(display, client);
  XSync(display, False);
  XSetInputFocus(display, frame, RevertToParent, CurrentTime);
  XSync(display, False);
  std::unique_ptr<portKeyboard> keyboard = portOpenX11Keyboard(client);
  ASSERT_NE(keyboard, nullptr);
  uint8_t state[KEYBOARD_STATE_SIZE];
  EXPECT_TRUE(keyboard->readState(state));
  XDestroyWindow(display, frame);
}

TEST_F(X11Devices, TheExclusiveMouseReadsRelativeMotion) {
  std::unique_ptr<portMouse> mouse = portOpenX11Mouse(window);
  ASSERT_NE(mouse, nullptr);
  ASSERT_TRUE(mouse->setExclusive(true));
  portMouseState s;
  ASSERT_TRUE(mouse->readState(s));  // centres the pointer
  XWarpPointer(display, None, window, 0, 0, 0, 0, WINDOW_SIZE / 2 + 7, WINDOW_SIZE / 2 - 3);
  XSync(display, False);
  ASSERT_TRUE(mouse->readState(s));
  EXPECT_EQ(s.dx, 7);
  EXPECT_EQ(s.dy, -3);
  EXPECT_EQ(s.windowWidth, WINDOW_SIZE);
  ASSERT_TRUE(mouse->setExclusive(false));
}

// A slow frame: the button went down and up between two reads. The next read sees it once, with the pointer
// grabbed (exclusive) or shared, where the window's owner (here the test, as GLUT in the game) hears of the press
// and tells the mouse.
TEST_F(X11Devices, AClickBetweenTwoReadsIsDownInTheNextReadOnly) {
  XSelectInput(display, window, ButtonPressMask);
  XWarpPointer(display, None, window, 0, 0, 0, 0, WINDOW_SIZE / 2, WINDOW_SIZE / 2);
  XSync(display, False);
  const struct {
    unsigned int xButton;
    int slot;  // right is the second, middle the third
  } buttons[] = {{Button1, 0}, {Button3, 1}, {Button2, 2}};
  for (const bool exclusive : {true, false}) {
    std::unique_ptr<portMouse> mouse = portOpenX11Mouse(window);
    ASSERT_NE(mouse, nullptr);
    ASSERT_TRUE(mouse->setExclusive(exclusive));
    for (const auto& b : buttons) {
      SCOPED_TRACE(testing::Message() << (exclusive ? "grabbed" : "shared") << ", X button " << b.xButton);
      portMouseState s;
      ASSERT_TRUE(mouse->readState(s));
      button(b.xButton, true);
      button(b.xButton, false);
      XEvent e;
      while (XCheckTypedWindowEvent(display, window, ButtonPress, &e)) portNoteMouseButtonPress(int(e.xbutton.button));
      ASSERT_TRUE(mouse->readState(s));
      for (int i = 0; i < 3; ++i) EXPECT_EQ(s.buttons[i] != 0, i == b.slot) << "slot " << i;
      ASSERT_TRUE(mouse->readState(s));
      EXPECT_EQ(s.buttons[b.slot], 0);
    }
    ASSERT_TRUE(mouse->setExclusive(false));
  }
}
