// The session's answers to the pad layer and the pad gadgets: whether this machine hosts and has a player of its
// own, and which player's record each hero reads.
#include "engine/input/Pad.h"
#include "engine/input/PadGadget.h"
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
  return true;
}();
}  // namespace
