#pragma once
// The HUD garden (writeDemoHudGarden.cpp): a small level of the single-player list whose screen shows the HUD items
// of the minigames and rides at work, driven by one actor beside the hero's start.
inline constexpr char DEMO_HUD_LEVEL[] = "demo_hud";

// Writes the level's archive and settings and the items' pictures.
void writeDemoHudGarden();
