// A client that joins with "-record" writes the session to its demo file; "-net=x -play -write" replays it and
// writes an AVI whose frames ffmpeg decodes to opaque, non-blank pictures.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>

#include "LanSession.h"
#include "OutsideProgram.h"

using namespace play;

namespace {
constexpr auto WALK = std::chrono::milliseconds(1500);
constexpr const char* FRAME_PICTURE = "frame.ppm";
constexpr size_t NON_BLANK_COLOURS = 64;

// The standard output of a shell command, and whether it ended well.
bool run(const std::string& command, std::string* out = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  std::string text;
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  if (out) *out = text;
  return pclose(pipe) == 0;
}
}  // namespace

TEST(DemoMovie, ARecordedSessionPlaysBackIntoAnAviOfVisibleFrames) {
  REQUIRE_OUTSIDE_PROGRAM("ffprobe");
  LanSession session;
  ASSERT_TRUE(session.start({}, {"-record"}));
  ASSERT_TRUE(session.chooseAvatars());
  Game& client = *session.client;
  client.press(XK_Up, WALK);
  client.press('q', TYPING_HOLD);
  ASSERT_EQ(client.waitForExit(), 0) << client.output();
  const fs::path demo = client.writableRoot() / "demos" / "demo01.edemo";
  ASSERT_TRUE(fs::exists(demo)) << client.output();

  // The replay at a small size keeps the uncompressed movie small.
  ASSERT_TRUE(client.start({"-nopcf", "-w=320", "-h=240", "-x=0", "-y=0", "-nosound", "-nomusic", "-net=x", "-play",
                            "-write", DUEL_LEVEL},
                           false));
  client.press(XK_Control_L, TYPING_HOLD);
  ASSERT_TRUE(client.waitFor("connection to the server lost", 1, std::chrono::seconds(180))) << client.output();
  ASSERT_TRUE(waitUntil([&] { return fs::exists(client.writableRoot() / "screens" / "mp_garden_001.avi"); }))
      << client.output();
  client.press('q', TYPING_HOLD);
  client.waitForExit();
  const fs::path movie = client.writableRoot() / "screens" / "mp_garden_001.avi";

  std::string probe;
  ASSERT_TRUE(run("ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=width,height,nb_read_frames "
                  "-of default=nw=1 '" + movie.string() + "'", &probe)) << probe;
  EXPECT_NE(probe.find("width=320"), std::string::npos) << probe;
  EXPECT_NE(probe.find("height=240"), std::string::npos) << probe;
  const size_t frames = probe.find("nb_read_frames=");
  ASSERT_NE(frames, std::string::npos) << probe;
  const int count = atoi(probe.c_str() + frames + strlen("nb_read_frames="));
  ASSERT_GT(count, 30) << "a second of frames at least";

  // A frame from the middle, with its alpha laid over black: a frame of alpha 0 would come out black.
  const fs::path picture = client.home() / FRAME_PICTURE;
  ASSERT_TRUE(run("ffmpeg -v error -y -i '" + movie.string() + "' -vf \"select=eq(n\\," + std::to_string(count / 2) +
                  "),format=rgba,geq=r='r(X,Y)*alpha(X,Y)/255':g='g(X,Y)*alpha(X,Y)/255':b='b(X,Y)*alpha(X,Y)/255'\" "
                  "-frames:v 1 -pix_fmt rgb24 '" + picture.string() + "'"));
  const std::string ppm = readFile(picture);
  ASSERT_GT(ppm.size(), size_t(320 * 240 * 3));
  Picture frame;
  frame.width = 320;
  frame.height = 240;
  frame.rgb.assign(ppm.end() - 320 * 240 * 3, ppm.end());
  EXPECT_GE(frame.distinctColours(), NON_BLANK_COLOURS) << "the frame shows the level";
  double rgb[3];
  frame.mean(rgb);
  EXPECT_GT(rgb[0] + rgb[1] + rgb[2], 60) << "the frame is not black";
}
