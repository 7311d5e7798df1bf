// Feeds arbitrary bytes to the WAVE reader and to the Ogg Vorbis player as a music track; every fault must
// end in an engine exception. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/platform/Log.h"
#include "engine/sound/packetsBox.h"
#include "engine/sound/vorbis/vorbisPlayer.h"
#include "engine/sound/waves.h"

namespace {
// Bounds the decoding of one input: a valid stream loops for ever in the mixer.
constexpr int MAX_CHUNKS = 64;

void readWave(const uint8_t* data, size_t size) {
  WaveData wave;
  wave.name = "fuzz.wav";
  parseWave(wave, data, uint32_t(size), "sound/fuzz.wav");
}

void playOgg(const uint8_t* data, size_t size) {
  eOggFile file;
  file.loadFromMemory("music\\fuzz.ogg", data, int32_t(size));
  eVorbisPlayer player;
  player.open(&file);
  player.resume();
  player.setGain(1);
  ePacketsBox ring(6400, 64, 256);
  for (int i = 0; i < MAX_CHUNKS; ++i) {
    const bool full = player.getNextDataChunk(ring);
    while (ring.filled() >= 100) ring.takeOutputPacket();
    if (!full) player.restart();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eLogf_SetThrowExceptions(true);
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  try {
    if (data[0] & 1)
      playOgg(data + 1, size - 1);
    else
      readWave(data + 1, size - 1);
  } catch (const eException&) {
  }
  return 0;
}
