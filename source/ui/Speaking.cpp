/*
 * Plays an actor's voice sample and moves up to two bones to match its loudness. begin puts a
 * rotation controller on the named bones, speak loads and starts a sample, and update walks
 * through the sample's envelope, turning it into a smoothed level that scales a randomly changing
 * mouth angle. m_sample drives all of this: while it is null, update does nothing. A voice ends by
 * running out in update or through stopSpeaking, which starts a countdown that update finishes.
 * Meanwhile the music is turned down and brought back afterwards.
 */
#include "ui/Speaking.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/app/speechRoutines.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/model/BoneCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/musicManager.h"
#include "ui/TextWriterEx.h"

E_IMPLEMENT_TABLE_CLASS(eSpeaking, eSpeaking, &eSpeaking::classHandler)

#define speakingFatal(...) (eLogf_SetLocation("eSpeaking", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
// Envelope values below QUIET_ENVELOPE are silence, those below LOUD_ENVELOPE have MEDIUM_LOUDNESS.
constexpr uint16_t QUIET_ENVELOPE = 512;
constexpr uint16_t LOUD_ENVELOPE = 10000;
constexpr float MEDIUM_LOUDNESS = 0.7f;
// The voice's last entries are silence, so that the mouth closes before the voice ends.
constexpr int CLOSING_ENTRIES = 10;
constexpr float LEVEL_KEEP = 0.91f;
// The mouth's low phase opens to this share of speakAngle; the rhythm interval is a random share of the tempo.
constexpr float LOW_MOUTH_SHARE = 0.4f;
constexpr float RHYTHM_SHARE = 0.4f;
// Bone speeds: BASE_SPEED - tempo * SPEED_PER_TEMPO.
constexpr float BASE_SPEEDS[eSpeaking::BONES] = {0.425f, 0.415f};
constexpr float SPEED_PER_TEMPO = 0.025f;
constexpr float RESTART_SPEED = 1;
constexpr float VOICE_START_VOLUME = 0.9f;
// The music's level while a voice plays, and after it.
constexpr float MUSIC_UNDER_VOICE = 0.25f;
constexpr float MUSIC_FULL = 1.0f;
constexpr float ENVELOPE_ENTRIES_PER_UNIT = 2;

struct BonePropertyNames {
  const char *name, *minAngle, *maxAngle, *axisX, *axisY, *axisZ, *offset, *scale;
};
// These strings are the registered property names, "Axsis" included; another spelling would be
// another property.
constexpr BonePropertyNames BONE_PROPERTY_NAMES[eSpeaking::BONES] = {
    {"bone1Name", "bone1MinAngle", "bone1MaxAngle", "bone1Axsis.x", "bone1Axsis.y", "bone1Axsis.z", "bone1Offset",
     "bone1Scale"},
    {"bone2Name", "bone2MinAngle", "bone2MaxAngle", "bone2Axsis.x", "bone2Axsis.y", "bone2Axsis.z", "bone2Offset",
     "bone2Scale"}};

eSpeaking* self(eObject* object) { return static_cast<eSpeaking*>(object); }

// A checked cast that answers null for a null node or one of another type.
eTransform* asTransform(eNode* node) {
  return node && node->isKindOf<eTransform>() ? static_cast<eTransform*>(node) : nullptr;
}

eSndEmiter* asEmitter(eNode* node) {
  return node && node->isKindOf<eSndEmiter>() ? static_cast<eSndEmiter*>(node) : nullptr;
}

// Without a current scene the step is 0, so the voice position and timers stand still.
float sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->lastStep() : 0;
}

// The bone number of a "disableBone"/"enableBone" message, 0 when it carries none.
int boneNumberOf(eMsg* msg) {
  if (msg->isKindOf<eFloatMsg>()) return int(static_cast<eFloatMsg*>(msg)->value);
  if (!msg->isKindOf<eRefMsg>()) return 0;
  // The reference may be null or hold something else; the result 0 is then rejected by the
  // callers, which accept 1 and 2.
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  return v && v->isKindOf<eFloat>() ? int(static_cast<eFloat*>(v)->value) : 0;
}
}  // namespace

