// The framework game application's menus: which pages exist, their rows and commands, how they change from level
// to level, the menu listener, and the option commands.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/platform/Log.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "engine/input/Vibrate.h"
#include "engine/movie/CinemaMode.h"
#include "engine/movie/mpegPlayback.h"
#include "engine/render/DrawContext.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/render/Ortho2D.h"
#include "engine/sound/musicManager.h"
#include "framework/AppMenus.h"
#include "framework/GameSession.h"
#include "framework/menu/MenuState.h"
#include "framework/quib2main.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
constexpr float TITLE_SCALE = 1.5f;
constexpr float ROW_SPACING = 64;
constexpr float OPTIONS_ROW_SPACING = 16;
constexpr float OPTIONS_PAGE_X = 100;
constexpr float VIBRATION_ROW_SCALE = 0.55f;
constexpr int MENU_MUSIC_TRACK = 9;
// The freeze flags a menu may find set without counting as another reason for the freeze.
constexpr int MENU_FREEZE_FLAGS = eApplication::FREEZE_USER | eApplication::FREEZE_GAME;
constexpr float DISABLED_COLOUR = 0.5f;
constexpr float WIDE_VALUE_COLUMN = 320;
constexpr const char* WIDE_COLUMN_LANGUAGES[] = {"en", "pl", "es", "fr", "it", "de", "nl"};
constexpr int VOLUME_STEPS = 10;
// The version page: the spacing before the version lines and before the notice, and before the way back.
constexpr float VERSION_SPACING = 50;
constexpr float VERSION_BACK_SPACING = 32;
constexpr const char16_t NOTICE_TEXT[] = u"A demo of the Gantrell engine; not for sale.";
constexpr const char* VERSION_ROW_TEXT = "Version";
// Posted by the rows and back commands of the option pages. handleOptionsCommand takes them and
// passes the CMD_KEYS_ ones on to handleKeyPageCommand.
enum OptionCommand : int32_t {
  CMD_CONFIG_ENTER = 1440,
  CMD_CONFIG_ACCEPT = 1441,
  CMD_CONFIG_CANCEL = 1442,
  CMD_CONFIG_DEFAULTS = 1445,
  CMD_SC_ACCEPT = 1472,
  CMD_SC_CANCEL = 1473,
  CMD_SC_ENTER = 1474,
  CMD_KEYS_FROM_BINDINGS = 1521,
  CMD_KEYS_DEFAULTS = 1522,
  CMD_KEYS_TO_BINDINGS = 1534,
};

eWString text(const char* tag) { return theLang.convertText(tag); }

void setRow(eMenuItem& row, const char* tag, int32_t command, eMenuItemGroup* subPanel) {
  row.setText(text(tag), command, subPanel);
}

void setTitle(eMenuItem& row, const char* tag) {
  setRow(row, tag, 0, nullptr);
  row.scale = TITLE_SCALE;
  row.enabled = 0;
}

// Rounds to the nearest of the 10 steps: a volume of 0.74 gives floor(7.9) = 7, and 0.75 gives
// floor(8.0) = 8.
int volumeSteps(float volume) { return int(std::floor(volume * VOLUME_STEPS + 0.5f)); }

// A game of players over the network: its players' views are numbered.
bool isNetworkGame() { return theMPGame().viewPlayer() >= 0; }
}  // namespace

// The value-column width of the settings rows.
float menuValueColumnWidth = 200;

// Links a caption row to a page with a yes and a no row. Only yes carries the command; no has the
// focus at first, so accepting without moving the selection just goes back. Clearing the page's
// items lets setup run again without doubling the rows.
void eConfirmationPage::setup(const char* captionTag, const char* questionTag, int32_t command) {
  setRow(caption, captionTag, 0, &page);
  caption.setKind(eMenuItem::PUSHES_CALLER);
  page.setScale(1.0f);
  page.caption = text(questionTag);
  page.requestedX = PAGE_X;
  page.requestedY = PAGE_Y;
  setRow(yes, "menu_yes", command, nullptr);
  yes.spacing = YES_SPACING;
  setRow(no, "menu_no", 0, nullptr);
  no.defaultFocus = 1;
  no.setKind(eMenuItem::RETURNS);
  page.clearItems();
  page.addItem(&yes);
  page.addItem(&no);
}

