// The movie player over the demo's movies: size and texture coordinates, the frame limit, decoded pixels against
// the pattern the data builder wrote, the clip into a smaller bitmap, and the movie list's cue files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DemoFlow.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/movie/MovieList.h"
#include "engine/app/Application.h"
#include "engine/movie/mpegPlayback.h"
#include "OutsideProgram.h"
#include "session/LevelList.h"
#include "title/GameShellLinks.h"

// These tests run without a game application, so the factory has none to hand out.
eApplication* createGameApplication() { return nullptr; }

namespace {
namespace fs = std::filesystem;
// Movie names carry no extension; the player adds ".bik" to them itself.
constexpr const char* INTRO = "movies/gameIntro";

// Points the game directory at the demo media for one test and restores it afterwards. The player
// is driven through free functions with shared state, so TearDown also closes any open movie and
// switches the frame limit off, or the next test would inherit them.
class MovieTest : public testing::Test {
 protected:
  void SetUp() override {
    m_gameDirectory = getGameDirectoryCopy();
    setGameDirectory(PAMMARO_MEDIA_DIR);
  }
  void TearDown() override {
    mpegPlaybackEnd();
    mpegPlaybackSetFrameLimit(false);
    setGameDirectory(m_gameDirectory);
  }
  // The pixel (x, y) of the movie bitmap.
  static eDemoMovieColour pixel(int x, int y) {
    const eBitmap* b = mpegPlaybackMaterial()->layer(0)->bitmap();
    // Rows are stepped by the bitmap's own row size and not by width * 3, so padded rows are read
    // correctly too. A pixel takes three bytes, in the order red, green, blue.
    const uint8_t* p = b->pixels() + size_t(y) * size_t(b->rowSize()) + size_t(x) * 3;
    return {p[0], p[1], p[2]};
  }
  eString m_gameDirectory;
};

// Compares the channels one by one, so a failure names the pixel and the channel that differs.
void expectColour(eDemoMovieColour got, eDemoMovieColour want, int x, int y) {
  EXPECT_EQ(got.r, want.r) << x << "," << y;
  EXPECT_EQ(got.g, want.g) << x << "," << y;
  EXPECT_EQ(got.b, want.b) << x << "," << y;
}

// Runs the ffprobe tool and returns what it printed as text. Frames are counted by reading the
// stream, not taken from the header. Standard error is merged into the output, so an error message
// turns up in the failed comparison; if the pipe cannot be opened, the result is empty.
std::string ffprobe(const std::string& file) {
  const std::string command =
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=codec_name,width,height,nb_read_frames "
      "-of csv=p=0 '" + file + "' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}
}  // namespace

// The expected line gives codec, width, height and counted frames. The files are named ".bik", but
// their video stream is ffv1.
TEST_F(MovieTest, TheDemoMoviesAreReadByFfprobe) {
  REQUIRE_OUTSIDE_PROGRAM("ffprobe");
  for (const char* movie : DEMO_MOVIES)
    EXPECT_EQ(ffprobe(std::string(PAMMARO_MEDIA_DIR) + "/" + movie + ".bik"), "ffv1,640,480,45\n") << movie;
}

TEST_F(MovieTest, AMovieOpensWithItsSizeFramesAndTextureCoordinates) {
  mpegPlaybackBegin(INTRO, MOVIE_BITMAP_WIDTH, MOVIE_BITMAP_HEIGHT);
  ASSERT_TRUE(mpegPlaybackIsOpen());
  EXPECT_EQ(mpegPlaybackWidth(), DEMO_MOVIE_WIDTH);
  EXPECT_EQ(mpegPlaybackHeight(), DEMO_MOVIE_HEIGHT);
  EXPECT_EQ(mpegPlaybackFrameCount(), DEMO_MOVIE_FRAMES);
  float u = 0, v = 0;
  mpegPlaybackTexCoords(u, v);
  // The movie fills only part of its bitmap, and the coordinates mark where it ends: 640 / 1024 =
  // 0.625 and 480 / 512 = 0.9375.
  EXPECT_FLOAT_EQ(u, 0.625f);
  EXPECT_FLOAT_EQ(v, 0.9375f);
  eTexture* texture = mpegPlaybackMaterial()->layer(0);
  EXPECT_TRUE(texture->bitmap()->noMipmaps());
  EXPECT_EQ(texture->flags() & eTexture::NO_MIPMAPS, eTexture::NO_MIPMAPS);
  EXPECT_TRUE(mpegPlaybackMaterial()->isTwoSided());
  EXPECT_FALSE(mpegPlaybackMaterial()->isTransparent());
  EXPECT_TRUE(mpegPlaybackEnd());
  // Closing twice is allowed: the second call reports false because no movie is open any more.
  EXPECT_FALSE(mpegPlaybackEnd());
  EXPECT_FALSE(mpegPlaybackIsPlaying());
}

// Compares the four corners, the centre and one irregular point of the first four frames. The
// expected colour depends on the frame number, so a skipped or repeated frame shows up as well as
// a wrong row or column.
TEST_F(MovieTest, DecodedFramesHoldTheMoviesPixels) {
  mpegPlaybackBegin(INTRO, MOVIE_BITMAP_WIDTH, MOVIE_BITMAP_HEIGHT);
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_TRUE(mpegPlaybackStepFrame());
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}, {17, 401}})
      expectColour(pixel(x, y), demoMovieColour(x, y, frame), x, y);
  }
  // The frame number counts the frames already stepped, so it is 4 after frames 0 to 3.
  EXPECT_EQ(mpegPlaybackFrameNumber(), 4);
  // Beyond the movie the bitmap stays black.
  expectColour(pixel(700, 10), {0, 0, 0}, 700, 10);
  expectColour(pixel(10, 500), {0, 0, 0}, 10, 500);
}

