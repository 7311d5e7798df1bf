/*
 * Binds one script name per local player to that player's slot in a shared node array; only the
 * first call registers them, and later calls ignore their path.
 */
#include "quib2/heroSymbols.h"

#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/StaticPool.h"

eNode* localPlayerHeroes[MAX_LOCAL_PLAYERS] = {};

namespace {
constexpr const char* HERO_SYMBOLS[MAX_LOCAL_PLAYERS] = {"hero", "hero2", "hero3", "hero4"};
}

void registerHeroSymbols(const char* scriptPath) {
  static bool s_registered = false;
  if (s_registered) return;
  s_registered = true;
  for (int i = 0; i < MAX_LOCAL_PLAYERS; ++i)
    theStaticPool.registerNode(HERO_SYMBOLS[i], Actor::staticTypeInfo(), &localPlayerHeroes[i], scriptPath);
}
