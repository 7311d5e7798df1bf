/*
 * Plays copies of samples as voices, each over its own duplicated device buffer. A voice is listed
 * from construction to destruction, and while active it also sits in a second list and holds one
 * of MAX_SLOTS slots. play() starts it silent, and the setters then convert linear values to
 * device units and pass on only changes. Pausing keeps a voice active. The refresh runs in two
 * passes: voices are marked, setParams() clears the mark, and updateFlaggedVoices() asks the
 * emitters of active voices still marked.
 */
#include "engine/sound/VirtualSound.h"

#include <cmath>

#include "core/lang/Array.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDevice.h"

namespace {
constexpr float SILENT_VOLUME = 0.0001f;
constexpr float VOLUME_CHANGE = 0.001f;
constexpr float LAW_NUMERATOR = 22170;
constexpr float LAW_DENOMINATOR = 22976;
constexpr float LAW_SLOPE = 11.437f;
constexpr float DEVICE_UNITS = 10000;

eArray<VirtualSound*> s_allVoices;
eArray<VirtualSound*> s_activeVoices;
bool s_pausedAll = false;

// Does nothing when the voice is absent, so the destructor may call it for a voice that is not
// active.
void removeFrom(eArray<VirtualSound*>& voices, VirtualSound* voice) {
  for (int i = 0; i < voices.count(); ++i)
    if (voices[i] == voice) {
      voices.removeSwap(i);
      return;
    }
}
}  // namespace

VirtualSound::VirtualSound(eSound* owner) : m_sample(owner->sample()), m_owner(owner) {
  // An owner without a sample leaves m_buffer null, and play() then refuses to start.
  if (m_sample) m_sample->duplicateBuffer(&m_buffer);
  s_allVoices.append(this);
}

VirtualSound::~VirtualSound() {
  removeFrom(s_allVoices, this);
  removeFrom(s_activeVoices, this);
  if (m_buffer) {
    m_buffer->stop();
    delete m_buffer;
  }
}

// The cached values lie outside the normal ranges, so the next setter calls differ from them and
// reach the buffer.
void VirtualSound::resetCache() {
  m_refresh = false;
  m_lastVolume = -1;
  m_lastPan = -256;
  m_lastPitch = -1;
}

// Takes the lowest free slot: with 0, 1 and 3 taken it gets 2. A tenth voice of one sample, or one
// that finds no free slot, is dropped without an error.
void VirtualSound::play() {
  if (m_active || !m_buffer) return;
  int sameSample = 0;
  bool taken[MAX_SLOTS] = {};
  for (VirtualSound* v : s_activeVoices) {
    if (v->m_sample == m_sample) ++sameSample;
    taken[v->m_slot] = true;
  }
  if (sameSample >= MAX_VOICES_PER_SAMPLE) return;
  int slot = 0;
  while (slot < MAX_SLOTS && taken[slot]) ++slot;
  if (slot == MAX_SLOTS) return;
  m_active = true;
  m_slot = slot;
  m_paused = false;
  s_activeVoices.append(this);
  // Starts at the minimum, so nothing is heard at a stale level before the first setVolume().
  SOUND_CHECK(m_buffer->setVolume(dsound::VOLUME_MIN), "Set Volume in Virtual sound play");
  if (m_sample->isLooped())
    SOUND_CHECK(m_buffer->play(dsound::PLAY_LOOPING), "Play looped");
  else
    SOUND_CHECK(m_buffer->play(0), "Play");
  resetCache();
}

void VirtualSound::stop() {
  if (!m_active) return;
  m_active = false;
  SOUND_CHECK(m_buffer->stop(), "Stop");
  removeFrom(s_activeVoices, this);
}

void VirtualSound::pause() {
  if (m_buffer) SOUND_CHECK(m_buffer->stop(), "Stop");
  m_paused = true;
}

void VirtualSound::resume() {
  if (m_buffer) {
    if (m_sample->isLooped())
      SOUND_CHECK(m_buffer->play(dsound::PLAY_LOOPING), "Play looped");
    else
      SOUND_CHECK(m_buffer->play(0), "Play");
  }
  m_paused = false;
}

