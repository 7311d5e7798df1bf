/*
 * Runs the game from start-up to shutdown and takes it from level to level. start() prepares
 * session, settings and menus, and the first updateFrame() plays the intro and loads the first
 * level. Later requests wait as a number in m_pendingCommand until endFrame() hands it to
 * handleCommand(), after the frame's own work, since most of them replace the level. startLevel()
 * clears the old level, loads the next through eQuib2Level with callbacks and opens the menus
 * again. Level numbers count from 1 here, while the session's list counts from 0.
 */
#include "framework/quib2main.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>

#include "camera/GameCamera.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "core/text/MiscIni.h"
#include "effects/FSSprite.h"
#include "engine/app/GlutDriver.h"
#include "engine/app/builtInFonts.h"
#include "engine/gadgets/dumpActorList.h"
#include "engine/gadgets/MeshInstance.h"
#include "engine/scene/Trash.h"
#include "engine/script/vm/DumpMgr.h"
#include "engine/sound/Sample.h"
#include "engine/app/theLang.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/LevelChanger.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/Pad.h"
#include "engine/levelcompile/arCompileScene.h"
#include "engine/levelcompile/drawSceneView.h"
#include "engine/levelcompile/levelPasses.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/movie/CinemaMode.h"
#include "engine/movie/MovieList.h"
#include "engine/movie/mpegPlayback.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho2D.h"
#include "engine/render/capture.h"
#include "engine/render/fullScreenEffects.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/SpatialEmiters.h"
#include "engine/input/Vibrate.h"
#include "session/Autosaver.h"
#include "session/LevelList.h"
#include "ui/Cursor.h"
#include "engine/sound/musicManager.h"
#include "framework/AppMenus.h"
#include "framework/GameSession.h"
#include "framework/LevelStart.h"
#include "framework/LoadingScreen.h"
#include "framework/levelprep/DumperHistory.h"
#include "framework/levelprep/SceneViewer.h"
#include "framework/menu/CheatCode.h"
#include "framework/menu/Menu.h"
#include "framework/menu/MemoryCard.h"
#include "framework/menu/MenuState.h"
#include "hero/HeroParent.h"
#include "net/NetMgr.h"
#include "net/matchHooks.h"
#include "net/splitscreen/theMPGame.h"
#include "port/dirs/Dirs.h"
#include "ui/TextWriterEx.h"
#include "ui/UIButton.h"

E_IMPLEMENT_TABLE_CLASS(eQuib2Gamelet, eQuib2Gamelet, &eQuib2Gamelet::classHandler)

eString currentLevelName;

namespace {
constexpr int HASH_RULE_WIDTH = 79;
// The network name of a player whose key.ini names none.
constexpr const char* DEFAULT_NICK = "player";
constexpr int LOADTEST_RULE_WIDTH = 67;
constexpr int REBUILD_RULE_WIDTH = 76;
constexpr const char* QUIT_RULE = " ------------------------------------------------------------------ ";
constexpr float REST_FLOAT_27 = 999.0f;
// Cells of the session's persistent floats are addressed by number alone, so two uses of one
// number would overwrite each other.
constexpr int PERSISTENT_PLAYER_CHOICE = 5;
constexpr int PERSISTENT_LEVEL_PARAM = 31;
constexpr int PERSISTENT_RELOAD = 2;
constexpr int PERSISTENT_RESTART = 27;
// The static node by which scripts reach the current hero. The demo has no hero class of its own for it
// ("characters/quib/scripts/Hero"): the node is an Actor, so that no class is compiled before a level's scene.
constexpr const char* HERO_STATIC_NODE = "a_leader";
// A plain pointer whose address the constructor registers with the static pool. It keeps no node
// alive, so chooseHero() refreshes it and clearLevelData() sets it to null.
eNode* s_leaderNode = nullptr;  // the current hero
constexpr const char* TITLE = "Pammaro (demo)";
constexpr const char16_t* FRENCH_TITLE = u"sorvanne (d\u00e9mo)";
constexpr int SCRIPTS_PREFIX_OPTION_LENGTH = 5;
constexpr float TITLE_ROW_SCALE = 1.5f;
constexpr float MENU_ROW_SPACING = 64;
constexpr float DISABLED_ROW_COLOUR = 0.5f;
constexpr const char* COMPILE_TAG = "[quib]";
constexpr int KEY_SCENE_VIEWER = eApplication::SPECIAL_KEY_BASE + 9;   // F9
constexpr int KEY_DUMPER_DIALOG = eApplication::SPECIAL_KEY_BASE + 10;  // F10
constexpr int KEY_DISPLAY_OPTIONS = eApplication::SPECIAL_KEY_BASE + 11;  // F11
constexpr int KEY_ESCAPE = 27;

int64_t microseconds() { return getTimeMicroseconds(); }

bool isFrench() { return theLang.language().equals("fr"); }

eQuib2Gamelet* self(eObject* o) { return static_cast<eQuib2Gamelet*>(o); }

// The listener hears from the hero: in a game of several players or over the network, the hero of this machine's
// player; otherwise the application's.
eTransform* listenerHero() {
  eMPGame& players = theMPGame();
  if (players.localPlayerCount() > 1 || theNetMgr().isSessionOn()) {
    const int slot = theNetMgr().localIndex();
    // The network index may lie outside the local slots, so it is checked before the slot is read.
    // Null is a valid result and means that there is no hero to listen from.
    eNode* hero = slot >= 0 && slot < eMPGame::MAX_LOCAL_PLAYERS ? *players.heroNodeSlot(slot) : nullptr;
    return hero && hero->isKindOf<eTransform>() ? static_cast<eTransform*>(hero) : nullptr;
  }
  return theApplication ? theApplication->getHero() : nullptr;
}

// The actor a player's actor carries (its hero parent's child), which moves with it.
eNode* heroParentNode(Actor* actor) {
  auto* parent = static_cast<eHeroParent*>(actor->findGadget(eHeroParent::staticTypeInfo()));
  // A hero parent whose child is the actor itself counts as carrying nothing, which keeps callers
  // from moving the same node twice.
  return parent && parent->child != actor ? parent->child : nullptr;
}

// Takes an int or a float message; a float loses its fraction, so 3.9 gives 3 and -1.5 gives -1.
// The ok flag tells a real 0 from a message without a number.
int intPayload(eMsg* msg, bool* ok) {
  if (auto* i = dynamic_cast<eIntMsg*>(msg)) {
    *ok = true;
    return i->value;
  }
  if (auto* f = dynamic_cast<eFloatMsg*>(msg)) {
    *ok = true;
    return int(f->value);
  }
  *ok = false;
  return 0;
}
}  // namespace

// Installs this object and several functions in global services. The destructor takes the gadget
// host, refreshSaveSettings and the listener's hero out again, so a hook added here that needs the
// application must be removed there as well.
eQuib2Gamelet::eQuib2Gamelet() : m_menus(std::make_unique<eAppMenus>()), m_reportStart(microseconds()) {
  m_menus->title.scale = TITLE_ROW_SCALE;
  m_menus->title.enabled = 0;
  m_menus->mainMenu.addItem(&m_menus->title);
  eLogf_SetThrowExceptions(false);
  setGadgetHost(this);
  m_ar.setApplication(this);
  loadAndApplyDumperHistories();
  // The level is a list index counted from 0. One past the end of the list counts as closed, and
  // the comparison comes first so that isLevelOpen() is not asked about it.
  eLevelChanger::nextLevelAccessible = [](int level) {
    eGameSession& game = theGameSession();
    return level < game.levelCount() && game.isLevelOpen(level);
  };
  eLevelChanger::setMultiplayerList = [](bool on) { theGameSession().setMPMode(on); };
  eFS::enableStreams();
  // A static inside the function registers the node once per process, even if the constructor runs
  // again. The comma expression only gives the variable its value.
  static const bool s_leaderRegistered =
      (theStaticPool.registerNode(HERO_STATIC_NODE, Actor::staticTypeInfo(), &s_leaderNode, nullptr), true);
  (void)s_leaderRegistered;
  theMPGame().registerHeroSymbols(nullptr);
  // Collects the live values into theSaveSettings when called, so the code that changes them need
  // not keep a second copy up to date.
  refreshSaveSettings = [] {
    theSaveSettings.titleSwitch = eVibrate::vibrationEnabled ? 1 : 0;
    theSaveSettings.panelSettings[0] = theMenuState.screenOffsetX;
    theSaveSettings.panelSettings[1] = theMenuState.screenOffsetY;
    theSaveSettings.profileSlot = theMenuState.currentProfileSlot;
  };
  theSoundListener.hero = [] { return listenerHero(); };
  drawCursorsAfterScene(false);
}