// Falls back to the main menu while the multiplayer pages are not built, so setupMenus asks for it
// only after fillMenus has had the chance to build them.
eMenuItemGroup* eQuib2Gamelet::startPage() {
  eMultiplayerMenuSet& mp = m_menus->multiplayer;
  if (m_multiplayer && !m_noNetMultiplayerMenu && mp.built) return &mp.page;
  return &m_menus->mainMenu;
}

// The pages are built once, but the entry is added on each call because fillMenus empties the main
// menu first. Without multiplayer levels the set is not built here, which is why the other methods
// test mp.built.
void eQuib2Gamelet::buildMultiplayerMenu(eMenuItemGroup* parent) {
  if (m_noNetMultiplayerMenu || theGameSession().multiplayerLevelCount() == 0) return;
  eMultiplayerMenuSet& mp = m_menus->multiplayer;
  if (!mp.built) mp.build(&m_menus->options.entry, this);
  parent->addItem(&mp.entryPage.caption);
}

void eQuib2Gamelet::setMenuFlag(bool shown) { m_menus->multiplayer.entryPage.caption.visible = shown; }

// Fetches the join page's texts again even though build has loaded them once, because clearServers
// empties the searching text on every unload.
void eQuib2Gamelet::loadMenuResources() {
  eMultiplayerMenuSet& mp = m_menus->multiplayer;
  if (m_multiplayer && !m_noNetMultiplayerMenu && mp.built) {
    mp.joinPage.loadTexts();
    mp.joinPage.setServerCommand(CMD_JOIN_GAME);
    mp.missions.loadResources();
    eGameSession& game = theGameSession();
    // Releasing the lists first keeps a repeated load from adding the levels twice. The loop
    // leaves out level 0, the front end, so list entry 0 is level 1; the host page's activateItem
    // adds the 1 back.
    mp.hostPage.releaseLists();
    for (int i = 1; i < game.levelCount(); ++i) mp.hostPage.addLevel(game.displayName(i), nullptr);
  }
  m_menus->nickGroup.loadResources();
}

void eQuib2Gamelet::unloadMenuResources() {
  eMultiplayerMenuSet& mp = m_menus->multiplayer;
  // m_multiplayer is not tested here, so the lists are released even when the mode was switched
  // off after they were loaded.
  if (!m_noNetMultiplayerMenu && mp.built) {
    mp.joinPage.clearServers();
    mp.hostPage.releaseLists();
    mp.missions.releaseResources();
  }
  m_menus->nickGroup.releaseResources();
}