eSpeaking::eSpeaking() {
  // The two bones have different defaults, taken from the same tables that classHandler declares,
  // so the two stay in agreement.
  for (int i = 0; i < BONES; ++i) {
    m_bones[i].offset = DEFAULT_BONE_OFFSETS[i];
    m_bones[i].scale = DEFAULT_BONE_SCALES[i];
  }
}

eSpeaking::~eSpeaking() = default;

int eSpeaking::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("tempo", offsetof(eSpeaking, m_tempo), 5);
    e->enumFloatProp("scale", offsetof(eSpeaking, m_scale), 1);
    e->enumFloatProp("speakAngle", offsetof(eSpeaking, m_speakAngle), 30);
    e->enumBoolProp("disableTextWriterControl", offsetof(eSpeaking, m_disableTextWriterControl), false);
    for (int i = 0; i < BONES; ++i) {
      const int at = int(offsetof(eSpeaking, m_bones)) + i * int(sizeof(Bone));
      const BonePropertyNames& names = BONE_PROPERTY_NAMES[i];
      e->enumStringProp(names.name, at + int(offsetof(Bone, name)), "");
      e->enumFloatProp(names.minAngle, at + int(offsetof(Bone, minAngle)), -10);
      e->enumFloatProp(names.maxAngle, at + int(offsetof(Bone, maxAngle)), 90);
      const int axis = at + int(offsetof(Bone, axis));
      e->enumFloatProp(names.axisX, axis + int(offsetof(ePoint3, x)), 0);
      e->enumFloatProp(names.axisY, axis + int(offsetof(ePoint3, y)), 0);
      e->enumFloatProp(names.axisZ, axis + int(offsetof(ePoint3, z)), 1);
      e->enumFloatProp(names.offset, at + int(offsetof(Bone, offset)), DEFAULT_BONE_OFFSETS[i]);
      e->enumFloatProp(names.scale, at + int(offsetof(Bone, scale)), DEFAULT_BONE_SCALES[i]);
    }
#pragma GCC diagnostic pop
    e->enumMessage("setTextWriterEx", &eClassTable::record(eClassRow::eTextWriterEx));
    e->enumMessage("disableBone", eFloat::staticTypeInfo());
    e->enumMessage("enableBone", eFloat::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eSpeaking>()) return defaultClassHandler(object, msg);
  if (msg->is("setTextWriterEx")) return 1;
  if (msg->is("disableBone")) {
    const int bone = boneNumberOf(msg);
    if (bone < 1 || bone > BONES) eFatal("disableBone cannot be otheer than 1 or 2");
    // Messages number the bones from 1 and the array from 0, so bone 2 is index 1.
    self(object)->setBoneFactor(bone - 1, 1);
    return 1;
  }
  if (msg->is("enableBone")) {
    const int bone = boneNumberOf(msg);
    if (bone < 1 || bone > BONES) eFatal("enabledBone cannot be otheer than 1 or 2");
    self(object)->setBoneFactor(bone - 1, 0);
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eSpeaking::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  for (int i = 0; i < BONES; ++i) installCtrl(i);
  m_position = 0;
  m_sample = nullptr;
  for (Bone& b : m_bones) b.restRotation = eQuat::identity();
  eScene* scene = eScene::current();
  // The emitter stays null when there is no scene or its ambient emitter is of another type; speak
  // then skips playing but still runs the mouth.
  m_emitter = scene ? asEmitter(getSceneAmbientSoundEmitter(scene)) : nullptr;
  m_callback = new eSpeechSoundCallback;
  m_callback->target = 1;
  m_callback->current = 1;
}

