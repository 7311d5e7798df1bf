/*
 * Answers the minigames' questions about players by forwarding each one to theMetaGame when it is
 * asked, so the adapter holds no state of its own and its answers follow the meta game's current
 * turn and mode.
 */
#include "title/MetaGamePlayers.h"

#include "minigames/MinigamePlayers.h"
#include "title/MetaGame.h"
#include "title/playerStatistic.h"

namespace {
class eMetaGamePlayers : public eMinigamePlayers {
 public:
  int playerCount() const override { return theMetaGame().playerCount(); }
  eWString playerName(int seat) const override { return theMetaGame().getPlayerName(seat); }
  bool isMultiplayer() const override { return theMetaGame().isMultiplayer(); }
  bool isDuel() const override { return theMetaGame().isMultiplayerDuel(); }
  int currentPlayer() const override { return theMetaGame().currentPlayer(); }
  // The name is written only on success; for an actor without a profile the caller's string stays
  // as it was.
  bool profileName(Actor* actor, eWString& name) const override {
    const ePlayerProfile* profile = theMetaGame().getPlayerProfile(actor);
    if (!profile) return false;
    name = profile->name();
    return true;
  }
  int statItemCount(int seat) const override {
    const ePlayerStatistic* statistic = theMetaGame().statistic(seat);
    return statistic ? statistic->count() : 0;
  }
  // Needs a seat that has a statistic, and an index below statItemCount(seat), which is 0 for a
  // seat without one.
  StatItem statItem(int seat, int index) const override {
    const eOneStatItem& item = theMetaGame().statistic(seat)->item(index);
    return StatItem{item.tag, item.value, item.type};
  }
};

eMetaGamePlayers s_metaGamePlayers;
}  // namespace

void installMetaGamePlayers() { setMinigamePlayers(&s_metaGamePlayers); }
