// The keyboard and the mouse over a real X display: keys pressed through the XTest extension reach the state
// bytes by DirectInput scan code while the window has the focus (a tap between two reads included), and the
// exclusive mouse reads relative motion.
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
