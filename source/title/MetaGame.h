#pragma once
// eMetaGame: the program's "theMetaGame": whether one player, a multiplayer duel or a multiplayer sequence plays,
// the profiles and running statistics of the four player slots, whose turn it is in a sequence, and the unlocking
// of levels and groups of levels in both level lists.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"

class Actor;
class ePlayerProfile;
class ePlayerStatistic;

class eMetaGame : public Gadget {
  E_DECLARE_CLASS(eMetaGame)
 public:
  static constexpr const char* GADGET_NAME = "theMetaGame";
  static constexpr int MAX_PLAYERS = 4;
  // The levels every multiplayer start opens, by index.
  static constexpr int MULTIPLAYER_START_LEVELS[] = {1, 2, 5};

  eMetaGame();
  ~eMetaGame() override;
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);

  void startSingleplayer();
  void startMultiplayer();
  // A player beyond the four slots is refused with a warning.
  void addPlayer(const eWString& name);
  bool unlockLevelInSPandMP(int index, bool save);
  bool unlockNextGroupOfLevels();
  // The name of the profile in the slot; empty for a slot outside the four.
  eWString getPlayerName(int index) const;
  void quitGame();
  void cancelMinigame();
  // The slot of the hero in single player and in a duel, the current player's in a sequence; null for no actor.
  ePlayerProfile* getPlayerProfile(Actor* actor) const;
  ePlayerStatistic* getPlayerStatistic(Actor* actor) const;
  ePlayerProfile* profile(int slot) const;
  ePlayerStatistic* statistic(int slot) const;

  // Stays on the last slot.
  void switchToNextPlayerInSequence();
  bool hasSequenceFinished() const { return m_currentPlayer >= m_playerCount - 1; }
  bool isSingleplayer() const { return !m_multiplayer; }
  bool isMultiplayer() const { return m_multiplayer; }
  bool isMultiplayerSequence() const { return m_multiplayer && !m_duel; }
  bool isMultiplayerDuel() const { return m_multiplayer && m_duel; }
  void playMultiplayerSequence();
  void playMultiplayerDuel();
  void setDuel(bool on) { m_duel = on; }
  void setCurrentPlayer(int slot) { m_currentPlayer = slot; }

  int playerCount() const { return m_playerCount; }
  int currentPlayer() const { return m_currentPlayer; }

  // The last index of the group of levels that begins at the index: the run of strictly rising "levelParam"
  // numbers in the current list.
  static int groupEnd(int first);

  // Set by "-unlockall": every start opens all levels of the current list first.
  static inline bool unlockAllLevels = false;

 private:
  // The slot whose profile and statistic the actor's queries reach; -1 when the actor is no local player.
  int slotOf(Actor* actor) const;
  void beginStart(const char* banner, bool multiplayer);

  eRefPtr<ePlayerProfile> m_profiles[MAX_PLAYERS];
  eRefPtr<ePlayerStatistic> m_statistics[MAX_PLAYERS];
  int32_t m_playerCount = 0;
  int32_t m_currentPlayer = 0;
  bool m_duel = false;
  bool m_multiplayer = false;
};

eMetaGame& theMetaGame();
