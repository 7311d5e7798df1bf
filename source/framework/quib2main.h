#pragma once
// eQuib2Gamelet: the framework game application. It parses the framework's options, runs the start sequence
// (loading screen, window title, legal screens, intro movie, first level), starts levels, dispatches the commands
// that menus, scripts and its own per-frame checks post, runs the unattended load test and quit counter, keeps the
// settings of key.ini and answers a small script interface. The title's application class derives from it.
#include <cstdint>
#include <memory>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/app/Application.h"
#include "engine/input/ActionBinding.h"
#include "framework/LevelStart.h"
#include "framework/levelprep/AR.h"
#include "framework/menu/Menu.h"
#include "game/GameApplication.h"
#include "ui/UIManager.h"

class Actor;
class eLoadingScreen;
class eMaterial;
class eMsg;
class eNode;
class eGroup;
class eOrtho2D;

struct eAppMenus;

class eQuib2Gamelet : public eGameApplication, public eMenuListener, public eOverlayOwner {
  E_DECLARE_CLASS(eQuib2Gamelet)
 public:
  // Level numbers: 1-based into the current list; the user level; none.
  static constexpr int FRONT_END_LEVEL = 1;
  static constexpr int USER_LEVEL = 51;
  static constexpr int NO_LEVEL = -1;
  static constexpr int MAX_LEVELS = 50;
  // The unattended modes act on every LOADTEST_FRAMES + 1-th frame.
  static constexpr int UNATTENDED_FRAMES = 10;
  static constexpr int FRAME_RATE = 60;
  static constexpr int PAL_FRAME_RATE = 50;
  static constexpr int LEGAL_SCREEN_SLEEP_MS = 16;
  static constexpr int JUMP_ACTION = 7;
  static constexpr int L1_ACTION = 14;
  static constexpr int START_ACTION = 17;
  static constexpr const char* KEY_INI = "key.ini";
  static constexpr const char* LEVEL_FOLDER = "levels/psp/";
  static constexpr const char* REBUILD_FOLDER = "build/levels/psp/";
  static constexpr int PROXY_CATEGORY = 4;
  static constexpr int DEFAULT_FRAG_LIMIT = 20;
  static constexpr int DEFAULT_TIME_LIMIT = 5;
  static constexpr int DEFAULT_GAME_TYPE = 1;

  // Commands (posted by menus, scripts and the per-frame checks).
  enum Command : int32_t {
    CMD_RESTART = 768,
    CMD_QUICK_SAVE = 770,
    CMD_OPEN_NEXT_LEVEL = 772,
    CMD_RELOAD_LEVEL = 774,
    CMD_NEW_PROFILE = 775,
    CMD_SAVE_SLOT_FIRST = 1024,
    CMD_SAVE_SLOT_LAST = 1029,
    CMD_CONFIG_SAVE_YES = 1443,
    CMD_CONFIG_SAVE_NO = 1444,
    CMD_PAUSE_ROOT = 1793,
    CMD_JOIN_GAME = 4097,
    CMD_HOST_GAME = 4098,
    CMD_DISCONNECT = 4099,
    CMD_NEW_MATCH = 4110,
    CMD_CHANGE_MAP = 4113,
    CMD_KEEP_MAP = 4114,
    CMD_HOST_LEVEL_FIRST = 8192,
    CMD_SINGLE_PLAYER = 12288,
    CMD_MULTIPLAYER = 12289,
    CMD_LEVEL_MENU_FIRST = 20480,
    CMD_USER_LEVEL_MENU = 20531,
    CMD_CHAPTER_FIRST = 21504,
    CMD_CHAPTER_COUNT = 9,
    CMD_LEVEL_CHOSEN_FIRST = 21760,
    CMD_LEAVE_GAME = 22528,
    CMD_PLAY = 22529,
    CMD_EXIT_LEVEL = 22530,
    CMD_CREDITS = 22531,
    CMD_EXIT_TO_OS = 22532,
  };

  eQuib2Gamelet();
  ~eQuib2Gamelet() override;

