/*
 * Runs one playing sound: it combines the emitter's output with the sound's own volume, pan and
 * pitch and drives a voice with the result. prime() computes the first output without starting
 * anything; update() then starts, pauses or ends the sound. A false result from update() tells the
 * emitter to delete it. A looped sound may stop and start again as it goes in and out of hearing,
 * while a stopped one-shot is finished for good.
 */
#include "engine/sound/Sound.h"

#include <algorithm>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/SoundCtrl.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/VirtualSound.h"

E_IMPLEMENT_TABLE_CLASS(eSoundCallback, eSoundCallback, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eSpeechSoundCallback, eSpeechSoundCallback, &defaultClassHandler)

namespace {
// Shared-object references in the archive: 0 a new object, 1 none.
constexpr int32_t KEY_NONE = 1;
constexpr int32_t KEY_NEW = 0;
}  // namespace

bool eSoundCallback::onSoundUpdate(eSound*, eAnimate*, float, float) { return true; }

// Moves the level a fixed fraction towards the target on each update. Setting a target below
// SILENT therefore fades the line out, and the false result then ends the sound.
bool eSpeechSoundCallback::onSoundUpdate(eSound* sound, eAnimate*, float, float) {
  if (current != target) {
    current = current * KEEP + target * (1 - KEEP);
    sound->setVolume(current);
  }
  if (current < SILENT) {
    current = 0;
    sound->setVolume(0);
    return false;
  }
  return true;
}

eSound* silentSound() {
  static eSound* s_silent = [] {
    auto* s = new eSound;
    // The extra reference is never given back, so releasing other references cannot delete the
    // shared object.
    s->ref();
    return s;
  }();
  return s_silent;
}

eSound::eSound() : m_volume(0) {}

eSound::eSound(eSample* sample, const eSoundKey* key, eSndEmiter* emitter)
    : m_emitter(emitter), m_sample(sample), m_key(key) {
  m_voice = new VirtualSound(this);
}

eSound::eSound(eSample* sample, eSndEmiter* emitter, eSoundCallback* callback)
    : m_emitter(emitter), m_sample(sample), m_callback(callback) {
  m_voice = new VirtualSound(this);
}

eSound::~eSound() {
  // The callback hears of the release while the voice still exists.
  if (m_callback) m_callback->onSoundRelease();
  delete m_voice;
}

bool eSound::isLooped() const { return m_sample && m_sample->isLooped(); }

void eSound::updateParams() {
  if (!m_voice || !m_emitter) return;
  // Volumes multiply and pans add: 0.5 * 0.8 * 0.5 gives 0.2, and pans of 0.7 and 0.6 are cut from
  // 1.3 to 1.
  m_voice->setParams(m_emitter->volume() * m_output.volume * m_volume, std::clamp(m_pan + m_output.pan, -1.0f, 1.0f),
                     std::clamp(m_pitch, MIN_PITCH, MAX_PITCH));
}

bool eSound::prime() {
  // Needs an emitter. The answer is kept for the first update() of an emitter that is not always
  // updated.
  m_audibleAtStart = m_emitter->computeVolumeAndPan(m_output, 1.0f, nullptr);
  updateParams();
  return true;
}

void eSound::start() {
  if (soundOff || m_started) return;
  m_started = true;
  if (m_voice) m_voice->play();
}

void eSound::stop() {
  if (soundOff) return;
  m_started = false;
  if (!isLooped()) m_finished = true;
  if (m_voice) m_voice->stop();
}

void eSound::startOrStop(bool audible) {
  if (audible) {
    if (!m_started) start();
  } else if (isLooped() && m_started) {
    // An inaudible loop is stopped but may return; one-shots are left alone here.
    stop();
  }
}

bool eSound::update(eAnimate* context, float step, float time, bool always) {
  if (m_finished) return false;
  if (!m_voice) return false;
  const bool looped = isLooped();
  // A voice that has not been started is not playing either, so m_started separates a finished
  // one-shot from a new one.
  if (!looped && m_started && !m_voice->isPlaying()) return false;
  if (always) {
    const bool audible = m_emitter->computeVolumeAndPan(m_output, step, nullptr);
    if (!audible && !looped) return false;
    startOrStop(audible);
  } else {
    // Without constant updating, the audibility found by prime() decides the start, once.
    // Afterwards only a loop with a position node is measured again. A one-shot that was inaudible
    // at the start is dropped below.
    if (m_audibleAtStart) {
      m_audibleAtStart = false;
      start();
      updateParams();
    } else if (m_positionNode && looped) {
      startOrStop(m_emitter->computeVolumeAndPan(m_output, step, m_positionNode));
      updateParams();
    }
    if (!looped && (!m_started || !m_voice->isPlaying())) return false;
  }
  if (m_callback && !m_callback->onSoundUpdate(this, context, step, time)) return false;
  // Comes after the callback, so a volume it has just set is included.
  if (always) updateParams();
  return true;
}

void eSound::serialize(Archive& ar) {
  ar.serializePtr(m_emitter);
  eString name = m_sample ? m_sample->name() : eString();
  serializeString(ar, name);
  // The archive holds just the sample's name, so loading looks it up again.
  if (ar.isLoading()) m_sample = findOrLoadSample(name.c_str(), false, false);
  ar.serializeFloat(m_output.pan);
  ar.serializeFloat(m_output.volume);
  ar.serializeFloat(m_output.spare);
  ar.serializeFloat(m_volume);
  ar.serializeFloat(m_pitch);
  ar.serializeFloat(m_pan);
  ar.serializeRef(m_callback);
  int32_t key = KEY_NONE;
  ar.serializeInt(key);
  // Saving always writes "no key". An archive that does contain one has its fields read and thrown
  // away, so that the values after it are read from the right place.
  if (ar.isLoading() && key == KEY_NEW) {
    eSoundKey discarded;
    ar.serializeFloat(discarded.time);
    serializeString(ar, discarded.sampleName);
    ar.serializeFloat(discarded.volume);
  }
  ar.serializeInt(m_spare);
  if (ar.isLoading()) {
    // The voice is rebuilt after the sample has been restored, and the cleared flags let update()
    // start the sound anew.
    delete m_voice;
    m_voice = new VirtualSound(this);
    m_started = m_finished = false;
    m_key = nullptr;
  }
}
