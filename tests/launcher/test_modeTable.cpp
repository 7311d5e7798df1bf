/*
 * Feeds ModeTable from a fake settings source and checks the list it builds: full-screen modes
 * merged from the source's settings first, then the window sizes that fit the desktop. The fake's
 * fields are changed between enumerations to reach the limits and the case without a current
 * setting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ModeTable.h"

using gl_modelist::DisplaySetting;
using gl_modelist::MAX_DISPLAY_MODES;
using gl_modelist::MAX_REFRESH_RATES;
using gl_modelist::ModeTable;

namespace {

class FakeSettings : public gl_modelist::DisplaySettingsSource {
public:
  std::vector<DisplaySetting> settings;
  bool hasCurrent = true;
  DisplaySetting desktop{1024, 768, 32, 75};

  bool setting(int32_t n, DisplaySetting& out) override {
    if (n < 0 || n >= static_cast<int32_t>(settings.size())) return false;
    out = settings[static_cast<size_t>(n)];
    return true;
  }
  // Fills out even when it answers false, so a table that ignored the result would report the
  // desktop's 32 bits and not 16.
  bool current(DisplaySetting& out) override {
    out = desktop;
    return hasCurrent;
  }
};

// The index must be valid, because entry gives null outside the list.
std::vector<int16_t> ratesOf(const ModeTable& table, int32_t index) {
  const auto* e = table.entry(index);
  return std::vector<int16_t>(e->rates, e->rates + e->rateCount);
}

}  // namespace

TEST(ModeTable, MergesRatesOfEqualModesAndSkipsOtherDepths) {
  FakeSettings source;
  // The 32-bit 800 x 600 settings merge into one mode and keep the repeated 60; depths 8 and 24
  // are dropped. That leaves three modes, plus eight window sizes.
  source.settings = {{800, 600, 32, 60}, {800, 600, 8, 60}, {800, 600, 24, 60}, {1024, 768, 16, 60},
                     {800, 600, 32, 75}, {800, 600, 32, 60}, {320, 200, 32, 70000}};
  ModeTable table;
  EXPECT_EQ(table.desktopBitsPerPixel(), 0);
  ASSERT_EQ(table.enumerate(source), 3 + 8);
  EXPECT_EQ(ratesOf(table, 0), (std::vector<int16_t>{60, 75, 60}));
  EXPECT_EQ(table.entry(1)->bitsPerPixel, 16);
  // Rates are stored in 16 bits, so 70000 becomes 70000 - 65536 = 4464.
  EXPECT_EQ(ratesOf(table, 2), std::vector<int16_t>{static_cast<int16_t>(70000)});
  EXPECT_EQ(table.entry(11), nullptr);
  EXPECT_EQ(table.entry(-1), nullptr);
}

TEST(ModeTable, ListsTheWindowSizesThatFitTheDesktop) {
  FakeSettings source;
  ModeTable table;
  ASSERT_EQ(table.enumerate(source), 8);
  const int32_t sizes[8][2] = {{320, 200}, {320, 240}, {400, 300}, {512, 384},
                               {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
  for (int32_t i = 0; i < 8; ++i) {
    const auto* e = table.entry(i);
    EXPECT_EQ(e->width, sizes[i][0]);
    EXPECT_EQ(e->height, sizes[i][1]);
    EXPECT_EQ(e->bitsPerPixel, 32);
    EXPECT_EQ(e->windowed, 1);
    EXPECT_EQ(ratesOf(table, i), std::vector<int16_t>{75});
  }
  ASSERT_EQ(table.enumerate(source), 8);

  source.hasCurrent = false;
  EXPECT_EQ(table.enumerate(source), 0);
  EXPECT_EQ(table.desktopBitsPerPixel(), 16);
}

TEST(ModeTable, KeepsAtMostItsLimitsOfModesAndRates) {
  FakeSettings source;
  for (int32_t r = 0; r < MAX_REFRESH_RATES + 5; ++r) source.settings.push_back({640, 480, 32, 50 + r});
  // These widths start at 641 and overfill the table. The later rate 85 for 641 must still be
  // merged into entry 1, though no new mode fits.
  for (int32_t w = 1; w < MAX_DISPLAY_MODES + 10; ++w) source.settings.push_back({640 + w, 480, 32, 60});
  source.settings.push_back({641, 480, 32, 85});
  ModeTable table;
  ASSERT_EQ(table.enumerate(source), MAX_DISPLAY_MODES);
  EXPECT_EQ(table.entry(0)->rateCount, MAX_REFRESH_RATES);
  EXPECT_EQ(table.entry(0)->rates[MAX_REFRESH_RATES - 1], 50 + MAX_REFRESH_RATES - 1);
  EXPECT_EQ(ratesOf(table, 1), (std::vector<int16_t>{60, 85}));
  EXPECT_EQ(table.entry(MAX_DISPLAY_MODES - 1)->windowed, 0);
}
