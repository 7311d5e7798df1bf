#pragma once
// The current hero actor and the observer, which the game application supplies; null while there is none.
class Actor;
class eTransform;

inline Actor* (*currentHeroFinder)() = nullptr;
inline Actor* currentHero() { return currentHeroFinder ? currentHeroFinder() : nullptr; }
// The application's observer, which stands in for the hero where there is none.
inline eTransform* (*currentObserverFinder)() = nullptr;
inline eTransform* currentObserver() { return currentObserverFinder ? currentObserverFinder() : nullptr; }
