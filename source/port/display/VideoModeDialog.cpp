/*
 * Builds a fixed-size dialog from local FLTK widgets, fills it from the caller's choice and flag,
 * and blocks in the event loop until "Play" sets a local flag; then it writes both values back.
 */
#include "port/display/VideoModeDialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>


namespace {
constexpr int DIALOG_WIDTH = 285;
constexpr int DIALOG_HEIGHT = 160;
}  // namespace

bool portVideoModeDialog(const char* const* labels, int count, int* choice, bool* fullScreen) {
  // FLTK ends the process when it finds no display, so it is handed one known to open.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  fl_open_display(display);
  bool played = false;
  Fl_Window window(DIALOG_WIDTH, DIALOG_HEIGHT, "Vimbo Dwenn Config");
  // The widgets are locals declared after the window, so they are destroyed before it and take
  // themselves out of it.
  Fl_Box group(10, 10, DIALOG_WIDTH - 20, 105, "Video Options");
  group.box(FL_ENGRAVED_FRAME);
  group.align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  Fl_Choice modes(110, 40, 150, 25, "Video Mode:");
  for (int i = 0; i < count; ++i) modes.add(labels[i]);
  modes.value(*choice);
  Fl_Check_Button full(110, 75, 150, 25, "Full Screen");
  full.value(*fullScreen ? 1 : 0);
  Fl_Return_Button play(DIALOG_WIDTH - 100, DIALOG_HEIGHT - 35, 90, 25, "Play");
  play.callback([](Fl_Widget*, void* done) { *static_cast<bool*>(done) = true; }, &played);
  window.callback([](Fl_Widget*, void*) {});  // only "Play" ends the dialog
  window.end();
  window.show();
  // An error from Fl::wait() ends the loop too, and the values shown then are still stored.
  while (!played && Fl::wait() >= 0) {
  }
  *choice = modes.value();
  *fullScreen = full.value() != 0;
  window.hide();
  Fl::flush();
  return true;
}
