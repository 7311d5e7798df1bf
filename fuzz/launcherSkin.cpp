// Loads a launcher skin whose mask and pressed picture are arbitrary bytes (the same file, named in another case)
// beside small fixed pictures, then moves, presses and releases the mouse over it and repaints it. Every fault
// must end in a skin error. Links only the launcher's code.
#include <cstddef>
#include <cstdint>

#include "FuzzFolder.h"
#include "SmallBmp.h"
#include "Skin.h"

using namespace launcher;

namespace {
const FuzzFolder s_folder("launcher-skin");

constexpr const char* SKIN_FILE =
    "[Version]\nVer=210\n"
    "[BITMAPINFO]\nMaskBitmap=fuzz.bmp\nMouseUpBitmap=up.bmp\nMouseDownBitmap=FUZZ.BMP\n"
    "MouseOnBitmap=on.bmp\nNumbersBitmap=up.bmp\nTextBitmap=up.bmp\n"
    "[HOTAREAINFO]\nCount=2\n1=BUTTON_ENG, 70, 160, 220, 40, English\n2=BUTTON_QUIT, -5, -5, 9000, 9000, Quit\n"
    "[DISPLAYINFO]\nCount=2\n1=score, Arial, FALSE, FALSE, 10, $FFFFFF, 3, 4, Number, 0123456789\n"
    "2=name, Arial, TRUE, FALSE, 10, $000000, -20, 500, Text, Pammaro\n"
    "[TRACKBARINFO]\nCount=1\n1=volume, on.bmp, up.bmp, 10, 10, 100, H, 50\n";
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
