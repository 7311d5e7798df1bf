#pragma once
// eSndEmiter: the transform node every sound plays from; it owns its sounds, lets them ask how loud and where
// they are for the listener, and plays its animation sound tracks. eSndEmiterAmb is heard everywhere, centred.
#include <cstdint>

#include "core/lang/Array.h"
#include "engine/scene/Transform.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundCtrl.h"

class eSample;
class eSoundCallback;

class eSndEmiter : public eTransform {
  E_DECLARE_CLASS(eSndEmiter)
 public:
  eSndEmiter() = default;
  eSndEmiter(const eSndEmiter* source, Cloner& cloner);
  ~eSndEmiter() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eSndEmiter(this, cloner); }
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void restart(eAnimate* anim) override;

  // Writes the sound's output for the listener; false when it is inaudible.
  virtual bool computeVolumeAndPan(eEmitterOutput& out, float step, eNode* positionNode);
  // The sound when the sample loops; none for a one-shot, which the emitter alone owns.
  virtual eSound* playSample(eSample* sample, float volume, float pitch, float pan, eNode* positionNode);
  virtual eSound* playSampleWithCallback(eSample* sample, eSoundCallback* callback);
  virtual void refreshSound(eSound* sound, float step, float time);
  virtual void setVariantSelector(int32_t code) { m_variantSelector = code; }

  eSound* playKey(const eSoundKey& key);

  eArray<eRefPtr<eSoundCtrl>>& tracks() { return m_tracks; }
  void setWindowMemory(eSoundWindowMemory* memory) { m_windowMemory = memory; }
  eSoundWindowMemory* windowMemory() const { return m_windowMemory; }
  int soundCount() const { return m_sounds.count(); }
  eSound* sound(int i) const { return m_sounds[i]; }
  int32_t variantSelector() const { return m_variantSelector; }
  bool alwaysUpdate() const { return m_alwaysUpdate; }
  void setAlwaysUpdate(bool on) { m_alwaysUpdate = on; }
  float volume() const { return m_volume; }
  void setVolume(float v) { m_volume = v; }
  // Loads the samples of every sound track (proxy loading).
  void preloadSoundTracks();

 protected:
  eSound* answer(eSound* sound) const { return sound->isLooped() ? sound : nullptr; }
  void deleteSound(int i);

 private:
  eArray<eRefPtr<eSoundCtrl>> m_tracks;
  eSoundWindowMemory* m_windowMemory = nullptr;  // owned by whoever attaches it
  eArray<eSound*> m_sounds;                      // owned
  int32_t m_variantSelector = 0;
  bool m_alwaysUpdate = true;
  float m_volume = 1.0f;
};

class eSndEmiterAmb : public eSndEmiter {
  E_DECLARE_CLASS(eSndEmiterAmb)
 public:
  eSndEmiterAmb() = default;
  eSndEmiterAmb(const eSndEmiterAmb* source, Cloner& cloner) : eSndEmiter(source, cloner) {}
  eObject* clone(Cloner& cloner) override { return new eSndEmiterAmb(this, cloner); }
  bool computeVolumeAndPan(eEmitterOutput& out, float step, eNode* positionNode) override;
};
