// The session's answers to the pad layer and the pad gadgets: whether this machine hosts and has a player of its
// own, and which player's record each hero reads.
#include "engine/input/Pad.h"
#include "engine/input/PadGadget.h"
#include "engine/scene/Observer.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
bool isNetworkSession() { return theMPGame().viewPlayer() >= 0; }

int padPlayerIndex(const Actor* actor) {
  eMPGame& players = theMPGame();
  if (!isNetworkSession() && players.localPlayerCount() <= 1) return 0;
  const int player = players.findPlayerByActor(actor);
  if (!isNetworkSession() || player < 0) return player;
  return theNetMgr().findPlayerBySlot(player);
}

// The view a player steers by: in a network game the observer of the player's entry, which a remote player's input
// points along that player's view; else the camera of the hero's entry; none for an actor of no player.
const eObserver* playerView(const Actor* actor) {
  eMPGame& players = theMPGame();
  const int entry = isNetworkSession() ? padPlayerIndex(actor) : players.findPlayerByActor(actor);
  return entry >= 0 && entry < players.localPlayerCount() ? players.entry(entry).observer.get() : nullptr;
}

const bool s_installed = [] {
  padSessionHooks.isHosting = [] { return isNetworkSession() && theMPGame().isServer(); };
  padSessionHooks.hasLocalPlayer = [] { return theNetMgr().isDrawingEnabled(); };
  padPlayerHooks.playerIndex = &padPlayerIndex;
  padPlayerHooks.isLocalHero = [](const Actor* actor) {
    return isNetworkSession() && actor && actor == theNetMgr().localHero();
  };
  padPlayerHooks.viewPlayer = [] { return int(theMPGame().viewPlayer()); };
  padPlayerHooks.isNetworkClient = [] { return isNetworkSession() && !theMPGame().isServer(); };
  padPlayerHooks.playerCount = [] { return int(theMPGame().playersInGame()); };
  padPlayerHooks.playerCamera = &playerView;
  return true;
}();
}  // namespace