eQuib2Gamelet::~eQuib2Gamelet() {
  // Another object may have become the host in the meantime, and its registration has to stay.
  if (&theGadgetHost() == this) setGadgetHost(nullptr);
  refreshSaveSettings = nullptr;
  theSoundListener.hero = nullptr;
  eOverlayFaders& faders = theOverlayFaders();
  // startLevel() gives the faders a page that lives inside m_menus, so they must let go of it
  // before the members are destroyed.
  faders.setOverlay(0, nullptr);
  faders.setDimMaterial(nullptr);
  faders.setOwner(nullptr);
  clearMovieList();
  saveIniFileIfChanged();
  clearLevelData();
  m_loadingScreen = nullptr;
}

// ---------------------------------------------------------------------------------------------- options

bool eQuib2Gamelet::parseOption(const char* text) {
  // The base class and the session see each option first, then come the switches here, then the
  // test options; the first to know an option uses it up. What remains without a leading dash is
  // taken as a definition, a class or a level.
  if (eGameApplication::parseOption(text)) return true;
  if (theGameSession().parseOption(text)) return true;
  const eString option(text);
  auto is = [&](const char* o) { return option.equals(o); };
  // Accepted without any effect, so a command line that carries them still parses.
  if (is("-fluffy") || is("-nomagic") || is("-build") || is("-rt")) return true;
  // The assignment is also the return value: the switch is set and the option reported as known in
  // one step.
  if (is("-nofrst")) return m_noForest = true;
  if (is("-nocharactersel")) {
    lobbyScreensEnabled = false;
    return true;
  }
  if (is("-lqt")) return m_scaleTextures = true;
  if (is("-ss")) return m_padFreeze = true;
  if (is("-ms")) return m_dumpActors = true;
  if (is("-fc")) return m_forceObserver = true;
  if (is("-automatic")) {
    eLogf_SetWarningsFatal();
    eLogf_SetNoMessageBox();
    return true;
  }
  if (is("-loadtest")) return m_loadTest = true;
  if (is("-quit")) {
    m_quitCounter = 1;
    return true;
  }
  if (option.startsWith("-quit=")) {
    m_quitCounter = atoi(text + 6);
    printf("_quitCounter: %i\n", m_quitCounter);
    return true;
  }
  if (is("-nohero")) return m_noHero = true;
  if (is("-notrackers")) return m_noSecondHero = true;
  if (is("-novs")) return m_noVisSwitches = true;
  if (is("-ql")) return m_quickLoadAfterRestart = true;
  // One character between "-l" and "dd" becomes the prefix, so "-ladd" gives "a". The length test
  // keeps the shorter "-ldd" out, which is handled below and empties the prefix.
  if (option.length() == SCRIPTS_PREFIX_OPTION_LENGTH && option.startsWith("-l") && strcmp(text + 3, "dd") == 0) {
    m_scriptsPrefix = eString(text + 2, 1);
    return true;
  }
  if (option.startsWith("-ldd=")) {
    m_heroScriptOverride = eString(text + 5);
    return true;
  }
  if (is("-ldd")) {
    m_scriptsPrefix = eString();
    return true;
  }
  if (is("-nols")) return m_noLoadingScreen = true;
  if (is("-wx")) return m_flushWarnings = true;
  if (is("-dic")) return m_dumpInstanceCounts = true;
  if (is("-miscini")) return m_levelIniForUserLevels = true;
  if (is("-usesplitscreenonly")) return m_splitScreenOnly = true;
  if (is("-nospvsmp")) return m_sameLevelsForMPTest = true;
  if (is("-stream")) {
    eFS::enableStreams();
    return true;
  }
  if (is("-nonetmultiplayermenu")) return m_noNetMultiplayerMenu = true;
  if (is("-skipnewgame")) return m_skipNewGame = true;
  if (is("-rebuildlevel")) return m_rebuildLevel = true;
  if (is("-debugmenu")) return m_debugMenuShown = true;
  if (option.startsWith("-fl=")) {
    m_fragLimit = atoi(text + 4);
    printf("Frag limit: %i\n", m_fragLimit);
    return true;
  }
  if (option.startsWith("-tl=")) {
    m_timeLimit = atoi(text + 4);
    printf("Time limit: %i minute(s)\n", m_timeLimit);
    return true;
  }
  if (option.startsWith("-gtd")) {
    m_gameType = DEFAULT_GAME_TYPE;
    return true;
  }
  if (m_ar.parseOption(option)) return true;
  // An unknown option has to be refused here, or the code below would take it for the name of a
  // level.
  if (text[0] == '-') return false;
  // The extension is looked for anywhere in the text, not only at its end, because a position may
  // follow it, as in "box.def@1,2,0,90"; addCommandLineProxies() takes that apart.
  if (option.length() > 4 && strstr(text, ".def")) {
    m_proxyDefinitions.append(option);
    return true;
  }
  // The name of a known class needs no file: a definition of an actor carrying that gadget is
  // written on the spot.
  if (eTypeInfo::findByName(text)) {
    m_proxyDefinitions.append(eString::format("?actor %s\n{\n    gadget %s\n}", text, text));
    return true;
  }
  const char* name = text;
  // The folder is dropped in either spelling and in any case, so "Levels\\abc" and "abc" name the
  // same level. If several names are given, the last one counts.
  if (strncasecmp(name, "levels/", 7) == 0 || strncasecmp(name, "levels\\", 7) == 0) name += 7;
  m_userLevelName = eString(name);
  return true;
}

// ---------------------------------------------------------------------------------------------- script interface

int eQuib2Gamelet::receiveMsg(eMsg* msg) { return classHandler(this, msg); }

// Handles the messages scripts send to the application; 0 means handled, and what is not known
// goes to the default handler. Changes of level are only queued or posted here, since the sender
// may belong to the level that would be cleared.
int eQuib2Gamelet::classHandler(eObject* object, eMsg* msg) {
  if (!object || !msg) return defaultClassHandler(object, msg);
  eQuib2Gamelet* app = self(object);
  bool ok = false;
  // Swallowed on purpose, so that they do not reach the default handler.
  if (msg->is("enableBackToHubInMenu") || msg->is("enableSteering") || msg->is("disableSteering") ||
      msg->is("setTimeout") || msg->is("resetTimeout"))
    return 0;
  if (msg->is("setBackToHubItem")) {
    intPayload(msg, &ok);
    return ok ? 0 : defaultClassHandler(object, msg);
  }
  if (msg->is("setMenuRestartVisible")) {
    const int shown = intPayload(msg, &ok);
    if (ok) app->m_menus->restartPage.caption.visible = shown != 0;
    return 0;
  }
  if (msg->is("getCurrentLevel")) {
    // The message serves as the reply: the number is written back into it for the sender to read.
    if (auto* i = dynamic_cast<eIntMsg*>(msg)) i->value = app->m_loadedLevel;
    return 0;
  }
  if (msg->is("loadLevel")) {
    const int level = intPayload(msg, &ok);
    theOverlayFaders().hideAll();
    app->postCommand(ok ? level : -1);
    return 0;
  }
  if (msg->is("setUserLevelName")) {
    if (auto* s = dynamic_cast<eStringMsg*>(msg)) {
      app->m_userLevelName = s->value;
      app->computeStartLevel();
      printf("setUserLevelName: %s\n", app->m_userLevelName.c_str());
    }
    return 0;
  }
  if (msg->is("activateNextLevel")) {
    app->activateNextLevel();
    return 0;
  }
  if (msg->is("activateLevelByIdx")) {
    auto* i = dynamic_cast<eIntMsg*>(msg);
    if (!i) eFatal("activateLevelByIdx requires int msg !");
    const int idx = i->value;
    printf("activateLevelByIdx(): idx = %i [1_based]\n", idx);
    eGameSession& game = theGameSession();
    // The entry opened is the one at idx + 1, counted from 0: 4 opens entry 5, and -1 opens entry
    // 0. Anything outside the list is ignored.
    if (idx + 1 >= 0 && idx + 1 < game.levelCount()) {
      printf("level '%s' %s\n", game.levelName(idx + 1).c_str(),
             game.isLevelOpen(idx + 1) ? "already accessible" : "is now accessible");
      game.setLevelOpen(idx + 1, true);
    }
    return 0;
  }
  return defaultClassHandler(object, msg);
}