// With a 320 x 200 bitmap, pixel (319, 199) must still hold the movie's own pixel (319, 199).
// Scaling would put a colour from near the movie's far corner there. The movie now covers the
// whole bitmap, so both texture coordinates are 1.
TEST_F(MovieTest, AMovieLargerThanItsBitmapIsClippedNotScaled) {
  mpegPlaybackBegin(INTRO, 320, 200);
  ASSERT_TRUE(mpegPlaybackStepFrame());
  for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}, {160, 100}})
    expectColour(pixel(x, y), demoMovieColour(x, y, 0), x, y);
  float u = 0, v = 0;
  mpegPlaybackTexCoords(u, v);
  EXPECT_FLOAT_EQ(u, 1.0f);
  EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(MovieTest, TheFrameLimitAndTheEndStopAMovie) {
  // The limit is set before the movie is opened, in both halves of this test.
  mpegPlaybackSetFrameLimit(true);
  mpegPlaybackBegin(INTRO, MOVIE_BITMAP_WIDTH, MOVIE_BITMAP_HEIGHT);
  // The loop has its own bound, so a limit that is ignored ends in a wrong count and not in a
  // longer run.
  int frames = 0;
  while (mpegPlaybackIsPlaying() && frames < DEMO_MOVIE_FRAMES) frames += mpegPlaybackStepFrame() ? 1 : 0;
  EXPECT_EQ(frames, MOVIE_FRAME_LIMIT);
  mpegPlaybackEnd();

  mpegPlaybackSetFrameLimit(false);
  mpegPlaybackBegin(INTRO, MOVIE_BITMAP_WIDTH, MOVIE_BITMAP_HEIGHT);
  // Here the bound lets one frame more than the movie has go through, so a player that runs past
  // the end would be noticed as 46 frames instead of 45.
  frames = 0;
  while (mpegPlaybackIsPlaying() && frames <= DEMO_MOVIE_FRAMES) frames += mpegPlaybackStepFrame() ? 1 : 0;
  EXPECT_EQ(frames, DEMO_MOVIE_FRAMES);
  EXPECT_FALSE(mpegPlaybackStepFrame());
}

// The message is searched in two parts because the game directory stands between them. After the
// failure no movie may count as open.
TEST_F(MovieTest, AMissingMovieIsFatalWithItsPath) {
  try {
    mpegPlaybackBegin("movies/none", MOVIE_BITMAP_WIDTH, MOVIE_BITMAP_HEIGHT);
    // Without this line the test would pass when no exception is thrown.
    ADD_FAILURE() << "no error";
  } catch (const eErrorfException& e) {
    EXPECT_NE(std::string(e.getMessage().c_str()).find("BinkOpen failed\nMovie: '"), std::string::npos);
    EXPECT_NE(std::string(e.getMessage().c_str()).find("movies/none.bik'"), std::string::npos);
  }
  EXPECT_FALSE(mpegPlaybackIsOpen());
}

namespace {
// Gives each test its own temporary game directory, with the process id in its name so that
// parallel runs do not collide. The base SetUp runs first, so that it saves the real directory
// before this one replaces it. The base TearDown also runs first, closing the movie before its
// folder is deleted.
class CueTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    m_folder = fs::temp_directory_path() / ("gameflow_cues." + std::to_string(getpid()));
    fs::create_directories(m_folder / "movies");
    setGameDirectory(eString(m_folder.c_str()) + "/");
  }
  void TearDown() override {
    MovieTest::TearDown();
    clearMovieList();
    fs::remove_all(m_folder);
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a reader opens it. An existing file is overwritten.
  void write(const std::string& name, const std::string& text) { std::ofstream(m_folder / name) << text; }
  fs::path m_folder;
};
}  // namespace

