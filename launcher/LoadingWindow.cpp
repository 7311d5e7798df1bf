/*
 * Paints a small centred window with a shaded background, a thin outline and one label.
 */
#include "LoadingWindow.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace {

constexpr int LOADING_WIDTH = 304;
constexpr int LOADING_HEIGHT = 47;
constexpr int LABEL_PIXELS = 19;

}  // namespace

LoadingWindow::LoadingWindow()
    : Fl_Window((Fl::w() - LOADING_WIDTH) / 2, (Fl::h() - LOADING_HEIGHT) / 2, LOADING_WIDTH, LOADING_HEIGHT),
      label_(0, 0, LOADING_WIDTH, LOADING_HEIGHT) {
  border(0);
  label_.box(FL_NO_BOX);
  label_.labelfont(FL_TIMES_BOLD);
  label_.labelsize(LABEL_PIXELS);
  label_.labelcolor(fl_rgb_color(250, 222, 140));
  label_.align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
  end();
}

// copy_label keeps its own copy, so the caller's string may go away.
void LoadingWindow::setText(const std::string& text) { label_.copy_label(text.c_str()); }

void LoadingWindow::showNow() {
  show();
  // Handles pending events, then the flush below paints without waiting for the event loop.
  Fl::check();
  redraw();
  Fl::flush();
}

void LoadingWindow::draw() {
  for (int y = 0; y < h(); ++y) {
    // Runs from 30 in the top row to 69 in the bottom one at height 47.
    int shade = 30 + y * 40 / h();
    fl_color(fl_rgb_color(static_cast<uchar>(shade / 2), static_cast<uchar>(shade / 2), static_cast<uchar>(shade + 40)));
    fl_xyline(0, y, w() - 1);
  }
  fl_color(fl_rgb_color(200, 160, 60));
  fl_rect(0, 0, w(), h());
  draw_children();
}
