#pragma once
// eMPGame: the up to four local players of the running game with their heroes and observers, drawn as a split
// screen or as one selected view, and the facts about the game every subsystem asks (players, view, server).
#include <cstdint>
#include <functional>

#include "engine/scene/splitScreenView.h"
#include "engine/script/runtime/Gadget.h"

class Actor;
class eDrawContext;
class eNode;
class eObserver;
class eScene;
class ePostDrawCallback;

class eMPGame : public Gadget {
  E_DECLARE_CLASS(eMPGame)
 public:
  static constexpr int MAX_LOCAL_PLAYERS = 4;
  // View player values besides a player index.
  static constexpr int32_t ALL_VIEWS = -1;
  static constexpr int32_t NO_VIEW_PLAYER = -2;
  static constexpr const char* GADGET_NAME = "theMPGame";

  struct PlayerEntry {
    eRefPtr<Actor> actor;
    eRefPtr<eObserver> observer;
    ePostDrawCallback* overlay = nullptr;  // not owned
  };

  eMPGame();
  ~eMPGame() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  bool status(const eString& name, eRefCounter* argument) override;

  void addPlayer(Actor* actor, eObserver* observer);
  void removeAllPlayers();
  int findPlayerByActor(const Actor* actor) const;
  int getPlayerIndexFromName(const eNode* actor) const;
  int getPlayerIndexFromName(const char* name) const;
  PlayerEntry& getPlayerEntryByName(const eNode* actor);
  // Registers "hero" .. "hero4" on the actors of the four entries; only the first call of a run registers.
  void registerHeroSymbols(const char* scriptPath);

  void setViewPlayer(int32_t index);
  void setNoViewPlayer() { setViewPlayer(NO_VIEW_PLAYER); }
  void setAllPlayerViews() { setViewPlayer(ALL_VIEWS); }
  void showAllPlayerViews();
  int getNumViewRows() const { return m_localPlayerCount < 2 ? 1 : 2; }
  int getNumViewColumns() const;
  float getViewAspectScale() const;

  void drawViews(eDrawContext& ctx, eScene* scene);
  // Runs drawView once per shown view with that view's viewport, 2D screen height and view index set.
  void forEachView(const std::function<void(PlayerEntry&)>& drawView);
  void drawPlayerView(eDrawContext& ctx, eScene* scene, PlayerEntry& entry);

  int localPlayerCount() const { return m_localPlayerCount; }
  int actorCount() const { return m_actorCount; }
  PlayerEntry& entry(int i) { return m_entries[i]; }
  eNode** heroNodeSlot(int i) { return &m_heroNodes[i]; }
  int32_t viewPlayer() const { return m_viewPlayer; }
  int32_t playersInGame() const { return m_playersInGame; }
  void setPlayersInGame(int32_t n) { m_playersInGame = n; }
  bool isServer() const { return m_isServer != 0; }
  void setServer(bool on) { m_isServer = on ? 1 : 0; }
  bool autoSwitch() const { return m_autoSwitch != 0; }
  void setAutoSwitch(bool on) { m_autoSwitch = on ? 1 : 0; }

 private:
  // The views' aspect and the pad layer's split-screen players follow the players and the view player.
  void refreshViews();

  PlayerEntry m_entries[MAX_LOCAL_PLAYERS];
  // The entries' actors as the static nodes "hero" .. "hero4" read them.
  eNode* m_heroNodes[MAX_LOCAL_PLAYERS] = {};
  int32_t m_localPlayerCount = 0;
  int32_t m_actorCount = 0;
  int32_t m_playersInGame = 1;
  int32_t m_viewPlayer = ALL_VIEWS;
  uint8_t m_isServer = 0;
  uint8_t m_autoSwitch = 1;
};

// Local players a level starts with ("-np="), each with a view of its own.
inline int requestedLocalPlayers = 1;

// The one multiplayer game of the run.
eMPGame& theMPGame();
