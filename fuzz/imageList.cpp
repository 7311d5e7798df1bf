// Feeds arbitrary bytes to the image-list reader as an ".ifl" file, both as an animated list of frames and as
// a bitmap name that stands for its first image; every fault must end in a fatal error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/ResourceStorage.h"

namespace {
const FuzzFolder s_folder("ifl");

constexpr int IMAGE_SIDE = 4;
constexpr float FRAME_TIMES[] = {-1.0f, 0.0f, 2.5f, 1e9f, std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};

void writeImages() {
  eRefPtr<eBitmap> bitmap(new eBitmap(IMAGE_SIDE, IMAGE_SIDE, eBitmap::RGBA8));
  bmpSave("frame0.bmp", *bitmap);
  tgaWrite("frame1.tga", *bitmap);
  s_folder.write("images/.keep", "", 0);
  bmpSave("images/frame2.bmp", *bitmap);
  s_folder.write("nested.ifl", "fuzz.ifl\r\n");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setGameDirectory(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  writeImages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write("fuzz.ifl", data, size);
  try {
    eRefPtr<eIfl> list(new eIfl);
    list->load("fuzz.ifl", 1, true);
    for (float time : FRAME_TIMES) list->getMaterialAt(time);
  } catch (const eException&) {
  }
  for (const char* name : {"fuzz.ifl", "nested.ifl"}) {
    try {
      eBitmap::load(name);
    } catch (const eException&) {
    }
    eResourceStorage::instance().clearAll();
  }
  return 0;
}