// ---------------------------------------------------------------------------------------------- start

eLoadingScreen* eQuib2Gamelet::createLoadingScreen() { return new eLoadingScreen; }

// Prepares everything but the level itself, which waits for the first updateFrame(). The order
// matters: the session has to be loaded before computeStartLevel() can look a name up in its list,
// and the intro is decided from the result.
bool eQuib2Gamelet::start() {
  m_loadingScreen = createLoadingScreen();
  m_loadingScreen->setDisabled(m_noLoadingScreen);
  // Asks for the current menu on each call, because menus are released and made again with every
  // level.
  eUIButton::currentMenuEmitter = []() -> eSndEmiter* {
    eMenu* menu = eMenu::current();
    return menu ? menu->emitter() : nullptr;
  };
  eTextWriterEx::subtitlesSwitch = &subtitlesSetting;
  eGameSession& game = theGameSession();
  game.load();
  if (isFrench())
    setWindowTitleWide(FRENCH_TITLE);
  else
    setWindowTitle(TITLE);
  m_fewLevels = game.levelCount() < 3;
  computeStartLevel();
  m_showIntro = m_startLevel == NO_LEVEL;
  m_frameRate = use60Hz ? FRAME_RATE : PAL_FRAME_RATE;
  m_menus->continueA.spacing = MENU_ROW_SPACING;
  m_menus->newGame.spacing = MENU_ROW_SPACING;
  m_menus->pauseTitle.spacing = -MENU_ROW_SPACING;
  loadSettings();
  eGameApplication::start();
  theMC.setupCardMessages();
  game.loadNames();
  // A client's join has named the server's level (setUserLevelName): it plays that level at once.
  if (theNetMgr().isSessionOn() && !theNetMgr().isServer()) m_showIntro = false;
  loadMovieList();
  game.resetProgress();
  m_multiplayer = game.isMPMode();
  // Without a named level the game begins in the front end as a single-player game. Otherwise the
  // mode is the one computeStartLevel() left in the session.
  if (m_startLevel == NO_LEVEL) {
    game.resetProgress();
    game.setSessionFlag(0);
    m_startLevel = FRONT_END_LEVEL;
    startPlay(false);
  } else {
    startPlay(m_multiplayer);
  }
  // "-skipnewgame": a fresh card plays as a game in progress from the first level on (the memory-card level is
  // the progress level here, so nothing needs copying).
  if (m_skipNewGame && game.memoryCardLevel() == 0) {
    game.setCurrentLevel(0);
    m_skipNewGame = false;
  }
  setupMenus();
  m_menus->noPadMenu.bootPage = &m_menus->bootMenu;
  theOverlayFaders().setOwner(this);
  return true;
}

// Turns the level name into a start level: its number when the list knows it, else USER_LEVEL. An
// empty name changes nothing. With a level already loaded the result is queued as well, which is
// how a client moves to the level its server names.
void eQuib2Gamelet::computeStartLevel() {
  if (m_userLevelName.isEmpty()) return;
  eGameSession& game = theGameSession();
  // The start of the name alone decides the mode: "mp" means multiplayer.
  if (!m_noNetMultiplayerMenu) game.setMPMode(m_userLevelName.startsWith("mp"));
  const int level = levelFromNetworkName(m_userLevelName.c_str());
  if (level == NO_LEVEL) {
    m_startLevel = USER_LEVEL;
  } else {
    m_startLevel = level;
    // The load test counts up before it uses the counter, so after a start at level 5 the counter
    // goes from 4 to 5 and the test asks for level 6.
    m_loadTestCounter = level - 1;
  }
  if (m_loadedLevel != NO_LEVEL) m_pendingCommand = m_startLevel;
}

eString eQuib2Gamelet::levelName() const {
  if (m_loadedLevel == NO_LEVEL) return eString();
  if (m_loadedLevel == USER_LEVEL) return m_userLevelName;
  // From level number to list index: level 3 has its name in entry 2. The two special values are
  // dealt with before, as they have no entry.
  return theGameSession().levelName(m_loadedLevel - 1);
}

void eQuib2Gamelet::syncCurrentLevel() {
  eGameSession& game = theGameSession();
  // User levels and multiplayer levels do not count as progress, so the session is told that no
  // level of its list is current.
  if (m_loadedLevel == USER_LEVEL || (game.isMPMode() && !m_noNetMultiplayerMenu)) {
    game.setCurrentLevel(-1);
    if (game.isMPMode()) setLevelCaption(m_loadedLevel);
  } else
    game.setCurrentLevel(m_loadedLevel - 1);
}

void eQuib2Gamelet::chooseHero() {
  // Any value but 0 picks player 0, and 0 picks player 1. startLevel() and launch() store -1, so a
  // level begins with player 0. If the chosen player is missing or has no actor, player 0 steps
  // in.
  const int player = theGameSession().getPersistentFloat(PERSISTENT_PLAYER_CHOICE) != 0 ? 0 : 1;
  m_hero = player < theMPGame().localPlayerCount() ? theMPGame().entry(player).actor.get() : nullptr;
  if (!m_hero && theMPGame().localPlayerCount() > 0) m_hero = theMPGame().entry(0).actor.get();
  s_leaderNode = m_hero;
}

// ---------------------------------------------------------------------------------------------- the frame

void eQuib2Gamelet::updateFrame(float dt) {
  if (!m_firstFrameDone) {
    // Set before the work starts, so this branch runs once. The frame ends here, and the time
    // spent on intro and loading is not passed to any update.
    m_firstFrameDone = true;
    playIntro();
    startLevel(m_startLevel);
    focusGameWindow();
    acquireInputDevices();
    return;
  }
  if (m_padFreeze) setGameFreeze(isPadButtonDown(L1_ACTION));
  eGameApplication::updateFrame(dt);
  if (ePadDevice* pad = getPadDevice(-1)) {
    const uint8_t shot = pad->current.actions[PAD_SCREENSHOT_BYTE];
    // Only the change from released to pressed counts, so holding the button gives a single
    // screenshot.
    if (shot && !m_previousScreenshotByte) requestScreenshot();
    m_previousScreenshotByte = shot;
  }
  if (isAltF4Pressed()) postCommand(CMD_EXIT_TO_OS);
  if (m_menuPanel) {
    eMenuItem& exitLevel = m_menus->exitLevelPage.caption;
    // While a cinema sequence is active the row for leaving the level is disabled and drawn at
    // half brightness.
    exitLevel.enabled = eCinemaMode::activeCount() == 0;
    const float c = exitLevel.enabled ? 1.0f : DISABLED_ROW_COLOUR;
    exitLevel.colour = eMenuColour{c, c, c};
    // The menus follow the time-scale key; they stand still while the settings are being saved.
    if (!m_menus->debugMenu.isSavingNoticeShown())
      m_menuPanel->update(nullptr, scaledFrameTime * TICKS_PER_SECOND, simulatedTime() * TICKS_PER_SECOND, nullptr,
                          false);
  }
  if (freezeFlags() == 0)
    theGameSession().update(scaledFrameTime);
  else
    theMusicManager()->postUpdate();
  checkCheatFlags();
  theMusicManager()->updateFadeIn(dt * TICKS_PER_SECOND);
  if (matchHooks.frame) matchHooks.frame();
}

void eQuib2Gamelet::endFrame() {
  eApplication::endFrame();
  pumpDisplayOptions();
  // The unattended modes come before the pending command is read, so a level they queue is started
  // in this same frame.
  if (m_loadTest) loadTestStep();
  if (m_quitCounter > 0 && !m_loadTest) quitCounterStep();
  checkNetworkLoss();
  if (m_pendingCommand != 0) {
    const int command = m_pendingCommand;
    // Cleared before the command is handled, because the handler may queue another one, as
    // reloadLevel() does; clearing it afterwards would lose that.
    m_pendingCommand = 0;
    handleCommand(command);
  }
}

void eQuib2Gamelet::step(float dt, float time) {
  // The choice is read again before every step, so a change in the persistent cell takes effect
  // without a reload.
  chooseHero();
  eGameApplication::step(dt, time);
}

