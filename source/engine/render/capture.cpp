/*
 * Reads the viewport back from GL and stores it, either as a single BMP or as successive frames of
 * one movie. Both paths number their files by counting up until a name is free. The movie, its
 * name and the codec are state of the whole program: a codec must be chosen before the capture
 * starts, frames are added while the movie is open, and stopping closes it.
 */
#include "engine/render/capture.h"

#include "core/io/Paths.h"
#include "core/lang/Object.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFiles.h"
#include "port/dirs/Dirs.h"
#include "port/files/Files.h"
#include "port/registry/Registry.h"
#include "port/display/AviFile.h"
#include "engine/render/GLUtil.h"
#include "port/gl/GL.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr const char* PICTURES_SHELL_FOLDER = "My Pictures";
constexpr const char* AVI_ERROR_TITLE = "avi writter";
// Players show the stored alpha: every captured pixel is opaque.
constexpr uint8_t OPAQUE = 255;
int32_t s_screenshotCounter = 0;
int32_t s_captureCounter = 0;
int32_t s_blinkCounter = 0;
portAviFile s_movie;
eString s_movieName;
eString s_codec = DEFAULT_CAPTURE_CODEC;

bool showAVIError(const char* text) {
  eLogf_ShowMessageBox(AVI_ERROR_TITLE, text);
  return false;
}

// Existing means that the file opens for reading; the descriptor is closed again at once.
bool fileExists(const eString& path) {
  const int fd = portFileOpenRead(path.c_str());
  if (fd < 0) return false;
  portFileClose(fd);
  return true;
}

// GL delivers the bottom row first, so rows are swapped in pairs from the outside in. With 5 rows,
// 0 swaps with 4 and 1 with 3, and row 2 stays. The row buffer limits the width to
// LARGEST_SCREENSHOT_WIDTH, which saveScreenshot checks before calling.
void flipRows(uint8_t* pixels, int32_t width, int32_t height) {
  const int32_t rowBytes = width * 4;
  uint8_t row[LARGEST_SCREENSHOT_WIDTH * 4];
  for (int32_t i = 0; i < height / 2; ++i) {
    // The offset is computed in 64 bits so that a large image cannot overflow it.
    uint8_t* a = pixels + int64_t(i) * rowBytes;
    uint8_t* b = pixels + int64_t(height - 1 - i) * rowBytes;
    memcpy(row, a, size_t(rowBytes));
    memcpy(a, b, size_t(rowBytes));
    memcpy(b, row, size_t(rowBytes));
  }
}
}  // namespace

// Without a registry value, or when it expands to nothing, the result is a relative path, which
// saveScreenshot places below the game directory.
eString getPicturesFolder() {
  std::string pictures;
  eString folder;
  if (portRegistryRead(SHELL_FOLDERS_KEY, PICTURES_SHELL_FOLDER, &pictures)) {
    pictures = portExpandEnvironmentStrings(pictures);
    if (!pictures.empty()) folder = addTrailingSlash(eString(pictures.c_str()));
  }
  return folder + PICTURES_FOLDER_NAME + "/";
}

void resetScreenshotCounter() { s_screenshotCounter = 0; }

eString saveScreenshot() {
  // Clearing the two low bits rounds down: 1366 becomes 1364, and up to three columns at the right
  // edge are left out.
  const int32_t w = getViewportWidth() & ~3;
  const int32_t h = getViewportHeight();
  if (w <= 0 || h <= 0 || (w > MAX_SCREENSHOT_WIDTH && w != LARGEST_SCREENSHOT_WIDTH)) return eString();
  eRefPtr<eBitmap> bitmap(new eBitmap(w, h, eBitmap::RGBX8));
  glFlush();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bitmap->pixels());
  flipRows(bitmap->pixels(), w, h);

  // The player's own pictures folder may be absolute; any other lies below the writable root.
  const eString folder = getPicturesFolder();
  // The folder always ends with the fixed name, so its first character can be read without a test
  // for empty.
  const eString hostFolder = folder[0] == '/' ? folder : addTrailingSlash(getGameDirectory()) + folder;
  const int callerErrno = errno;  // a skipped screenshot leaves no error number for later reports
  eString name;
  eImageOutputFile file;
  if (portMakeDirectory(hostFolder.c_str())) {
    do {
      // The counter rises before each try, so the first name ends in 0001 and files from earlier
      // runs are stepped over.
      name = hostFolder + eString::format("%s%04i.bmp", SCREENSHOT_PREFIX, ++s_screenshotCounter);
    } while (fileExists(name));
  }
  bool saved = false;
  if (!name.isEmpty() && file.openHostPath(name.c_str())) {
    bmpWrite(file, *bitmap);
    saved = file.commit();
  }
  errno = callerErrno;
  return saved ? name : eString();
}

