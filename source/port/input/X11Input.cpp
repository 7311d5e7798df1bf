// The keyboard and the mouse over X11, on a display connection of their own to the server that shows the game
// window.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <GL/glx.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "port/input/Keyboard.h"
#include "port/input/Mouse.h"

namespace {
struct KeyEntry {
  int scanCode;
  KeySym keysym;
  const char* name;
};

// DirectInput scan codes by the US layout's symbol on each key.
constexpr KeyEntry KEY_TABLE[] = {
    {1, XK_Escape, "Esc"}, {2, XK_1, "1"}, {3, XK_2, "2"}, {4, XK_3, "3"}, {5, XK_4, "4"}, {6, XK_5, "5"},
    {7, XK_6, "6"}, {8, XK_7, "7"}, {9, XK_8, "8"}, {10, XK_9, "9"}, {11, XK_0, "0"}, {12, XK_minus, "-"},
    {13, XK_equal, "="}, {14, XK_BackSpace, "Backspace"}, {15, XK_Tab, "Tab"}, {16, XK_q, "Q"}, {17, XK_w, "W"},
    {18, XK_e, "E"}, {19, XK_r, "R"}, {20, XK_t, "T"}, {21, XK_y, "Y"}, {22, XK_u, "U"}, {23, XK_i, "I"},
    {24, XK_o, "O"}, {25, XK_p, "P"}, {26, XK_bracketleft, "["}, {27, XK_bracketright, "]"},
    {28, XK_Return, "Enter"}, {29, XK_Control_L, "Ctrl"}, {30, XK_a, "A"}, {31, XK_s, "S"}, {32, XK_d, "D"},
    {33, XK_f, "F"}, {34, XK_g, "G"}, {35, XK_h, "H"}, {36, XK_j, "J"}, {37, XK_k, "K"}, {38, XK_l, "L"},
    {39, XK_semicolon, ";"}, {40, XK_apostrophe, "'"}, {41, XK_grave, "`"}, {42, XK_Shift_L, "Shift"},
    {43, XK_backslash, "\\"}, {44, XK_z, "Z"}, {45, XK_x, "X"}, {46, XK_c, "C"}, {47, XK_v, "V"},
    {48, XK_b, "B"}, {49, XK_n, "N"}, {50, XK_m, "M"}, {51, XK_comma, ","}, {52, XK_period, "."},
    {53, XK_slash, "/"}, {54, XK_Shift_R, "Right Shift"}, {55, XK_KP_Multiply, "Num *"}, {56, XK_Alt_L, "Alt"},
    {57, XK_space, "Space"}, {58, XK_Caps_Lock, "Caps Lock"}, {59, XK_F1, "F1"}, {60, XK_F2, "F2"},
    {61, XK_F3, "F3"}, {62, XK_F4, "F4"}, {63, XK_F5, "F5"}, {64, XK_F6, "F6"}, {65, XK_F7, "F7"},
    {66, XK_F8, "F8"}, {67, XK_F9, "F9"}, {68, XK_F10, "F10"}, {69, XK_Num_Lock, "Num Lock"},
    {70, XK_Scroll_Lock, "Scroll Lock"}, {71, XK_KP_Home, "Num 7"}, {72, XK_KP_Up, "Num 8"},
    {73, XK_KP_Prior, "Num 9"}, {74, XK_KP_Subtract, "Num -"}, {75, XK_KP_Left, "Num 4"}, {76, XK_KP_Begin, "Num 5"},
    {77, XK_KP_Right, "Num 6"}, {78, XK_KP_Add, "Num +"}, {79, XK_KP_End, "Num 1"}, {80, XK_KP_Down, "Num 2"},
    {81, XK_KP_Next, "Num 3"}, {82, XK_KP_Insert, "Num 0"}, {83, XK_KP_Delete, "Num Del"}, {86, XK_less, "<"},
    {87, XK_F11, "F11"}, {88, XK_F12, "F12"}, {156, XK_KP_Enter, "Num Enter"}, {157, XK_Control_R, "Right Ctrl"},
    {181, XK_KP_Divide, "Num /"}, {183, XK_Print, "Prnt Scrn"}, {184, XK_Alt_R, "Right Alt"},
    {197, XK_Pause, "Pause"}, {199, XK_Home, "Home"}, {200, XK_Up, "Up"}, {201, XK_Prior, "Page Up"},
    {203, XK_Left, "Left"}, {205, XK_Right, "Right"}, {207, XK_End, "End"}, {208, XK_Down, "Down"},
    {209, XK_Next, "Page Down"}, {210, XK_Insert, "Insert"}, {211, XK_Delete, "Delete"},
    {219, XK_Super_L, "Left Windows"}, {220, XK_Super_R, "Right Windows"}, {221, XK_Menu, "Application"},
};

bool pointerInside(Display* display, Window window) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XWindowAttributes a;
  return XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) &&
         XGetWindowAttributes(display, window, &a) && x >= 0 && y >= 0 && x < a.width && y < a.height;
}

