// The library's one export and the operations of its interface record, over one static mode table.

#include "DisplayModeInterface.h"
#include "ModeTable.h"
#include "XRandRSettings.h"

namespace {

using gl_modelist::DisplayModeEntry;

// The queries below read this table; until enumerateDisplayModes fills it, they answer 0.
gl_modelist::ModeTable theModeTable;

int32_t enumerateDisplayModes() {
  // The X connection lives only for this call: the table keeps copies of the values, and the
  // destructor closes the display on return.
  gl_modelist::XRandRSettings settings;
  return theModeTable.enumerate(settings);
}

// The table is static storage, so nothing is freed and its entries stay readable after this call.
void releaseDisplayModes() {}

void getDisplayMode(int32_t* width, int32_t* height, int32_t* bitsPerPixel, int32_t* windowed, int32_t index) {
  const DisplayModeEntry* e = theModeTable.entry(index);
  // Each output pointer may be null. An index out of range writes zeros instead of leaving the
  // caller's values as they were.
  if (width) *width = e ? e->width : 0;
  if (height) *height = e ? e->height : 0;
  if (bitsPerPixel) *bitsPerPixel = e ? e->bitsPerPixel : 0;
  if (windowed) *windowed = e ? e->windowed : 0;
}

int32_t getDesktopBitsPerPixel() { return theModeTable.desktopBitsPerPixel(); }

int32_t getRefreshRateCount(int32_t index) {
  const DisplayModeEntry* e = theModeTable.entry(index);
  return e ? e->rateCount : 0;
}

int32_t getRefreshRate(int32_t index, int32_t k) {
  const DisplayModeEntry* e = theModeTable.entry(index);
  // Slots from rateCount up hold no rate of this mode, so k is checked against the count and not
  // the array size.
  if (!e || k < 0 || k >= e->rateCount) return 0;
  return e->rates[k];
}

const DisplayModeInterface theInterface = {
    sizeof(DisplayModeInterface),
    DISPLAY_MODE_OPERATIONS_SIZE,
    "gl_modelist: display modes and refresh rates through XRandR (Pammaro)",
    enumerateDisplayModes,
    releaseDisplayModes,
    getDisplayMode,
    getDesktopBitsPerPixel,
    getRefreshRateCount,
    getRefreshRate,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DisplayModeInterface* QueryInterface(int32_t) {
  return &theInterface;
}
