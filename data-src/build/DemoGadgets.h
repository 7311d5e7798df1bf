#pragma once
// The gadget garden (writeDemoGadgets.cpp): a small level of the single-player list whose areas, grouped by theme,
// each show what a family of script gadgets does.
inline constexpr char DEMO_GADGETS_LEVEL[] = "demo_gadgets";

// Writes the level's archive and settings.
void writeDemoGadgets();
