#pragma once
// The demo's minigame level: the piano music box, the fourth level of the single-player list.
#include <cstdint>

#include "LanguageTexts.h"

inline constexpr char DEMO_MINIGAME_LEVEL[] = "demo_music";
// Its line of the multiplayer list: the same level, offered for a duel ("mp:" puts it there).
inline constexpr char DEMO_MINIGAME_MP_LINE[] = "mp:demo_music [duel]";
// Its place in the single-player list, as its texts are tagged: "description_level_03", "level_4".
inline constexpr int DEMO_MINIGAME_INDEX = 3;
// The songs the piano loads ("demoSong" + number + ".mid", "mp.mid" in a duel).
inline constexpr char DEMO_SONG_PATH[] = "music/MusicGamesScore/demoSong1.mid";
inline constexpr char DEMO_DUEL_SONG_PATH[] = "music/MusicGamesScore/demoSong1mp.mid";
// 120 beats a minute at 480 ticks a beat: 32 ticks a frame of 1/30 second.
inline constexpr uint32_t DEMO_SONG_TEMPO = 500000;
inline constexpr uint32_t DEMO_SONG_TICKS_PER_BEAT = 480;
inline constexpr int DEMO_SONG_NOTES = 16;
inline constexpr uint32_t DEMO_SONG_LEAD_IN = 960;
inline constexpr uint32_t DEMO_SONG_NOTE_TICKS = 240;
// The song time at which the hero's script ends the game, two beats after the last note; and the score it takes
// for a win.
#define DEMO_SONG_END_TEXT "9600.0"
#define DEMO_WINNING_SCORE_TEXT "800"
// The piano preloads the samples from this key up.
inline constexpr int DEMO_PIANO_LOWEST_KEY = 55;
// The tutorial hero's pose tracks: the page picks one of 16 to 21.
inline constexpr int DEMO_TUTORIAL_TRACKS = 22;

extern const LanguageText MINIGAME_TEXTS[];
extern const int MINIGAME_TEXT_COUNT;
void writeDemoMinigame();