void eQuib2Gamelet::setupMenus() {
  if (theGameSession().levelCount() > MAX_LEVELS)
    eLogf_SetLocation("quib2main", 2745)("Too many levels. Increase MAX_LEVELS.");
  eAppMenus& m = *m_menus;
  setTitle(m.title, "main_menu");
  // Runs before most rows have their texts, which works because the pages are given the rows'
  // addresses. It has to come before startPage() below, since it may build the multiplayer pages
  // that startPage() chooses.
  fillMenus();
  m.debugMenu.build(m_startLevel == USER_LEVEL, m_userLevelName);
  // Shown on request, the developer page also lists the plots and the quick save.
  if (m_debugMenuShown) {
    m.debugMenu.debugGroup.addItem(&m.debugMenu.plotsRow);
    m.debugMenu.debugGroup.addItem(&m.debugMenu.quickSaveRow);
    m.versionRow.setText(eWString::eWStringFromChars(VERSION_ROW_TEXT), 0, &m.versionPage);
    m.versionRow.setKind(eMenuItem::PUSHES_CALLER);
    m.debugMenu.debugGroup.addItem(&m.versionRow);
  }
  setRow(m.continueA, "continue", 0, nullptr);
  setRow(m.continueB, "continue", 0, nullptr);
  setTitle(m.pauseTitle, "pause_menu");
  setRow(m.play, "play", CMD_PLAY, nullptr);
  m.play.spacing = ROW_SPACING;
  setRow(m.credits, "credits", CMD_CREDITS, nullptr);
  m.credits.acceptOnly = 1;
  m.leavePage.setup("quit", "leave_current_game", CMD_LEAVE_GAME);
  // The start page becomes the target of both answers to the question whether to save the
  // settings.
  setupOptionsMenu(startPage());
  m.exitLevelPage.setup("exit_level", "are_you_sure_exit", CMD_EXIT_LEVEL);
  m.exitPage.setup("exit_to_os", "are_you_sure_exit", CMD_EXIT_TO_OS);
  setRow(m.newGame, "new_game", 0, &m.savePanels.newProfilePanel);
  m.newGame.setKind(eMenuItem::PUSHES_CALLER);
  m.nickGroup.ownRow.setText(m.nickGroup.ownRow.caption, CMD_NEW_PROFILE, &m.savePanels.profilePanel);
  m.mainMenu.setScale(1.0f);
  m.restartPage.setup("restart", "are_you_sure_restart", CMD_RESTART);
  for (int i = 0; i < eAppMenus::VERSION_ROWS; ++i)
    setRow(m.versionRows[i], eString::format("game_version_%i", i + 1).c_str(), 0, nullptr);
  m.noticeRow.setText(eWString(NOTICE_TEXT), 0, nullptr);
  for (eMenuItem* row : {&m.versionRows[0], &m.versionRows[1], &m.versionRows[2], &m.noticeRow}) {
    row->enabled = 0;
    row->colour = MENU_WHITE;
    row->scale = 1.0f;
  }
  setRow(m.versionBack, "back", 0, &m.mainMenu);
  m.versionBack.spacing = VERSION_BACK_SPACING;
  m.versionBack.setKind(eMenuItem::RETURNS);
  m.savePanels.setPanelListener(this);
  m.savePanels.setupSavePanels(&m.mainMenu, &m.nickGroup);
  m.mainMenu.buildQuestions(false);
}

// Decides which rows each page lists and in what order; prepareMenus later only shows or hides
// them for the level. A row left out here therefore cannot be brought up by its visible flag
// alone. Clearing each page first lets this run again.
void eQuib2Gamelet::fillMenus() {
  eAppMenus& m = *m_menus;
  m.mainMenu.clearItems();
  m.mainMenu.addItem(&m.title);
  // New game and load need at least two levels besides the front end; a count of 2 leaves both
  // rows out.
  if (theGameSession().levelCount() >= 3) {
    m.newGame.defaultFocus = 1;
    m.mainMenu.addItem(&m.newGame);
    m.mainMenu.addItem(&m.savePanels.loadEntryRow);
  }
  m.mainMenu.addItem(&m.continueA);
  buildMultiplayerMenu(&m.mainMenu);
  showNotice(&m.mainMenu);
  m.mainMenu.addItem(&m.options.entry);
  m.mainMenu.addItem(&m.restartPage.caption);
  if (!m_noNetMultiplayerMenu) m.mainMenu.addItem(&m.exitLevelPage.caption);
  m.mainMenu.addItem(&m.credits);
  m.mainMenu.addItem(&m.exitPage.caption);
  if (m_debugMenuShown) m.mainMenu.addItem(&m.debugMenu.rootRow);
  if (m.newGame.defaultFocus) m.mainMenu.selectFirst();
  m.pausePage.clearItems();
  m.pausePage.addItem(&m.pauseTitle);
  m.pausePage.addItem(&m.continueB);
  m.pausePage.addItem(&m.options.entry);
  m.pausePage.addItem(&m.leavePage.caption);
  m.versionPage.clearItems();
  for (eMenuItem& row : m.versionRows) m.versionPage.addItem(&row);
  m.versionRows[0].spacing = VERSION_SPACING;
  m.noticeRow.spacing = VERSION_SPACING;
  m.versionPage.addItem(&m.noticeRow);
  m.versionPage.addItem(&m.versionBack);
}

