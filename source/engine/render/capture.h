#pragma once
// Screen capture: BMP screenshots of the viewport into the pictures folder, AVI movies into "screens/".
#include <cstdint>

#include "core/lang/String.h"

constexpr const char* SCREENSHOT_PREFIX = "Pammaro ";
constexpr const char* PICTURES_FOLDER_NAME = "Pammaro Pictures";
// Rows of at most this many pixels are turned upside down and saved; 4096 is allowed as well.
constexpr int32_t MAX_SCREENSHOT_WIDTH = 4092;
constexpr int32_t LARGEST_SCREENSHOT_WIDTH = 4096;

// The "My Pictures" folder of the registry file, its %VARIABLES% expanded (or the current folder),
// + "Pammaro Pictures/".
eString getPicturesFolder();
// The viewport, its width rounded down to a multiple of 4, as "Pammaro %04i.bmp" with the first
// free number; answers the file written, or an empty text when nothing was saved (a file that
// cannot be made is skipped without a message).
eString saveScreenshot();
// Screenshot numbers restart at 1 with every run.
void resetScreenshotCounter();

constexpr const char* CAPTURE_FOLDER = "screens/";
constexpr int32_t CAPTURE_FRAMES_PER_SECOND = 30;
// The recording note shows on the first RECORDING_NOTE_SHOWN frames of every RECORDING_NOTE_PERIOD.
constexpr int32_t RECORDING_NOTE_PERIOD = 30;
constexpr int32_t RECORDING_NOTE_SHOWN = 20;
constexpr int RECORDING_NOTE_X = 50;
constexpr int RECORDING_NOTE_Y = 20;

// The file name of the level last loaded; movies are named after it.
inline eString lastLoadedLevelName;

// "<level base name>_%03i.avi" with the capture counter.
eString getCaptureFileName();
// The compressor of the movies: "raw" (full frames), "ffv1" (lossless) or "mjpeg"; picked with "-write=NAME".
constexpr const char* DEFAULT_CAPTURE_CODEC = "ffv1";
void setCaptureCodec(const eString& name);
const eString& captureCodec();
// Opens "screens/" + the first free capture name for frames of the viewport's size; false (after
// showing why) when no frame can be written.
bool startAVICapture();
// Adds the viewport as the next frame, then shows the blinking recording note.
void captureAVIFrame();
void stopAVICapture();
bool isAVICaptureOpen();
int32_t capturedAVIFrames();
// The name of the movie being written.
const eString& currentCaptureFile();
