/*
 * Builds and runs the page that gathers the players of a local multiplayer game. A counter decides
 * how many of the four name rows take part, and update() greys out the rest. Choosing a row sends
 * an edit command that copies its caption into the shared nick page; the accepted name comes back
 * through a second command and lands in the row remembered in selectedPlayer. The page's accept
 * command then resets the game's progress, starts the meta game in multiplayer mode and adds the
 * participating names in row order.
 */
#include "title/PlayersSelectGroup.h"

#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "session/LevelList.h"
#include "title/MetaGame.h"

namespace {
constexpr float COUNT_SPACING = 32;
constexpr float ACCEPT_SPACING = 64;
// The counter's arrows and value right of its value column, about.
constexpr float COUNTER_WIDTH = 60;
constexpr int32_t COUNTER_START = 4;
constexpr int32_t COUNTER_STEP = 1;

eWString text(const char* tag) { return theLang.convertText(tag); }
}  // namespace

void ePlayersSelectGroup::build() {
  clearItems();
  // The nick page's first item keeps its caption and sub-panel and only gets this page's command,
  // so that confirming a name arrives in handleCommand. The entry's own row gets the same command,
  // which makes both ways of confirming equal.
  if (nickEntry.itemCount() > 0) {
    eMenuItem* first = nickEntry.item(0);
    first->setText(first->caption, CMD_NAME_ACCEPTED, first->subPanel);
  }
  nickEntry.ownRow.command = CMD_NAME_ACCEPTED;
  nickEntry.ownRow.setKind(eMenuItem::RETURNS);

  title.setText(text("player_selection"), 0, nullptr);
  title.enabled = 0;
  const eFont* font = builtInFont.get();
  const float fitted =
      font ? font->fitScale(title.caption.c_str(), TITLE_WIDTH_SHARE * virtualScreenWidth(), TITLE_MAX_SCALE)
           : TITLE_MAX_SCALE;
  // The fitted scale is divided by TEXT_SCALE because the item's scale is relative to the menu's
  // text size.
  title.scale = fitted / TEXT_SCALE;
  addItem(&title);

  counter.setMaximum(MAX_PLAYERS);
  counter.setValue(COUNTER_START);
  counter.minimum = MIN_PLAYERS;
  counter.step = COUNTER_STEP;
  counter.setValue(MIN_PLAYERS);
  counter.label = text("players_count");

  countDisplay.setText(eWString::eWStringFromChars("xxx"), 0, nullptr);
  countDisplay.spacing = COUNT_SPACING;
  // The label starts at the row's x with the counter in its value column to the right: the two are centred as one,
  // not the label over the counter.
  countDisplay.textFlags = 1;
  countDisplay.xOffset = (virtualScreenWidth() - eIntCounter::VALUE_COLUMN - COUNTER_WIDTH) / 2;
  countDisplay.widget = &counter;
  addItem(&countDisplay);

  const eWString defaultName = text("default_player_name");
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    // The command carries the slot: the rows send 0x600 to 0x603, while their captions are
    // numbered from 1.
    players[i].setText(defaultName + eWString::eWStringFromInt(i + 1), CMD_EDIT_PLAYER + i, &nickEntry);
    players[i].setKind(eMenuItem::PUSHES_CALLER);
    addItem(&players[i]);
  }
  refreshPlayerItems();

  accept.setText(text("accept"), CMD_ACCEPT, nullptr);
  accept.spacing = ACCEPT_SPACING;
  back.setText(text("back"), 0, nullptr);
  back.setKind(eMenuItem::RETURNS);
  addItem(&accept);
  addItem(&back);
}

void ePlayersSelectGroup::refreshPlayerItems() {
  // With the counter at 3, rows 0 to 2 are enabled and white and row 3 is disabled and grey. A
  // disabled row keeps its caption, so a typed name is back when the count rises again.
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    const bool playing = i < counter.value();
    players[i].enabled = playing ? 1 : 0;
    players[i].colour = playing ? MENU_WHITE : DISABLED_GREY;
  }
}

eMenuResult ePlayersSelectGroup::update(float dt) {
  refreshPlayerItems();
  return eMenuItemGroup::update(dt);
}

// Only the name handed over is cut; the row goes on showing the full caption.
eWString ePlayersSelectGroup::playerName(int i) const {
  return players[i].caption.left(eLevelList::PROFILE_NAME_UNITS);
}

bool ePlayersSelectGroup::handleCommand(int32_t command) {
  // Command 0x602, for example, selects slot 2. The slot must be remembered here because
  // CMD_NAME_ACCEPTED does not say whose name was typed.
  if (command >= CMD_EDIT_PLAYER && command < CMD_EDIT_PLAYER + MAX_PLAYERS) {
    selectedPlayer = command - CMD_EDIT_PLAYER;
    nickEntry.name = players[selectedPlayer].caption;
    return true;
  }
  if (command == CMD_NAME_ACCEPTED) {
    players[selectedPlayer].caption = nickEntry.name;
    return true;
  }
  if (command != CMD_ACCEPT) return false;
  theGame().resetProgress();
  // The mode is started before the players are added, and only the first playerCount() rows are
  // handed over.
  eMetaGame& meta = theMetaGame();
  meta.startMultiplayer();
  for (int i = 0; i < playerCount(); ++i) meta.addPlayer(playerName(i));
  return true;
}

void ePlayersMenu::build() {
  header.setText(theLang.convertText("mulitplayer"), 0, &group);
  header.setKind(eMenuItem::PUSHES_CALLER);
  group.build();
}
