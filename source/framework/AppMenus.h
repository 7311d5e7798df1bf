#pragma once
// The pages that the framework game application owns and wires together: the main menu with its title and
// continue rows, the pause page, the confirmation pages, the nick entry, the no-pad notice, the save panels, the
// multiplayer pages, the options entry with its page, the debug menu and the boot menu.
#include "framework/ConfirmationPage.h"
#include "framework/DebugMenu.h"
#include "framework/MultiplayerMenus.h"
#include "framework/menu/BootMenu.h"
#include "framework/menu/ConfigMenu.h"
#include "framework/menu/MenuItem.h"
#include "framework/menu/NickMenu.h"
#include "framework/menu/SavePanel.h"
#include "framework/menu/ValueItems.h"
#include "engine/input/ActionBinding.h"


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
  // Shown in a network game only.
  eMenuItem autoSwitchRow;
  eAutoSwitchWeapon autoSwitch;
  eSubtitlesOnOff subtitles{&subtitlesSetting};
  // The screen-position page: the stick moves the picture; apply keeps the offset, back restores it.
  eMenuItem screenRow;
  eSCMenu screenPage;
  eMenuItem screenApply;
  // The pad configuration page: one binding row per action the key menu offers, then apply and cancel.
  eMenuItem controlsRow;
  eConfigMenuGroup controlsPage;
  eMenuItem bindingRows[KEY_MENU_ACTION_COUNT];
  eKeyConfigMenuGroup bindings[KEY_MENU_ACTION_COUNT];
  eMenuItem controlsApply;
  eMenuItem controlsCancel;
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
  // The version page: three version lines and a notice, none selectable, then the way back; the debug page's
  // version row opens it.
  static constexpr int VERSION_ROWS = 3;
  eMenuItemGroup versionPage;
  eMenuItem versionRows[VERSION_ROWS];
  eMenuItem noticeRow;
  eMenuItem versionBack;
  eMenuItem versionRow;
  eMenuItem nickRow;
  eNickMenuGroup nickGroup;
  eNoPadMenu noPadMenu;
  eSavePanelSet savePanels;
  eMultiplayerMenuSet multiplayer;
  eOptionsMenu options;
  eDebugMenu debugMenu;
  eBootMenu bootMenu;
};
