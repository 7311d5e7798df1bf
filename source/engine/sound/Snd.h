#pragma once
// eSnd: the gadget through which scripts play a wave on an emitter of their actor (or the scene's ambient
// emitter); eStaticSnd is the shared static one that plays at any actor. Speech gadgets load their line in
// the current language at the end of the level preparation.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"

class eSample;
class eSndEmiter;
class eSound;
class eSpeechSoundCallback;
class eModelCache;

// What the speech upload asks of every registered gadget.
class eSpeechUploader {
 public:
  virtual void uploadSpeech() = 0;

 protected:
  ~eSpeechUploader() = default;
};

// Loads the line of every registered speech gadget, then empties the list (end of the level preparation).
void uploadAllSpeech();
// Registers a speech gadget of another library for the next upload; a destroyed one must be removed.
void addSpeechUploader(eSpeechUploader* uploader);
void removeSpeechUploader(eSpeechUploader* uploader);
int speechUploadCount();
// The names of the spoken lines the speech uploader knows, in their order.
extern const char* const SPEECH_SAMPLE_NAMES[];
constexpr int SPEECH_SAMPLE_NAME_COUNT = 31;

class eSnd : public Gadget, public eSpeechUploader {
  E_DECLARE_CLASS(eSnd)
 public:
  static constexpr int LANGUAGE_CODE_CHARS = 2;
  static constexpr int VOICES_PREFIX_CHARS = 6;  // "voices"
  static constexpr float AMBIENT_NEAR = 512;
  static constexpr float AMBIENT_PAN_SCALE = 0.3f;
  static constexpr float SPEECH_TARGET = 0.9f;
  static constexpr float SPEECH_START = 0.81f;

  eSnd();

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  void uploadSpeech() override;

  static int classHandler(eObject* object, eMsg* msg);
  // The voice language, installed by the application (its language table).
  static inline const char* (*voiceLanguage)() = nullptr;
  // The value of a persistent float cell, installed by the game shell; without it every line is needed.
  static inline float (*persistentFloat)(int cell) = nullptr;
  // Whether the actor's plays wait for the replicated events on this machine (the network hero played here),
  // installed by the game shell; without it every play sounds.
  static inline bool (*playsByReplication)(const Actor* actor) = nullptr;

  void play();
  void playAt(Actor* actor);
  void playP(float pan);
  void stop();
  void setPitch(float x) { m_targetPitch = x; }
  void setVolume(float x);
  void setPan(float x);
  void fadeOutSnd(float time);

  eSndEmiter* emitterInUse() const;
  const eString& workingWave() const { return m_workingWave; }
  eSound* firstSound() const { return m_first; }
  eSound* secondSound() const { return m_second; }
  eSample* speechSample() const { return m_speechSample.get(); }
  eSpeechSoundCallback* speechCallback() const { return m_speechCallback.get(); }
  float currentPitch() const { return m_currentPitch; }

  eString m_wave;
  float m_randomVolRange = 0;
  float m_randomPitchRange = 0;
  float m_randomPanRange = 0;
  float m_pan = 0;
  bool m_stereo = false;
  float m_volume = 1;
  bool m_calculateVolumeForAmbients = false;
  bool m_perModel = false;
  float m_ambientMinDistant = 256;
  float m_ambientMaxDistant = 1024;
  float m_ambientMaxAttenuation = 0.2f;
  bool m_isSpeech = false;
  bool m_createOmniEmiter = false;
  float m_omniR1 = 512;
  float m_omniR2 = 2048;
  float m_persistantFloatID = -100;
  float m_persistantFloatValue = -1;

 private:
  eSample* channelSample(int channel) const;
  void preload();
  eString channelName(const eString& wave, int channel) const;

  eString m_workingWave;
  eString m_emitterName;
  eSndEmiter* m_emitter = nullptr;
  eModelCache* m_modelLink = nullptr;
  eSound* m_first = nullptr;
  eSound* m_second = nullptr;
  float m_currentPitch = 1;
  float m_targetPitch = 1;
  eRefPtr<eSpeechSoundCallback> m_speechCallback;
  eRefPtr<eSample> m_speechSample;
  bool m_fading = false;
  float m_fadeLevel = 0;
  float m_fadeTime = 0;
};

class eStaticSnd : public eSnd {
  E_DECLARE_CLASS(eStaticSnd)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  eObject* clone(Cloner&) override { return this; }
  void update(eAnimate*) override {}
  static int classHandler(eObject* object, eMsg* msg);
};
