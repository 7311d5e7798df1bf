#pragma once
// The WAVE reader: a RIFF WAVE file converted on loading to signed 16-bit PCM at the stored rate.
#include <cstdint>
#include <vector>

#include "core/lang/String.h"

// The file's PCM format chunk, rewritten to the stored format after conversion.
struct WaveFormatRecord {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// The file's sampler chunk; only the first loop's start and end are used.
struct SamplerRecord {
  uint32_t manufacturer = 0;
  uint32_t product = 0;
  uint32_t samplePeriod = 0;
  uint32_t midiUnityNote = 0;
  uint32_t midiPitchFraction = 0;
  uint32_t smpteFormat = 0;
  uint32_t smpteOffset = 0;
  uint32_t sampleLoops = 0;
  uint32_t samplerData = 0;
  uint32_t cuePointId = 0;
  uint32_t loopType = 0;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  uint32_t fraction = 0;
  uint32_t playCount = 0;
};

struct WaveData {
  static constexpr uint32_t TARGET_RATE = 22050;
  static constexpr uint32_t FORMAT_CHUNK_BYTES = 16;
  static constexpr uint32_t SAMPLER_CHUNK_BYTES = 60;

  eString name;
  // Interleaved signed 16-bit samples, one per channel and frame.
  std::vector<int16_t> samples;
  WaveFormatRecord format;
  SamplerRecord sampler;

  uint32_t lengthBytes() const { return uint32_t(samples.size() * 2); }
};

// Reads "sound/" + name through the file system and converts it; a missing or short file raises
// eFileNotFoundException, a malformed one is fatal naming the path.
bool readWave(WaveData& wave, const eString& name);
// Converts a file image already in memory; path names the file in error messages.
void parseWave(WaveData& wave, const uint8_t* image, uint32_t size, const char* path);