// Later calls paint over earlier ones: the scene, full-screen effects, the level's overlay, the
// menus, debug texts and, last of all, the cursors.
void eQuib2Gamelet::draw() {
  if (m_loadingScreen) m_loadingScreen->requestPrepare();
  eGameApplication::draw();
  drawFullScreenEffects();
  eFSSprite* sprite = theFSSprite();
  sprite->drawFlag = false;
  drawLevelOverlay();
  if (m_menuPanel && (m_menuPanel->isOpen() || theOverlayFaders().isAnyOverlayShown()) && m_menuOverlay && m_drawContext) {
    sprite->drawFlag = true;
    eDrawContext& ctx = *m_drawContext;
    ctx.beginFrame(m_observer.get());
    // The overlay is no part of the scene: no pass filter and no view test hold its nodes back.
    ctx.passFilter = 0;
    ctx.cullState = eObserver::VF_INSIDE;
    m_menuOverlay->outerDraw(ctx);
    ctx.endFrame();
  }
  if (m_drawContext) {
    eDebugMenu& debug = m_menus->debugMenu;
    debug.drawHeroPosition(*m_drawContext, m_hero, levelName());
    if (debug.isSavingNoticeShown()) debug.drawSavingNotice(*m_drawContext);
    drawCursors(*m_drawContext);
  }
}

void eQuib2Gamelet::drawLevelOverlay() {
  if (!m_sceneViewsDrawn || !m_levelOverlay || !m_drawContext) return;
  eDrawContext& ctx = *m_drawContext;
  eMPGame& players = theMPGame();
  // Without local players there is one view, the application's observer. Otherwise the overlay is
  // drawn once for each player's view, so every part of a split screen gets its own.
  if (players.localPlayerCount() == 0) {
    if (eObserver* observer = getObserver()) drawSceneOverlay(ctx, m_levelOverlay.get(), observer);
    return;
  }
  players.forEachView([&](eMPGame::PlayerEntry& view) {
    if (view.observer) drawSceneOverlay(ctx, m_levelOverlay.get(), view.observer.get());
  });
}

// The order of the tests is the order of priority: chat, keys bound to the game, the base class,
// then the developer's dialogs. Escape closes the display options but still goes on to the others.
void eQuib2Gamelet::onKey(int key) {
  if (key == KEY_ESCAPE) closeDisplayOptions();
  // The chat line takes the keys while it is open (and 't' that opens it in a network game).
  if (matchHooks.key && matchHooks.key(key)) return;
  // A key that plays the game (Return accepts, Space rolls) is no developer key.
  if (key < DEBUG_KEY_COUNT && isCharacterBoundToAction(key)) return;
  if (key != KEY_SCENE_VIEWER && key != KEY_DUMPER_DIALOG && key != KEY_DISPLAY_OPTIONS) {
    eGameApplication::onKey(key);
    return;
  }
  // The developer's dialogs belong to the debug menu's developer mode.
  if (!m_debugMenuShown) return;
  if (key == KEY_DISPLAY_OPTIONS) {
    showDisplayOptions();
    return;
  }
  if (key == KEY_SCENE_VIEWER)
    showSceneViewer();
  else
    showDumperDialog();
  // The time a modal dialog stayed open is no frame of the game.
  resetFrameTimer();
}

void eQuib2Gamelet::launch() {
  printf("%s\n", eString::eStringFill('#', HASH_RULE_WIDTH).c_str());
  eGameSession& game = theGameSession();
  // The persistent cells and the hero are set before the dumpers restart, so whatever runs there
  // already finds the new values.
  game.setPersistentFloat(PERSISTENT_RESTART, REST_FLOAT_27);
  game.setPersistentFloat(PERSISTENT_PLAYER_CHOICE, -1.0f);
  chooseHero();
  theDumpMgr.restartDumpers();
  eGameApplication::launch();
  if (m_quickLoadAfterRestart) loadObserver();
  if (m_menuPanel) prepareMenus(true);
}

void eQuib2Gamelet::shutdown() {
  clearLevelData();
  eApplication::shutdown();
}

// ---------------------------------------------------------------------------------------------- the level

eString eQuib2Gamelet::levelArchivePath(const eString& name) const {
  const char* text = name.c_str();
  const char* slash = strrchr(text, '/');
  const char* backslash = strrchr(text, '\\');
  const char* last = slash > backslash ? slash : backslash;
  // A name with a folder is used as it stands, unless "-miscini" is given. In the other cases the
  // bare name, or the part from the last separator on, goes behind LEVEL_FOLDER.
  if (last && !m_levelIniForUserLevels) return name;
  return eString(LEVEL_FOLDER) + (last ? last : text);
}

eString eQuib2Gamelet::heroScriptPath(const char* levelHeroScript) const {
  return eQuib2Level::heroScriptPath(levelHeroScript, m_scriptsPrefix, m_heroScriptOverride);
}

eHeroOptions eQuib2Gamelet::heroOptions() const {
  eHeroOptions options;
  options.noHero = m_noHero;
  // Depends on m_raceLevel, which startLevel() sets from the level's name before the loading
  // begins.
  options.noSecondHero = m_noSecondHero || m_raceLevel;
  options.multiplayer = m_multiplayer;
  options.scriptsPrefix = m_scriptsPrefix;
  options.scriptOverride = m_heroScriptOverride;
  return options;
}

// The overlay is kept out while the base class loads and is then attached to whatever scene
// m_scene names, as its last child. The heroes follow, since they need the loaded scene.
void eQuib2Gamelet::loadSceneFile(const char* path) {
  if (m_levelOverlay && m_scene) m_scene->detachChild(m_levelOverlay.get());
  eApplication::loadSceneFile(path);
  if (m_levelOverlay && m_scene) m_scene->attachChild(m_levelOverlay.get());
  eQuib2Level::loadHeroes(*this, heroOptions());
}

