#pragma once
// The local players' hero actors as every script sees them: the static nodes "hero", "hero2", "hero3" and
// "hero4". The table stands in for the actor fields of the multiplayer game's player entries.
class eNode;

constexpr int MAX_LOCAL_PLAYERS = 4;
extern eNode* localPlayerHeroes[MAX_LOCAL_PLAYERS];

// Registers the four static nodes, of class Actor with the script class at scriptPath (none: the native Actor),
// bound to the entries of localPlayerHeroes. The game application calls it when it is constructed; only the
// first call of a run registers.
void registerHeroSymbols(const char* scriptPath);
