#pragma once
// The game window on the window system: its focus, stacking and title, and the screen saver, through the display
// layer's own connection (the window itself is GLUT's).
#include <cstdint>
#include <string>

// A window of the window system; 0 is none.
using portWindow = unsigned long;

// The window the current GL context draws to (right after GLUT made its window, that window); 0 without one.
portWindow portCurrentGLWindow();

// Watches the focus of the window from now on (0 stops watching).
void portWatchFocus(portWindow window);
// True when the focus moved since the last call (or since watching began).
bool portPollFocusChange();
// True when the window has the keyboard focus: it or a window inside it holds it, or no one manages the focus
// (focus follows the pointer, as on a display without a window manager).
bool portWindowHasFocus(portWindow window);

// Asks to keep the window above the others, places it at (x, y) with size w × h and raises it.
void portSetAlwaysOnTop(portWindow window, int x, int y, int w, int h);
// Raises the window, gives it the focus when it is shown and asks the window manager to activate it.
void portFocusWindow(portWindow window);
void portSetWindowTitle(portWindow window, const char* utf8);
// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string portUtf8FromUtf16(const char16_t* text);

// Keeps the screen saver and the display's power saving from starting while on.
void portSuspendScreenSaver(bool on);