  int receiveMsg(eMsg* msg) override;
  static int classHandler(eObject* object, eMsg* msg);

  void onKey(int key) override;
  void updateFrame(float dt) override;
  void endFrame() override;
  void step(float dt, float time) override;
  void draw() override;
  bool parseOption(const char* text) override;
  bool start() override;
  void launch() override;
  void loadSceneFile(const char* path) override;
  void shutdown() override;

  // The framework's slots that the title's application replaces.
  virtual void startPlay(bool multiplayer) { (void)multiplayer; }
  virtual eLoadingScreen* createLoadingScreen();
  virtual void onLevelChosen() {}
  virtual void onNewGame() {}
  virtual void onGameReset() {}
  virtual void onProfileSaved();
  virtual void loadMenuResources();
  virtual void unloadMenuResources();
  virtual void handleCommand(int command);
  virtual void setupMenus();
  virtual void buildMultiplayerMenu(eMenuItemGroup* parent);
  // The title's own rows of the main menu, added after the multiplayer entry; none here.
  virtual void showNotice(eMenuItemGroup* mainMenu) { (void)mainMenu; }
  virtual void setMenuFlag(bool shown);
  void clearLevelData() override;
  Actor* getHero() const override { return m_hero; }

  int sendToGameApplication(eMsg* msg) override { return receiveMsg(msg); }
  void setHero(Actor* hero) override { m_hero = hero; }

  // The menu listener: the panel reports opening, closing and commands.
  void onMenuOpened(int flags) override;
  void onMenuClosed(int flags) override;
  void postCommand(int32_t command) override { m_pendingCommand = command; }
  void setMenuBlend(float blend) override;
  // The overlay faders' panels freeze the game like a menu while they show.
  void onOverlayShown(int bit) override { onMenuOpened(bit); }
  void onOverlayHidden(int bit) override { onMenuClosed(bit); }

  void fillMenus();
  void prepareMenus(bool installRoot);
  void createMenus(bool withResources);
  void releaseMenus();
  void setupOptionsCaption();
  void setupOptionsMenu(eMenuItemGroup* parent);
  void handleOptionsCommand(int command);
  void handleKeyPageCommand(int command);
  void setupScreenPage();
  void setupControlsPage();
  eMenuItemGroup* startPage();
  eMenu* menuPanel() const { return m_menuPanel.get(); }
  eAppMenus& menus() { return *m_menus; }
  void startLevel(int level);
  void computeStartLevel();
  eString levelName() const;
  void reloadLevel();
  void activateNextLevel();
  void loadTestStep();
  void quitCounterStep();
  void compileLevelOffline(const char* name);
  void playIntro();
  bool showLegalScreen(eRefPtr<class eBitmap> picture, float fadeIn, float hold, float fadeOut, float skipAfter, bool flag);
  void loadSettings();
  void saveIniFile();
  void saveIniFileIfChanged();
  void markSettingsChanged() { m_settingsChanged = true; }
  // The archive path of a level name: as given when it holds a folder (without "-miscini"), else below
  // LEVEL_FOLDER from its last separator on.
  eString levelArchivePath(const eString& name) const;
  eString heroScriptPath(const char* levelHeroScript) const;
  eHeroOptions heroOptions() const;
  // The level a name from another machine stands for: a level of the current list, or NO_LEVEL; such a name is
  // never used as a path.
  int levelFromNetworkName(const char* name) const;
  void resetMatchSettings();
  // The match settings go into the network manager's server and session information with the level's name.
  void publishMatchSettings(const char* levelName);
  void sendLevelCommand(const char* levelName);
  // The mission-objectives caption of a multiplayer level.
  void setLevelCaption(int level);
  // Per frame and in the level start's begin phase: the cheat flags that open levels or start the load test.
  void checkCheatFlags();
  void openAllLevels();
  // After the network poll: a lost network game ends, and the front end starts.
  void checkNetworkLoss();
  // A client that joined a server plays the server's level: its level number, or NO_LEVEL.
  int fragLimit() const { return m_fragLimit; }
  int timeLimit() const { return m_timeLimit; }
  int gameType() const { return m_gameType; }
  // The level that a level menu's command starts, or NO_LEVEL.
  static int levelOfMenuCommand(int command, int levelCount);
  // The darkness of a legal screen's frame i.
  static float legalScreenDarkness(int i, int fadeIn, int hold, int fadeOut);