// Replaces the current level and returns once the new one can be played. The old level is cleared
// first; mode, level number and persistent cells are set before loading, because the loading code
// and the scripts read them; launch() and the state of the menus follow when the scene is
// complete.
void eQuib2Gamelet::startLevel(int level) {
  levelLoading = true;
  clearLevelData();
  theTrash.clear();
  eGameSession& game = theGameSession();
  // -1 means no request, 1 opens a hosted session and 0 closes it. The load test leaves the
  // request here so that the switch falls between two levels, after the old one is gone.
  if (m_pendingHostRequest >= 0) {
    const bool host = m_pendingHostRequest == 1;
    game.setMPMode(host);
    m_pendingHostRequest = -1;
    if (host) {
      printf("starting up mp-host...\n");
      if (!m_splitScreenOnly) {
        theNetMgr().requestSession(eString());
        theNetMgr().beginSession(true);
      }
    } else {
      printf("shuting down mp-host...\n");
      theNetMgr().endSession();
    }
    startPlay(host);
  }
  m_multiplayer = game.isMPMode();
  game.setMPMode(m_multiplayer);
  const int64_t startTime = microseconds();
  // A user level has no entry in the list, so its parameter is 0; the others are read at level -
  // 1.
  const float param = level == USER_LEVEL ? 0.0f : game.getLevelParam(level - 1, "levelParam", 0.0f);
  game.setPersistentFloat(PERSISTENT_LEVEL_PARAM, param);
  if (m_loadingScreen) m_loadingScreen->setDrawBackground(true);
  setFreezeMask(0);
  setPadMenuMode(false);
  // Has to come before levelName(), which derives the name from this member.
  m_loadedLevel = level;
  const eString name = levelName();
  currentLevelName = name;
  // A multiplayer level started from the command line has published no match settings yet ("-fl=", "-tl=").
  const bool unpublished = m_multiplayer && theNetMgr().currentGame().fragLimit == 0;
  // Only a server or a machine without a session publishes; a client must not put its own settings
  // in place of the server's.
  if ((!theNetMgr().isSessionOn() || theNetMgr().isServer()) && (m_pendingMPLevelName || unpublished))
    publishMatchSettings(name.c_str());
  m_pendingMPLevelName = false;
  game.setPersistentFloat(PERSISTENT_PLAYER_CHOICE, -1.0f);
  for (eRefPtr<eFont>* font : {&builtInFont, &builtInTextFont, &builtInDigitsFont, &builtInExtraFont})
    if (*font) (*font)->resetStyle();
  if (m_loadingScreen) {
    // Drawn once before the long work begins, so the player does not look at the last frame of the
    // old level.
    m_loadingScreen->begin(name.c_str(), level == USER_LEVEL ? -1 : level - 1);
    m_loadingScreen->draw(0, false, 1, 1, false);
  }
  theFSSprite()->drawFlag = true;
  m_raceLevel = eQuib2Level::isRaceLevel(name);
  if (m_rebuildLevel) compileLevelOffline(name.c_str());
  eQuib2Level::eLevelStartSteps steps;
  steps.readLevelIni = level != USER_LEVEL || m_levelIniForUserLevels;
  steps.saveNavi = level != USER_LEVEL;
  // These functions run inside eQuib2Level::start(). They refer to the local name, so they must
  // not be kept after this call returns.
  steps.afterLoad = [this, &name] {
    onLevelLoaded(name);
    // The UI manager finds the level overlay when the static gadgets begin.
    m_levelOverlay = new eOrtho2D;
    m_levelOverlay->setName("OrthoNode");
    m_levelOverlay->setDrawnAfterScene(true);
    m_scene->attachChild(m_levelOverlay.get());
    createMenus(true);
    addCommandLineProxies();
    // The hero is chosen before the observer, because prepareLevelObserver() decides by m_hero.
    chooseHero();
    prepareLevelObserver();
  };
  steps.afterBegin = [this] {
    checkCheatFlags();
    returnPlayersToEnvironment();
  };
  eLevelPassOptions passes;
  passes.noVisSwitches = m_noVisSwitches;
  passes.noForest = m_noForest;
  passes.flushWarnings = m_flushWarnings;
  passes.scaleTextures = m_scaleTextures;
  passes.testOptions = &m_ar;
  eQuib2Level::start(*this, name.c_str(), theLang.language().c_str(), m_multiplayer, levelArchivePath(name).c_str(),
                     steps, passes);
  // The overlay draws over everything the passes added to the root.
  m_scene->detachChild(m_levelOverlay.get());
  m_scene->attachChild(m_levelOverlay.get());
  selectCheckpointStart();
  syncCurrentLevel();
  m_menus->debugMenu.restoreViewer(m_observer.get());
  dumpSceneScriptsDefault();
  launch();
  m_menus->mainMenu.startCheck();
  theOverlayFaders().setOverlay(0, &m_menus->noPadMenu);
  m_menuPanel->setMenuOpen(false, true);
  m_menuPanel->setContextRoot(1, startPage(), false, false);
  m_menuPanel->resetAnimators();
  // The same condition guards endSession() in clearLevelData(); a change to one needs the same
  // change to the other.
  if (level != USER_LEVEL && !m_multiplayer) game.beginSession(m_scene.get());
  if (m_loadingScreen) m_loadingScreen->end();
  theFSSprite()->drawFlag = false;
  if (matchHooks.levelStarted) matchHooks.levelStarted();
  if (m_dumpActors) dumpActorList();
  if (m_dumpInstanceCounts) dumpInstanceCounts();
  prepareMenus(true);
  pollInput();
  // With no progress yet, the front end greets the player with an open menu. The load test is left
  // out, because loadTestStep() waits as long as a menu is open and would never go on.
  if (game.progressLevel() <= 0 && !m_loadTest && m_loadedLevel == FRONT_END_LEVEL)
    m_menuPanel->setMenuOpen(true, false);
  // Seconds are rounded up, so 12.1 is reported as 13.
  printTimeInfo(name.c_str(), int(std::ceil(double(microseconds() - startTime) / 1e6)));
  theMusicManager()->unmute(0);
  // Loading took far longer than a frame; without this its whole time would count as the next
  // frame's step.
  resetFrameTimer();
}

void eQuib2Gamelet::prepareLevelObserver() {
  eObserver* levelView = nullptr;
  for (int i = 0; i < m_scene->childCount() && !levelView; ++i) {
    eNode* child = m_scene->child(i);
    // A camera is an observer too, so it is excluded by name; the first plain observer directly
    // below the scene is the level's own view.
    if (child->isKindOf<eObserver>() && !child->isKindOf<eCamera>()) levelView = static_cast<eObserver*>(child);
  }
  // "-fc" asks for the free observer even when there is a hero.
  const bool withHero = m_hero && !m_forceObserver;
  if (!withHero) {
    eApplication::createObserver();
    if (theMPGame().actorCount() == 0 && requestedLocalPlayers < 2) theMPGame().addPlayer(nullptr, m_observer.get());
  }
  // A game camera that no controller drives yet starts where the level's own view stands.
  auto* camera = withHero && m_observer && m_observer->isKindOf<eGameCamera>() ? static_cast<eGameCamera*>(m_observer.get()) : nullptr;
  // The level's view is copied in two cases: without a hero, or onto a game camera that has no
  // views yet. A camera already driven for a hero keeps its place.
  if (!levelView || (withHero && (!camera || camera->viewCount() > 0))) return;
  m_observer->setSRP(levelView->local());
  m_observer->setFov(levelView->fov());
  m_observer->setClipPlanes(levelView->nearDistance(), levelView->farDistance());
  m_observer->setAngles(levelView->pitch(), levelView->yaw());
}

// Callers get a group to attach to even when the level has no "global_env", namely the scene
// itself; null is returned only when there is no scene.
eGroup* eQuib2Gamelet::globalEnvironment() const {
  if (!m_scene) return nullptr;
  for (int i = 0; i < m_scene->childCount(); ++i) {
    eNode* child = m_scene->child(i);
    if (child->isKindOf<eEnvironment>() && child->name().equals("global_env")) return static_cast<eGroup*>(child);
  }
  return m_scene.get();
}

// Brings each local player's actor and the node it carries below the global environment, and the
// player's observer directly below the scene. Nodes already in place are left alone, so a second
// call changes nothing. Without a hero nothing is moved.
void eQuib2Gamelet::returnPlayersToEnvironment() {
  chooseHero();
  eGroup* environment = globalEnvironment();
  if (!m_hero || !environment) return;
  environment->setFlags(eNode::UPDATABLE);
  eMPGame& players = theMPGame();
  for (int i = 0; i < players.localPlayerCount(); ++i) {
    Actor* actor = players.entry(i).actor.get();
    if (actor && actor->parent() != environment) {
      // The old parent may hold the last reference; this one keeps the node alive between detach()
      // and attachChild().
      eRefPtr<Actor> keep(actor);
      actor->detach();
      environment->attachChild(actor);
    }
    if (eNode* carrier = actor ? heroParentNode(actor) : nullptr; carrier && carrier->parent() != environment) {
      eRefPtr<eNode> keep(carrier);
      carrier->detach();
      environment->attachChild(carrier);
    }
    if (eObserver* observer = players.entry(i).observer.get(); observer && observer->parent() != m_scene.get()) {
      eRefPtr<eObserver> keep(observer);
      observer->detach();
      m_scene->attachChild(observer);
    }
  }
}

void eQuib2Gamelet::addCommandLineProxies() {
  eGroup* environment = globalEnvironment();
  if (!environment || m_proxyDefinitions.count() == 0) return;
  for (int i = 0; i < m_proxyDefinitions.count(); ++i) {
    eString text = m_proxyDefinitions[i];
    auto* proxy = new eProxy;
    environment->attachChild(proxy);
    // What follows the "@" is x, y, z and a turn about the z axis. "box.def@1,2,0,90" stands at 1,
    // 2, 0 and is turned by 90 * 65536 / 360 = 16384, a quarter of a full turn. Numbers left out
    // stay 0.
    if (const char* at = strchr(text.c_str(), '@')) {
      float x = 0, y = 0, z = 0, degrees = 0;
      sscanf(at + 1, "%f,%f,%f,%f", &x, &y, &z, &degrees);
      eSRP srp = proxy->local();
      srp.rot.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(degrees * 65536.0f / 360.0f));
      srp.pos = ePoint3{x, y, z};
      proxy->setSRP(srp);
      // Cut only after the numbers are read, because the pointer to the "@" leads into this very
      // text.
      text = eString(text.c_str(), size_t(at - text.c_str()));
    }
    proxy->setDefinitionPath(text);
    proxy->setCategory(PROXY_CATEGORY);
    proxy->setName(eString::eStringFromInt(i));
  }
  if (!noProxies()) loadProxyObjects(environment, ALL_PROXY_CATEGORIES, 0);
}

