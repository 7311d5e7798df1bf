/*
 * Keeps the result of the first attempt, so a failed open is not retried.
 */
#include "port/display/XConnection.h"

Display* portXDisplay() {
  static Display* s_display = XOpenDisplay(nullptr);
  return s_display;
}
