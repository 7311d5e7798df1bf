#pragma once
// eLevelChanger: the scripts' door to the level flow. It asks the game application to load, restart or open
// levels, reads the current level and whether the next one is open, and reaches the menu blend and the pause freeze.
#include "engine/script/runtime/Gadget.h"

class eLevelChanger : public Gadget {
  E_DECLARE_CLASS(eLevelChanger)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool queryFlag() override { return false; }
  bool status(const eString& name, eRefCounter* argument) override;

  // The application's answer to "getCurrentLevel".
  int currentLevel();
  // Sends "loadLevel" with the level number.
  void loadLevel(int level);
  void sendInt(const char* name, int value);
  void send(const char* name);
  void loadLevelWithMode(int levelIndex, bool multiplayer);

  static int classHandler(eObject* object, eMsg* msg);
  // What "isNextLevelAccessible" asks of the level list; the game application installs it.
  static inline bool (*nextLevelAccessible)(int level) = nullptr;
  // Selects the multiplayer or single-player level list; the game application installs it.
  static inline void (*setMultiplayerList)(bool on) = nullptr;
  // The game type of the network manager's current match; the network layer installs it. "isChickenMode" asks
  // whether it is CHICKEN_GAME_TYPE.
  static inline int (*currentGameType)() = nullptr;
  static constexpr int CHICKEN_GAME_TYPE = 3;
  // The session mode the level start reads: 1 single player, 2 a hosted game.
  static inline int sessionMode = 1;
};
