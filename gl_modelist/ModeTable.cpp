/*
 * Builds the mode table in two passes over a settings source: first the full-screen modes of 16 or
 * 32 bits per pixel, merging settings that differ only in frequency into one entry, then the
 * window sizes that fit the desktop. Entries sit in a fixed array that the next enumeration
 * overwrites, so an index or entry pointer holds only until then.
 */
#include "ModeTable.h"

namespace gl_modelist {

namespace {

struct WindowSize {
  int32_t width;
  int32_t height;
};

constexpr WindowSize WINDOW_SIZES[] = {
    {320, 200},  {320, 240},  {400, 300},  {512, 384},  {640, 400},
    {640, 480},  {800, 600},  {1024, 768}, {1152, 864}, {1280, 768},
    {1280, 960}, {1280, 1024}, {1600, 900}, {1600, 1024}, {1600, 1200},
};

// Depth reported when the current settings can't be read.
constexpr int32_t FALLBACK_DESKTOP_DEPTH = 16;

}  // namespace

const DisplayModeEntry* ModeTable::entry(int32_t index) const {
  if (index < 0 || index >= count_) return nullptr;
  return &entries_[index];
}

void ModeTable::addRate(DisplayModeEntry& entry, int32_t frequency) {
  if (entry.rateCount >= MAX_REFRESH_RATES) return;
  entry.rates[entry.rateCount++] = static_cast<int16_t>(frequency);
}

DisplayModeEntry* ModeTable::append(int32_t width, int32_t height, int32_t bitsPerPixel, bool windowed) {
  if (count_ >= MAX_DISPLAY_MODES) return nullptr;
  DisplayModeEntry& e = entries_[count_++];
  // The slot may still hold an entry from an earlier enumeration, so its rate count must go back
  // to 0 before rates are added.
  e = DisplayModeEntry{};
  e.width = width;
  e.height = height;
  e.bitsPerPixel = bitsPerPixel;
  e.windowed = windowed ? 1 : 0;
  return &e;
}

int32_t ModeTable::enumerate(DisplaySettingsSource& source) {
  count_ = 0;
  DisplaySetting s;
  for (int32_t n = 0; source.setting(n, s); ++n) {
    if (s.bitsPerPixel != 16 && s.bitsPerPixel != 32) continue;
    DisplayModeEntry* found = nullptr;
    for (int32_t i = 0; i < count_ && !found; ++i) {
      DisplayModeEntry& e = entries_[i];
      if (e.width == s.width && e.height == s.height && e.bitsPerPixel == s.bitsPerPixel) found = &e;
    }
    if (!found) found = append(s.width, s.height, s.bitsPerPixel, false);
    // With the table full, the loop still goes on, since later settings can add rates to modes
    // already listed.
    if (found) addRate(*found, s.frequency);
  }

  DisplaySetting desktop;
  if (!source.current(desktop)) {
    desktopBitsPerPixel_ = FALLBACK_DESKTOP_DEPTH;
    return count_;
  }
  desktopBitsPerPixel_ = desktop.bitsPerPixel;
  for (const WindowSize& size : WINDOW_SIZES) {
    // On a 1280x800 desktop, 1280x768 passes but 1280x960 is skipped for its height.
    if (size.width > desktop.width || size.height > desktop.height) continue;
    DisplayModeEntry* e = append(size.width, size.height, desktop.bitsPerPixel, true);
    if (!e) break;
    addRate(*e, desktop.frequency);
  }
  return count_;
}

}  // namespace gl_modelist