TEST_F(CueTest, AMovieEndsWhenItsDecoderDrainsBeforeTheFramesItsHeaderPromised) {
  // The demo intro cut in half: its header still counts every frame.
  const fs::path whole = fs::path(PAMMARO_MEDIA_DIR) / (std::string(INTRO) + ".bik");
  const fs::path cut = m_folder / "movies" / "cut.bik";
  fs::copy_file(whole, cut);
  fs::resize_file(cut, fs::file_size(whole) / 2);
  mpegPlaybackBegin("movies/cut", MOVIE_BITMAP_WIDTH, MOVIE_BITMAP_HEIGHT);
  // Steps are counted apart from frames because a step may deliver no frame. The bound of four
  // steps per promised frame ends the loop even if the player never stops.
  int frames = 0, steps = 0;
  while (mpegPlaybackIsPlaying() && steps++ < 4 * DEMO_MOVIE_FRAMES) frames += mpegPlaybackStepFrame() ? 1 : 0;
  EXPECT_FALSE(mpegPlaybackIsPlaying()) << "still playing after " << frames << " frames";
  EXPECT_GT(frames, 0);
  EXPECT_LT(frames, DEMO_MOVIE_FRAMES);
}

// A cue time is written as seconds:ticks with 30 ticks to the second, so "0:15" gives 15 and "1:0"
// gives 30.
TEST_F(CueTest, CueTimesAreTicksAndMustGrow) {
  write("movies/a.txt", "0:15 -1\n1:0 -1\n");
  eRefPtr<eMovieText> text = readMovieCues("movies/a");
  ASSERT_EQ(text->cues.count(), 2);
  EXPECT_EQ(text->cues[0]->time, 15);
  EXPECT_EQ(text->cues[1]->time, 30);

  // In the first case 1:0 and 0:30 are both tick 30, so equal times are refused as well as falling
  // ones. The others cover a line without its tag, a number too large for a time, a negative tick
  // count and an unknown tag name.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"1:0 -1\n0:30 -1\n", " Times of tags in movie movies/b.txt are not sorted correctly !"},
      {"0:1\n", "parse error <0:1>."},
      {"22222222222222220:20 -1\n", "time out of range <22222222222222220:20 -1>"},
      {"0:-5 -1\n", "time out of range <0:-5 -1>"},
      {"0:1 no_such_tag\n", "tag not found <no_such_tag>."},
  };
  for (const Case& c : cases) {
    write("movies/b.txt", c.text);
    try {
      readMovieCues("movies/b");
      ADD_FAILURE() << c.text;
    } catch (const eErrorfException& e) {
      EXPECT_NE(std::string(e.getMessage().c_str()).find(c.error), std::string::npos) << e.getMessage().c_str();
    }
  }
}

// Two movies make 0 and 1 the valid indices, so -1 and 2 are the nearest wrong ones on either
// side. The message's max is the last valid index, not the count.
TEST_F(CueTest, MovieIndicesOutsideTheListAreRefused) {
  write("movies/movieList.txt", "movies/a\nmovies/b\n");
  write("movies/a.txt", "0:0 -1\n");
  write("movies/b.txt", "0:0 -1\n");
  loadMovieList();
  ASSERT_EQ(movieCount(), 2);
  for (int index : {-1, 2}) {
    try {
      setAvailableMovie(index);
      ADD_FAILURE() << index;
    } catch (const eErrorfException& e) {
      EXPECT_EQ(std::string(e.getMessage().c_str()),
                "eMovie::setAvailableMovie out of range. Idx = " + std::to_string(index) + "  max = 1");
    }
  }
  // The last valid index must pass; an exception here would fail the test.
  setAvailableMovie(1);
}

// The seen flag of a movie is the persistent bool at FIRST_MOVIE_BOOL plus its index, so playing
// movie 1 sets the second flag and leaves the first alone.
TEST_F(CueTest, TheGameShellMarksAMoviePlayedByIndexAsSeen) {
  write("movies/movieList.txt", "movies/a\nmovies/b\n");
  write("movies/a.txt", "0:0 -1\n");
  write("movies/b.txt", "0:0 -1\n");
  loadMovieList();
  eShellMovieHost host;
  setMovieHost(&host);
  // Both flags are cleared first, since the game object is shared and may hold values from
  // elsewhere.
  theGame().setPersistentBool(FIRST_MOVIE_BOOL, false);
  theGame().setPersistentBool(FIRST_MOVIE_BOOL + 1, false);
  setAvailableMovie(1);
  EXPECT_FALSE(theGame().getPersistentBool(FIRST_MOVIE_BOOL));
  EXPECT_TRUE(theGame().getPersistentBool(FIRST_MOVIE_BOOL + 1));
  theGame().setPersistentBool(FIRST_MOVIE_BOOL + 1, false);
  // The host is a local object, so it must be unregistered before it goes out of scope.
  setMovieHost(nullptr);
}
