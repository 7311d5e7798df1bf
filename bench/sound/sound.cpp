// The mixer's CPU time for one second of audio with 32 voices playing (a looping sample each, at different
// pitches and pans), and the Ogg player's decoding of stereo tracks of 2, 20 and 60 seconds beside libvorbisfile's
// on the same bytes, its float samples turned to 16 bits as the player turns them. The result is a hash of the
// samples of both channels, as far as the player hands out whole packets on every track.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "BenchRatio.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/packetsBox.h"
#include "engine/sound/vorbis/vorbisPlayer.h"
#include "synthSound.h"

namespace {
constexpr int VOICES = 32;
constexpr int RATE = 44100;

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

const std::vector<uint8_t>& track(int seconds) {
  static std::map<int, std::vector<uint8_t>> tracks;
  auto it = tracks.find(seconds);
  if (it == tracks.end()) {
    const float length = float(seconds);
    const std::vector<float> left = tone(330, length, RATE, 0.4f), right = tone(495, length, RATE, 0.4f);
    it = tracks.emplace(seconds, encodeOgg(left, right, 2, RATE, 0.4f)).first;
  }
  return it->second;
}

// The samples hashed: the whole output packets of the track, less the block that the reference trims at the end.
int64_t hashedSamples(int seconds) {
  constexpr int64_t OUTPUT_PACKET = 6400, END_TRIM = 4096;
  return (int64_t(seconds) * RATE - END_TRIM) / OUTPUT_PACKET * OUTPUT_PACKET;
}

struct SampleHash {
  uint64_t h = 14695981039346656037ull;
  int64_t count = 0;
  int64_t limit;
  void add(int16_t left, int16_t right) {
    if (count++ >= limit) return;
    for (int16_t v : {left, right}) h = (h ^ uint16_t(v)) * 1099511628211ull;
  }
};

// Decodes the track into the ring, handing its whole output packets to take (null: none).
[[gnu::noinline]] void decodeWithPlayer(eVorbisPlayer& player, ePacketsBox& ring,
                                        const std::function<void(const ePacketsBox::Packet&)>& take) {
  player.restart();
  while (player.getNextDataChunk(ring))
    while (ring.filled() >= 100) {
      const ePacketsBox::Packet& p = ring.takeOutputPacket();
      if (take) take(p);
    }
  while (ring.filled() >= 100) {
    const ePacketsBox::Packet& p = ring.takeOutputPacket();
    if (take) take(p);
  }
}

void playerDecode(benchmark::State& state) {
  const int seconds = int(state.range(0));
  eOggFile file;
  file.loadFromMemory("music\\bench.ogg", track(seconds).data(), int32_t(track(seconds).size()));
  auto open = [&](eVorbisPlayer& player) {
    player.open(&file);
    player.resume();
    player.setGain(1);
  };
  eVorbisPlayer player;
  open(player);
  ePacketsBox ring(6400, 64, 256);
  for (auto _ : state) decodeWithPlayer(player, ring, nullptr);
  // A fresh player and ring, which hold no samples of an earlier run.
  eVorbisPlayer fresh;
  open(fresh);
  ePacketsBox freshRing(6400, 64, 256);
  SampleHash hash{};
  hash.limit = hashedSamples(seconds);
  decodeWithPlayer(fresh, freshRing, [&](const ePacketsBox::Packet& p) {
    for (size_t i = 0; i < p.left.size(); ++i) hash.add(p.left[i], p.right[i]);
  });
  setBenchResult(state, double(hash.h >> 12));
}
BENCHMARK(playerDecode)->Arg(2)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);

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

// The track decoded to floats and turned to 16 bits as the player does, the samples handed to take (null: none).
[[gnu::noinline]] void decodeWithVorbisfile(const std::vector<uint8_t>& bytes,
                                            const std::function<void(int16_t, int16_t)>& take) {
  int16_t left[4096], right[4096];
  MemoryReader reader{bytes.data(), bytes.size(), 0};
  OggVorbis_File vf;
  ov_open_callbacks(&reader, &vf, nullptr, 0, ov_callbacks{&readMemory, nullptr, nullptr, nullptr});
  int section = 0;
  float** pcm = nullptr;
  long n;
  constexpr float S = eVorbisPlayer::SAMPLE_SCALE;
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
    for (long i = 0; i < n; ++i) {
      left[i] = int16_t(std::clamp(pcm[0][i] * S, -S, S));
      right[i] = int16_t(std::clamp(pcm[1][i] * S, -S, S));
    }
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
    if (take)
      for (long i = 0; i < n; ++i) take(left[i], right[i]);
  }
  ov_clear(&vf);
}

void vorbisfileDecode(benchmark::State& state) {
  const int seconds = int(state.range(0));
  for (auto _ : state) decodeWithVorbisfile(track(seconds), nullptr);
  SampleHash hash{};
  hash.limit = hashedSamples(seconds);
  decodeWithVorbisfile(track(seconds), [&](int16_t l, int16_t r) { hash.add(l, r); });
  setBenchResult(state, double(hash.h >> 12));
}
BENCHMARK(vorbisfileDecode)->Arg(2)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);
BENCH_RATIO(playerDecode, vorbisfileDecode)
}  // namespace
