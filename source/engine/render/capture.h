#pragma once
// Screen capture: BMP screenshots of the viewport into the pictures folder.
#include <cstdint>

#include "core/lang/String.h"

constexpr const char* SCREENSHOT_PREFIX = "Pammaro ";
constexpr const char* PICTURES_FOLDER_NAME = "Pammaro Pictures";
// Rows of at most this many pixels are turned upside down and saved; 4096 is allowed as well.
constexpr int32_t MAX_SCREENSHOT_WIDTH = 4092;
constexpr int32_t LARGEST_SCREENSHOT_WIDTH = 4096;

// The user's "My Pictures" folder (or the current folder) + "Pammaro Pictures/".
eString getPicturesFolder();
// The viewport, its width rounded down to a multiple of 4, as "Pammaro %04i.bmp" with the first
// free number; answers the file written, or an empty text when nothing was saved.
eString saveScreenshot();
// Screenshot numbers restart at 1 with every run.
void resetScreenshotCounter();
