// The session's answer to the script runtime: on a machine that joined a session it does not host, every actor but
// the local player's hero is a copy of the host's.
#include "engine/script/vm/Script.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
const bool s_installed = [] {
  isRemoteCopyHook = [](const Actor* actor) {
    eMPGame& players = theMPGame();
    return players.viewPlayer() >= 0 && !players.isServer() && actor != theNetMgr().localHero();
  };
  return true;
}();
}  // namespace
