/*
 * Measures the text, lays the box out around it and runs FLTK's event loop until the button or the
 * closing of the window sets a local flag. The call blocks for all that time, so the title and
 * text must stay valid until it returns.
 */
#include "port/display/MessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int MARGIN = 12;
constexpr int ICON_SIZE = 40;
constexpr int BUTTON_WIDTH = 80;
constexpr int BUTTON_HEIGHT = 25;
constexpr int MIN_TEXT_WIDTH = 200;
constexpr int MAX_TEXT_WIDTH = 600;
constexpr int MAX_TEXT_HEIGHT = 600;
}  // namespace

bool portMessageBox(portMessageBoxIcon icon, const char* title, const char* text) {
  const char* off = getenv(NO_MESSAGE_BOX_VARIABLE);
  if (off && *off) return false;
  // FLTK ends the process when it finds no display, so it is handed one known to open.
  if (!fl_display) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    fl_open_display(display);
  }
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  // The width goes into fl_measure as the wrapping limit and comes out as the width the text
  // takes.
  int textWidth = MAX_TEXT_WIDTH, textHeight = 0;
  fl_measure(text, textWidth, textHeight);
  // A text of 150 by 14 without an icon is widened to 200 by 40, giving a window of 12 + 200 + 12
  // = 224 by 12 + 40 + 12 + 25 + 12 = 101.
  textWidth = std::clamp(textWidth, MIN_TEXT_WIDTH, MAX_TEXT_WIDTH);
  textHeight = std::clamp(textHeight, ICON_SIZE, MAX_TEXT_HEIGHT);
  const int iconWidth = icon == portMessageBoxIcon::Error ? ICON_SIZE + MARGIN : 0;
  const int width = MARGIN + iconWidth + textWidth + MARGIN;
  const int height = MARGIN + textHeight + MARGIN + BUTTON_HEIGHT + MARGIN;

  bool done = false;
  Fl_Window window(width, height, title);
  if (icon == portMessageBoxIcon::Error) {
    // The window is the current group until end(), so it adopts the widgets made here and deletes
    // them with itself.
    Fl_Box* sign = new Fl_Box(MARGIN, MARGIN, ICON_SIZE, ICON_SIZE, "X");
    sign->box(FL_OVAL_BOX);
    sign->color(FL_RED);
    sign->labelcolor(FL_WHITE);
    sign->labelfont(FL_HELVETICA_BOLD);
    sign->labelsize(20);
  }
  Fl_Box* message = new Fl_Box(MARGIN + iconWidth, MARGIN, textWidth, textHeight, text);
  message->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  Fl_Return_Button* ok = new Fl_Return_Button(width - MARGIN - BUTTON_WIDTH, height - MARGIN - BUTTON_HEIGHT,
                                              BUTTON_WIDTH, BUTTON_HEIGHT, "OK");
  ok->callback([](Fl_Widget*, void* flag) { *static_cast<bool*>(flag) = true; }, &done);
  window.callback([](Fl_Widget*, void* flag) { *static_cast<bool*>(flag) = true; }, &done);
  window.end();
  window.set_modal();
  window.show();
  while (!done && window.shown() && Fl::wait() >= 0) {
  }
  window.hide();
  // The event loop is no longer run here, so the flush sends the hiding to the server now.
  Fl::flush();
  return true;
}
