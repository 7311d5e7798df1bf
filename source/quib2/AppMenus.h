#pragma once
// The pages that the framework game application owns and wires together: the main menu with its title and
// continue rows, the pause page, the confirmation pages, and the options entry with its page.
#include "quib2/menu/BootMenu.h"
#include "quib2/menu/ConfigMenu.h"
#include "quib2/menu/MenuItem.h"
#include "quib2/menu/ValueItems.h"

// A caption row that opens a question page with a yes row (sending the command) and a no row (going back, focused).
struct eConfirmationPage {
  static constexpr float YES_SPACING = 40;
  static constexpr float PAGE_X = 100;
  static constexpr float PAGE_Y = 140;
  void setup(const char* captionTag, const char* questionTag, int32_t command);
  eMenuItem caption;
  eMenuItemGroup page;
  eMenuItem yes;
  eMenuItem no;
};

// The subtitles setting, on at start.
inline uint8_t subtitlesSetting = 1;

// The options entry, its page and the settings rows that the option commands keep in step.
struct eOptionsMenu {
  eMenuItem entry;
  eConfigMenu page;
  eMenuItem title;
  eMenuItem soundRow;
  eSoundVolumeCounter soundVolume;
  eMenuItem musicRow;
  eMusicVolumeCounter musicVolume;
  eMenuItem soundModeRow;
  eSoundModeMenuItem soundMode;
  eInvXAxis invertX;
  eInvYAxis invertY;
  eMenuItem cameraRow;
  eCameraControlState cameraControl;
  eMenuItem defaults;
  eMenuItem cancel;
  eMenuItem apply;
  eMenuItemGroup saveQuestion;
  eMenuItem saveYes;
  eMenuItem saveNo;
  eMenuItem vibrationRow;
  eVibrationOnOff vibration;
  eAutoSwitchWeapon autoSwitch;
  eSubtitlesOnOff subtitles{&subtitlesSetting};
};

struct eAppMenus {
  eMainMenu mainMenu;
  eMenuItem title;
  eMenuItem continueA;
  eMenuItem continueB;
  eMenuItem newGame;
  eMenuItemGroup pausePage;
  eMenuItem pauseTitle;
  eMenuItem play;
  eMenuItem credits;
  eConfirmationPage leavePage;
  eConfirmationPage exitPage;
  eConfirmationPage restartPage;
  eConfirmationPage exitLevelPage;
  eOptionsMenu options;
};
