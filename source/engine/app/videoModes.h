#pragma once
// The video-mode dialog shown when no window size was given.

constexpr int VIDEO_MODE_COUNT = 4;
constexpr int VIDEO_MODE_DEFAULT = 2;
struct eVideoModeEntry {
  const char* label;
  int width;
  int height;
};
constexpr eVideoModeEntry VIDEO_MODES[VIDEO_MODE_COUNT] = {
    {"640x480x32", 640, 480}, {"800x600x32", 800, 600}, {"1024x768x32", 1024, 768}, {"1280x1024x32", 1280, 1024}};

// Starts from 1024 x 768, 32 bits, 60 Hz, full screen; "Play" takes the chosen entry.
void chooseVideoMode(int& width, int& height, int& bitsPerPixel, int& rate, bool& fullScreen);