// Keeps what follows the last slash of either kind: "maps/cave" with the counter at 7 gives
// "cave_007.avi".
eString getCaptureFileName() {
  const char* name = lastLoadedLevelName.c_str();
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return eString::format("%s_%03i.avi", name, s_captureCounter);
}

bool startAVICapture() {
  // A movie still open is closed first, because the same object is opened again below.
  stopAVICapture();
  portMakeDirectories(CAPTURE_FOLDER);
  eString path;
  do {
    ++s_captureCounter;
    path = eString(CAPTURE_FOLDER) + getCaptureFileName();
  } while (fileExists(path));
  // The counter has not moved since the loop ended, so this is the name within the path just
  // found.
  s_movieName = getCaptureFileName();
  switch (s_movie.open(path.c_str(), getViewportWidth(), getViewportHeight(), CAPTURE_FRAMES_PER_SECOND,
                       s_codec.c_str())) {
    case portAviFile::OK:
      return true;
    case portAviFile::OPEN_FAILED:
      return showAVIError(eString::format("AVI Engine failed to initialize. Check filename %s.", path.c_str()).c_str());
    case portAviFile::STREAM_FAILED:
      return showAVIError("AVI Stream creation failed. Check Bitmap info.");
    case portAviFile::NO_CODEC_CHOSEN:
      return showAVIError("Codec error !");
    case portAviFile::UNSUPPORTED:
      return showAVIError("Compression is not supported for this type of data. This error might be returned if you "
                          "try to compress data that is not audio or video.");
    case portAviFile::NO_MEMORY:
      return showAVIError(" There is not enough memory to complete the operation.");
    case portAviFile::NO_COMPRESSOR:
      return showAVIError(" A suitable compressor cannot be found.");
    case portAviFile::FORMAT_FAILED:
      break;
  }
  return showAVIError("AVI Compressed Stream format setting failed.");
}

// Does nothing without an open movie, so it can be called on every frame. The writer receives only
// the pixel pointer, so the viewport must keep the size passed to open.
void captureAVIFrame() {
  if (!s_movie.isOpen()) return;
  const int32_t w = getViewportWidth();
  const int32_t h = getViewportHeight();
  uint8_t* pixels = new uint8_t[size_t(w) * size_t(h) * 4];
  glFlush();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Swaps red and blue, turning GL's RGBA into BGRA; the rows stay bottom first, unlike those of a
  // screenshot.
  for (size_t i = 0, n = size_t(w) * size_t(h) * 4; i < n; i += 4) {
    const uint8_t r = pixels[i];
    pixels[i] = pixels[i + 2];
    pixels[i + 2] = r;
    pixels[i + 3] = OPAQUE;
  }
  s_movie.writeFrame(pixels);
  delete[] pixels;
  // Counts 0 to 19 show the note and 20 to 29 hide it. It is printed after the read-back, which
  // keeps it out of the frame just stored. The count runs on from one movie to the next.
  if (s_blinkCounter++ % RECORDING_NOTE_PERIOD < RECORDING_NOTE_SHOWN) 
    printfAt(RECORDING_NOTE_X, RECORDING_NOTE_Y, "Recording: %s", s_movieName.c_str());
}

void stopAVICapture() { s_movie.close(); }
void setCaptureCodec(const eString& name) { s_codec = name; }
const eString& captureCodec() { return s_codec; }
bool isAVICaptureOpen() { return s_movie.isOpen(); }
int32_t capturedAVIFrames() { return s_movie.frameCount(); }
const eString& currentCaptureFile() { return s_movieName; }
