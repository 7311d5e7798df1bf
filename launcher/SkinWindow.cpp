/*
 * Shows a skin as a shaped window and turns FLTK events into calls on that skin. Mouse events pass
 * through handle to the skin, and refresh then asks which rectangle changed and damages just that
 * part, so that draw copies only those pixels from the skin's canvas. When a skin is loaded, its
 * onSkinChanged callback runs applySkin, which sizes, shapes and redraws the window. The skin is
 * held by reference and has to outlive the window.
 */
#include "SkinWindow.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <vector>

#include "IniFile.h"

namespace {

constexpr int SCREEN_DPI = 96;
constexpr int POINTS_PER_INCH = 72;

launcher::MouseButton buttonOf(int button) {
  switch (button) {
    case FL_RIGHT_MOUSE: return launcher::MouseButton::right;
    case FL_MIDDLE_MOUSE: return launcher::MouseButton::middle;
    default: return launcher::MouseButton::left;
  }
}

Fl_Font fontOf(const launcher::SkinFont& font) {
  std::string name = launcher::toLower(font.name);
  Fl_Font base = name.find("times") != std::string::npos   ? FL_TIMES
                 : name.find("courier") != std::string::npos ? FL_COURIER
                                                             : FL_HELVETICA;
  return base + (font.bold ? FL_BOLD : 0) + (font.italic ? FL_ITALIC : 0);
}

}  // namespace

SkinWindow::SkinWindow(launcher::Skin& skin, const char* caption)
    : Fl_Double_Window(1, 1, caption), skin_(skin) {
  border(0);
  end();
  // FLTK's default window callback hides the window on Escape or a close request; an empty one
  // leaves hiding to the program.
  callback([](Fl_Widget*, void*) {});
  skin_.onSkinChanged = [this] { applySkin(); };
  applySkin();
}

void SkinWindow::applySkin() {
  int w = skin_.width() > 0 ? skin_.width() : 1;
  int h = skin_.height() > 0 ? skin_.height() : 1;
  // Until the first show the window is centred for its size: 800 by 600 on a 1920 by 1080 screen
  // goes to 560, 240. Later only the size changes, so a dragged window keeps its place.
  if (!placed_) {
    resize((Fl::w() - w) / 2, (Fl::h() - h) / 2, w, h);
  } else {
    size(w, h);
  }
  applyShape();
  redraw();
}

void SkinWindow::show() {
  if (!placed_) applySkin();
  placed_ = true;
  Fl_Double_Window::show();
  // A shape needs an existing X window, so the call inside applySkin did nothing before the first
  // show and has to be repeated here.
  applyShape();
}

void SkinWindow::applyShape() {
  if (!shown()) return;
  std::vector<XRectangle> rects;
  rects.reserve(skin_.region().size());
  for (const launcher::SkinRect& r : skin_.region())
    rects.push_back({static_cast<short>(r.left), static_cast<short>(r.top), static_cast<unsigned short>(r.right - r.left),
                     static_cast<unsigned short>(r.bottom - r.top)});
  // YXBanded promises rectangles sorted by row, then column, which is the order regionFromMask
  // produces.
  XShapeCombineRectangles(fl_display, fl_xid(this), ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                          ShapeSet, YXBanded);
}

// Draws only what lies inside the clip: the whole window on exposure, the changed part after a pointer move.
void SkinWindow::draw() {
  const launcher::Picture& canvas = skin_.canvas();
  if (canvas.empty()) {
    fl_color(FL_BLACK);
    fl_rectf(0, 0, w(), h());
    return;
  }
  int x = 0, y = 0, width = 0, height = 0;
  fl_clip_box(0, 0, std::min(w(), canvas.width), std::min(h(), canvas.height), x, y, width, height);
  if (width <= 0 || height <= 0) return;
  const int rowBytes = canvas.width * 3;
  // The pointer starts at the clip's first pixel: with a canvas 100 wide, x 10 and y 2 give 2 *
  // 300 + 10 * 3 = 630 bytes.
  fl_draw_image(canvas.rgb.data() + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 3, x, y, width, height,
                3, rowBytes);
  for (const launcher::DisplayInfoRec& display : skin_.displays()) {
    if (display.kind == "Number" || display.kind == "Text") continue;
    if (!fl_not_clipped(display.x, display.y, display.width, display.height)) continue;
    fl_push_clip(display.x, display.y, display.width, display.height);
    fl_color(FL_WHITE);
    fl_rectf(display.x, display.y, display.width, display.height);
    // Red is in the low byte, so 0x0000FF draws red.
    uint32_t c = display.font.color;
    fl_color(fl_rgb_color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    // Points become screen pixels: 12 * 96 / 72 = 16.
    int pixels = display.font.size * SCREEN_DPI / POINTS_PER_INCH;
    fl_font(fontOf(display.font), pixels > 0 ? pixels : FL_NORMAL_SIZE);
    fl_draw(display.text.c_str(), display.x, display.y + fl_height() - fl_descent());
    fl_pop_clip();
  }
}

void SkinWindow::refresh() {
  const launcher::SkinRect changed = skin_.takeChanged();
  if (!changed.empty())
    damage(FL_DAMAGE_USER1, changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top);
}

int SkinWindow::handle(int event) {
  int x = Fl::event_x(), y = Fl::event_y();
  unsigned shift = static_cast<unsigned>(Fl::event_state());
  switch (event) {
    case FL_PUSH:
      moving_ = skin_.mouseDown(buttonOf(Fl::event_button()), shift, x, y);
      if (moving_) {
        // The grab offset is taken in screen coordinates because window coordinates shift as the
        // window moves. A press at 500 in a window at 400 stores 100, and a drag to 520 puts the
        // window at 420.
        grabX_ = Fl::event_x_root() - this->x();
        grabY_ = Fl::event_y_root() - this->y();
      }
      refresh();
      return 1;
    case FL_DRAG:
      if (moving_) {
        position(Fl::event_x_root() - grabX_, Fl::event_y_root() - grabY_);
        return 1;
      }
      [[fallthrough]];
    case FL_MOVE:
    case FL_ENTER:
      skin_.mouseMove(shift, x, y);
      refresh();
      return 1;
    case FL_LEAVE:
      return 1;
    case FL_RELEASE:
      if (moving_) {
        moving_ = false;
        return 1;
      }
      skin_.mouseUp(buttonOf(Fl::event_button()), shift, x, y);
      refresh();
      return 1;
    default:
      return Fl_Double_Window::handle(event);
  }
}