// A paused voice counts as playing although its buffer is stopped, so a pause is not mistaken for
// the sample's end.
bool VirtualSound::isPlaying() {
  if (!m_active) return false;
  if (m_paused) return true;
  uint32_t status = 0;
  SOUND_CHECK(m_buffer->getStatus(&status), "Get status !");
  return status == dsound::STATUS_PLAYING;
}

// Logarithmic law: 1 gives -31, 0.5 gives -637, VOLUME_LAW_TOP gives 0. At or below SILENT_VOLUME
// a stays 1, giving -10000 and keeping zero out of the logarithm.
int32_t VirtualSound::deviceVolume(float v) {
  if (v > VOLUME_LAW_TOP) v = VOLUME_LAW_TOP;
  float a = 1;
  if (v > SILENT_VOLUME) {
    const float scaled = v * LAW_NUMERATOR;
    const float ratio = scaled / LAW_DENOMINATOR;
    const float logarithm = std::log(ratio);
    a = -logarithm / LAW_SLOPE;
  }
  return int32_t(a * -DEVICE_UNITS);
}

// The sign flips: a pan of 0.5 becomes -5000.
int32_t VirtualSound::devicePan(float pan) { return int32_t(pan * -DEVICE_UNITS); }
uint32_t VirtualSound::deviceFrequency(float pitch) { return uint32_t(pitch * BASE_FREQUENCY); }

void VirtualSound::setVolume(float v) {
  if (!m_active) return;
  if (volumeMuted) v = 0;
  v = effectsVolume * v;
  // Compares with the last value sent, not the last one asked for, so a slow fade in tiny steps
  // still gets through once they add up.
  if (std::fabs(v - m_lastVolume) <= VOLUME_CHANGE) return;
  SOUND_CHECK(m_buffer->setVolume(deviceVolume(v)), "Set Volume");
  m_lastVolume = v;
}

void VirtualSound::setPan(float pan) {
  if (!m_active || pan == m_lastPan) return;
  SOUND_CHECK(m_buffer->setPan(devicePan(pan)), "Set pan");
  m_lastPan = pan;
}

void VirtualSound::setPitch(float pitch) {
  if (!m_active || pitch == m_lastPitch) return;
  SOUND_CHECK(m_buffer->setFrequency(deviceFrequency(pitch)), "Set Pitch");
  m_lastPitch = pitch;
}

void VirtualSound::setParams(float volume, float pan, float pitch) {
  m_refresh = false;
  setVolume(volume);
  setPan(pan);
  setPitch(pitch);
}

bool isPausedAll() { return s_pausedAll; }
void setPausedAll(bool on) { s_pausedAll = on; }

void pauseAllVoices() {
  s_pausedAll = true;
  for (VirtualSound* v : s_activeVoices) v->pause();
}

void resumeAllVoices() {
  s_pausedAll = false;
  for (VirtualSound* v : s_activeVoices) v->resume();
}

void resumeSoundVoice(eSound* sound) {
  for (VirtualSound* v : s_activeVoices)
    if (v->isPaused() && v->owner() == sound) {
      v->resume();
      return;
    }
}

void markAllVoicesForRefresh() {
  for (VirtualSound* v : s_allVoices) v->markForRefresh();
}

void updateFlaggedVoices(float step, float time) {
  // Owners are copied out first, so a refresh that starts or stops voices cannot disturb the walk
  // over the active list.
  eSound* owners[VirtualSound::MAX_SLOTS];
  int n = 0;
  for (VirtualSound* v : s_activeVoices)
    if (v->isMarkedForRefresh() && n < VirtualSound::MAX_SLOTS) owners[n++] = v->owner();
  for (int i = 0; i < n; ++i)
    if (eSndEmiter* emitter = owners[i]->emitter()) emitter->refreshSound(owners[i], step, time);
}

int activeVoiceCount() { return s_activeVoices.count(); }