// Puts an extra-rotation controller on the bone's node. One that is already there is reused, so a
// repeated begin does not stack controllers, and two bones naming the same node share one. Any
// other controller is wrapped, and a node without one contributes its local transform. An empty
// name leaves ctrl null, which the other methods skip.
void eSpeaking::installCtrl(int i) {
  Bone& b = m_bones[i];
  b.ctrl = nullptr;
  if (b.name.length() == 0) return;
  Actor* actor = owner();
  eTransform* node = actor ? asTransform(actor->findByName(b.name)) : nullptr;
  if (!node) error("no bone %s in actor %s", b.name.c_str(), actor ? actor->name().c_str() : "");
  eSRPCtrl* current = node->getCtrl();
  if (current && current->isKindOf<eExtraRotMultiCtrl>())
    b.ctrl = static_cast<eExtraRotMultiCtrl*>(current);
  else
    b.ctrl = current ? new eExtraRotMultiCtrl(current) : new eExtraRotMultiCtrl(node->local());
  node->setCtrl(b.ctrl.get());
  b.ctrl->postMultiply = true;
  b.ctrl->fixedStep = true;
}

void eSpeaking::end() {
  m_callback = nullptr;
  Gadget::end();
}

// Starts the voice for a tag, replacing the current one. With sound off nothing is played, yet the
// sample is kept, so update still walks the envelope and moves the mouth.
void eSpeaking::speak(const eString& tag) {
  m_sample = findOrLoadSample(voiceFileName(tag).c_str(), true, false);
  m_mouthTarget = 0;
  m_level = 0;
  m_rhythmTimer = 0;
  if (!m_sample) speakingFatal("NO SAMPLE Actor %s tag %s ", owner() ? owner()->name().c_str() : "", tag.c_str());
  if (soundOff) {
    m_speaking = false;
  } else {
    if (m_callback) {
      // The volume starts at 0.9 and heads for 1.
      m_callback->target = 1;
      m_callback->current = VOICE_START_VOLUME;
    }
    if (m_emitter) m_emitter->playSampleWithCallback(m_sample.get(), m_callback.get());
    theMusicManager()->setDuckTarget(MUSIC_UNDER_VOICE);
    m_speaking = true;
  }
  m_position = 0;
  m_amplitude = 0;
  // Cancels a countdown left by stopSpeaking; otherwise update would finish it and drop the new
  // sample.
  m_stopTime = 0;
  // Spreads the letters over the length of the voice; this needs m_sample, which duration reads.
  if (textWriter) textWriter->setLetterTimeFromDuration(duration());
}

// Closes the mouth at once but keeps the sample for STOP_FADE_TIME while the callback's volume
// heads for 0. During that time update returns before it reaches the bones, so they stay at rest.
void eSpeaking::stopSpeaking() {
  m_speaking = false;
  restBones();
  m_stopTime = STOP_FADE_TIME;
  if (soundOff) return;
  if (m_callback) m_callback->target = 0;
  theMusicManager()->setDuckTarget(MUSIC_FULL);
}

// With sound on, the answer comes from the callback's attached flag and not from m_speaking, so
// the two may differ for a while after a stop.
bool eSpeaking::isSpeaking() const {
  if (soundOff) return m_speaking;
  return m_callback && m_callback->attached;
}

float eSpeaking::duration() const { return m_sample ? float(m_sample->envelopeCount()) * UNITS_PER_ENVELOPE_ENTRY : 0; }

// The first bone's angle is cut to whole units before scaling, the second's after. For angle 30,
// offset 0, scale 3 and factor 1 that gives 5461 * 3 = 16383 against 16384. The offset is
// subtracted first, so a mouth angle of 0 still turns a bone whose offset is not 0.
int32_t eSpeaking::boneAngle16(int i, float mouthAngle) const {
  const Bone& b = m_bones[i];
  if (i == 0) return int32_t(float(int32_t((mouthAngle - b.offset) * DEGREES_TO_ANGLE16)) * b.scale * b.factor);
  return int32_t((mouthAngle - b.offset) * b.scale * b.factor * DEGREES_TO_ANGLE16);
}

void eSpeaking::restBones() {
  // (0, 0, 0, 1) is the identity quaternion, so no extra turn remains.
  for (Bone& b : m_bones)
    if (b.ctrl) b.ctrl->setExtraRotation(0, 0, 0, 1);
}

