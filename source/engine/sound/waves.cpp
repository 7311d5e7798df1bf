/*
 * Converts a RIFF WAVE image into interleaved signed 16-bit samples at no more than 22050 Hz.
 * readWave() loads the file and hands it to parseWave(), which finds the chunks, checks the
 * format, converts channel by channel and finally rewrites the format and loop points to match the
 * new samples. The checks rely on eFatal() not returning, since the code after them uses the
 * values they have tested.
 */
#include "engine/sound/waves.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/io/FS.h"
#include "core/platform/Log.h"

// Both records are filled by copying chunk bytes straight over them, so their layout must match
// the file with no padding.
static_assert(sizeof(WaveFormatRecord) == WaveData::FORMAT_CHUNK_BYTES);
static_assert(sizeof(SamplerRecord) == WaveData::SAMPLER_CHUNK_BYTES);

namespace {
constexpr uint32_t CHUNK_HEADER_BYTES = 8;
constexpr uint32_t NANOSECONDS = 1000000000;
// Moves signed samples into the range 0 to 65535 while they are interpolated.
constexpr float SIGNED_OFFSET = 32768;
constexpr uint32_t MAX_CHANNELS = 2;

uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A chunk found by scanning for its identifier; the size is checked against the file.
struct Chunk {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

bool findChunk(const uint8_t* image, uint32_t size, const char* id, const char* path, Chunk* out) {
  // Tries every byte offset instead of stepping from chunk to chunk; the first match wins. The
  // loop condition also keeps the size subtraction below from wrapping.
  for (uint32_t at = 0; at + CHUNK_HEADER_BYTES <= size; ++at) {
    if (memcmp(image + at, id, 4) != 0) continue;
    out->size = readU32(image + at + 4);
    out->data = image + at + CHUNK_HEADER_BYTES;
    // RIFF and WAVE are exempt because only their presence matters: WAVE is a form type with no
    // size field of its own.
    if (strcmp(id, "RIFF") != 0 && strcmp(id, "WAVE") != 0 && out->size > size - at - CHUNK_HEADER_BYTES)
      eFatal("Chunk %s of %u bytes runs past the end of file %s (%u bytes)", id, out->size, path, size);
    return true;
  }
  return false;
}

Chunk requireChunk(const uint8_t* image, uint32_t size, const char* id, const char* path) {
  Chunk c;
  if (!findChunk(image, size, id, path, &c)) eFatal("Chunk %s, not found inf file %s", id, path);
  return c;
}

template <typename Record>
void copyRecord(const Chunk& c, const char* id, const char* path, Record* record) {
  // The size must match exactly, so a format chunk with extra fields is refused, as is a sampler
  // chunk that does not hold exactly one loop.
  if (c.size != sizeof(Record)) eFatal("Not supported %s chunk in file %s", id, path);
  memcpy(record, c.data, sizeof(Record));
}

int32_t sourceSample(const uint8_t* data, uint32_t index, uint32_t bits) {
  // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
  if (bits == 8) return (int32_t(data[index]) - 128) * 256;
  return int16_t(uint16_t(data[2 * index]) | uint16_t(data[2 * index + 1]) << 8);
}

[[noreturn]] void reportOutside(const WaveData& wave, float delta, uint32_t kp, uint32_t kc, uint32_t n) {
  printf("_Sample name\n%s\ndelta =%f\nkp = %u\nkc = %u\nnumSamples %u\n______________________\n", wave.name.c_str(),
         double(delta), kp, kc, 2 * n);
  eFatal("waves, convertWave()");
}

// Converts one channel of frames (stride = channels) into the interleaved output at the target rate.
void convertChannel(WaveData& wave, const uint8_t* data, uint32_t frames, uint32_t channel, uint32_t channels,
                    uint32_t bits, float delta, uint32_t count) {
  // 16-bit data at an unchanged rate is copied as it is, with no interpolation or rounding.
  const bool copy = delta == 1.0f && bits == 16;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t out;
    if (copy) {
      out = sourceSample(data, i * channels + channel, bits);
    } else {
      // Position in source frames. From 33075 to 22050 Hz delta is 1.5, so output frame 1 lies at
      // 1.5 and averages source frames 1 and 2.
      const float p = delta * float(i);
      const uint32_t k = uint32_t(p);
      const float f = p - float(k);
      // The last frame has no successor and is blended with itself.
      const uint32_t k1 = k + 1 < frames ? k + 1 : k;
      if (k >= frames) reportOutside(wave, delta, k * channels * bits / 8, k1 * channels * bits / 8, frames);
      const float a = float(sourceSample(data, k * channels + channel, bits)) + SIGNED_OFFSET;
      const float b = float(sourceSample(data, k1 * channels + channel, bits)) + SIGNED_OFFSET;
      const float mixed = a * (1 - f) + b * f;
      // 16-bit sources round up and 8-bit sources round down.
      out = int32_t(bits == 16 ? std::ceil(mixed) : std::floor(mixed)) - int32_t(SIGNED_OFFSET);
      // Float rounding can lift a full-scale value to 32768, which would wrap to -32768 when
      // stored.
      if (out > INT16_MAX) out = INT16_MAX;
    }
    wave.samples[i * channels + channel] = int16_t(out);
  }
}
}  // namespace

