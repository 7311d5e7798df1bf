#pragma once
// eSpeaking: plays the voice of a language tag on the scene's ambient emitter and opens and closes up to two
// mouth bones with the voice's loudness and a random rhythm.
#include <cstdint>

#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eExtraRotMultiCtrl;
class eSample;
class eSndEmiter;
class eSpeechSoundCallback;
class eTextWriterEx;

class eSpeaking : public Gadget {
  E_DECLARE_CLASS(eSpeaking)
 public:
  static constexpr int BONES = 2;
  // Scene time units per envelope entry: the envelope runs at 60 entries a second, the scene at 30 units.
  static constexpr float UNITS_PER_ENVELOPE_ENTRY = 0.5f;
  // How long a stopped voice fades before the gadget lets it go.
  static constexpr float STOP_FADE_TIME = 5;
  static constexpr float DEFAULT_BONE_OFFSETS[BONES] = {-10, 0};
  static constexpr float DEFAULT_BONE_SCALES[BONES] = {1, -1};

  // One mouth bone: its properties, its controller and what speaking does to it.
  struct Bone {
    eString name;
    float minAngle = -10;
    float maxAngle = 90;
    ePoint3 axis{0, 0, 1};
    float offset = 0;
    float scale = 1;
    // Multiplies the bone's angle; 0 holds the bone at rest.
    float factor = 1;
    eQuat restRotation = eQuat::identity();
    eRefPtr<eExtraRotMultiCtrl> ctrl;
  };

  eSpeaking();
  ~eSpeaking() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  // Starts the voice of the tag; a tag without a voice sample is fatal.
  void speak(const eString& tag);
  // Fades the voice out and puts the bones back to rest.
  void stopSpeaking();
  // Sound off: whether a voice was started; otherwise whether the voice still plays.
  bool isSpeaking() const;
  // The voice's length in scene time units; 0 while silent.
  float duration() const;
  // Bone i's angle factor: the message "disableBone" sets 1, "enableBone" 0.
  void setBoneFactor(int i, float factor) { m_bones[i].factor = factor; }
  // Bone i's turn in 16-bit angle units for a mouth angle in degrees.
  int32_t boneAngle16(int i, float mouthAngle) const;

  const Bone& bone(int i) const { return m_bones[i]; }
  eSample* sample() const { return m_sample.get(); }
  eSndEmiter* emitter() const { return m_emitter.get(); }
  eSpeechSoundCallback* callback() const { return m_callback.get(); }
  float position() const { return m_position; }
  float level() const { return m_level; }
  float amplitude() const { return m_amplitude; }
  float mouthTarget() const { return m_mouthTarget; }
  float stopTime() const { return m_stopTime; }

  float m_tempo = 5;
  float m_scale = 1;
  float m_speakAngle = 30;
  bool m_disableTextWriterControl = false;
  Bone m_bones[BONES];
  // The writer told of each voice's duration; set by the writer, cleared by restart. Not counted.
  eTextWriterEx* textWriter = nullptr;

 private:
  void installCtrl(int i);
  void restBones();
  // Draws the next mouth target and rhythm interval.
  void chooseMouthTarget();

  eRefPtr<eSndEmiter> m_emitter;
  eRefPtr<eSample> m_sample;
  eRefPtr<eSpeechSoundCallback> m_callback;
  float m_rhythmTimer = 0;
  float m_position = 0;
  float m_stopTime = 0;
  float m_amplitude = 0;
  float m_level = 0;
  float m_mouthTarget = 0;
  bool m_speaking = false;
};
