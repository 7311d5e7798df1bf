#pragma once
// eDebugMenu: the developer pages: level jumps, restart and reload, cheat toggles and the plot pages, the codes
// their rows send, the viewer kept across a reload, and two overlays: the hero's position and the notice shown
// while the settings are saved.
#include <cstdint>

#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "framework/menu/ValueItems.h"

class Actor;
class eDrawContext;
class eObserver;

class eDebugMenu {
 public:
  static constexpr int MAX_LEVELS = 50;
  static constexpr int PLOT_PAGES = 13;
  static constexpr int SAVING_NOTICE_FRAMES = 60;
  enum Code : int32_t {
    CODE_RESTART = 768, CODE_QUICK_SAVE = 770, CODE_NEXT_LEVEL = 772, CODE_RELOAD = 774, CODE_USER_LEVEL = 51,
    CODE_PLOTS_SMALL = 2304, CODE_PLOTS_LARGE = 2305, CODE_PLOTS_OFF = 2306, CODE_PLOT_PAGE = 2320,
    CODE_LEVEL = 20480, CODE_UNLOCK_ALL = 61440, CODE_PLOTS = -1
  };
  static const char* const PLOT_PAGE_NAMES[PLOT_PAGES];

  eDebugMenu();
  // Fills the pages for the current level list; fatal beyond MAX_LEVELS levels.
  void build(bool userLevel, const eString& userLevelName);
  // The plot and unlock codes; answers whether the code was one of them.
  bool onCommand(int32_t code);
  void refreshToggles();
  void keepViewer(const eObserver* viewer);
  void restoreViewer(eObserver* viewer);
  void drawHeroPosition(eDrawContext& ctx, Actor* hero, const eString& levelName);
  // The text the hero's position overlay shows.
  static eString heroPositionText(const Actor* hero, const eString& levelName);

  void startSavingNotice();
  bool isSavingNoticeShown() const { return m_savingNotice > 0; }
  void drawSavingNotice(eDrawContext& ctx);

  eMenuItem rootRow;
  eMenuItemGroup debugGroup;
  eMenuItem restartRow, reloadRow, nextLevelRow, chooseLevelRow, unlockRow;
  eMenuItem plotsRow;
  eMenuItemGroup plotsGroup;
  eMenuItem plotsTitle, plotsLarge, plotsSmall, plotsOff;
  eMenuItem plotPages[PLOT_PAGES];
  eMenuItemGroup levelGroup;
  eMenuItem levelTitle, userLevelRow;
  eMenuItem levelRows[MAX_LEVELS];
  eMenuItem quickSaveRow;
  eMenuItem heroPosRow, immortalityRow, easyKillingRow;
  eCheatCodeEnabled heroPosToggle, immortalityToggle, easyKillingToggle;

  bool isViewerKept() const { return m_viewerKept != 0; }

 private:
  uint8_t m_viewerKept = 0;
  ePoint3 m_viewerPosition{0, 0, 0};
  ePoint3 m_viewerLook{0, 1, 0};
  int32_t m_savingNotice = 0;
};

// "-dic": the live instances of the classes that count theirs, and the graphics library's textures and lists.
void dumpInstanceCounts();

// The Display Options tool window: one row per display category of the renderer's mask, ticked while it is shown.
// At most one is open; opening it again while it is open does nothing.
void showDisplayOptions();
// What Escape, "Close" and the window's close box do; Escape in the game's window does it too.
void closeDisplayOptions();
// The window's clicks and timers, once per frame of the game.
void pumpDisplayOptions();
