/*
 * Shows the read-me in a modal window that wraps its text; showModal loads it anew on each call
 * and runs the event loop until the window is closed or the launcher is ending.
 */
#include "ReadMeWindow.h"

#include <FL/Fl.H>

#include "ReadMe.h"

namespace {

constexpr int WINDOW_WIDTH = 560;
constexpr int WINDOW_HEIGHT = 420;

}  // namespace

ReadMeWindow::ReadMeWindow(launcher::Launcher& launcher)
    : Fl_Double_Window((Fl::w() - WINDOW_WIDTH) / 2, (Fl::h() - WINDOW_HEIGHT) / 2, WINDOW_WIDTH, WINDOW_HEIGHT,
                       "Read me"),
      launcher_(launcher),
      buffer_(new Fl_Text_Buffer()),
      memo_(10, 10, WINDOW_WIDTH - 20, WINDOW_HEIGHT - 64),
      quit_(WINDOW_WIDTH - 120, WINDOW_HEIGHT - 44, 110, 32, "Close") {
  // Stops later widgets from becoming children of this window.
  end();
  set_modal();
  memo_.buffer(buffer_);
  memo_.wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  quit_.callback([](Fl_Widget*, void* window) { static_cast<Fl_Window*>(window)->hide(); }, this);
}

ReadMeWindow::~ReadMeWindow() {
  // Detached first, because memo_ is destroyed after this body and would otherwise still refer to
  // the deleted buffer.
  memo_.buffer(nullptr);
  delete buffer_;
}

void ReadMeWindow::showModal() {
  copy_label(launcher_.translate("read_me").c_str());
  quit_.copy_label(launcher_.translate("quit").c_str());
  std::optional<std::string> text = launcher::readMeText(launcher_);
  if (!text) return;
  buffer_->text(text->c_str());
  show();
  while (shown() && !launcher_.ending()) Fl::wait();
  hide();
}
