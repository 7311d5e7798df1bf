#pragma once
// The effects garden (writeDemoEffectsLevel.cpp): a small level of the single-player list whose areas each show
// one effect gadget on its own actor: an animated picture, a scrolling belt, a sky that changes colour, a motion
// trail, a ribbon behind a swung wand, a puff played from an effect archive and sparks that fly to the hero.
inline constexpr char DEMO_EFFECTS_LEVEL[] = "demo_effects";

// Writes the level's archive, settings and the files its gadgets load.
void writeDemoEffectsLevel();
