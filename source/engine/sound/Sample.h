#pragma once
// eSample: one sound effect held as a device buffer from which voices duplicate theirs; the sample cache,
// sorted by name, that every part of the game shares.
#include <cstdint>
#include <vector>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/sound/waves.h"

namespace dsound {
class Buffer;
}

class eSample : public eRefCounter {
 public:
  // One envelope entry covers this many bytes of 16-bit mono data (1/60 s at 22050 Hz).
  static constexpr int ENVELOPE_ENTRY_BYTES = 735;
  static constexpr int ENVELOPE_BLOCK_SAMPLES = 367;
  static constexpr int ENVELOPE_SPARE_ENTRIES = 128;
  static constexpr int MAX_KEY_CHARS = 254;

  eSample(WaveData& wave, bool withEnvelope, bool noBuffer);
  ~eSample() override;

  bool isLooped() const { return m_loopStart != m_loopEnd; }
  // A new voice buffer sharing this sample's data; null when the sample has no buffer.
  void duplicateBuffer(dsound::Buffer** out) const;

  const eString& name() const { return m_name; }
  const WaveFormatRecord& format() const { return m_format; }
  uint32_t length() const { return m_length; }
  uint32_t loopStart() const { return m_loopStart; }
  uint32_t loopEnd() const { return m_loopEnd; }
  bool hasBuffer() const { return m_buffer != nullptr; }
  bool hasEnvelope() const { return !m_envelope.empty(); }
  int envelopeCount() const { return m_envelopeCount; }
  int16_t envelope(int i) const { return m_envelope[size_t(i)]; }

  // The cache key: '/' made '\', lower case, at most MAX_KEY_CHARS characters.
  static eString cacheKey(const char* name);

 private:
  void createBuffer(const WaveData& wave);
  void computeEnvelope(const WaveData& wave);

  eString m_name;
  WaveFormatRecord m_format;
  uint32_t m_length;
  uint32_t m_loopStart;
  uint32_t m_loopEnd;
  std::vector<int16_t> m_envelope;
  int m_envelopeCount = 0;
  bool m_noBuffer;
  dsound::Buffer* m_buffer = nullptr;  // owned
};

// True while a level is being prepared: only then may a wave be read from disk.
extern bool levelLoading;

// The cached sample of that name, loaded (with its surface variants) on first use; null while the sound
// system is not ready. The result is not an extra reference.
eSample* findOrLoadSample(const char* name, bool withEnvelope, bool noBuffer);
void releaseAllSamples();
int cachedSampleCount();
