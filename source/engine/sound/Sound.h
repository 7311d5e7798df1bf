#pragma once
// eSound: one sound an emitter plays, binding a sample to a voice; eSoundCallback watches and may end it,
// eSpeechSoundCallback fades a spoken line.
#include "core/lang/Object.h"

class eAnimate;
class eNode;
class eSample;
class eSndEmiter;
struct eSoundKey;
class VirtualSound;

class eSound;

class eSoundCallback : public eRefCounter {
  E_DECLARE_CLASS(eSoundCallback)
 public:
  // False ends the sound.
  virtual bool onSoundUpdate(eSound* sound, eAnimate* context, float step, float time);
  virtual void onSoundRelease() {}
  virtual void onSoundAttach() {}
};

class eSpeechSoundCallback : public eSoundCallback {
  E_DECLARE_CLASS(eSpeechSoundCallback)
 public:
  static constexpr float KEEP = 0.85f;
  static constexpr float SILENT = 0.01f;

  bool onSoundUpdate(eSound* sound, eAnimate* context, float step, float time) override;
  void onSoundRelease() override { attached = false; }
  void onSoundAttach() override { attached = true; }

  float target = 1;
  float current = 1;
  bool attached = false;
};

// What an emitter's computation writes for a sound: pan (positive = left), volume and a spare factor.
struct eEmitterOutput {
  float pan = 0;
  float volume = 0;
  float spare = 1;
};

class eSound : public eRefCounter {
 public:
  static constexpr float MIN_PITCH = 0.5f;
  static constexpr float MAX_PITCH = 2.5f;

  // The silent sound: no voice, emitter or sample.
  eSound();
  eSound(eSample* sample, const eSoundKey* key, eSndEmiter* emitter);
  eSound(eSample* sample, eSndEmiter* emitter, eSoundCallback* callback);
  ~eSound() override;
  eSound(const eSound&) = delete;
  eSound& operator=(const eSound&) = delete;

  void serialize(Archive& ar) override;

  void setVolume(float v) { m_volume = v; }
  void setPitch(float p) { m_pitch = p; }
  void setPan(float p) { m_pan = p; }
  bool isLooped() const;
  void markFinished() { m_finished = true; }
  bool prime();
  void start();
  void stop();
  // False: the emitter must delete the sound.
  bool update(eAnimate* context, float step, float time, bool always);
  void setPositionNode(eNode* node) { m_positionNode = node; }

  eSample* sample() const { return m_sample.get(); }
  eSndEmiter* emitter() const { return m_emitter; }
  VirtualSound* voice() const { return m_voice; }
  const eSoundKey* key() const { return m_key; }
  eSoundCallback* callback() const { return m_callback.get(); }
  const eEmitterOutput& output() const { return m_output; }
  float volume() const { return m_volume; }
  float pitch() const { return m_pitch; }
  float pan() const { return m_pan; }
  bool isStarted() const { return m_started; }
  bool isFinished() const { return m_finished; }

 private:
  void updateParams();
  void startOrStop(bool audible);

  VirtualSound* m_voice = nullptr;  // owned
  eSndEmiter* m_emitter = nullptr;
  eRefPtr<eSample> m_sample;
  eEmitterOutput m_output;
  float m_volume = 1;
  float m_pitch = 1;
  float m_pan = 0;
  bool m_started = false;
  bool m_finished = false;
  eRefPtr<eSoundCallback> m_callback;
  const eSoundKey* m_key = nullptr;
  int32_t m_spare = 0;
  bool m_audibleAtStart = false;
  eNode* m_positionNode = nullptr;
};

// While sound is off, play operations answer this sound.
eSound* silentSound();
