#pragma once
// The demo's game flow data: the level list, the legal and intro movies, the loading and legal pictures.
#include <cstdint>

#include "core/math/Maths.h"

// The single-player levels of levels_demo.ini; the first is the front end. Each is the demo level under its name.
inline constexpr const char* DEMO_FLOW_LEVELS[] = {"demo_menu", "demo_garden", "demo_well", "demo_music"};
// The multiplayer levels of levels_demo.ini (their names begin with "mp"): the multiplayer front end and an arena
// like the start level; a multiplayer level's stream is named with "_mp".
inline constexpr const char* DEMO_MP_LEVELS[] = {"mp_menu", "mp_garden"};
inline constexpr char DEMO_MP_STREAM_SUFFIX[] = "_mp";
// The chapters (ids count the game levels from 0): the garden; then the well and the music stage, opening at the
// well.
inline constexpr char DEMO_CHAPTER_LINES[] = "chapter1 0 (0)\nchapter2 1 (1 2)\n";
// The front end takes no hero: its environment is not the level's global environment "global_env".
inline constexpr char DEMO_FRONT_END_LEVEL[] = "demo_menu";
inline constexpr char DEMO_FRONT_END_ENVIRONMENT[] = "menu_env";
inline constexpr char DEMO_LEVEL_FILE[] = "levels_demo.ini";
// The level with the hero's start points (start markers named "quib01", "quib02"); the other game levels take the
// hero too, at the origin.
inline constexpr char DEMO_START_LEVEL[] = "demo_garden";
struct eDemoStartPoint {
  const char* name;
  ePoint3 position;
};
// The second one lies clear of the strider's walkway round the slab (centre (600, -550), radius 320), of the step
// north of it and of the bushes.
inline constexpr eDemoStartPoint DEMO_START_POINTS[] = {{"quib02", {150, -650, 0}}, {"quib01", {-200, -350, 0}}};
// The hero scripts the level start loads, and the level ini line of the game levels (one hero there).
inline constexpr char DEMO_HERO_SCRIPT_FILE[] = "characters/quib/scripts/Orvalind.def";
// The actor of the player's hero ("misc.mesh" of its script), in the build folder's actors.
#define DEMO_HERO_MESH "orvalind"
inline constexpr char DEMO_HERO_ACTOR_PATH[] = "build/actors/" DEMO_HERO_MESH ".ar";
inline constexpr char DEMO_SECOND_HERO_SCRIPT_FILE[] = "characters/quib/scripts/Talmir.def";
inline constexpr char DEMO_HERO_LEVEL_INI[] = "noTrackers = 1\n";
// The movies, without their ".bik" (the player adds it), and their size and length.
inline constexpr const char* DEMO_MOVIES[] = {"misc/legal/logo_obrum", "misc/legal/logo_velm", "misc/legal/logo_pelto",
                                              "movies/gameIntro",      "movies/gameIntroFR",   "misc/credits/credits",
                                              "misc/credits/creditsfr"};
inline constexpr int32_t DEMO_MOVIE_WIDTH = 640;
inline constexpr int32_t DEMO_MOVIE_HEIGHT = 480;
inline constexpr int32_t DEMO_MOVIE_FRAMES = 45;
inline constexpr int32_t DEMO_MOVIE_RATE = 30;
inline constexpr int32_t DEMO_MOVIE_AUDIO_RATE = 22050;
inline constexpr char DEMO_MOVIE_LIST[] = "movies/movieList.txt";

// The colour of a movie's pixel: a gradient across, another down, and the frame number in blue.
struct eDemoMovieColour {
  uint8_t r, g, b;
};
inline eDemoMovieColour demoMovieColour(int32_t x, int32_t y, int32_t frame, int32_t width = DEMO_MOVIE_WIDTH,
                                        int32_t height = DEMO_MOVIE_HEIGHT) {
  return {uint8_t(x * 255 / (width - 1)), uint8_t(y * 255 / (height - 1)), uint8_t(frame * 5)};
}

// Writes a movie of the demo's pattern: lossless video (FFV1, RGB) and a tone, in an AVI named as given.
void writeDemoMovie(const char* mediaPath, int32_t frames, int32_t width = DEMO_MOVIE_WIDTH,
                    int32_t height = DEMO_MOVIE_HEIGHT);
void writeDemoFlow();
