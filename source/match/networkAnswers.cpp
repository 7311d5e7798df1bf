// The network manager's answers to what throws and cameras ask of a multiplayer game; without a session both
// see a local game.
#include "camera/GameCamera.h"
#include "engine/physics/ThrowableObject.h"
#include "engine/scene/isInViewCone.h"
#include "engine/script/runtime/Actor.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"

namespace {
bool isNetworkGame() { return theNetMgr().isSessionOn(); }
bool isNetworkServer() { return theNetMgr().isSessionOn() && theNetMgr().isServer(); }
// Both this and isNetworkServer() are false without a session, so a false answer from one does not
// imply the other role.
bool isNetworkClient() { return theNetMgr().isSessionOn() && !theNetMgr().isServer(); }

// Initialising this constant runs the lambda during static initialisation, which fills both hook
// tables without an explicit call from elsewhere.
const bool s_installed = [] {
  eThrowMultiplayer& throws = theThrowMultiplayer;
  throws.isClient = &isNetworkClient;
  // Wider than the cameras' isNetworkGame below: a game in MP mode without a session counts as
  // multiplayer for throws, but not for cameras.
  throws.isGame = [] { return isNetworkGame() || theGame().isMPMode(); };
  throws.playerCount = [] { return theMPGame().actorCount(); };
  throws.player = [](int index) -> Actor* { return theMPGame().entry(index).actor.get(); };
  throws.inViewCone = [](const eTransform* self, const eTransform* target, float yawLimit, float pitchLimit) {
    // isInViewCone also writes a yaw through this pointer; the hook answers only yes or no, so the
    // value is dropped.
    float yaw = 0;
    return isInViewCone(self, target, yawLimit, &yaw, pitchLimit);
  };
  eCameraNetworkHooks& cameras = theCameraNetworkHooks;
  cameras.isNetworkGame = &isNetworkGame;
  cameras.isNetworkServer = &isNetworkServer;
  cameras.localNetworkPlayer = [] { return int(theNetMgr().localIndex()); };
  cameras.localHero = [] { return theNetMgr().localHero(); };
  cameras.sendReplicatedCall = [](Gadget* gadget, int index, eRefCounter* parameter) {
    eRplBuffer::putMsg(gadget->owner(), gadget, index, parameter, true);
  };
  return true;
}();
}  // namespace