// Called for a change of level, at shutdown and from the destructor, so it has to work without a
// scene or a loaded level. Plain pointers to the hero are dropped before the nodes behind them go.
void eQuib2Gamelet::clearLevelData() {
  if (matchHooks.levelCleared) matchHooks.levelCleared();
  m_hero = nullptr;
  s_leaderNode = nullptr;
  theUIManager().clearItems();
  m_menus->savePanels.clearSlotTexts();
  theMusicManager()->mute();
  // Overlay and observer are the application's own, so they leave the scene before
  // eQuib2Level::end() receives it.
  if (m_scene) {
    if (m_levelOverlay) m_scene->detachChild(m_levelOverlay.get());
    if (m_observer) m_scene->detachChild(m_observer.get());
  }
  // Needs the number and the mode of the old level, which is why m_loadedLevel is reset only on
  // the last line.
  if (m_loadedLevel != NO_LEVEL && m_loadedLevel != USER_LEVEL && !m_multiplayer) theGameSession().endSession();
  eQuib2Level::end(m_scene);
  m_observer = nullptr;
  m_levelOverlay = nullptr;
  eGameApplication::m_hero = nullptr;
  m_activeCheckpoint = nullptr;
  eGameApplication::clearLevelData();
  releaseMenus();
  // Comes after the scene and the menus are let go, so that no node of the level is left when its
  // classes are released.
  eQuib2Level::releaseLevelClasses();
  m_loadedLevel = NO_LEVEL;
}

// Loads the level's archive, compiles the scene and writes it to REBUILD_FOLDER. The scene is then
// dropped, and startLevel() goes on to load the level in the usual way.
void eQuib2Gamelet::compileLevelOffline(const char* name) {
  const eString rule = "// " + eString::eStringFill('-', REBUILD_RULE_WIDTH);
  // The name becomes part of a path that is written to, so it may not lead out of the folder.
  if (!isPlainLevelName(name))
    eFatal("compileLevelOffline: '%s' is no plain level name (no \"..\", no '/' or '\\').", name);
  printf("\x1b[93m%s\nprocessing: \x1b[97m%s\x1b[0m\n", rule.c_str(), name);
  eApplication::loadSceneFile((eString("levels/") + name + ".ar").c_str());
  arCompileScene(m_scene.get(), COMPILE_TAG);
  portMakeDirectories((getGameDirectory() + REBUILD_FOLDER).c_str());
  saveScene((eString(REBUILD_FOLDER) + name + ".ar").c_str());
  // The current scene must not go on naming the one released on the next line.
  if (eScene::current() == m_scene.get()) eScene::setCurrent(nullptr);
  m_scene = nullptr;
  printf("\x1b[93m%s\x1b[0m\n", rule.c_str());
}

// ---------------------------------------------------------------------------------------------- commands

void eQuib2Gamelet::reloadLevel() {
  printf("RELOADING...: sending command %i to gamelet...\n", m_pendingCommand);
  // Only queued: a later pass of endFrame() starts the level. The debug viewer is remembered now,
  // and startLevel() puts it back once the new observer exists.
  m_pendingCommand = m_loadedLevel;
  m_menus->debugMenu.keepViewer(m_observer.get());
  eGameSession& game = theGameSession();
  if (game.getPersistentFloat(PERSISTENT_RELOAD) < -1) game.setPersistentFloat(PERSISTENT_RELOAD, -1.0f);
}

void eQuib2Gamelet::newGame() {
  theGameSession().resetProgress();
  if (m_hero) {
    eRefPtr<eMsg> msg(new eMsg("newGame"));
    sendMsg(m_hero, msg.get());
  }
  m_menus->debugMenu.refreshToggles();
}

void eQuib2Gamelet::activateNextLevel() {
  printf("_loadedLevel: %i\n", m_loadedLevel);
  eGameSession& game = theGameSession();
  // The level number, used as a list index, points at the following level: with level 5 loaded,
  // entry 5 is opened, the sixth in the list. The limits of 26 and 27 keep that index inside the
  // list.
  if (m_loadedLevel <= 26 && game.levelCount() >= 27) {
    printf("zeroBasedLevelIndex: %i\n", m_loadedLevel - 1);
    game.setLevelOpen(m_loadedLevel, true);
  }
}

int eQuib2Gamelet::levelFromNetworkName(const char* name) const {
  // A null name is treated like an unknown one and gives NO_LEVEL; entry 0 of the list is level 1.
  const int index = name ? theGameSession().findLevel(name) : -1;
  return index < 0 ? NO_LEVEL : index + 1;
}

void eQuib2Gamelet::resetMatchSettings() {
  m_fragLimit = DEFAULT_FRAG_LIMIT;
  m_timeLimit = DEFAULT_TIME_LIMIT;
  m_gameType = DEFAULT_GAME_TYPE;
  m_weapons = 0;
}

int eQuib2Gamelet::levelOfMenuCommand(int command, int levelCount) {
  // The user level's entry starts the user level, never a number past the list.
  if (command == CMD_USER_LEVEL_MENU) return USER_LEVEL;
  // With 10 levels, the first number plus 9 gives level 10, and plus 10 gives NO_LEVEL. MAX_LEVELS
  // caps the range, so a longer list cannot run into other commands.
  if (command >= CMD_LEVEL_MENU_FIRST && command < CMD_LEVEL_MENU_FIRST + std::min(levelCount, int(MAX_LEVELS)))
    return command - CMD_LEVEL_MENU_FIRST + 1;
  return NO_LEVEL;
}

