#pragma once
// The display layer's own connection to the X server (GLUT's is private to it); inside this folder only.
#include <X11/Xlib.h>

// Opened on first use from $DISPLAY; null without a display.
Display* portXDisplay();
