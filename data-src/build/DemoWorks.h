#pragma once
// The works (writeDemoWorks.cpp): a small level of the single-player list whose areas show the gadgets that carry,
// link, float, smash and call actors, a body the hero pushes, and enemies that walk their navigation mesh to the
// hero.
inline constexpr char DEMO_WORKS_LEVEL[] = "demo_works";

// Writes the level's archive, its settings, its hero's script and the flag object its banner adds.
void writeDemoWorks();
