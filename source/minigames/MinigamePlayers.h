#pragma once
// eMinigamePlayers: what the minigames read of the meta game, which lives in the title above them: the players of
// the running game, whose turn it is, their names and the statistics their levels' scripts keep. The title
// installs its meta game at start-up; until then one player plays alone with no statistics.
#include <cstdint>

#include "core/lang/String.h"

class Actor;

class eMinigamePlayers {
 public:
  static constexpr int MAX_PLAYERS = 4;

  // How a statistic's value is shown.
  enum StatType : int32_t { STAT_TIME = 0, STAT_INT = 1, STAT_PERCENT = 2 };
  struct StatItem {
    eString tag;
    float value = 0;
    int32_t type = STAT_INT;
  };

  virtual ~eMinigamePlayers() = default;
  virtual int playerCount() const = 0;
  virtual eWString playerName(int seat) const = 0;
  virtual bool isMultiplayer() const = 0;
  virtual bool isDuel() const = 0;
  // The seat whose turn it is in a multiplayer sequence.
  virtual int currentPlayer() const = 0;
  // The name of the profile of the actor's player; false when the actor has no profile.
  virtual bool profileName(Actor* actor, eWString& name) const = 0;
  // The statistic items of the seat, in the order of registration.
  virtual int statItemCount(int seat) const = 0;
  virtual StatItem statItem(int seat, int index) const = 0;

  bool isMultiplayerDuel() const { return isMultiplayer() && isDuel(); }
  bool isMultiplayerSequence() const { return isMultiplayer() && !isDuel(); }
};

// The meta game the program installed; null puts back the lone player.
void setMinigamePlayers(eMinigamePlayers* players);
const eMinigamePlayers& minigamePlayers();