// Adapts menus that setupMenus has already filled to m_loadedLevel, so it has to run again when
// the level changes. The tests with <= also treat a value below FRONT_END_LEVEL as the front end.
void eQuib2Gamelet::prepareMenus(bool installRoot) {
  eAppMenus& m = *m_menus;
  const int level = m_loadedLevel;
  if (installRoot && m_menuPanel) m_menuPanel->setContextRoot(1, startPage(), false, false);
  m.newGame.visible = m.credits.visible = level == FRONT_END_LEVEL;
  m.savePanels.setFrontEndRows(level == FRONT_END_LEVEL);
  m.mainMenu.setRecheck(level == FRONT_END_LEVEL);
  m.exitLevelPage.caption.visible = level != FRONT_END_LEVEL;
  setRow(m.title, level <= FRONT_END_LEVEL ? "main_menu" : "pause_menu", 0, nullptr);
  setMenuFlag(level <= FRONT_END_LEVEL);
  m.restartPage.caption.visible = 0;
  m.exitPage.caption.visible = level <= FRONT_END_LEVEL;
  eGameSession& game = theGameSession();
  // Comes after the start page was installed and does not depend on installRoot, so the pause page
  // wins as root: a memoryCardLevel of 0 with a progressLevel of 3 selects it, a memoryCardLevel
  // of 1 does not.
  if (game.memoryCardLevel() <= 0 && game.progressLevel() > 0 && m_menuPanel)
    m_menuPanel->setContextRoot(1, &m.pausePage, false, false);
  // True only for the server of a running session outside the front end; for a client the match
  // rows are disabled.
  const bool networkServer = m_multiplayer && level != FRONT_END_LEVEL && theNetMgr().isSessionOn() && theNetMgr().isServer();
  m.multiplayer.setMatchRows(networkServer);
  m.mainMenu.setClosable(level != FRONT_END_LEVEL);
  m.continueA.visible = level > FRONT_END_LEVEL;
  if (m_multiplayer && m.multiplayer.built) m.multiplayer.prepare(level == FRONT_END_LEVEL, networkServer);
  m.mainMenu.needsLayout = 1;
}

namespace {
// The menu node's shell: the UI manager's overlay faders, updated and drawn with the menu.
class eOverlayFaderShell : public eMenuShell {
 public:
  void updateOverlays(float dt) override { theOverlayFaders().updateOverlays(dt); }
  void drawOverlays(eDrawContext& ctx) override { theOverlayFaders().drawOverlays(ctx); }
};
// Static, because the menu is given only its address and may use it for as long as the menu
// exists.
eOverlayFaderShell s_faderShell;
}  // namespace

// Makes a new overlay and panel on each call, but the dim material only on the first, since
// releaseMenus does not drop it. Resources are loaded last, and only when the session has levels
// to list.
void eQuib2Gamelet::createMenus(bool withResources) {
  if (!m_dimMaterial) {
    m_dimMaterial = new eMaterial;
    m_dimMaterial->setBlend(true);
    auto* state = new eMaterialState;
    state->setLit(false);
    m_dimMaterial->setState(state);
  }
  theOverlayFaders().setDimMaterial(m_dimMaterial.get());
  m_menuOverlay = new eOrtho2D;
  m_menuOverlay->setFitToScreen(true);
  m_menuPanel = new eMenu(this, withResources);
  m_menuPanel->setShell(&s_faderShell);
  m_menuOverlay->attachChild(m_menuPanel.get());
  if (withResources && theGameSession().levelCount() > 0) loadMenuResources();
}

// Releases the texts and lists before the panel goes. Until createMenus runs again m_menuPanel is
// null, which prepareMenus and setMenuBlend allow for.
void eQuib2Gamelet::releaseMenus() {
  unloadMenuResources();
  m_menuPanel = nullptr;
  m_menuOverlay = nullptr;
}

void eQuib2Gamelet::setMenuBlend(float blend) {
  if (m_menuPanel) m_menuPanel->setMenuBlend(blend);
}

void eQuib2Gamelet::onMenuOpened(int flags) {
  // Read before this menu's own flags are added, which could otherwise count as another reason.
  // With only FREEZE_USER set, for example, the masked value is 0 and the menu goes on to take
  // over music and pad.
  const bool otherFreeze = (freezeFlags() & ~MENU_FREEZE_FLAGS) != 0;
  // A network game goes on while a player looks at a menu.
  if (!isNetworkGame()) {
    addFreezeFlags(flags);
    stopAllVibration();
  }
  // Something else already holds the game frozen, so music, pad mode and movies are left as they
  // are.
  if (otherFreeze) return;
  setPadMenuMode(true);
  m_savedMusicState = theMusicManager()->mute();
  theMusicManager()->playTrack(MENU_MUSIC_TRACK);
  mpegPlaybackPause(true);
}

