/*
 * Connects the application's start, menu and restart events to theMetaGame. Each way into play
 * first selects the mode there and then adds the players; the menu paths do so before the base
 * class handles the event. The command line can set the number of sequence players, which
 * startPlay reads later. The players page belongs to this class, and its accept command reaches
 * the base class as the ordinary multiplayer command.
 */
#include "title/VimboGamelet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/script/runtime/StaticPool.h"
#include "framework/AppMenus.h"
#include "net/NetMgr.h"
#include "session/LevelList.h"
#include "title/GameShellLinks.h"
#include "title/MetaGame.h"
#include "title/VimboLoadingScreen.h"

E_IMPLEMENT_TABLE_CLASS(eVimboGamelet, eVimboGamelet, nullptr)

eVimboGamelet::eVimboGamelet() { linkGameShell(); }

void eVimboGamelet::shutdown() {
  eQuib2Gamelet::shutdown();
  theStaticPool.clearGadgets();
}

bool eVimboGamelet::parseOption(const char* text) {
  if (strncmp(text, SEQUENCE_OPTION, strlen(SEQUENCE_OPTION)) != 0) return eQuib2Gamelet::parseOption(text);
  // "-mpseq=3" gives 3. Text that is no number gives 0 from atoi and so ends in the same error as
  // a number out of range.
  m_sequencePlayers = atoi(text + strlen(SEQUENCE_OPTION));
  if (m_sequencePlayers < 1 || m_sequencePlayers > MAX_SEQUENCE_PLAYERS)
    eLogf_SetLocation("VimboGamelet", 26)(
        "invalid numPlayers for '-mpseq=numPlayers'. (numPlayers=%i); allowed: 1,2,3,4.", m_sequencePlayers);
  return true;
}

void eVimboGamelet::requestRestart() {
  theMetaGame().cancelMinigame();
  eNetMgr& net = theNetMgr();
  // A client in a running session goes through the net manager; a server or a game without a
  // session schedules the restart itself.
  if (net.isSessionOn() && !net.isServer())
    net.restartMatch();
  else
    scheduleRestart();
}

// A duel takes precedence over the sequence count. Without a duel any nonzero count selects the
// multiplayer sequence, even 1, and "-mpseq=3" adds PL1, PL2 and PL3 with the turn at slot 0.
void eVimboGamelet::startPlay(bool duel) {
  eMetaGame& meta = theMetaGame();
  if (duel) {
    meta.startMultiplayer();
    meta.addPlayer(eWString(u"PL1"));
    meta.addPlayer(eWString(u"PL2"));
    printf("eMetaGame::playMultiplayerDuel\n");
    meta.setDuel(true);
    return;
  }
  if (m_sequencePlayers != 0) {
    meta.startMultiplayer();
    for (int i = 1; i <= m_sequencePlayers; ++i) meta.addPlayer(eWString::format("PL%i", i));
    printf("eMetaGame::playMultiplayerSequence\n");
    meta.setDuel(false);
    meta.setCurrentPlayer(0);
    return;
  }
  meta.startSingleplayer();
  meta.addPlayer(eWString(u"PL"));
}

eLoadingScreen* eVimboGamelet::createLoadingScreen() { return new eVimboLoadingScreen; }

void eVimboGamelet::startProfilePlayer() {
  eMetaGame& meta = theMetaGame();
  meta.startSingleplayer();
  // The profile name is read at this moment, so a changed name must be set before this call.
  meta.addPlayer(eWString(theGame().profileName()));
}

void eVimboGamelet::onLevelChosen() {
  startProfilePlayer();
  eQuib2Gamelet::onLevelChosen();
}

void eVimboGamelet::onNewGame() {
  // The profile is named as it was typed on the nick page.
  const eWString& typed = menus().nickGroup.name;
  // An empty entry leaves the profile name in force; a typed one must be stored before
  // startProfilePlayer reads it.
  if (!typed.isEmpty()) theGame().setProfileName(typed);
  startProfilePlayer();
  eQuib2Gamelet::onNewGame();
}

void eVimboGamelet::onGameReset() { theMetaGame().quitGame(); }

void eVimboGamelet::loadMenuResources() {
  eQuib2Gamelet::loadMenuResources();
  m_playersMenu.group.nickEntry.loadResources();
}

void eVimboGamelet::unloadMenuResources() {
  // Released before the base resources, the reverse of the loading order.
  m_playersMenu.group.nickEntry.releaseResources();
  eQuib2Gamelet::unloadMenuResources();
}

void eVimboGamelet::closeLocalMultiplayerMenu() {
  // Applies only on the front-end level, in multiplayer mode and without a network session; in
  // other cases the menu is left alone.
  if (loadedLevel() != FRONT_END_LEVEL || !theMetaGame().isMultiplayer() || theNetMgr().isSessionOn()) return;
  if (menuPanel()) menuPanel()->setMenuOpen(false, true);
}

void eVimboGamelet::handleCommand(int command) {
  const bool accepted = command == ePlayersSelectGroup::CMD_ACCEPT;
  // The page acts first, so the meta game already holds its players when the base class sees
  // CMD_MULTIPLAYER. The page's answer is not used: its edit and name commands go on to the base
  // class as well.
  m_playersMenu.group.handleCommand(command);
  if (command == CMD_SINGLE_PLAYER) startProfilePlayer();
  eQuib2Gamelet::handleCommand(accepted ? int(CMD_MULTIPLAYER) : command);
  closeLocalMultiplayerMenu();
}

void eVimboGamelet::showNotice(eMenuItemGroup* mainMenu) {
  // Building resets the page to two players with default names, so names typed earlier are lost
  // with each call.
  m_playersMenu.build();
  mainMenu->addItem(&m_playersMenu.header);
}

void eVimboGamelet::setMenuFlag(bool shown) {
  m_playersMenu.header.visible = shown ? 1 : 0;
  eQuib2Gamelet::setMenuFlag(shown);
}
