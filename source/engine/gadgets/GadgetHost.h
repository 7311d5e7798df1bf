#pragma once
// eGadgetHost: what gadgets ask of the application above them (the hero, the observer, the game clock); the
// application installs itself, and without one every question has the answer of an empty game.
#include "core/lang/String.h"

class Actor;
class eMsg;
class eTransform;
struct eMatrix4;

class eGadgetHost {
 public:
  static constexpr int COMMITTED_FLOATS = 32;
  virtual Actor* getHero() const { return nullptr; }
  virtual eTransform* getObserverNode() const { return nullptr; }
  // The world-to-clip matrix of the frame being drawn; false while no draw context exists.
  virtual bool getViewProjection(eMatrix4* out) const;
  // The local players of a split-screen game and the actor each plays.
  virtual int localPlayerCount() const { return 0; }
  virtual Actor* localPlayerActor(int) const { return nullptr; }
  // Whether what the actor shows on screen is shown on this machine: always without a network session,
  // else only for the actor of this machine's player.
  virtual bool isLocalView(const Actor*) const { return true; }
  // The text of a language tag in the current language.
  virtual eWString convertLanguageTag(const char*) const { return eWString(); }
  virtual void setTimeScale(float) {}
  virtual void setSimulationStopped(int) {}
  // The game application's script interface; -1 while no game application runs.
  virtual int sendToGameApplication(eMsg*) { return -1; }
  virtual void scheduleRestart() {}
  // A checkpoint the hero reached: it becomes the active checkpoint and is committed at the next frame.
  virtual void commitCheckpoint(Actor*) {}
  virtual void setHero(Actor*) {}
  virtual void setGameFreeze(bool) {}
  // The blend factor of the menu panel, while one is built.
  virtual void setMenuBlend(float) {}
  // The game's COMMITTED_FLOATS cells that checkpoints commit CommitableFloats to, which the game clears.
  virtual float* committedFloatCells();

 protected:
  ~eGadgetHost() = default;
};

// The installed host, or one that answers nothing.
eGadgetHost& theGadgetHost();
void setGadgetHost(eGadgetHost* host);