// Mirrors onMenuOpened: the flags are removed only where they would have been added, and music,
// pad mode and movies return only if no other freeze flag remains. The removal comes first so that
// the menu's own flags do not hold back the rest.
void eQuib2Gamelet::onMenuClosed(int flags) {
  if (!isNetworkGame()) removeFreezeFlags(flags);
  if ((freezeFlags() & ~MENU_FREEZE_FLAGS) != 0) return;
  resetMovieSkipInput();
  setPadMenuMode(false);
  theMusicManager()->unmute(m_savedMusicState);
  theMusicManager()->playLast();
  mpegPlaybackResume(true);
}

void eQuib2Gamelet::setupOptionsCaption() {
  for (const char* code : WIDE_COLUMN_LANGUAGES)
    if (theLang.language().equals(code)) menuValueColumnWidth = WIDE_VALUE_COLUMN;
  eOptionsMenu& o = m_menus->options;
  setRow(o.entry, "options", CMD_CONFIG_ENTER, &o.page);
  o.entry.setKind(eMenuItem::PUSHES_CALLER);
}

void eQuib2Gamelet::setupOptionsMenu(eMenuItemGroup* parent) {
  eOptionsMenu& o = m_menus->options;
  setupOptionsCaption();
  setTitle(o.title, "options");
  // Common setup for a row whose value a widget edits. The row's own caption is only a filler; the
  // translated label goes to the widget.
  auto valueRow = [](eMenuItem& row, eInteractiveMIG& widget, const char* label) {
    row.setText(eWString::eWStringFromChars("xxx"), 0, nullptr);
    row.scale = 1.0f;
    row.widget = &widget;
    row.textFlags = 1;
    widget.label = text(label);
  };
  valueRow(o.soundRow, o.soundVolume, "sound_volume");
  o.soundRow.spacing = OPTIONS_ROW_SPACING;
  valueRow(o.musicRow, o.musicVolume, "music_volume");
  o.musicRow.spacing = OPTIONS_ROW_SPACING;
  valueRow(o.soundModeRow, o.soundMode, "stereo_mode");
  valueRow(o.cameraRow, o.cameraControl, "menu_cam_ctrl");
  o.cameraRow.setText(eWString::eWStringFromChars("Pad config"), 0, nullptr);
  setRow(o.defaults, "default_settings", CMD_CONFIG_DEFAULTS, nullptr);
  o.defaults.spacing = OPTIONS_ROW_SPACING;
  o.defaults.acceptOnly = 1;
  setRow(o.apply, "apply", CMD_CONFIG_ACCEPT, nullptr);
  o.apply.setKind(eMenuItem::RETURNS);
  setRow(o.cancel, "cancel", CMD_CONFIG_CANCEL, nullptr);
  o.cancel.setKind(eMenuItem::RETURNS);
  o.page.clearItems();
  o.page.addItem(&o.title);
  o.page.addItem(&o.soundRow);
  o.page.addItem(&o.musicRow);
  o.page.caption = eWString();
  o.page.requestedX = OPTIONS_PAGE_X;
  o.saveQuestion.caption = text("menu_cfg_do_you_want_to_save_settings");
  o.saveQuestion.requestedX = eConfirmationPage::PAGE_X;
  o.saveQuestion.requestedY = eConfirmationPage::PAGE_Y;
  setRow(o.saveYes, "menu_yes", CMD_CONFIG_SAVE_YES, parent);
  setRow(o.saveNo, "menu_no", CMD_CONFIG_SAVE_NO, parent);
  o.saveNo.defaultFocus = 1;
  o.saveNo.setKind(eMenuItem::RETURNS);
  o.saveQuestion.clearItems();
  o.saveQuestion.addItem(&o.saveYes);
  o.saveQuestion.addItem(&o.saveNo);
  valueRow(o.vibrationRow, o.vibration, "vibrations");
  o.vibrationRow.scale = VIBRATION_ROW_SCALE;
  valueRow(o.autoSwitchRow, o.autoSwitch, "auto_switch_weapon");
  o.autoSwitchRow.scale = VIBRATION_ROW_SCALE;
  setupScreenPage();
  setupControlsPage();
  o.page.addItem(&o.vibrationRow);
  o.page.addItem(&o.autoSwitchRow);
  o.page.addItem(&o.screenRow);
  o.page.addItem(&o.controlsRow);
  o.page.addItem(&o.defaults);
  o.page.addItem(&o.cancel);
  o.page.addItem(&o.apply);
  // Going back from the page acts like the cancel row, so the remembered values are restored
  // either way.
  o.page.setBackCommand(CMD_CONFIG_CANCEL);
}

