/*
 * Declares a settings source that holds one X connection, and the records fetched over it, for its
 * whole lifetime.
 */
#pragma once
// The primary display's modes and current mode, read through XRandR.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "ModeTable.h"

namespace gl_modelist {

class XRandRSettings : public DisplaySettingsSource {
public:
  XRandRSettings();
  ~XRandRSettings() override;
  XRandRSettings(const XRandRSettings&) = delete;
  // A copy would free the same X records twice.
  XRandRSettings& operator=(const XRandRSettings&) = delete;

  bool setting(int32_t n, DisplaySetting& out) override;
  bool current(DisplaySetting& out) override;

private:
  // Needs resources_; the callers make sure of it by checking output_ or crtc_ first.
  const XRRModeInfo* findMode(RRMode id) const;
  int32_t reportedDepth() const;

  Display* display_ = nullptr;
  XRRScreenResources* resources_ = nullptr;
  XRROutputInfo* output_ = nullptr;
  XRRCrtcInfo* crtc_ = nullptr;
};

}  // namespace gl_modelist
