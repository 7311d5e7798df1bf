#pragma once
// The title's demo data: the world maps' pictures, film strips, image lists and movies, the loading screen's
// scenes, the score bubble, the hubs' map actors and the levels' goals, and the title's texts.
#include "LanguageTexts.h"

class eScene;

// The bracketed parameters of a level's line in levels_demo.ini: its "levelParam" (groups of levels open together
// while the numbers rise), its picture's "iflSpeed", and "duel" for the arenas the multiplayer map offers as duels.
// A level of no entry takes none: it forms a group of its own.
const char* demoLevelTags(const char* level);
// The hub's map actor on a front end: the single-player world map, or the multiplayer one.
void addWorldMap(eScene* frontEnd, bool multiplayer);
// The flag a hero walks into to finish a game level and go back to the world map.
void addLevelGoal(eScene* level);
inline constexpr float DEMO_GOAL_X = -200, DEMO_GOAL_Y = -600;
void writeDemoTitle();

extern const LanguageText TITLE_TEXTS[];
extern const int TITLE_TEXT_COUNT;