// Opening the page posts CMD_SC_ENTER, which calls enter. Apply then leaves the position as it is,
// while going back posts CMD_SC_CANCEL, which restores the backup; there is no cancel row for it.
void eQuib2Gamelet::setupScreenPage() {
  eOptionsMenu& o = m_menus->options;
  setRow(o.screenRow, "screen_position", CMD_SC_ENTER, &o.screenPage);
  o.screenRow.setKind(eMenuItem::PUSHES_CALLER);
  setRow(o.screenApply, "apply", CMD_SC_ACCEPT, nullptr);
  o.screenApply.setKind(eMenuItem::RETURNS);
  o.screenPage.clearItems();
  o.screenPage.addItem(&o.screenApply);
  o.screenPage.setBackCommand(CMD_SC_CANCEL);
}

// Builds one row for each entry of KEY_MENU_ACTIONS. bindings[i] and bindingRows[i] belong
// together, and the widget holds a copy of the key, pad and mouse values, not the live binding.
void eQuib2Gamelet::setupControlsPage() {
  eOptionsMenu& o = m_menus->options;
  setRow(o.controlsRow, "controls", CMD_KEYS_FROM_BINDINGS, &o.controlsPage);
  o.controlsRow.setKind(eMenuItem::PUSHES_CALLER);
  o.controlsPage.clearItems();
  for (int i = 0; i < KEY_MENU_ACTION_COUNT; ++i) {
    eKeyConfigMenuGroup& binding = o.bindings[i];
    binding.action = KEY_MENU_ACTIONS[i];
    binding.page = &o.controlsPage;
    // The action's key.ini name without its prefix.
    binding.label = eWString::eWStringFromChars(actionName(binding.action) + strlen("KF_"));
    eMenuItem& row = o.bindingRows[i];
    row.setText(eWString(), 0, nullptr);
    row.widget = &binding;
    row.scale = eConfigMenuGroup::BINDING_ROW_SCALE;
    row.textFlags = 1;
    o.controlsPage.addItem(&row);
  }
  // Counts the binding rows at the head of the page. Apply and cancel are added after them, so a
  // binding row's position on the page equals its index in KEY_MENU_ACTIONS.
  o.controlsPage.bindingRows = KEY_MENU_ACTION_COUNT;
  setRow(o.controlsApply, "apply", CMD_KEYS_TO_BINDINGS, nullptr);
  o.controlsApply.setKind(eMenuItem::RETURNS);
  // Needs no command: edits stay in the widgets' copies, and opening the page again reloads those
  // from the live bindings.
  setRow(o.controlsCancel, "cancel", 0, nullptr);
  o.controlsCancel.setKind(eMenuItem::RETURNS);
  o.controlsPage.addItem(&o.controlsApply);
  o.controlsPage.addItem(&o.controlsCancel);
  o.controlsPage.requestedX = OPTIONS_PAGE_X;
}

