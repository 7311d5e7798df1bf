#pragma once
// The desktop's display modes and gamma ramp over XRandR, for the GLUT driver.
#include <cstdint>

struct portDisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t refreshRate = 0;  // Hz, 0 when unknown
};

constexpr int GAMMA_RAMP_SIZE = 256;
// Red, green and blue ramps of 16-bit entries, as the window system takes them.
using portGammaRamp = uint16_t[3][GAMMA_RAMP_SIZE];

// The mode the first screen shows now; false without a display.
bool portGetCurrentDisplayMode(portDisplayMode* mode);
// Switches the first output to the mode of that size (and rate, when not 0); false when refused.
bool portSetDisplayMode(const portDisplayMode& mode);

bool portGetGammaRamp(portGammaRamp ramp);
// False when the output has no ramp of GAMMA_RAMP_SIZE entries or the server refuses it.
bool portSetGammaRamp(const portGammaRamp ramp);

// The GLX extensions of the current context's display, space-separated; null without one.
const char* portWindowSystemGLExtensions();
