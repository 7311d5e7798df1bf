/*
 * Loads waves into sound buffers and shares them through a cache sorted by name. findOrLoadSample
 * normalizes the name and searches the cache; on a miss it reads the wave, builds the sample,
 * inserts it in order and asks for its variants. A miss is fatal unless levelLoading is set, while
 * cached samples can be fetched at any time once sound is ready.
 */
#include "engine/sound/Sample.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/lang/Array.h"
#include "core/platform/Log.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/translationTable.h"

bool levelLoading = false;

namespace {
constexpr uint32_t SAMPLE_BUFFER_FLAGS = dsound::CAPS_GLOBALFOCUS | dsound::CAPS_CTRLVOLUME | dsound::CAPS_CTRLPAN |
                                         dsound::CAPS_CTRLFREQUENCY | dsound::CAPS_LOCSOFTWARE;
// Loading a base sample asks for these surface variants too.
constexpr int32_t VARIANT_KINDS[] = {0x1000, 0x2000, 0x4000, 0x8000, 1};

// Must stay sorted by strcmp, which the binary search relies on.
eArray<eRefPtr<eSample>> s_cache;

// The first cached sample whose name is greater than the key.
int upperBound(const eString& key) {
  // A match sits just before the result, and a miss is inserted at it. With "a" and "c" cached,
  // "c" gives 2 and is found at 1, while "b" gives 1 and belongs there.
  int low = 0, high = s_cache.count();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (strcmp(s_cache[middle]->name().c_str(), key.c_str()) <= 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}
}  // namespace

// "Snd/Hit.WAV" becomes "snd\hit.wav". Names that agree in their first MAX_KEY_CHARS characters
// share one entry.
eString eSample::cacheKey(const char* name) {
  eString key;
  for (const char* p = name; *p && key.length() < MAX_KEY_CHARS; ++p)
    key += *p == '/' ? '\\' : char(tolower(static_cast<unsigned char>(*p)));
  return key;
}

eSample::eSample(WaveData& wave, bool withEnvelope, bool noBuffer)
    : m_name(wave.name),
      m_format(wave.format),
      m_length(wave.lengthBytes()),
      m_loopStart(wave.sampler.loopStart),
      m_loopEnd(wave.sampler.loopEnd),
      m_noBuffer(noBuffer) {
  if (!m_noBuffer && !soundOff && m_length > 0) createBuffer(wave);
  if (withEnvelope) computeEnvelope(wave);
  // Empties the caller's wave, so it must follow the buffer and envelope steps. Assigning a new
  // vector also gives the memory back, which clear need not do.
  wave.samples = std::vector<int16_t>();
}

eSample::~eSample() { delete m_buffer; }

void eSample::createBuffer(const WaveData& wave) {
  dsound::BufferDesc desc;
  desc.flags = SAMPLE_BUFFER_FLAGS;
  desc.bufferBytes = m_length;
  desc.format = dsound::WaveFormat{m_format.formatTag, m_format.channels, m_format.samplesPerSec,
                                   m_format.avgBytesPerSec, m_format.blockAlign, m_format.bitsPerSample};
  SOUND_CHECK(soundDevice()->createSoundBuffer(desc, &m_buffer), "Cant create sound buffer !");
  void* first = nullptr;
  uint32_t firstBytes = 0;
  dsound::Result r = m_buffer->lock(0, 0, &first, &firstBytes, nullptr, nullptr, dsound::LOCK_ENTIREBUFFER);
  // A lost buffer has to be restored before it can be locked, so the lock is tried once more.
  if (r == dsound::ERR_BUFFERLOST) {
    SOUND_CHECK(m_buffer->restore(), "Restore");
    SOUND_CHECK(m_buffer->lock(0, 0, &first, &firstBytes, nullptr, nullptr, dsound::LOCK_ENTIREBUFFER),
                "Lock Sound Buffer");
  } else {
    SOUND_CHECK(r, "");
  }
  memcpy(first, wave.samples.data(), std::min<size_t>(firstBytes, wave.lengthBytes()));
  SOUND_CHECK(m_buffer->unlock(first, firstBytes, nullptr, 0), "Unlock Sound Bufer");
}

// Stores the peak of each full block, read from the first channel. A partial last block is not
// measured and its entry stays 0.
void eSample::computeEnvelope(const WaveData& wave) {
  m_envelopeCount = int(m_length / ENVELOPE_ENTRY_BYTES + 1);
  m_envelope.assign(size_t(m_envelopeCount + ENVELOPE_SPARE_ENTRIES), 0);
  const size_t channels = wave.format.channels;
  const size_t frames = wave.samples.size() / channels;
  for (size_t block = 0; (block + 1) * ENVELOPE_BLOCK_SAMPLES <= frames; ++block) {
    int minimum = INT16_MAX, maximum = INT16_MIN;
    for (size_t i = block * ENVELOPE_BLOCK_SAMPLES; i < (block + 1) * ENVELOPE_BLOCK_SAMPLES; ++i) {
      minimum = std::min<int>(minimum, wave.samples[i * channels]);
      maximum = std::max<int>(maximum, wave.samples[i * channels]);
    }
    // Negating -32768 gives 32768, which does not fit in 16 bits, so the peak is cut to 32767.
    if (block < m_envelope.size()) m_envelope[block] = int16_t(std::min(std::max(-minimum, maximum), int(INT16_MAX)));
  }
}

// A sample without a buffer yields null rather than an error.
void eSample::duplicateBuffer(dsound::Buffer** out) const {
  *out = nullptr;
  if (!m_buffer) return;
  SOUND_CHECK(soundDevice()->duplicateSoundBuffer(m_buffer, out), "getDirectSound");
}

eSample* findOrLoadSample(const char* name, bool withEnvelope, bool noBuffer) {
  if (!soundReady) return nullptr;
  const eString key = eSample::cacheKey(name);
  const int after = upperBound(key);
  // A hit ignores both flags: the first load decides whether there is an envelope or a buffer.
  if (after > 0 && s_cache[after - 1]->name() == key) return s_cache[after - 1].get();
  if (!levelLoading) eFatal(" Loading wave %s in runtime !", key.c_str());
  WaveData wave;
  readWave(wave, key);
  eRefPtr<eSample> sample = new eSample(wave, withEnvelope, noBuffer);
  // Grows the array by one, then moves the tail from its end so that no entry is overwritten
  // before it is copied.
  s_cache.append(eRefPtr<eSample>());
  for (int i = s_cache.count() - 1; i > after; --i) s_cache[i] = s_cache[i - 1];
  s_cache[after] = sample;
  // Done after the insertion, so a lookup that leads back here finds the cache in order.
  for (int32_t kind : VARIANT_KINDS) theTranslationTable.lookupVariant(sample.get(), kind);
  return sample.get();
}

// Drops the cache's references; a sample that is still referenced elsewhere lives on.
void releaseAllSamples() { s_cache.clear(); }
int cachedSampleCount() { return s_cache.count(); }