// The first tests may rewrite the command into a level number, which the range test further down
// then starts, so they have to stay ahead of it. Fixed commands follow in the switch, and what
// nobody has taken goes to the options, the debug menu and the save panels.
void eQuib2Gamelet::handleCommand(int command) {
  eGameSession& game = theGameSession();
  eNetMgr& net = theNetMgr();
  eAppMenus& m = *m_menus;
  const int count = game.levelCount();
  // The common way back when no session could be opened: the session is ended, all views are shown
  // and the menu opens again.
  auto sessionFailed = [&] {
    net.endSession();
    theMPGame().showAllPlayerViews();
    if (m_menuPanel) m_menuPanel->setMenuOpen(true, true);
  };
  if (command == CMD_JOIN_GAME) {
    if (net.isSessionOn()) net.endSession();
    m.multiplayer.joinPage.joinSelected();
    if (!net.beginSession(false)) {
      sessionFailed();
      // 0 stands for no command, as it does in m_pendingCommand.
      command = 0;
    } else {
      // The join named the server's level (setUserLevelName), which the pending command starts.
      command = 0;
    }
  }
  // Decides what the next choice from the host's level list means: a new map for the running
  // match, or a new session.
  if (command == CMD_CHANGE_MAP) m_changeMap = true;
  if (command == CMD_KEEP_MAP) m_changeMap = false;
  if (command >= CMD_HOST_LEVEL_FIRST && command < CMD_HOST_LEVEL_FIRST + MAX_LEVELS) {
    const int index = command - CMD_HOST_LEVEL_FIRST;
    const eString name = index < count ? game.levelName(index) : eString();
    if (!m_changeMap) {
      net.requestSession(eString());
      theMPGame().setViewPlayer(0);
      if (!net.beginSession(false)) {
        sessionFailed();
        command = 0;
      } else {
        if (m_menuPanel) m_menuPanel->resetAnimators();
        resetMatchSettings();
        m_pendingMPLevelName = true;
        publishMatchSettings(name.c_str());
        // Goes on as an ordinary level number; startLevel() publishes the settings once more
        // because of the flag set above.
        command = index + 1;
      }
    } else {
      if (m_menuPanel) m_menuPanel->resetAnimators();
      resetMatchSettings();
      sendLevelCommand(name.c_str());
      m_changeMap = false;
      m.multiplayer.setMatchRows(false);
    }
  }
  if (command == CMD_RELOAD_LEVEL) reloadLevel();
  if (command == CMD_OPEN_NEXT_LEVEL && m_loadedLevel >= 1 && m_loadedLevel <= count) {
    game.clearLevelMarks();
    command = m_loadedLevel + 1;
  }
  if (command == CMD_EXIT_LEVEL) {
    startLevel(FRONT_END_LEVEL);
    m.pausePage.selectIndex(1);
  }
  // A loaded profile comes back to the front end, whose map offers the way on from its progress.
  if (command >= CMD_LEVEL_CHOSEN_FIRST && command < CMD_LEVEL_CHOSEN_FIRST + count) {
    onLevelChosen();
    command = FRONT_END_LEVEL;
  }
  if (command == CMD_PLAY) {
    // Progress is a list index, so 4 starts level 5. Progress 0 starts level 2, with the level
    // marks cleared.
    if (game.progressLevel() == 0) {
      game.clearLevelMarks();
      command = 2;
    } else {
      command = game.progressLevel() + 1;
    }
  }
  if (command == CMD_PAUSE_ROOT && m_menuPanel) m_menuPanel->setContextRoot(1, &m.pausePage, false, false);
  if (const int level = levelOfMenuCommand(command, count); level != NO_LEVEL) {
    game.clearLevelMarks();
    game.setPersistentFloat(PERSISTENT_RELOAD, -1.0f);
    startLevel(level);
    return;
  }
  if (command >= CMD_CHAPTER_FIRST && command < CMD_CHAPTER_FIRST + CMD_CHAPTER_COUNT) {
    // enterChapter() answers with a list index; a negative one means there is no level to start.
    if (const int entry = game.enterChapter(command - CMD_CHAPTER_FIRST); entry >= 0) startLevel(entry + 1);
    return;
  }
  if ((command >= 1 && command <= count) || command == USER_LEVEL) {
    // Read before the level starts, because starting it may change the session. Without a level
    // from the card the player lands in the game with the menu closed and the pause page as its
    // root.
    const bool noCardLevel = game.memoryCardLevel() < 0;
    startLevel(command);
    if (noCardLevel && m_menuPanel) {
      m_menuPanel->setContextRoot(1, &m.pausePage, false, false);
      m.debugMenu.refreshToggles();
      m_menuPanel->setMenuOpen(false, true);
    }
    return;
  }
  switch (command) {
    case CMD_SAVE_SLOT_FIRST:
    case CMD_SAVE_SLOT_FIRST + 1:
    case CMD_SAVE_SLOT_FIRST + 2:
    case CMD_SAVE_SLOT_FIRST + 3:
    case CMD_SAVE_SLOT_FIRST + 4:
    case CMD_SAVE_SLOT_LAST:
      printf("\x1b[92m-------------------- MC_SAVEGAMEx ------------------\x1b[0m\n");
      newGame();
      theMenuState.currentProfileSlot = command - CMD_SAVE_SLOT_FIRST;
      return;
    case CMD_DISCONNECT:
    case CMD_MULTIPLAYER:
      // Has to happen here: the mode changes to multiplayer just below, and clearLevelData() would
      // then skip it.
      if (m_loadedLevel != USER_LEVEL && !m_multiplayer) game.endSession();
      game.abandonGame();
      m_multiplayer = true;
      if (net.isSessionOn()) net.endSession();
      game.setMPMode(true);
      theMPGame().showAllPlayerViews();
      m_userLevelName = eString();
      computeStartLevel();
      startLevel(FRONT_END_LEVEL);
      return;
    case CMD_SINGLE_PLAYER:
      m_multiplayer = false;
      if (net.isSessionOn()) net.endSession();
      game.setMPMode(false);
      theMPGame().showAllPlayerViews();
      // Forgets a name given on the command line or by a server. With an empty name
      // computeStartLevel() returns at once and cannot bring back that level or its mode.
      m_userLevelName = eString();
      computeStartLevel();
      startLevel(FRONT_END_LEVEL);
      return;
    case CMD_NEW_MATCH:
      m.multiplayer.setMatchRows(false);
      net.sendStartMatch();
      return;
    case CMD_LEAVE_GAME:
      theMusicManager()->mute();
      m.newGame.visible = 1;
      game.resetProgress();
      onGameReset();
      startLevel(FRONT_END_LEVEL);
      return;
    case CMD_CREDITS:
      mpegPlayMovie(isFrench() ? "misc/credits/creditsfr" : "misc/credits/credits");
      return;
    case CMD_EXIT_TO_OS:
      clearLevelData();
      requestQuit();
      return;
    case CMD_NEW_PROFILE:
      printf("\x1b[91m----------------------- MC NEW GAME --------------------\x1b[0m\n");
      newGame();
      theGame().setProfileName(m.nickGroup.name.left(eNickMenuGroup::MAX_NAME));
      m.savePanels.startCreatingProfile();
      onNewGame();
      return;
    case CMD_RESTART:
      theMusicManager()->mute();
      requestRestart();
      return;
    case CMD_QUICK_SAVE:
      saveObserver();
      return;
    case CMD_CONFIG_SAVE_YES:
      printf("MC_CFG_SAVE_YES\n");
      m.debugMenu.startSavingNotice();
      saveIniFile();
      return;
    case CMD_CONFIG_SAVE_NO:
      printf("MC_CFG_SAVE_NO\n");
      return;
    default:
      break;
  }
  // The value of eSavePanel::CLOSE_COMMAND. Its top bit is set, so it is negative as an int, and
  // the comparison is made unsigned.
  if (static_cast<uint32_t>(command) == 0x80000312u) {
    printf("\x1b[92m-------------------- MC_PROFILE_SAVED ------------------\x1b[0m\n");
    onProfileSaved();
    return;
  }
  // All three receive the command one after the other, so their numbers must not overlap.
  handleOptionsCommand(command);
  m.debugMenu.onCommand(command);
  m.savePanels.handleSavePanelCommand(command);
}

void eQuib2Gamelet::onProfileSaved() {
  // A level above 0 on the card means a game already under way, whose menus stay as they are.
  // Otherwise the first save closes the menu, makes the pause page its root and hides the row for
  // a new game.
  if (theGameSession().memoryCardLevel() > 0 || !m_menuPanel) return;
  m_menuPanel->setContextRoot(1, &m_menus->pausePage, false, false);
  m_menuPanel->setMenuOpen(false, true);
  m_menus->newGame.visible = 0;
}

void eQuib2Gamelet::publishMatchSettings(const char* levelName) {
  eNetMgr& net = theNetMgr();
  net.publishServerInfo(levelName);
  net.setMatchSettings(m_timeLimit, m_fragLimit, m_gameType, m_weapons);
}

void eQuib2Gamelet::sendLevelCommand(const char* levelName) {
  theNetMgr().sendLevelCommand(levelName, m_timeLimit, m_fragLimit, m_gameType, m_weapons);
}

void eQuib2Gamelet::setLevelCaption(int level) {
  eMissionObjectives& missions = m_menus->multiplayer.missions;
  // Levels below 2 and the user level have no mission, so the caption is emptied. Level 5 shows
  // mission 3 and the text "mp_level_5", or else the display name from list entry 4.
  if (level < 2 || level == USER_LEVEL) {
    missions.mission = 0;
    missions.title = eWString();
    return;
  }
  missions.mission = level - 2;
  // A level without a text of its own shows its display name.
  const eString tag = eString::format("mp_level_%i", level);
  missions.title = theLang.hasTag(tag.c_str()) ? theLang.convertText(tag.c_str())
                                               : theGameSession().displayName(level - 1);
}

// These flags are requests, not states: each is cleared as it is seen, so one activation acts
// once, although the check runs every frame.
void eQuib2Gamelet::checkCheatFlags() {
  eCheatCode& cheats = currentCheatCode();
  if (cheats.isSet(eCheatCode::OPEN_NEXT_LEVEL)) {
    cheats.clearFlag(eCheatCode::OPEN_NEXT_LEVEL);
    if (m_menuPanel) m_menuPanel->setMenuOpen(false, true);
    printf("OPEN_NEXT_LEVEL: _loadedLevel: %i\n", m_loadedLevel);
    theGameSession().clearLevelMarks();
    postCommand(CMD_OPEN_NEXT_LEVEL);
  }
  if (cheats.isSet(eCheatCode::LOADTEST)) {
    cheats.clearFlag(eCheatCode::LOADTEST);
    m_loadTest = true;
    if (m_menuPanel) m_menuPanel->setMenuOpen(false, true);
  }
  if (cheats.isSet(eCheatCode::OPEN_ALL_LEVELS)) {
    cheats.clearFlag(eCheatCode::OPEN_ALL_LEVELS);
    openAllLevels();
  }
}

void eQuib2Gamelet::openAllLevels() {
  eGameSession& game = theGameSession();
  for (int i = 0; i < game.levelCount(); ++i) game.setLevelOpen(i, true);
}

void eQuib2Gamelet::checkNetworkLoss() {
  eNetMgr& net = theNetMgr();
  // The front end is left out, which also keeps the return to it below from being repeated every
  // frame.
  if (theMPGame().viewPlayer() < 0 || m_loadedLevel == FRONT_END_LEVEL || !m_menuPanel) return;
  // A missing driver or a broken protocol ends the game for everyone; a session that is merely off
  // counts as lost only for a client.
  const bool lost = !net.driver() || net.driver()->protocolBreak() || (!net.isServer() && !net.isSessionOn());
  if (!lost) return;
  net.endSession();
  startLevel(FRONT_END_LEVEL);
}

