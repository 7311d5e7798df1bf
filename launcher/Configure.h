#pragma once
// The configuration window's logic: the mode table from the display-mode library, the mode and
// refresh-rate lists, the quality switches, the language, and the argument files user.ini and lang.ini.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ModeLibrary.h"

namespace launcher {

class Launcher;
class MainMenu;

constexpr int32_t MAX_MODES = 256;
constexpr int32_t MAX_RATES = 64;
constexpr int32_t LANGUAGE_ITEM_COUNT = 6;
// The language list, in its order, with the codes of its items.
extern const std::array<const char*, LANGUAGE_ITEM_COUNT> LANGUAGE_ITEMS;
extern const std::array<const char*, LANGUAGE_ITEM_COUNT> LANGUAGE_ITEM_CODES;

struct ConfigureTexts {
  std::string caption = "Configuration";
  std::string videoMode, refreshRate, windowed, shadows, hqt, hqae, hgd, language, quit;
};

// The value of the first line holding key (lower case) in an argument file: the trimmed text after
// its first "=", or the whole trimmed line; empty when no line holds it or the file is missing.
std::string readUserIniValue(std::string_view key, const std::string& file);
std::string formatModeItem(const ModeEntry& mode);
std::string formatRateItem(int32_t rate);

class Configure {
public:
  Configure(Launcher& launcher, MainMenu* mainMenu);

  // The five check boxes.
  bool windowedBox = false;
  bool shadowsBox = true;
  bool hqtBox = true;
  bool hqaeBox = true;
  bool hgdBox = true;

  const ConfigureTexts& texts() const { return texts_; }
  const std::vector<std::string>& modeItems() const { return modeItems_; }
  int modeItem() const { return modeItem_; }
  const std::vector<std::string>& rateItems() const { return rateItems_; }
  int rateItem() const { return rateItem_; }
  bool refreshEnabled() const { return refreshEnabled_; }
  int languageItem() const { return languageItem_; }

  // Window events.
  void formCreate();
  void formDestroy() { modes_.reset(); }
  void formActivate() { translateTexts(); }
  void modesChange(int item);
  void modesDropDown() { updateModesCB(); }
  void refreshChange(int item);
  void windowedClick();
  void quitClick() { saveConfig(false); }

  void loadConfig();
  // Writes both argument files into the writable root; nothing while the game is not installed
  // or when the mode to write has a zero size or depth.
  void saveConfig(bool defaultHeader);
  void updateModesCB();
  bool loadModeLibrary();
  bool loadModes(std::unique_ptr<DisplayModes> modes);
  void translateTexts();
  void changeLanguage(std::string_view code);

  std::string userIniText(bool defaultHeader) const;
  std::string langIniText(bool defaultHeader) const;

  int32_t selectedMode() const { return selectedMode_; }
  int32_t rate() const { return rate_; }

private:
  void updateRefreshCB();
  void readSelection();
  const ModeEntry* selectedEntry() const;

  Launcher& launcher_;
  MainMenu* mainMenu_;
  ConfigureTexts texts_;
  std::unique_ptr<DisplayModes> modes_;
  std::vector<ModeEntry> modeTable_;
  int32_t desktopBitsPerPixel_ = 0;

  std::vector<std::string> modeItems_;
  std::vector<int32_t> modeOfItem_;
  int modeItem_ = -1;
  std::vector<std::string> rateItems_;
  std::vector<int32_t> rateOfItem_;
  int rateItem_ = -1;
  bool refreshEnabled_ = true;
  int languageItem_ = -1;

  int32_t selectedMode_ = 0;
  int32_t refreshCount_ = 0;
  int32_t savedWidth_ = 0, savedHeight_ = 0, savedBitsPerPixel_ = 0, rate_ = 0;
  bool windowed_ = false, shadows_ = true, hqt_ = true, hqae_ = true, hgd_ = true;
};

}  // namespace launcher
