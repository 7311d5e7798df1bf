/*
 * Reads the display modes from the X server. The constructor opens the display, checks the
 * extension's version and settles on one connected output that has a CRTC; the two queries then
 * answer from the records fetched there. Each step of construction needs the one before it, and a
 * failure leaves the later pointers null, which makes both queries return false.
 */
#include "XRandRSettings.h"

#include <cmath>

namespace gl_modelist {

namespace {

// XRandR modes carry no colour depth: every mode gets the screen's, with 24 counting as 32.
int32_t depthOfScreen(int depth) { return depth == 24 ? 32 : depth; }

int32_t refreshRate(const XRRModeInfo& mode) {
  // The rate is the pixel clock divided by the pixels of a whole frame, blanking included:
  // 148500000 / (2200 * 1125) = 60.
  double lines = mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;
  if (mode.hTotal == 0 || lines <= 0) return 0;
  return static_cast<int32_t>(std::lround(static_cast<double>(mode.dotClock) / (mode.hTotal * lines)));
}

}  // namespace

XRandRSettings::XRandRSettings() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // The calls below for the current resources and the primary output need XRandR 1.3.
  if (!XRRQueryExtension(display_, &eventBase, &errorBase) || !XRRQueryVersion(display_, &major, &minor) ||
      major < 1 || (major == 1 && minor < 3))
    return;
  Window root = DefaultRootWindow(display_);
  resources_ = XRRGetScreenResourcesCurrent(display_, root);
  if (!resources_) return;

  RROutput primary = XRRGetOutputPrimary(display_, root);
  // Index -1 stands for the primary output, which is tried before the others in list order.
  for (int i = -1; i < resources_->noutput && !output_; ++i) {
    RROutput id = i < 0 ? primary : resources_->outputs[i];
    if (id == None) continue;
    XRROutputInfo* info = XRRGetOutputInfo(display_, resources_, id);
    if (info && info->connection == RR_Connected && info->crtc != None) {
      // output_ keeps this record until the destructor; rejected ones are freed at once.
      output_ = info;
    } else if (info) {
      XRRFreeOutputInfo(info);
    }
  }
  if (output_) crtc_ = XRRGetCrtcInfo(display_, resources_, output_->crtc);
}

XRandRSettings::~XRandRSettings() {
  // Each pointer may be null after an early return in the constructor. The display closes last.
  if (crtc_) XRRFreeCrtcInfo(crtc_);
  if (output_) XRRFreeOutputInfo(output_);
  if (resources_) XRRFreeScreenResources(resources_);
  if (display_) XCloseDisplay(display_);
}

const XRRModeInfo* XRandRSettings::findMode(RRMode id) const {
  for (int i = 0; i < resources_->nmode; ++i)
    if (resources_->modes[i].id == id) return &resources_->modes[i];
  return nullptr;
}

int32_t XRandRSettings::reportedDepth() const {
  return depthOfScreen(DefaultDepth(display_, DefaultScreen(display_)));
}

bool XRandRSettings::setting(int32_t n, DisplaySetting& out) {
  if (!output_ || n < 0 || n >= output_->nmode) return false;
  out = DisplaySetting{};
  out.bitsPerPixel = reportedDepth();
  // A mode id that isn't in the resources still returns true, with zero size and frequency,
  // because false would end the caller's enumeration.
  if (const XRRModeInfo* mode = findMode(output_->modes[n])) {
    out.width = static_cast<int32_t>(mode->width);
    out.height = static_cast<int32_t>(mode->height);
    out.frequency = refreshRate(*mode);
  }
  return true;
}

bool XRandRSettings::current(DisplaySetting& out) {
  if (!crtc_ || crtc_->mode == None) return false;
  out = DisplaySetting{};
  out.width = static_cast<int32_t>(crtc_->width);
  out.height = static_cast<int32_t>(crtc_->height);
  out.bitsPerPixel = reportedDepth();
  if (const XRRModeInfo* mode = findMode(crtc_->mode)) out.frequency = refreshRate(*mode);
  return true;
}

}  // namespace gl_modelist