void eSpeaking::chooseMouthTarget() {
  // This value is discarded, but the call still moves the random sequence on; removing it would
  // change the numbers that follow.
  randomFloat01();
  const float r = randomFloat01();
  const float half = m_speakAngle / 2;
  // Swings between a high and a low range. With speakAngle 30 the high range is 15 to 30 and the
  // low one 0 to 12: from 0 with r = 0.5 the target is 22.5, and from there the same r gives 6.
  m_mouthTarget = m_mouthTarget <= half ? half + r * half : r * m_speakAngle * LOW_MOUTH_SHARE;
  // The timer restarts at a random head start: with tempo 5 it begins between 0 and 2, so the next
  // change comes after roughly 3 to 5 time units.
  m_rhythmTimer = randomFloat01() * m_tempo * RHYTHM_SHARE;
}

void eSpeaking::update(eAnimate*) {
  if (!m_sample) return;
  const float dt = sceneStep();
  // A running countdown comes before playback, so the position and the bones are left alone until
  // the sample is dropped.
  if (m_stopTime > 0) {
    if (dt >= m_stopTime) {
      m_sample = nullptr;
      m_position = 0;
      m_stopTime = 0;
      if (textWriter) m_speaking = false;
    } else {
      m_stopTime -= dt;
    }
    return;
  }
  const int i = int(m_position);
  // The last index marks the end: with 100 entries, 0 to 98 are read and reaching 99 ends the
  // voice. This also keeps the index within the envelope, and an empty one ends at once.
  const int n = m_sample->envelopeCount() - 1;
  if (i >= n) {
    m_position = 0;
    m_level = 0;
    m_sample = nullptr;
    restBones();
    m_speaking = false;
    if (m_callback) m_callback->target = 0;
    if (!soundOff) theMusicManager()->setDuckTarget(MUSIC_FULL);
    return;
  }
  const uint16_t x = uint16_t(m_sample->envelope(i));
  m_amplitude = x;
  // An entry of 300 gives 0, 5000 gives 0.7 and 20000 gives 1.
  float loudness = x < QUIET_ENVELOPE ? 0 : x < LOUD_ENVELOPE ? MEDIUM_LOUDNESS : 1;
  if (n - i < CLOSING_ENTRIES) loudness = 0;
  // Smooths the jumps between loudness steps. From 0 with loudness 1 the level goes to 0.09 and
  // then 0.1719; the smoothing counts updates, not time.
  m_level = LEVEL_KEEP * m_level + (1 - LEVEL_KEEP) * loudness;
  m_rhythmTimer += dt;
  if (m_rhythmTimer > m_tempo) chooseMouthTarget();
  // The level scales the target, so silence brings the mouth angle towards 0 whatever the rhythm
  // chose.
  const float a = m_mouthTarget * m_level;
  for (int b = 0; b < BONES; ++b) {
    eExtraRotMultiCtrl* ctrl = m_bones[b].ctrl.get();
    if (!ctrl) continue;
    // A higher tempo means a lower factor: with tempo 5 the bones get 0.3 and 0.29.
    ctrl->interpolationFactor = BASE_SPEEDS[b] - m_tempo * SPEED_PER_TEMPO;
    ctrl->extraRotation.setAxisAngle16(m_bones[b].axis.normalized(), boneAngle16(b, a));
  }
  // The position keeps its fraction between updates: a step of 0.25 adds half an entry, so the
  // same entry may be used twice.
  m_position += ENVELOPE_ENTRIES_PER_UNIT * dt;
}

// Returns the bones to rest and the factors to 1 but keeps the controllers from begin. The text
// writer is forgotten and has to be set again, and without a sample update stays idle until the
// next speak, which resets position, level and timer.
void eSpeaking::restart() {
  for (Bone& b : m_bones) {
    b.restRotation = eQuat::identity();
    b.factor = 1;
    if (!b.ctrl) continue;
    b.ctrl->interpolationFactor = RESTART_SPEED;
    b.ctrl->extraRotation = b.restRotation;
  }
  m_amplitude = 0;
  textWriter = nullptr;
  m_sample = nullptr;
  m_speaking = false;
}