  int loadedLevel() const { return m_loadedLevel; }
  int startLevelNumber() const { return m_startLevel; }
  int pendingCommand() const { return m_pendingCommand; }
  int quitCounter() const { return m_quitCounter; }
  bool isLoadTest() const { return m_loadTest; }
  const eString& userLevelName() const { return m_userLevelName; }
  const eArray<eString>& proxyDefinitions() const { return m_proxyDefinitions; }
  const eKeyIniSettings& keySettings() const { return m_keySettings; }
  eKeyIniSettings& keySettings() { return m_keySettings; }
  eLoadingScreen* loadingScreen() const { return m_loadingScreen.get(); }

 protected:
  // The level overlay of each shown view, over the scene and the full-screen effects.
  void drawLevelOverlay();
  void chooseHero();
  void syncCurrentLevel();
  void addCommandLineProxies();
  // Moves the local players' actors into the global environment, so that its lights and fog reach them.
  void returnPlayersToEnvironment();
  void newGame();
  void prepareLevelObserver();
  eGroup* globalEnvironment() const;

  int m_loadedLevel = NO_LEVEL;
  int m_startLevel = NO_LEVEL;
  bool m_showIntro = true;
  bool m_loadTest = false;
  int m_loadTestCounter = 0;
  int m_pendingHostRequest = -1;
  bool m_sameLevelsForMPTest = false;
  int m_quitCounter = -1;
  eString m_userLevelName;
  eString m_scriptsPrefix;
  eString m_heroScriptOverride;
  int m_pendingCommand = 0;
  bool m_changeMap = false;
  bool m_noHero = false;
  bool m_noSecondHero = false;
  bool m_raceLevel = false;
  bool m_dumpActors = false;
  bool m_forceObserver = false;
  bool m_noVisSwitches = false;
  bool m_noForest = false;
  bool m_quickLoadAfterRestart = false;
  bool m_noNetMultiplayerMenu = false;
  bool m_flushWarnings = false;
  bool m_dumpInstanceCounts = false;
  bool m_levelIniForUserLevels = false;
  bool m_fewLevels = false;
  bool m_scaleTextures = false;
  bool m_splitScreenOnly = false;
  bool m_padFreeze = false;
  bool m_multiplayer = false;
  bool m_pendingMPLevelName = false;
  bool m_skipNewGame = false;
  bool m_rebuildLevel = false;
  bool m_noLoadingScreen = false;
  bool m_debugMenuShown = false;
  eAR m_ar;
  eArray<eString> m_proxyDefinitions;
  Actor* m_hero = nullptr;
  eRefPtr<eLoadingScreen> m_loadingScreen;
  eRefPtr<eOrtho2D> m_levelOverlay;
  eRefPtr<eOrtho2D> m_menuOverlay;
  eRefPtr<eMenu> m_menuPanel;
  eRefPtr<eMaterial> m_dimMaterial;
  std::unique_ptr<eAppMenus> m_menus;
  int m_savedMusicState = 0;
  bool m_settingsChanged = false;
  bool m_firstFrameDone = false;
  int m_loadTestFrames = 0;
  int m_quitFrames = 0;
  bool m_reportPending = true;
  int64_t m_reportStart = 0;
  uint8_t m_previousScreenshotByte = 0;
  int m_frameRate = FRAME_RATE;
  int m_fragLimit = DEFAULT_FRAG_LIMIT;
  int m_timeLimit = DEFAULT_TIME_LIMIT;
  int m_gameType = DEFAULT_GAME_TYPE;
  int m_weapons = 0;
  eKeyIniSettings m_keySettings;
};

// The level name that the level tools read, set at each level start.
extern eString currentLevelName;
