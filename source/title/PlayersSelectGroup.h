#pragma once
// ePlayersSelectGroup: the page on which two to four players on one machine choose how many play and may type a
// name for each; its accept command starts the meta game in multiplayer mode with them.
#include <cstdint>

#include "engine/material/Material.h"
#include "framework/menu/MenuItem.h"
#include "framework/menu/NickMenu.h"
#include "framework/menu/ValueItems.h"

class ePlayersSelectGroup : public eMenuItemGroup {
 public:
  static constexpr int MAX_PLAYERS = 4;
  static constexpr int MIN_PLAYERS = 2;
  static constexpr int32_t CMD_EDIT_PLAYER = 0x600;
  static constexpr int32_t CMD_NAME_ACCEPTED = 0x700;
  static constexpr int32_t CMD_ACCEPT = 0x701;
  static constexpr float TITLE_MAX_SCALE = 1.5f;
  static constexpr float TITLE_WIDTH_SHARE = 0.65f;
  static constexpr eMenuColour DISABLED_GREY = {0.455f, 0.455f, 0.455f};

  // Fills the page; every build starts from two players with the default names.
  void build();
  eMenuResult update(float dt) override;
  // A command of this page; answers whether it was one.
  bool handleCommand(int32_t command);
  void refreshPlayerItems();
  // The names the accept command hands to the meta game: the first counter value items, at most 8 characters.
  int playerCount() const { return counter.value(); }
  eWString playerName(int i) const;

  eMenuItem title;
  eMenuItem countDisplay;
  eIntCounter counter;
  eMenuItem players[MAX_PLAYERS];
  eNickMenuGroup nickEntry;
  eMenuItem accept;
  eMenuItem back;
  int32_t selectedPlayer = 0;
};

// The application's players menu: its header row on the main menu and the page it opens.
struct ePlayersMenu {
  // Gives the header its text and page and builds the page.
  void build();

  eMenuItem header;
  ePlayersSelectGroup group;
};