// ---------------------------------------------------------------------------------------------- unattended modes

void eQuib2Gamelet::loadTestStep() {
  // Frames count only while the level really runs, with no command waiting and no menu open.
  if (m_pendingCommand != 0 || (m_menuPanel && m_menuPanel->isOpen())) return;
  if (++m_loadTestFrames <= UNATTENDED_FRAMES) return;
  eGameSession& game = theGameSession();
  if (++m_loadTestCounter >= game.levelCount()) {
    // One pass over the list is done. A single-player pass is followed by a multiplayer one,
    // unless there are no multiplayer levels or "-nospvsmp" is set; after that the test ends or
    // begins again.
    if (m_multiplayer || game.multiplayerLevelCount() == 0 || m_sameLevelsForMPTest) {
      if (m_reportPending) {
        const int64_t now = microseconds();
        game.setMPMode(false);
        game.printItemReport("after loadtest");
        printf("quib2main is going down. some artifacts may occur... \n");
        // The report appears once, even when "-quit=" asks for more rounds.
        m_reportPending = false;
        printf("TIMEINFO: %30s: %4i s\n", "<end loadtest>", int(std::ceil(double(now - m_reportStart) / 1e6)));
      }
      // The quit counter gives additional rounds here: 2 means two more before the game exits.
      if (m_quitCounter < 1) {
        postCommand(CMD_EXIT_TO_OS);
        return;
      }
      --m_quitCounter;
      m_pendingHostRequest = 0;
      m_multiplayer = false;
    } else {
      m_pendingHostRequest = 1;
      m_multiplayer = true;
    }
    m_loadTestCounter = 0;
  }
  // The counter is a list index, so a counter reset to 0 asks for level 1.
  m_pendingCommand = m_loadTestCounter + 1;
  printf("\n%s\n\nLOADTEST Info: sending message 0x%4X to gamelet.\n\n", eString::eStringFill('/', LOADTEST_RULE_WIDTH).c_str(),
         m_pendingCommand);
  m_loadTestFrames = 0;
}

void eQuib2Gamelet::quitCounterStep() {
  if (++m_quitFrames <= UNATTENDED_FRAMES) return;
  m_quitFrames = 0;
  printf("%s\n \n \n _quitCounter: %i\n \n \n%s\n", QUIT_RULE, m_quitCounter, QUIT_RULE);
  // With "-quit=3" the level is loaded again twice, and the third count exits. Frames start from
  // zero for each round.
  if (--m_quitCounter == 0)
    postCommand(CMD_EXIT_TO_OS);
  else
    m_pendingCommand = m_loadedLevel;
}

// ---------------------------------------------------------------------------------------------- intro

float eQuib2Gamelet::legalScreenDarkness(int i, int fadeIn, int hold, int fadeOut) {
  // 1 is black and 0 the clear picture. With 10 frames in, 20 held and 10 out, frame 5 gives 0.5,
  // frames 10 to 30 give 0, frame 35 gives 0.5 and frame 40 gives 1. Without a fade out the result
  // jumps to 1, which also avoids dividing by zero.
  if (fadeIn > i) return 1 - float(i) / float(fadeIn);
  if (i < fadeIn + hold) return 0;
  return fadeOut > 0 ? float(i - fadeIn - hold) / float(fadeOut) : 1;
}

bool eQuib2Gamelet::showLegalScreen(eRefPtr<eBitmap> picture, float fadeIn, float hold, float fadeOut,
                                    float skipAfter, bool flag) {
  const float r = float(m_frameRate);
  // Times are given in seconds and counted in frames from here on; at 60 frames a second, a
  // skipAfter of 2 ignores the buttons for the first 120.
  const int in = int(fadeIn * r), held = int(hold * r), out = int(fadeOut * r), skip = int(skipAfter * r);
  // The full-screen sprite darkens the picture in and out.
  eFSSprite* sprite = theFSSprite();
  sprite->begin(nullptr, nullptr);
  sprite->drawFlag = true;
  sprite->setColour(0, 0, 0);
  m_loadingScreen->requestPrepare();
  m_loadingScreen->prepare(picture.get());
  bool skipped = false;
  bool jumpReleased = false;
  const int n = in + held + out;
  for (int i = 1; i <= n && !skipped; ++i) {
    theOverlayFaders().updateOverlays(TICKS_PER_SECOND / r);
    const float v = legalScreenDarkness(i, in, held, out);
    sprite->alpha().set(v);
    m_loadingScreen->draw(-1, false, 1 - v, 0, flag);
    pollInput();
    const bool jump = isPadButtonDown(JUMP_ACTION);
    // A jump button still held from the screen before does not skip this one; it has to be seen
    // released first. The start button has no such condition.
    if (!jump) jumpReleased = true;
    if (i > skip && ((jump && jumpReleased) || isPadButtonDown(START_ACTION))) skipped = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(LEGAL_SCREEN_SLEEP_MS));
  }
  m_loadingScreen->end();
  sprite->end();
  m_loadingScreen->requestPrepare();
  return skipped;
}

void eQuib2Gamelet::playIntro() {
  // Not set when a level was named at the start or when a client follows its server.
  if (!m_showIntro) return;
  noteExternalFile("misc/credits/creditsfr.avi");
  noteExternalFile("misc/credits/credits.avi");
  eRefPtr<eBitmap> legalEn = loadPicture("misc/legal/vimbo_legal_lines_en.bmp");
  eRefPtr<eBitmap> legalFr = loadPicture("misc/legal/vimbo_legal_lines_fr.bmp");
  mpegPlaybackSetFrameLimit(m_loadTest);
  theFSSprite()->secondValue = 0;
  for (const char* logo : {"misc\\legal\\logo_obrum", "misc\\legal\\logo_velm", "misc\\legal\\logo_pelto"})
    mpegPlayMovie(logo);
  eRefPtr<eBitmap> playerLogo = loadPicture("misc/legal/binklogo.bmp");
  showLegalScreen(playerLogo, 0.3f, 3.0f, 0.3f, 2.0f, true);
  showLegalScreen(isFrench() ? legalFr : legalEn, 0.3f, 3.0f, 0.3f, 0, false);
  noteExternalFile("movies\\gameIntro.avi");
  noteExternalFile("movies\\gameIntroFR.avi");
  mpegPlayMovie(isFrench() ? "movies\\gameIntroFR" : "movies\\gameIntro");
}

// ---------------------------------------------------------------------------------------------- settings

void eQuib2Gamelet::loadSettings() {
  m_keySettings = loadKeyIni();
  // A file without volumes leaves the music manager's own values in force.
  if (m_keySettings.hasMusic) {
    theMusicManager()->setMusicVolume(m_keySettings.musicVolume);
    theMusicManager()->setEffectsVolume(m_keySettings.sfxVolume);
  }
  theMPGame().setAutoSwitch(m_keySettings.autoSwitch);
  eNetMgr& net = theNetMgr();
  net.setPlayerName(m_keySettings.nick.c_str());
  net.setPlayerModel(uint8_t(m_keySettings.model));
  if (m_keySettings.nick.isEmpty()) {
    // The default goes into the settings as well as to the network, so the next save writes it to
    // the file.
    m_keySettings.nick = DEFAULT_NICK;
    net.setPlayerName(m_keySettings.nick.c_str());
  }
  // Comes last, so that the file written here already holds the default name.
  if (m_keySettings.replaced) saveIniFile();
}

void eQuib2Gamelet::saveIniFile() {
  printf("eQuib2Gamelet::saveIniFile(): iniFileName: %s%s\n", getGameDirectory().c_str(), KEY_INI);
  // The volume rows of the options change the music manager directly, so the values are fetched
  // from there before writing. A failed write only gives a warning, and the game goes on.
  m_keySettings.musicVolume = theMusicManager()->getMusicVolume();
  m_keySettings.sfxVolume = theMusicManager()->getEffectsVolume();
  if (!saveKeyIni(m_keySettings)) eWarning("%s%s: cannot be written.", getGameDirectory().c_str(), KEY_INI);
}

void eQuib2Gamelet::saveIniFileIfChanged() {
  if (m_settingsChanged) saveIniFile();
}
