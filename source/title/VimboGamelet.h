#pragma once
// eVimboGamelet: the title's application: the framework game application with the game shell linked in, that
// starts play through the meta game (one player, a duel, or a sequence of "-mpseq=" players), shows the title's
// loading screen, owns the players-selection menu and passes the shell's new-game, level-choice, reset and restart
// events to the meta game.
#include <cstdint>

#include "framework/quib2main.h"
#include "title/PlayersSelectGroup.h"

class eVimboGamelet : public eQuib2Gamelet {
  E_DECLARE_CLASS(eVimboGamelet)
 public:
  static constexpr int MAX_SEQUENCE_PLAYERS = 4;
  static constexpr const char* SEQUENCE_OPTION = "-mpseq=";

  eVimboGamelet();
  // The last level ends, then the scripts reach no static gadget any more.
  void shutdown() override;
  bool parseOption(const char* text) override;
  void requestRestart() override;
  void startPlay(bool duel) override;
  eLoadingScreen* createLoadingScreen() override;
  void onLevelChosen() override;
  void onNewGame() override;
  void onGameReset() override;
  void loadMenuResources() override;
  void unloadMenuResources() override;
  void handleCommand(int command) override;
  void showNotice(eMenuItemGroup* mainMenu) override;
  void setMenuFlag(bool shown) override;

  int sequencePlayerCount() const { return m_sequencePlayers; }
  ePlayersMenu& playersMenu() { return m_playersMenu; }

 private:
  // The single player named after the current profile.
  void startProfilePlayer();
  // Players on one machine play from the multiplayer hub: its menu stays closed.
  void closeLocalMultiplayerMenu();

  ePlayersMenu m_playersMenu;
  int32_t m_sequencePlayers = 0;
};
