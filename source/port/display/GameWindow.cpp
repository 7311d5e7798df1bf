/*
 * Handles focus, stacking, title and screen saver with Xlib requests on the connection from
 * portXDisplay(), and converts UTF-16 text to UTF-8. Two things are remembered between calls: the
 * watched window and whether the saver is suspended. portWatchFocus selects the focus events that
 * portPollFocusChange later drains; the poll only tells that the focus moved, and
 * portWindowHasFocus asks the server where it is now.
 */
#include "port/display/GameWindow.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

#include <string>

#include "port/display/XConnection.h"

namespace {
constexpr long NET_WM_STATE_ADD = 1;
constexpr long NET_SOURCE_APPLICATION = 1;
constexpr long MAX_STATE_ATOMS = 64;

portWindow s_watched = 0;
bool s_screenSaverSuspended = false;

Atom atom(const char* name) { return XInternAtom(portXDisplay(), name, False); }

// Windows of other clients may go at any time: errors of the requests in this scope are dropped, not fatal.
class IgnoreErrors {
 public:
  explicit IgnoreErrors(Display* d) : m_display(d), m_previous(XSetErrorHandler(&ignore)) {}
  ~IgnoreErrors() {
    // Xlib reports errors only when it reads from the server, so the sync brings in those of this
    // scope while the ignoring handler is still installed.
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
  }
  IgnoreErrors(const IgnoreErrors&) = delete;
  IgnoreErrors& operator=(const IgnoreErrors&) = delete;

 private:
  static int ignore(Display*, XErrorEvent*) { return 0; }
  Display* m_display;
  XErrorHandler m_previous;
};

void sendToWindowManager(portWindow window, const char* message, long l0, long l1, long l2, long l3) {
  Display* d = portXDisplay();
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = atom(message);
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

bool holdsAtom(portWindow window, Atom property, Atom value) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(portXDisplay(), window, property, 0, MAX_STATE_ATOMS, False, XA_ATOM, &type, &format, &count,
                         &after, &data) != Success || !data)
    return false;
  bool found = false;
  // Xlib hands back format 32 items as longs, whatever their width on the wire, so the data can be
  // read as Atoms.
  for (unsigned long i = 0; i < count && !found; ++i) found = reinterpret_cast<Atom*>(data)[i] == value;
  XFree(data);
  return found;
}

bool isViewable(portWindow window) {
  XWindowAttributes a;
  return XGetWindowAttributes(portXDisplay(), window, &a) && a.map_state == IsViewable;
}

// True when `inner` is `outer` or lies inside it.
bool isWithin(Display* d, Window inner, Window outer) {
  // Each round climbs to the parent, ending at outer, at the root or on a failed query, for
  // example when the window has gone.
  for (Window w = inner; w;) {
    if (w == outer) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (w == root) return false;
    w = parent;
  }
  return false;
}

// Example with three bytes: U+20AC gives 0xE0 | 0x02, 0x80 | 0x02 and 0x80 | 0x2C, that is E2 82
// AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string portUtf8FromUtf16(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) {
    char32_t c = *p;
    // A pair carries 20 bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. Reading p[1] stays inside the text, as it is at worst the terminator, which fails
    // the range test.
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

portWindow portCurrentGLWindow() { return glXGetCurrentDrawable(); }

void portWatchFocus(portWindow window) {
  Display* d = portXDisplay();
  if (!d) return;
  if (s_watched) XSelectInput(d, s_watched, NoEventMask);
  s_watched = window;
  // The root hears the focus leave and return to "follow the pointer", which the window itself may not.
  XSelectInput(d, DefaultRootWindow(d), window ? FocusChangeMask : NoEventMask);
  IgnoreErrors guard(d);
  if (window) XSelectInput(d, window, FocusChangeMask);
}

bool portPollFocusChange() {
  Display* d = portXDisplay();
  if (!d || !s_watched) return false;
  bool changed = false;
  // Drains the whole queue, so several moves count as one change and events of other types are
  // discarded; other code cannot count on receiving events from this connection.
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == FocusIn || e.type == FocusOut) changed = true;
  }
  return changed;
}

bool portWindowHasFocus(portWindow window) {
  Display* d = portXDisplay();
  if (!d || !window) return false;
  IgnoreErrors guard(d);
  Window focus = 0;
  int revertTo = 0;
  XGetInputFocus(d, &focus, &revertTo);
  if (focus == PointerRoot) return true;
  if (focus == None) return false;
  // The focus may rest on a child of the window or on a window that encloses it, such as a window
  // manager's frame, so both directions count.
  return isWithin(d, focus, window) || isWithin(d, window, focus);
}

void portSetAlwaysOnTop(portWindow window, int x, int y, int w, int h) {
  Display* d = portXDisplay();
  if (!d || !window) return;
  IgnoreErrors guard(d);
  const Atom state = atom("_NET_WM_STATE"), above = atom("_NET_WM_STATE_ABOVE");
  // A window manager reads the property when it takes the window on, and the message once it has.
  if (!isViewable(window) && !holdsAtom(window, state, above))
    XChangeProperty(d, window, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*>(&above), 1);
  sendToWindowManager(window, "_NET_WM_STATE", NET_WM_STATE_ADD, long(above), 0, NET_SOURCE_APPLICATION);
  XMoveResizeWindow(d, window, x, y, unsigned(w), unsigned(h));
  // Mapping comes last, so a window manager that takes the window on finds its state and position
  // already set.
  XMapRaised(d, window);
}

void portFocusWindow(portWindow window) {
  Display* d = portXDisplay();
  if (!d || !window) return;
  IgnoreErrors guard(d);
  XRaiseWindow(d, window);
  // X answers a focus request for a window that is not viewable with an error, hence the test; the
  // activation message goes out either way.
  if (isViewable(window)) XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
  sendToWindowManager(window, "_NET_ACTIVE_WINDOW", NET_SOURCE_APPLICATION, CurrentTime, 0, 0);
}

void portSetWindowTitle(portWindow window, const char* utf8) {
  Display* d = portXDisplay();
  if (!d || !window) return;
  IgnoreErrors guard(d);
  const std::string text = utf8;
  XChangeProperty(d, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  char* list[] = {const_cast<char*>(text.c_str())};
  XTextProperty property;
  // A positive result counts characters that could not be converted, and the property is still
  // made; only negative results are failures.
  if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &property) >= Success) {
    XSetWMName(d, window, &property);
    XFree(property.value);
  }
}

void portSuspendScreenSaver(bool on) {
  Display* d = portXDisplay();
  int event = 0, error = 0;
  // The server counts suspend requests per client, so a repeated "on" would need as many "off"
  // calls; the remembered state lets only real changes through.
  if (!d || on == s_screenSaverSuspended || !XScreenSaverQueryExtension(d, &event, &error)) return;
  XScreenSaverSuspend(d, on);
  // Suspending keeps a saver that is already showing; the game's window is to be seen.
  if (on) XResetScreenSaver(d);
  XFlush(d);
  s_screenSaverSuspended = on;
}