// Copies key, pad and mouse values between the live bindings, the defaults and the page's widgets.
// Of the three commands only CMD_KEYS_TO_BINDINGS writes to the live bindings, and it also marks
// the settings as changed.
void eQuib2Gamelet::handleKeyPageCommand(int command) {
  eOptionsMenu& o = m_menus->options;
  switch (command) {
    case CMD_KEYS_FROM_BINDINGS:
      for (eKeyConfigMenuGroup& b : o.bindings) {
        const eActionBinding& a = getActionBinding(b.action);
        b.key = a.key;
        b.pad = a.pad;
        b.mouse = a.mouse;
      }
      return;
    case CMD_KEYS_DEFAULTS:
      // Fills the widgets only, so the defaults take effect with apply and are dropped by cancel.
      for (eKeyConfigMenuGroup& b : o.bindings) {
        const eActionBinding d = defaultActionBinding(b.action);
        b.key = d.key;
        b.pad = d.pad;
        b.mouse = d.mouse;
      }
      return;
    case CMD_KEYS_TO_BINDINGS:
      for (const eKeyConfigMenuGroup& b : o.bindings) {
        eActionBinding& a = getActionBinding(b.action);
        a.key = b.key;
        a.pad = b.pad;
        a.mouse = b.mouse;
      }
      m_settingsChanged = true;
      return;
    default:
      return;
  }
}

void eQuib2Gamelet::handleOptionsCommand(int command) {
  eOptionsMenu& o = m_menus->options;
  // The widgets whose values are remembered on entry and restored on cancel. A new setting has to
  // be listed here too, or cancel will not undo it.
  eInteractiveMIG* rows[] = {&o.musicVolume, &o.soundVolume, &o.soundMode, &o.subtitles, &o.invertX,
                             &o.invertY,     &o.autoSwitch,  &o.cameraControl, &o.vibration};
  switch (command) {
    case CMD_CONFIG_ENTER:
      printf(" MC_CONFIG_ENTER \n");
      o.autoSwitchRow.visible = isNetworkGame();
      o.soundVolume.setValue(volumeSteps(theMusicManager()->getEffectsVolume()));
      o.musicVolume.setValue(volumeSteps(theMusicManager()->getMusicVolume()));
      o.invertX.setValue(invertXAxis != 0);
      o.invertY.setValue(invertYAxis != 0);
      o.cameraControl.setValue(theMenuState.cameraAnalog != 0);
      o.vibration.setValue(eVibrate::vibrationEnabled);
      o.autoSwitch.setValue(m_keySettings.autoSwitch);
      o.subtitles.setValue(subtitlesSetting != 0);
      // Comes after the live settings are loaded, so that cancel returns to them and not to what
      // the widgets held before.
      for (eInteractiveMIG* row : rows) row->rememberValue();
      return;
    case CMD_CONFIG_ACCEPT:
      printf("MC_CONFIG_ACCEPT forceMonoOutput: %i\n", o.soundMode.value() ? 1 : 0);
      // The auto-switch choice goes both to the key settings and to the running game, so it
      // applies without a new level.
      m_keySettings.autoSwitch = o.autoSwitch.value();
      theMPGame().setAutoSwitch(m_keySettings.autoSwitch);
      m_settingsChanged = true;
      return;
    case CMD_CONFIG_CANCEL:
      printf("B MC_CONFIG_CANCEL forceMonoOutput: %i\n", o.soundMode.value() ? 1 : 0);
      for (eInteractiveMIG* row : rows) row->restoreValue();
      return;
    case CMD_CONFIG_DEFAULTS:
      o.musicVolume.setValue(VOLUME_STEPS);
      o.soundVolume.setValue(VOLUME_STEPS);
      o.soundMode.setValue(false);
      o.subtitles.setValue(true);
      o.invertX.setValue(false);
      o.invertY.setValue(false);
      o.autoSwitch.setValue(true);
      o.cameraControl.setValue(true);
      o.vibration.setValue(true);
      // Makes the defaults the remembered values, so a cancel after this keeps them instead of
      // going back to the values the page opened with.
      for (eInteractiveMIG* row : rows) row->rememberValue();
      return;
    case CMD_SC_ACCEPT:
      printf("MC_SC_ACCEPT\n");
      return;
    case CMD_SC_CANCEL:
      printf("MC_SC_CANCEL\n");
      o.screenPage.restoreBackupValue();
      return;
    case CMD_SC_ENTER:
      printf("MC_SC_ENTER\n");
      o.screenPage.enter();
      return;
    default:
      // A command not handled above may belong to the controls page; handleKeyPageCommand ignores
      // those it does not know.
      handleKeyPageCommand(command);
      return;
  }
}
