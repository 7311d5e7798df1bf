/*
 * Creates, updates and deletes the sounds that play from a scene node. A play call swaps in the
 * sample variant, adds a new eSound to the owned list, sets its levels and primes it; the sound
 * itself starts in a later update(). update() first runs the animation tracks, then deletes each
 * sound whose own update reports that it is over. Callers get a pointer back only for looped
 * sounds, since a one-shot can be deleted at any update, and a shared silent sound when there is
 * nothing to play.
 */
#include "engine/sound/SndEmiter.h"

#include <cmath>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/sceneActions.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SoundCtrl.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/translationTable.h"

E_IMPLEMENT_TABLE_ABSTRACT(eSndEmiter, eSndEmiter, nullptr)
E_IMPLEMENT_TABLE_CLASS(eSndEmiterAmb, eSndEmiterAmb, nullptr)

namespace {
constexpr float RANDOM_VOLUME_SPAN = 0.5f;
constexpr float RANDOM_PITCH_SPAN = 0.4f;
constexpr float RANDOM_PITCH_BASE = 0.8f;

// Runs during static initialisation, so the scene code can reach these functions through hooks.
// The casts are unchecked: a hook must be given an eSndEmiter.
const bool s_hooksInstalled = [] {
  theProxyHooks.preloadSoundTracks = [](eNode* emitter) { static_cast<eSndEmiter*>(emitter)->preloadSoundTracks(); };
  theSceneActionHooks.clearSoundKeys = [](eNode* emitter) { static_cast<eSndEmiter*>(emitter)->tracks().clear(); };
  return true;
}();
}  // namespace

// A clone refers to the same track objects and takes over the settings, but starts with no sounds,
// because each emitter deletes its own.
eSndEmiter::eSndEmiter(const eSndEmiter* source, Cloner& cloner)
    : eTransform(source, cloner),
      m_tracks(source->m_tracks),
      m_windowMemory(source->m_windowMemory),
      m_variantSelector(source->m_variantSelector),
      m_alwaysUpdate(source->m_alwaysUpdate),
      m_volume(source->m_volume) {}

eSndEmiter::~eSndEmiter() {
  for (eSound* s : m_sounds) delete s;
}

void eSndEmiter::serialize(Archive& ar) {
  eTransform::serialize(ar);
  int32_t count = m_tracks.count();
  ar.serializeCount(count, 4);
  if (ar.isLoading()) {
    m_tracks.clear();
    // Empty references make room for the loop below, which reads into existing slots.
    for (int i = 0; i < count; ++i) m_tracks.append(eRefPtr<eSoundCtrl>());
  }
  for (eRefPtr<eSoundCtrl>& track : m_tracks) ar.serializeRef(track);
  int32_t spare = 0;
  ar.serializeInt(spare);
  if (spare != 0) eFatal("%s: ar.version() no longer supported. THIS SHOULD NEVER HAPPEN.", getTypeInfo()->name);
}

// The entry leaves the list before the object is deleted, so the list never holds a dead pointer.
// Pointers kept elsewhere become invalid here.
void eSndEmiter::deleteSound(int i) {
  eSound* s = m_sounds[i];
  m_sounds.removeOrdered(i);
  s->stop();
  delete s;
}

void eSndEmiter::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  if (anim && parentWorld) eTransform::update(anim, step, time, parentWorld, moved);
  // Sounds and tracks get the size of the step, so they also advance when the animation runs
  // backwards.
  const float d = std::fabs(step);
  // A paused animation starts no track keys, but sounds already playing are still updated below.
  if (anim && !anim->isPaused() && !m_tracks.isEmpty()) updateSoundTracks(d, time, *anim, *this);
  for (int i = 0; i < m_sounds.count();) {
    // After a deletion the next sound has moved into slot i, so the index advances only when a
    // sound is kept.
    if (m_sounds[i]->update(anim, d, time, m_alwaysUpdate))
      ++i;
    else
      deleteSound(i);
  }
}

void eSndEmiter::restart(eAnimate* anim) {
  eTransform::restart(anim);
  while (!m_sounds.isEmpty()) deleteSound(m_sounds.count() - 1);
}

bool eSndEmiter::computeVolumeAndPan(eEmitterOutput& out, float, eNode*) {
  out = eEmitterOutput{0, 0, 1};
  return false;
}

eSound* eSndEmiter::playSample(eSample* sample, float volume, float pitch, float pan, eNode* positionNode) {
  // The caller gets a non-null sound here even though nothing plays; it is shared and not in
  // m_sounds.
  if (soundOff || !sample) return silentSound();
  sample = theTranslationTable.lookupVariant(sample, m_variantSelector);
  auto* s = new eSound(sample, static_cast<const eSoundKey*>(nullptr), this);
  m_sounds.append(s);
  // Levels are set before prime(), which passes them on to the voice.
  s->setVolume(volume);
  s->setPitch(pitch);
  s->setPan(pan);
  s->prime();
  s->setPositionNode(positionNode);
  return answer(s);
}

eSound* eSndEmiter::playSampleWithCallback(eSample* sample, eSoundCallback* callback) {
  if (soundOff || !sample) return silentSound();
  sample = theTranslationTable.lookupVariant(sample, m_variantSelector);
  auto* s = new eSound(sample, this, callback);
  m_sounds.append(s);
  s->prime();
  if (callback) callback->onSoundAttach();
  return answer(s);
}

void eSndEmiter::refreshSound(eSound* sound, float step, float time) {
  // Only sounds of an always-updated emitter can be refreshed out of turn. The sound is deleted if
  // it turns out to be over, so the caller must not use its pointer without checking.
  if (!m_alwaysUpdate) return;
  for (int i = 0; i < m_sounds.count();) {
    if (m_sounds[i] == sound && !sound->update(nullptr, step, time, true)) {
      deleteSound(i);
      return;
    }
    ++i;
  }
}

eSound* eSndEmiter::playKey(const eSoundKey& key) {
  if (soundOff) return silentSound();
  // A looping key starts nothing while a keyed sound of the same sample name exists. If that sound
  // came from the same key time it plays on; if from another time it is removed.
  if (key.looped) {
    for (int i = 0; i < m_sounds.count(); ++i) {
      const eSoundKey* other = m_sounds[i]->key();
      if (!other || !(other->sampleName == key.sampleName)) continue;
      if (other->time != key.time) deleteSound(i);
      return nullptr;
    }
  }
  eSample* sample = findOrLoadSample(key.sampleName.c_str(), false, false);
  if (!sample) return nullptr;
  sample = theTranslationTable.lookupVariant(sample, m_variantSelector);
  auto* s = new eSound(sample, &key, this);
  m_sounds.append(s);
  float volume = key.volume, pitch = 1;
  if (key.random) {
    const float r1 = randomFloat01();
    const float r2 = randomFloat01();
    // With draws from 0 to 1, volume lands between 0.5 and 1 times the key's and pitch between 0.8
    // and 1.2.
    volume = key.volume * (r1 * RANDOM_VOLUME_SPAN + RANDOM_VOLUME_SPAN);
    pitch = r2 * RANDOM_PITCH_SPAN + RANDOM_PITCH_BASE;
  }
  s->setVolume(volume);
  s->setPitch(pitch);
  s->prime();
  return answer(s);
}

void eSndEmiter::preloadSoundTracks() {
  for (eRefPtr<eSoundCtrl>& track : m_tracks)
    if (track) track->preloadSamples();
}

bool eSndEmiterAmb::computeVolumeAndPan(eEmitterOutput& out, float, eNode*) {
  out = eEmitterOutput{0, 1, 1};
  return true;
}
