#pragma once
// The fighters' yard (writeDemoFighters.cpp): a small level of the single-player list with a hero of its own, who
// punches, strafes and shoots water, and the things it fights and takes: a sparring dummy, a power-up pedestal,
// water targets, a turret to man and a bell to shake.
inline constexpr char DEMO_FIGHTERS_LEVEL[] = "demo_fighters";

// Writes the level's archive and settings, its hero's script and models, and the pictures its HUD shows.
void writeDemoFighters();
