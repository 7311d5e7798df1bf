/*
 * Fills the caller's video settings with defaults, then lets the entry picked in a dialog replace
 * the width and height.
 */
#include "engine/app/videoModes.h"

#include <cstdio>

#include "port/display/VideoModeDialog.h"

namespace {
constexpr int DIALOG_BITS_PER_PIXEL = 32;
constexpr int DIALOG_RATE = 60;
}  // namespace

void chooseVideoMode(int& width, int& height, int& bitsPerPixel, int& rate, bool& fullScreen) {
  width = VIDEO_MODES[VIDEO_MODE_DEFAULT].width;
  height = VIDEO_MODES[VIDEO_MODE_DEFAULT].height;
  bitsPerPixel = DIALOG_BITS_PER_PIXEL;
  rate = DIALOG_RATE;
  fullScreen = true;
  const char* labels[VIDEO_MODE_COUNT];
  for (int i = 0; i < VIDEO_MODE_COUNT; ++i) labels[i] = VIDEO_MODES[i].label;
  int choice = VIDEO_MODE_DEFAULT;
  // Bit depth and rate stay 32 and 60 for each entry. The dialog gets fullScreen by address, so it
  // can change it directly.
  if (portVideoModeDialog(labels, VIDEO_MODE_COUNT, &choice, &fullScreen)) {
    width = VIDEO_MODES[choice].width;
    height = VIDEO_MODES[choice].height;
  }
  printf("isFS=%i\n", fullScreen ? 1 : 0);
}
