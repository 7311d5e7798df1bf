#include "engine/render/capture.h"

#include "core/io/Paths.h"
#include "core/lang/Object.h"
#include "engine/app/AppFrame.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFiles.h"
#include "port/dirs/Dirs.h"
#include "port/files/Files.h"
#include "port/registry/Registry.h"
#include "port/gl/GL.h"

#include <cstring>
#include <string>

namespace {
constexpr const char* PICTURES_SHELL_FOLDER = "My Pictures";
int32_t s_screenshotCounter = 0;

bool fileExists(const eString& path) {
  const int fd = portFileOpenRead(path.c_str());
  if (fd < 0) return false;
  portFileClose(fd);
  return true;
}

void flipRows(uint8_t* pixels, int32_t width, int32_t height) {
  const int32_t rowBytes = width * 4;
  uint8_t row[LARGEST_SCREENSHOT_WIDTH * 4];
  for (int32_t i = 0; i < height / 2; ++i) {
    uint8_t* a = pixels + int64_t(i) * rowBytes;
    uint8_t* b = pixels + int64_t(height - 1 - i) * rowBytes;
    memcpy(row, a, size_t(rowBytes));
    memcpy(a, b, size_t(rowBytes));
    memcpy(b, row, size_t(rowBytes));
  }
}
}  // namespace

eString getPicturesFolder() {
  std::string pictures;
  eString folder;
  if (portRegistryRead(SHELL_FOLDERS_KEY, PICTURES_SHELL_FOLDER, &pictures) && !pictures.empty())
    folder = addTrailingSlash(eString(pictures.c_str()));
  return folder + PICTURES_FOLDER_NAME + "/";
}

void resetScreenshotCounter() { s_screenshotCounter = 0; }

eString saveScreenshot() {
  const int32_t w = getViewportWidth() & ~3;
  const int32_t h = getViewportHeight();
  if (w <= 0 || h <= 0 || (w > MAX_SCREENSHOT_WIDTH && w != LARGEST_SCREENSHOT_WIDTH)) return eString();
  eRefPtr<eBitmap> bitmap(new eBitmap(w, h, eBitmap::RGBX8));
  glFlush();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bitmap->pixels());
  flipRows(bitmap->pixels(), w, h);

  const eString folder = getPicturesFolder();
  if (!portMakeDirectories(folder.c_str())) return eString();
  eString name;
  do {
    name = folder + eString::format("%s%04i.bmp", SCREENSHOT_PREFIX, ++s_screenshotCounter);
  } while (fileExists(name));
  bmpSave(name, *bitmap);
  return name;
}
