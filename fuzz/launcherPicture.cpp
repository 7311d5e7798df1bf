// Feeds arbitrary bytes to the launcher's picture reader as a BMP or JPEG file, takes the window shape from
// what it read, and loads a skin whose mask is the input beside the demo skin's pictures. Every fault must end in
// a picture or skin error. Links only the launcher's code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFolder.h"
#include "SmallBmp.h"
#include "Picture.h"
#include "Skin.h"

using namespace launcher;

namespace {
const FuzzFolder s_folder("launcher-picture");

// A skin with the input as its mask and pressed picture (named in another case) beside small fixed ones.
constexpr const char* SKIN_FILE =
    "[Version]\nVer=210\n"
    "[BITMAPINFO]\nMaskBitmap=fuzz.bmp\nMouseUpBitmap=up.bmp\nMouseDownBitmap=FUZZ.BMP\n"
    "MouseOnBitmap=on.bmp\nNumbersBitmap=up.bmp\nTextBitmap=up.bmp\n"
    "[HOTAREAINFO]\nCount=2\n1=BUTTON_ENG, 70, 160, 220, 40, English\n2=BUTTON_QUIT, -5, -5, 9000, 9000, Quit\n"
    "[DISPLAYINFO]\nCount=2\n1=score, Arial, FALSE, FALSE, 10, $FFFFFF, 3, 4, Number, 0123456789\n"
    "2=name, Arial, TRUE, FALSE, 10, $000000, -20, 500, Text, Pammaro\n"
    "[TRACKBARINFO]\nCount=1\n1=volume, on.bmp, up.bmp, 10, 10, 100, H, 50\n";

constexpr uint32_t KEY_COLORS[][2] = {{0x00FFFFFF, 0}, {0x00000000, 0x00101010}, {0x00FF00FF, 0x00FFFFFF}};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_folder.write("up.bmp", smallBmp());
  s_folder.write("on.bmp", smallBmp());
  s_folder.write("fuzz.ini", SKIN_FILE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write("fuzz.bmp", data, size);
  try {
    const Picture picture = loadPicture(s_folder / "fuzz.bmp");
    for (const auto& [key, tolerance] : KEY_COLORS) regionFromMask(picture, key, tolerance);
    Picture canvas;
    canvas.resize(64, 48);
    copyRect(canvas, -3, 5, picture, 2, -7, picture.width, picture.height);
    copyRect(canvas, 10, 10, picture, picture.width - 4, picture.height - 4, 20, 20);
  } catch (const PictureError&) {
  }
  try {
    Skin skin;
    skin.loadSkinFile(s_folder / "fuzz.ini");
    skin.mouseMove(0, 75, 165);
    skin.mouseDown(MouseButton::left, 0, 75, 165);
    skin.mouseUp(MouseButton::left, 0, 75, 165);
    skin.mouseDown(MouseButton::left, 0, 15, 12);
    skin.mouseMove(0, 90, 12);
    skin.mouseUp(MouseButton::left, 0, 90, 12);
    skin.repaintSkin();
  } catch (const SkinError&) {
  }
  return 0;
}
