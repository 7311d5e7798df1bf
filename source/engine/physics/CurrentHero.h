#pragma once
// The current hero actor, which the game application supplies; null while there is none.
class Actor;

inline Actor* (*currentHeroFinder)() = nullptr;
inline Actor* currentHero() { return currentHeroFinder ? currentHeroFinder() : nullptr; }
