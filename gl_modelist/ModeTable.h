#pragma once
// The display-mode table: full-screen modes as the system reports them, then the window sizes that fit.

#include <cstdint>

namespace gl_modelist {

constexpr int32_t MAX_DISPLAY_MODES = 256;
constexpr int32_t MAX_REFRESH_RATES = 64;

struct DisplayModeEntry {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  uint8_t windowed;
  int32_t rateCount;
  int16_t rates[MAX_REFRESH_RATES];
};

struct DisplaySetting {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t frequency = 0;
};

// What the system reports: its display settings by number, and the current one.
class DisplaySettingsSource {
public:
  virtual ~DisplaySettingsSource() = default;
  virtual bool setting(int32_t n, DisplaySetting& out) = 0;
  virtual bool current(DisplaySetting& out) = 0;
};

class ModeTable {
public:
  int32_t enumerate(DisplaySettingsSource& source);
  int32_t count() const { return count_; }
  int32_t desktopBitsPerPixel() const { return desktopBitsPerPixel_; }
  // Null when the index is out of range.
  const DisplayModeEntry* entry(int32_t index) const;

private:
  void addRate(DisplayModeEntry& entry, int32_t frequency);
  DisplayModeEntry* append(int32_t width, int32_t height, int32_t bitsPerPixel, bool windowed);

  DisplayModeEntry entries_[MAX_DISPLAY_MODES] = {};
  int32_t count_ = 0;
  int32_t desktopBitsPerPixel_ = 0;
};

}  // namespace gl_modelist