void parseWave(WaveData& wave, const uint8_t* image, uint32_t size, const char* path) {
  requireChunk(image, size, "RIFF", path);
  requireChunk(image, size, "WAVE", path);
  copyRecord(requireChunk(image, size, "fmt ", path), "fmt ", path, &wave.format);
  // Without this, a file with no sampler chunk would keep the loop points of an earlier parse into
  // the same object.
  wave.sampler = SamplerRecord();
  Chunk sampler;
  if (findChunk(image, size, "smpl", path, &sampler)) copyRecord(sampler, "smpl", path, &wave.sampler);

  const WaveFormatRecord& f = wave.format;
  if (f.formatTag != 1) eFatal("Only PCM waves are supported  !. File %s \n", path);
  if (f.channels > MAX_CHANNELS) eFatal("Only mono and partially stereo waves are supported !. File %s \n", path);
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) eFatal("Only 8 and 16 bits sample are supported!. File %s \n", path);
  // This and the next check must come before the divisions by the frame size and the rate below.
  if (f.channels == 0) eFatal("The wave has no channels. File %s \n", path);
  if (f.samplesPerSec == 0) eFatal("The wave has a sample rate of 0. File %s \n", path);

  const uint32_t rate = f.samplesPerSec;
  // Rates are only ever lowered; an 11025 Hz file stays at 11025.
  const uint32_t target = rate > WaveData::TARGET_RATE ? WaveData::TARGET_RATE : rate;
  const uint32_t channels = f.channels;
  const uint32_t bits = f.bitsPerSample;
  const Chunk data = requireChunk(image, size, "data", path);
  // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo make 250 frames.
  const uint32_t frames = data.size / (channels * bits / 8);
  const float ratio = float(target) / float(rate);
  const float delta = float(rate) / float(target);
  const uint32_t count = uint32_t(float(frames) * ratio);
  wave.samples.assign(size_t(count) * channels, 0);
  for (uint32_t c = 0; c < channels; ++c) convertChannel(wave, data.data, frames, c, channels, bits, delta, count);
  // Loop points are frame numbers and shrink with the rate: 1000 at 44100 Hz becomes 500.
  wave.sampler.loopStart = uint32_t(float(wave.sampler.loopStart) / delta);
  wave.sampler.loopEnd = uint32_t(float(wave.sampler.loopEnd) / delta);

  wave.format.bitsPerSample = 16;
  wave.format.samplesPerSec = uint16_t(target);
  wave.format.blockAlign = uint16_t(2 * channels);
  // Uses the rate and block size just rewritten, so it must follow them; 22050 Hz stereo gives
  // 88200.
  wave.format.avgBytesPerSec = wave.format.samplesPerSec * wave.format.blockAlign;
  wave.sampler.samplePeriod = NANOSECONDS / wave.format.samplesPerSec;
}

bool readWave(WaveData& wave, const eString& name) {
  wave.name = name;
  const eString path = "sound/" + name;
  const eFS::Handle handle = eFS::openFile(path.c_str());
  const int32_t size = eFS::getFileSize(handle);
  std::unique_ptr<uint8_t[]> image(new uint8_t[size_t(size > 0 ? size : 1)]);
  // A size of 0 skips the read and fails in parseWave() for want of a RIFF chunk; a negative size
  // fails the comparison below. The file is closed before either error is raised.
  const int32_t got = size > 0 ? eFS::readFile(handle, image.get(), size) : 0;
  eFS::closeFile(handle);
  if (got != size) throw eFileNotFoundException("Error reading file" + path);
  parseWave(wave, image.get(), uint32_t(size), path.c_str());
  return true;
}