// True when a is b or lies inside b (below the root).
bool isWithin(Display* display, Window a, Window b) {
  while (a) {
    if (a == b) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, a, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    a = parent;
  }
  return false;
}

// True while the window, a window inside it or the window manager's frame around it has the keyboard focus;
// without a window manager the focus may follow the pointer.
bool hasFocus(Display* display, Window window) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == PointerRoot) return pointerInside(display, window);
  if (focus == None) return false;
  return isWithin(display, focus, window) || isWithin(display, window, focus);
}

class X11Keyboard : public portKeyboard {
 public:
  X11Keyboard(Display* display, Window window) : m_display(display), m_window(window) {
    for (const KeyEntry& k : KEY_TABLE) m_keycodes[k.scanCode] = XKeysymToKeycode(display, k.keysym);
    // The window's key presses reach this connection too (each client selects its own events).
    XSelectInput(display, window, KeyPressMask);
    XSync(display, False);
  }
  ~X11Keyboard() override { XCloseDisplay(m_display); }

  // A key is down while held, and in the first read after it was pressed: a tap that went down and up between two
  // reads (a slow frame) is seen once.
  bool readState(uint8_t state[KEYBOARD_STATE_SIZE]) override {
    char pressed[32] = {};
    while (XPending(m_display)) {
      XEvent e;
      XNextEvent(m_display, &e);
      if (e.type == KeyPress) pressed[e.xkey.keycode >> 3] |= char(1 << (e.xkey.keycode & 7));
    }
    if (!hasFocus(m_display, m_window)) return false;
    char keymap[32];
    XQueryKeymap(m_display, keymap);
    for (int i = 0; i < KEYBOARD_STATE_SIZE; ++i) {
      const unsigned code = m_keycodes[i];
      state[i] = code && ((keymap[code >> 3] | pressed[code >> 3]) >> (code & 7) & 1) ? 0x80 : 0;
    }
    return true;
  }

  std::vector<portKeyObject> keyObjects() const override {
    std::vector<portKeyObject> keys;
    for (const KeyEntry& k : KEY_TABLE) keys.push_back({k.scanCode, k.name});
    return keys;
  }

 private:
  Display* m_display;
  Window m_window;
  KeyCode m_keycodes[KEYBOARD_STATE_SIZE] = {};
};

// Buttons pressed since the mouse's last read, bit b for X button b, as the window's owner told of them.
unsigned s_pressedButtons = 0;
constexpr int MAX_X_BUTTON = 31;

class X11Mouse : public portMouse {
 public:
  X11Mouse(Display* display, Window window) : m_display(display), m_window(window) {}
  ~X11Mouse() override {
    setExclusive(false);
    XCloseDisplay(m_display);
  }

  bool setExclusive(bool on) override {
    if (on == m_exclusive) return true;
    if (on) {
      if (!grab()) return false;
      m_centred = false;
    } else if (m_grabbed) {
      XUngrabPointer(m_display, CurrentTime);
      m_grabbed = false;
    }
    XFlush(m_display);
    m_exclusive = on;
    return true;
  }

