// The mixer's CPU time for one second of audio with 32 voices playing (a looping sample each, at different
// pitches and pans), and the Ogg player's decoding of a 20-second stereo track beside ov_read of libvorbisfile
// on the same bytes.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <vector>

#include "BenchRatio.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/packetsBox.h"
#include "engine/sound/vorbis/vorbisPlayer.h"
#include "synthSound.h"

namespace {
constexpr int VOICES = 32;
constexpr int RATE = 44100;
constexpr float TRACK_SECONDS = 20;

void mixThirtyTwoVoices(benchmark::State& state) {
  useOfflineSoundDevice();
  dsound::Device* device = soundDevice();
  std::vector<int16_t> samples(22050);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 20000 - 10000);
  std::vector<dsound::Buffer*> voices;
  for (int v = 0; v < VOICES; ++v) {
    dsound::BufferDesc desc;
    desc.flags = dsound::CAPS_CTRLVOLUME | dsound::CAPS_CTRLPAN | dsound::CAPS_CTRLFREQUENCY;
    desc.bufferBytes = uint32_t(samples.size() * 2);
    desc.format = dsound::WaveFormat{1, 1, 22050, 44100, 2, 16};
    dsound::Buffer* b = nullptr;
    device->createSoundBuffer(desc, &b);
    void* p = nullptr;
    uint32_t n = 0;
    b->lock(0, 0, &p, &n, nullptr, nullptr, dsound::LOCK_ENTIREBUFFER);
    memcpy(p, samples.data(), n);
    b->unlock(p, n, nullptr, 0);
    b->setFrequency(11025 + uint32_t(v) * 1000);
    b->setPan(v * 600 - 9600);
    b->setVolume(-v * 50);
    b->play(dsound::PLAY_LOOPING);
    voices.push_back(b);
  }
  std::vector<int16_t> out(2 * dsound::Device::PERIOD_FRAMES);
  for (auto _ : state) {
    for (int done = 0; done < RATE; done += dsound::Device::PERIOD_FRAMES)
      device->mix(out.data(), dsound::Device::PERIOD_FRAMES);
    benchmark::DoNotOptimize(out.data());
  }
  for (dsound::Buffer* b : voices) delete b;
}
BENCHMARK(mixThirtyTwoVoices)->Unit(benchmark::kMillisecond);

const std::vector<uint8_t>& track() {
  static const std::vector<uint8_t> ogg = [] {
    const std::vector<float> left = tone(330, TRACK_SECONDS, RATE, 0.4f), right = tone(495, TRACK_SECONDS, RATE, 0.4f);
    return encodeOgg(left, right, 2, RATE, 0.4f);
  }();
  return ogg;
}

void playerDecode(benchmark::State& state) {
  eOggFile file;
  file.loadFromMemory("music\\bench.ogg", track().data(), int32_t(track().size()));
  eVorbisPlayer player;
  player.open(&file);
  player.resume();
  player.setGain(1);
  ePacketsBox ring(6400, 64, 256);
  for (auto _ : state) {
    player.restart();
    while (player.getNextDataChunk(ring))
      while (ring.filled() >= 100) ring.takeOutputPacket();
    while (ring.filled() >= 100) ring.takeOutputPacket();
  }
}
BENCHMARK(playerDecode)->Unit(benchmark::kMillisecond);

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  const size_t n = std::min(size * count, r->size - r->at);
  memcpy(out, r->data + r->at, n);
  r->at += n;
  return size ? n / size : 0;
}

void vorbisfileDecode(benchmark::State& state) {
  std::vector<char> pcm(4096);
  for (auto _ : state) {
    MemoryReader reader{track().data(), track().size(), 0};
    OggVorbis_File vf;
    ov_open_callbacks(&reader, &vf, nullptr, 0, ov_callbacks{&readMemory, nullptr, nullptr, nullptr});
    int section = 0;
    while (ov_read(&vf, pcm.data(), int(pcm.size()), 0, 2, 1, &section) > 0) benchmark::DoNotOptimize(pcm.data());
    ov_clear(&vf);
  }
}
BENCHMARK(vorbisfileDecode)->Unit(benchmark::kMillisecond);
BENCH_RATIO(playerDecode, vorbisfileDecode)
}  // namespace
