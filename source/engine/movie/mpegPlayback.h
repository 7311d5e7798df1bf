#pragma once
// The movie player: one movie at a time, decoded into a bitmap behind an unlit, mipmap-free movie material that
// callers draw as a quad, with a non-blocking interface for callers that run the movie inside their frame and a
// blocking player with its own loop. Game sound is muted while a movie is open; the movie's own sound plays on a
// voice of its own. The held-button filter keeps a button held when a movie or menu starts from acting at once.
#include <cstdint>

#include "core/lang/String.h"

class eDrawContext;
class eMaterial;
struct ePadValues;

// The blocking player's bitmap.
constexpr int32_t MOVIE_BITMAP_WIDTH = 1024;
constexpr int32_t MOVIE_BITMAP_HEIGHT = 512;
// Movies stop after this many frames while the frame limit is on.
constexpr int32_t MOVIE_FRAME_LIMIT = 20;
// The action that skips a movie (START) and the actions whose held buttons are filtered.
constexpr int MOVIE_SKIP_ACTION = 17;
constexpr int MOVIE_FILTERED_ACTIONS[] = {7, 8, 9, 10};
constexpr const char* MOVIE_EXTENSION = ".bik";

// Opens name + ".bik" below the data root; a file that cannot be opened is fatal.
void mpegPlaybackBegin(const char* name, int32_t width, int32_t height);
bool mpegPlaybackIsPlaying();
// Decodes the next frame when it is due; answers whether the movie still plays.
bool mpegPlaybackUpdate();
void mpegPlaybackDraw(eDrawContext& ctx, float x, float y, float w, float h);
void mpegPlaybackBindMaterial(eDrawContext& ctx);
void mpegPlaybackUnbindMaterial(eDrawContext& ctx);
// False without an open movie; otherwise what the music manager's unmute answers.
bool mpegPlaybackEnd();
void mpegPlaybackPause(bool on);
void mpegPlaybackResume(bool on);
void mpegPlaybackSetFrameLimit(bool on);
bool mpegPlayMovie(const char* name);

// The open movie, for the tests and the drawing: size, frames, the material and its texture coordinates.
bool mpegPlaybackIsOpen();
int32_t mpegPlaybackWidth();
int32_t mpegPlaybackHeight();
int32_t mpegPlaybackFrameCount();
int32_t mpegPlaybackFrameNumber();
eMaterial* mpegPlaybackMaterial();
void mpegPlaybackTexCoords(float& u, float& v);
// Decodes the next frame at once, due or not (tests and the load test's frame stepping).
bool mpegPlaybackStepFrame();

void filterHeldMovieSkipButtons(ePadValues& pad);
void resetMovieSkipInput();
// Files the load test should know of though the game never opens them through the file layer.
void noteExternalFile(const char* name);
