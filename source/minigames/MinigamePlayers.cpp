/*
 * Hands out the players of the running game through one shared pointer, falling back to a built-in
 * lone player, so minigamePlayers returns a usable object before anything is installed.
 */
#include "minigames/MinigamePlayers.h"

namespace {
// One player of a single-player game, named "PL", with no statistics.
class eLonePlayer : public eMinigamePlayers {
 public:
  int playerCount() const override { return 1; }
  eWString playerName(int seat) const override { return seat == 0 ? eWString(u"PL") : eWString(); }
  bool isMultiplayer() const override { return false; }
  bool isDuel() const override { return false; }
  int currentPlayer() const override { return 0; }
  bool profileName(Actor*, eWString&) const override { return false; }
  int statItemCount(int) const override { return 0; }
  StatItem statItem(int, int) const override { return StatItem(); }
};

eLonePlayer s_lonePlayer;
// Not owned: an installed object has to outlive its use here.
eMinigamePlayers* s_players = nullptr;
}  // namespace

void setMinigamePlayers(eMinigamePlayers* players) { s_players = players; }

const eMinigamePlayers& minigamePlayers() { return s_players ? *s_players : s_lonePlayer; }
