// Feeds arbitrary bytes to the launcher's picture reader as a BMP or JPEG file, cuts a window shape from what it
// read with one of the skins' key colours, and copies it clipped onto a small canvas. Every fault must end in a
// picture error. Links only the launcher's code.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "FuzzFolder.h"
#include "Picture.h"
#include "Skin.h"

using namespace launcher;

namespace {
const FuzzFolder s_folder("launcher-picture");

// Key colours and tolerances as skins use them; the input's size picks one, so each input reads the file once.
constexpr uint32_t KEY_COLORS[][2] = {{0x00FFFFFF, 0}, {0x00000000, 0x00101010}, {0x00FF00FF, 0x00FFFFFF}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write("fuzz.bmp", data, size);
  try {
    const Picture picture = loadPicture(s_folder / "fuzz.bmp");
    const auto& [key, tolerance] = KEY_COLORS[size % std::size(KEY_COLORS)];
    regionFromMask(picture, key, tolerance);
    Picture canvas;
    canvas.resize(64, 48);
    copyRect(canvas, -3, 5, picture, 2, -7, picture.width, picture.height);
    copyRect(canvas, 10, 10, picture, picture.width - 4, picture.height - 4, 20, 20);
  } catch (const PictureError&) {
  }
  return 0;
}
