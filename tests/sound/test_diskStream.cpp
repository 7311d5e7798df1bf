// Music through SDL's disk driver: a synthesised Ogg track decoded by the player, moved by the refill thread
// into the stream buffers and mixed by the layer into the file the driver writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/TestFiles.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/vorbis/mixer.h"
#include "engine/sound/vorbis/vorbisPlayer.h"
#include "synthSound.h"
#include "OutsideProgram.h"

namespace {
constexpr int RATE = 44100;
constexpr int UPDATES = 200;
constexpr int UPDATE_MILLISECONDS = 10;
constexpr size_t WARM_UP_FRAMES = RATE / 2;
constexpr size_t MAX_QUIET_FRAMES = 64;
constexpr int QUIET_LEVEL = 8;

std::string run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char text[256];
  while (pipe && fgets(text, sizeof text, pipe)) out += text;
  if (pipe) pclose(pipe);
  return out;
}

TEST(DiskStream, OggTrackPlaysWithoutSilenceOrAGapAtItsLoopPoint) {
  TestFiles files;
  const std::string output = (files.root() / "out.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  initSoundDevice();
  if (soundOff) GTEST_SKIP() << "SDL's disk driver could not be opened";
  ASSERT_EQ(soundDevice()->outputRate(), RATE);

  // Half a second of tone: the track loops four times while the test runs.
  const std::vector<float> left = tone(441, 0.5f, RATE, 0.5f), right = tone(882, 0.5f, RATE, 0.5f);
  const std::vector<uint8_t> ogg = encodeOgg(left, right, 2, RATE, 0.4f);
  eOggFile file;
  file.loadFromMemory("music\\loop.ogg", ogg.data(), int32_t(ogg.size()));
  {
    eMusicMixer mixer;
    mixer.init(RATE);
    eVorbisPlayer player;
    player.open(&file);
    mixer.addPlayer(&player);
    mixer.resume();
    mixer.setVolume(1);
    player.resume();
    player.setGain(1);
    for (int i = 0; i < UPDATES; ++i) {
      mixer.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(UPDATE_MILLISECONDS));
    }
    EXPECT_FLOAT_EQ(mixer.fade(), 1);
    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* frames = reinterpret_cast<const int16_t*>(bytes.data());
    const size_t count = bytes.size() / 4;
    ASSERT_GT(count, WARM_UP_FRAMES + RATE);
    size_t quiet = 0, longestQuiet = 0;
    for (size_t i = WARM_UP_FRAMES; i < count; ++i) {
      const bool silent = std::abs(frames[2 * i]) < QUIET_LEVEL && std::abs(frames[2 * i + 1]) < QUIET_LEVEL;
      quiet = silent ? quiet + 1 : 0;
      longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, MAX_QUIET_FRAMES);
    mixer.removePlayer(&player);
  }
  // An outside reader sees a stereo 16-bit stream at the level the track was made with.
  REQUIRE_OUTSIDE_PROGRAM("sox");
  const std::string stat =
      run("sox -t raw -r 44100 -e signed -b 16 -c 2 '" + output + "' -n trim 0.5 1 stat 2>&1");
  const size_t at = stat.find("RMS     amplitude:");
  ASSERT_NE(at, std::string::npos) << stat;
  const double rms = atof(stat.c_str() + at + strlen("RMS     amplitude:"));
  EXPECT_GT(rms, 0.2) << stat;
  EXPECT_LT(rms, 0.5) << stat;
}
}  // namespace