  // A button is down while held, and in the first read after it was pressed: a click that went down and up between
  // two reads (a slow frame) is seen once. While the pointer is grabbed its presses come to this connection; else
  // the window's owner tells of them.
  bool readState(portMouseState& s) override {
    s = portMouseState{};
    unsigned pressed = s_pressedButtons;
    s_pressedButtons = 0;
    while (XPending(m_display)) {
      XEvent e;
      XNextEvent(m_display, &e);
      if (e.type == ButtonPress && e.xbutton.button <= MAX_X_BUTTON) pressed |= 1u << e.xbutton.button;
    }
    if (!hasFocus(m_display, m_window)) {
      // Losing the focus ends exclusive use until the window has it again.
      if (m_grabbed) {
        XUngrabPointer(m_display, CurrentTime);
        XFlush(m_display);
        m_grabbed = false;
        m_centred = false;
      }
      return false;
    }
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(m_display, m_window, &root, &child, &rootX, &rootY, &x, &y, &mask)) return false;
    const unsigned int buttonMasks[] = {Button1Mask, Button3Mask, Button2Mask};
    const unsigned int buttonNumbers[] = {Button1, Button3, Button2};
    for (int i = 0; i < 3; ++i) s.buttons[i] = mask & buttonMasks[i] || pressed >> buttonNumbers[i] & 1 ? 0x80 : 0;
    XWindowAttributes a;
    XGetWindowAttributes(m_display, m_window, &a);
    s.windowWidth = a.width;
    s.windowHeight = a.height;
    if (m_exclusive) {
      if (!m_grabbed) grab();
      const int cx = a.width / 2, cy = a.height / 2;
      if (m_centred) {
        s.dx = x - cx;
        s.dy = y - cy;
      }
      if (x != cx || y != cy) {
        XWarpPointer(m_display, None, m_window, 0, 0, 0, 0, cx, cy);
        XSync(m_display, False);  // the next read measures from the centre
      }
      m_centred = true;
    } else {
      const bool inside = x >= 0 && y >= 0 && x < a.width && y < a.height;
      s.moved = inside && (x != m_lastX || y != m_lastY);
      s.x = x;
      s.y = y;
      m_lastX = x;
      m_lastY = y;
    }
    return true;
  }

 private:
  // A window not yet shown cannot be grabbed: the next read tries again.
  bool grab() {
    const int result = XGrabPointer(m_display, m_window, True, ButtonPressMask, GrabModeAsync, GrabModeAsync, m_window,
                                    blankCursor(), CurrentTime);
    m_grabbed = result == GrabSuccess || result == AlreadyGrabbed;
    return m_grabbed || result == GrabNotViewable;
  }

  Cursor blankCursor() {
    if (m_blank) return m_blank;
    char none[8] = {};
    Pixmap p = XCreateBitmapFromData(m_display, m_window, none, 8, 8);
    XColor black{};
    m_blank = XCreatePixmapCursor(m_display, p, p, &black, &black, 0, 0);
    XFreePixmap(m_display, p);
    return m_blank;
  }

  Display* m_display;
  Window m_window;
  Cursor m_blank = 0;
  bool m_exclusive = false;
  bool m_grabbed = false;
  bool m_centred = false;
  int m_lastX = -1;
  int m_lastY = -1;
};

Display* openDisplay(unsigned long window) { return window ? XOpenDisplay(nullptr) : nullptr; }
}  // namespace

std::unique_ptr<portKeyboard> portOpenX11Keyboard(unsigned long window) {
  Display* display = openDisplay(window);
  if (!display) return nullptr;
  return std::make_unique<X11Keyboard>(display, window);
}

std::unique_ptr<portMouse> portOpenX11Mouse(unsigned long window) {
  Display* display = openDisplay(window);
  if (!display) return nullptr;
  return std::make_unique<X11Mouse>(display, window);
}

unsigned long portCurrentWindow() { return glXGetCurrentDrawable(); }

void portNoteMouseButtonPress(int button) {
  if (button >= 1 && button <= MAX_X_BUTTON) s_pressedButtons |= 1u << button;
}

int portScanCodeOfCharacter(int c) {
  KeySym keysym = NoSymbol;
  switch (c) {
    case '\r': keysym = XK_Return; break;
    case '\b': keysym = XK_BackSpace; break;
    case '\t': keysym = XK_Tab; break;
    case 27: keysym = XK_Escape; break;
    default:
      if (c > ' ' - 1 && c < 127) keysym = KeySym(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      break;
  }
  for (const KeyEntry& k : KEY_TABLE)
    if (keysym != NoSymbol && k.keysym == keysym) return k.scanCode;
  return -1;
}

bool portDebuggerPresent() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  return false;
}

bool portFakeKeyboard::readState(uint8_t state[KEYBOARD_STATE_SIZE]) {
  if (lost) return false;
  memcpy(state, keys, KEYBOARD_STATE_SIZE);
  return true;
}

std::vector<portKeyObject> portFakeKeyboard::keyObjects() const {
  std::vector<portKeyObject> objects;
  for (const KeyEntry& k : KEY_TABLE) objects.push_back({k.scanCode, k.name});
  return objects;
}

void portFakeKeyboard::releaseAll() { memset(keys, 0, sizeof keys); }

bool portFakeMouse::readState(portMouseState& s) {
  if (lost) return false;
  s = next;
  next.dx = next.dy = 0;
  next.moved = false;
  return true;
}
