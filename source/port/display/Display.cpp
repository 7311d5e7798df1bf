/*
 * Looks up the first active CRTC and reads or changes its mode and gamma through XRandR, on the
 * shared connection from portXDisplay(). Calls that need the CRTC build a local Output, which
 * queries it afresh and frees the lists on return, so nothing is cached between calls. Without a
 * usable CRTC, reading the mode falls back to the core screen size, while setting a mode and both
 * gamma calls return false. The GLX query stands apart and uses the current context's display.
 */
#include "port/display/Display.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>

#include "port/display/XConnection.h"

namespace {

Display* display() { return portXDisplay(); }

// Invariant: crtcInfo is set only for a CRTC that has a mode and at least one output, and
// resources is then set too. After an early return crtcInfo stays null, which callers test before
// using crtc or modeInfo(). Both pointers are owned here, so copying is deleted to prevent a
// second free.
struct Output {
  XRRScreenResources* resources = nullptr;
  XRRCrtcInfo* crtcInfo = nullptr;
  RRCrtc crtc = 0;

  Output() {
    Display* d = display();
    if (!d) return;
    int event = 0, error = 0;
    if (!XRRQueryExtension(d, &event, &error)) return;
    resources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    if (!resources) return;
    for (int i = 0; i < resources->ncrtc && !crtcInfo; ++i) {
      XRRCrtcInfo* info = XRRGetCrtcInfo(d, resources, resources->crtcs[i]);
      if (info && info->mode != None && info->noutput > 0) {
        crtcInfo = info;
        crtc = resources->crtcs[i];
      } else if (info) {
        XRRFreeCrtcInfo(info);
      }
    }
  }
  ~Output() {
    if (crtcInfo) XRRFreeCrtcInfo(crtcInfo);
    if (resources) XRRFreeScreenResources(resources);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  const XRRModeInfo* modeInfo(RRMode id) const {
    for (int i = 0; i < resources->nmode; ++i)
      if (resources->modes[i].id == id) return &resources->modes[i];
    return nullptr;
  }
};

// Pixels per second over pixels in a full frame, blanking included: 148500000 / (2200 * 1125)
// gives 60. Rounding lets a true rate of 59.94 match a request for 60.
int32_t refreshRateOf(const XRRModeInfo& m) {
  if (!m.hTotal || !m.vTotal) return 0;
  return int32_t(std::lround(double(m.dotClock) / (double(m.hTotal) * double(m.vTotal))));
}

bool applyMode(const Output& out, RRMode mode) {
  Status s = XRRSetCrtcConfig(display(), out.resources, out.crtc, CurrentTime, out.crtcInfo->x, out.crtcInfo->y,
                              mode, out.crtcInfo->rotation, out.crtcInfo->outputs, out.crtcInfo->noutput);
  XSync(display(), False);
  return s == RRSetConfigSuccess;
}

}  // namespace

bool portGetCurrentDisplayMode(portDisplayMode* mode) {
  Display* d = display();
  if (!d) return false;
  Output out;
  mode->bitsPerPixel = DefaultDepth(d, DefaultScreen(d)) >= 24 ? 32 : 16;
  if (out.crtcInfo) {
    mode->width = int32_t(out.crtcInfo->width);
    mode->height = int32_t(out.crtcInfo->height);
    const XRRModeInfo* info = out.modeInfo(out.crtcInfo->mode);
    mode->refreshRate = info ? refreshRateOf(*info) : 0;
  } else {
    mode->width = DisplayWidth(d, DefaultScreen(d));
    mode->height = DisplayHeight(d, DefaultScreen(d));
    mode->refreshRate = 0;
  }
  return true;
}

bool portSetDisplayMode(const portDisplayMode& mode) {
  Output out;
  if (!out.crtcInfo) return false;
  XRROutputInfo* output = XRRGetOutputInfo(display(), out.resources, out.crtcInfo->outputs[0]);
  if (!output) return false;
  RRMode chosen = None;
  // The first match in the output's own list wins; a requested rate of 0 accepts whichever rate
  // comes first.
  for (int i = 0; i < output->nmode && chosen == None; ++i) {
    const XRRModeInfo* info = out.modeInfo(output->modes[i]);
    if (info && int32_t(info->width) == mode.width && int32_t(info->height) == mode.height &&
        (mode.refreshRate == 0 || refreshRateOf(*info) == mode.refreshRate))
      chosen = info->id;
  }
  XRRFreeOutputInfo(output);
  if (chosen == None) return false;
  return chosen == out.crtcInfo->mode || applyMode(out, chosen);
}

bool portGetGammaRamp(portGammaRamp ramp) {
  Output out;
  // The loop below reads GAMMA_RAMP_SIZE entries of each channel, so a CRTC with another ramp size
  // is turned away first.
  if (!out.crtcInfo || XRRGetCrtcGammaSize(display(), out.crtc) != GAMMA_RAMP_SIZE) return false;
  XRRCrtcGamma* gamma = XRRGetCrtcGamma(display(), out.crtc);
  if (!gamma) return false;
  for (int i = 0; i < GAMMA_RAMP_SIZE; ++i) {
    ramp[0][i] = gamma->red[i];
    ramp[1][i] = gamma->green[i];
    ramp[2][i] = gamma->blue[i];
  }
  XRRFreeGamma(gamma);
  return true;
}

bool portSetGammaRamp(const portGammaRamp ramp) {
  Output out;
  if (!out.crtcInfo || XRRGetCrtcGammaSize(display(), out.crtc) != GAMMA_RAMP_SIZE) return false;
  XRRCrtcGamma* gamma = XRRAllocGamma(GAMMA_RAMP_SIZE);
  if (!gamma) return false;
  for (int i = 0; i < GAMMA_RAMP_SIZE; ++i) {
    gamma->red[i] = ramp[0][i];
    gamma->green[i] = ramp[1][i];
    gamma->blue[i] = ramp[2][i];
  }
  XRRSetCrtcGamma(display(), out.crtc, gamma);
  // The gamma request has no reply, so the sync is what sends it out and waits until the server
  // has processed it.
  XSync(display(), False);
  XRRFreeGamma(gamma);
  return true;
}

const char* portWindowSystemGLExtensions() {
  Display* d = glXGetCurrentDisplay();
  return d ? glXQueryExtensionsString(d, DefaultScreen(d)) : nullptr;
}
