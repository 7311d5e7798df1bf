/*
 * Turns a script's play, stop, pitch, volume, pan and fade requests into sounds on an emitter.
 * begin() picks the emitter and either loads the wave at once or queues a speech line, which
 * uploadAllSpeech() later resolves to a language folder; until then a speech gadget has nothing to
 * play. play() places the emitter and hands ordinary waves to playAt(), which rolls the random
 * volume, pitch and pan. The emitter owns the sounds; the gadget keeps borrowed pointers, left
 * null for one-shots, and update() moves the pitch and fade of what they point to.
 */
#include "engine/sound/Snd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SpatialEmiters.h"

E_IMPLEMENT_TABLE_CLASS(eSnd, eSnd, &eSnd::classHandler)
E_IMPLEMENT_TABLE_CLASS(eStaticSnd, eStaticSnd, &eStaticSnd::classHandler)

const char* const SPEECH_SAMPLE_NAMES[SPEECH_SAMPLE_NAME_COUNT] = {
    "beaver_10",  "beaver_11",  "beaver_19",  "pelican_07", "firefly_03", "firefly_07", "firefly_22", "firefly_23",
    "firefly_25", "firefly_31", "firefly_36", "firefly_39", "firefly_40", "firefly_41", "firefly_42", "firefly_56",
    "firefly_60", "firefly_65", "firefly_69", "firefly_71", "firefly_85", "firefly_87", "firefly_91", "firefly_92",
    "firefly_94", "firefly_95", "parrot_11",  "parrot_19",  "turtle_06",  "turtle_08",  "beaver_12",
};

namespace {
const char* const CREATED_OMNI_NAME = "OmniEmiterCreatedByGadget";

eArray<eSpeechUploader*> s_speechUploads;

eSnd* self(eObject* object) { return static_cast<eSnd*>(object); }

// Returns false and leaves *out untouched unless the message carries a non-null eFloat, so the
// result must be tested before the value is used.
bool floatArgument(eMsg* msg, float* out) {
  if (!msg->isKindOf<eRefMsg>()) return false;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  if (!v || !v->isKindOf<eFloat>()) return false;
  *out = static_cast<eFloat*>(v)->value;
  return true;
}

ScriptCell nativePlayP(eObject* object, ScriptCell pan) {
  self(object)->playP(cellToFloat(pan));
  return 0;
}

// isalpha is undefined for negative char values, hence the casts. "en" passes; null, "e", "eng"
// and "e1" do not.
bool isLanguageCode(const char* code) {
  return code && strlen(code) == size_t(eSnd::LANGUAGE_CODE_CHARS) && isalpha(static_cast<unsigned char>(code[0])) &&
         isalpha(static_cast<unsigned char>(code[1]));
}

eSndEmiter* asEmitter(eNode* node) {
  return node && node->isKindOf<eSndEmiter>() ? static_cast<eSndEmiter*>(node) : nullptr;
}
}  // namespace

// The list is emptied afterwards, so a gadget is loaded again only once it has registered again.
void uploadAllSpeech() {
  for (eSpeechUploader* u : s_speechUploads) u->uploadSpeech();
  s_speechUploads.clear();
}

int speechUploadCount() { return s_speechUploads.count(); }

void addSpeechUploader(eSpeechUploader* uploader) { s_speechUploads.append(uploader); }

// Walks backwards so that a removal does not shift entries still to be checked; a pointer
// registered twice is removed twice.
void removeSpeechUploader(eSpeechUploader* uploader) {
  for (int i = s_speechUploads.count() - 1; i >= 0; --i)
    if (s_speechUploads[i] == uploader) s_speechUploads.removeOrdered(i);
}

eSnd::eSnd() { setName("snd"); }

int eSnd::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* f = eFloat::staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The offsets tie script property names to fields of a class with virtual methods, which is
    // what the silenced warning is about. The defaults repeat the member initialisers in the
    // header, so change both together.
    e->enumStringProp("wave", offsetof(eSnd, m_wave), "");
    // This property has no field behind it; begin() asks the state for its value.
    e->enumStringProp("emiterName", Property::APPLY_POLL, "");
    e->enumFloatProp("randomVolRange", offsetof(eSnd, m_randomVolRange), 0);
    e->enumFloatProp("randomPitchRange", offsetof(eSnd, m_randomPitchRange), 0);
    e->enumFloatProp("randomPanRange", offsetof(eSnd, m_randomPanRange), 0);
    e->enumFloatProp("pan", offsetof(eSnd, m_pan), 0);
    e->enumMessage("play", nullptr);
    e->enumMessage("stop", nullptr);
    e->enumMessage("setPitch", f);
    e->enumMessage("setVolume", f);
    e->enumMessage("setPan", f);
    e->enumMessage("fadeOutSnd", f);
    e->enumBoolProp("stereo", offsetof(eSnd, m_stereo), false);
    e->enumFloatProp("volume", offsetof(eSnd, m_volume), 1);
    e->enumBoolProp("calculateVolumeForAmbients", offsetof(eSnd, m_calculateVolumeForAmbients), false);
    e->enumBoolProp("perModel", offsetof(eSnd, m_perModel), false);
    e->enumFloatProp("ambientMinDistant", offsetof(eSnd, m_ambientMinDistant), 256);
    e->enumFloatProp("ambientMaxDistant", offsetof(eSnd, m_ambientMaxDistant), 1024);
    e->enumFloatProp("ambientMaxAttenuation", offsetof(eSnd, m_ambientMaxAttenuation), 0.2f);
    e->enumBoolProp("isSpeech", offsetof(eSnd, m_isSpeech), false);
    e->enumBoolProp("createOmniEmiter", offsetof(eSnd, m_createOmniEmiter), false);
    e->enumFloatProp("omniR1", offsetof(eSnd, m_omniR1), 512);
    e->enumFloatProp("omniR2", offsetof(eSnd, m_omniR2), 2048);
    e->enumFloatProp("persistantFloatID", offsetof(eSnd, m_persistantFloatID), -100);
    e->enumFloatProp("persistantFloatValue", offsetof(eSnd, m_persistantFloatValue), -1);
#pragma GCC diagnostic pop
    e->enumSimpleProc("playP", &nativePlayP, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_FLOAT));
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eSnd>()) return defaultClassHandler(object, msg);
  eSnd* s = self(object);
  float a = 0;
  if (msg->is("play")) {
    s->play();
  } else if (msg->is("stop")) {
    s->stop();
  } else if (!floatArgument(msg, &a)) {
    // play and stop were matched above because they take no argument; whatever reaches this point
    // without a float is reported as not handled.
    return -1;
  } else if (msg->is("setPitch")) {
    s->setPitch(a);
  } else if (msg->is("setVolume")) {
    s->setVolume(a);
  } else if (msg->is("setPan")) {
    s->setPan(a);
  } else if (msg->is("fadeOutSnd")) {
    s->fadeOutSnd(a);
  } else {
    return -1;
  }
  return 1;
}

int eStaticSnd::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("playAtActor", Actor::staticTypeInfo());
    return eSnd::classHandler(object, msg);
  }
  if (object && object->isKindOf<eStaticSnd>() && msg->is("playAtActor") && msg->isKindOf<eRefMsg>()) {
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
    // A null or non-Actor argument plays nothing, yet the message still counts as handled.
    if (v && v->isKindOf<Actor>()) static_cast<eStaticSnd*>(object)->playAt(static_cast<Actor*>(v));
    return 1;
  }
  return eSnd::classHandler(object, msg);
}

// Cuts at the first dot: "wind.wav" gives "windL.wav" for channel 0 and "windR.wav" for any other,
// while "a.b.wav" gives "aL.wav".
eString eSnd::channelName(const eString& wave, int channel) const {
  const int dot = wave.find('.');
  const eString stem = dot >= 0 ? wave.left(dot) : wave;
  return stem + (channel == 0 ? "L.wav" : "R.wav");
}

// Resolved at each play, so a per-model gadget follows the model its owner shows at that moment.
// perModel takes precedence over stereo, and the channel is then ignored.
eSample* eSnd::channelSample(int channel) const {
  eString name = m_workingWave;
  if (m_perModel) {
    eModelCache* cache = getModelCache(owner());
    const eModel* model = cache ? cache->model() : nullptr;
    name = "models/" + (model ? model->name() : eString()) + "/" + m_workingWave;
  } else if (m_stereo) {
    name = channelName(m_workingWave, channel);
  }
  return findOrLoadSample(name.c_str(), false, false);
}

// Waves may be read from disk only while a level is being prepared, so each name channelSample()
// could ask for later is loaded now: one per model of the set, both stereo halves, or the plain
// wave.
void eSnd::preload() {
  if (m_perModel) {
    eModelSet* set = eModelSetArray::getModelSetOf(owner());
    if (!set) error("prop '%s.perModel' requires 'misc.models'", name().c_str());
    for (int i = 0; i < set->modelCount(); ++i)
      findOrLoadSample(("models/" + set->model(i)->name() + "/" + m_wave).c_str(), false, false);
  } else if (m_stereo) {
    findOrLoadSample(channelName(m_wave, 1).c_str(), false, false);
    findOrLoadSample(channelName(m_wave, 0).c_str(), false, false);
  } else {
    findOrLoadSample(m_wave.c_str(), false, false);
  }
}

void eSnd::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Works on a copy, because uploadSpeech() rewrites the name and m_wave must keep the scripted
  // one for the next begin().
  m_workingWave = m_wave;
  m_emitter = nullptr;
  m_modelLink = nullptr;
  // A speech line is only queued here; its final name depends on the voice language, which
  // uploadSpeech() looks up.
  if (m_isSpeech)
    s_speechUploads.append(this);
  else
    preload();
  m_emitterName = state ? state->getGadgetStringProp(this, "emiterName", eString()) : eString();
  if (m_createOmniEmiter) {
    auto* omni = new eSndEmiterOmni(m_omniR1, m_omniR2);
    omni->setName(m_emitterName.length() > 0 ? m_emitterName : eString(CREATED_OMNI_NAME));
    actor->attachChild(omni);
    m_emitter = omni;
    return;
  }
  if (m_emitterName.length() == 0) {
    eScene* scene = eScene::current();
    m_emitter = scene ? asEmitter(getSceneAmbientSoundEmitter(scene)) : nullptr;
    return;
  }
  eNode* found = actor->findByName(m_emitterName);
  if (!found) {
    // No node of that name hangs under the actor, so the emitter is taken from the model. Only the
    // cache is remembered, and m_emitter stays null.
    m_modelLink = getModelCache(actor);
    if (!m_modelLink) error("Cannot find sound emiter %s.", m_emitterName.c_str());
    checkModelSoundEmitters(actor, this);
    return;
  }
  m_emitter = asEmitter(found);
  if (!m_emitter) error("'%s' is not a sound emiter.", m_emitterName.c_str());
}

// With a model link the emitter is looked up on every call, since the cache's current model can
// change between plays. The result may be null, and callers have to check it.
eSndEmiter* eSnd::emitterInUse() const {
  if (m_modelLink) return asEmitter(m_modelLink->model() ? m_modelLink->model()->soundEmitter() : nullptr);
  return m_emitter;
}

void eSnd::end() {
  // Without its callback play() skips a speech line, so the gadget stays silent until
  // uploadSpeech() has run again.
  m_speechCallback = nullptr;
  Gadget::end();
}

void eSnd::uploadSpeech() {
  // Slashes are unified first, then the "voices" prefix gets the language added: with "en",
  // "voices/a.wav" becomes "voices\a.wav" and then "voices_en\a.wav".
  m_workingWave.replaceChar('/', '\\');
  const char* language = voiceLanguage ? voiceLanguage() : "en";
  if (!isLanguageCode(language)) {
    printf("ERROR: speech '%s': the language code '%s' is not two letters; the line is not loaded.\n",
           m_workingWave.c_str(), language ? language : "");
    // An empty name makes play() do nothing for this gadget.
    m_workingWave = eString();
    return;
  }
  m_workingWave = eString("voices_") + language + m_workingWave.mid(VOICES_PREFIX_CHARS, m_workingWave.length());
  // The line is loaded without a device buffer when its persistent cell holds another whole number
  // than the one wanted: with ID 3 and value 2, a cell of 5 skips the buffer and a cell of 2.7
  // does not. The default ID of -100 turns the test off.
  const bool noBuffer = m_persistantFloatID >= 0 && persistentFloat &&
                        int(persistentFloat(int(m_persistantFloatID))) != int(m_persistantFloatValue);
  m_speechSample = findOrLoadSample(m_workingWave.c_str(), true, noBuffer);
  m_speechCallback = new eSpeechSoundCallback;
}

void eSnd::play() {
  if (playsByReplication && playsByReplication(owner())) return;
  eSndEmiter* emitter = emitterInUse();
  eSRP saved;
  const bool placed = m_modelLink && emitter;
  // A model's emitter is not positioned by this actor's node tree, so its local placement is
  // combined with the owner's world for the duration of the call. The old world is put back at the
  // end, which means no early return may be added in between.
  if (placed) {
    saved = emitter->world();
    eSRP w = emitter->local();
    w.multiply(owner()->world());
    emitter->setWorldSRP(w);
  }
  m_fading = false;
  if (emitter && m_workingWave.length() > 0) {
    if (m_isSpeech) {
      if (m_speechCallback && m_speechSample) {
        // Speech starts at 0.81 and is eased to 0.9 by the callback. These are set again for each
        // play because the callback object is reused.
        m_speechCallback->target = SPEECH_TARGET;
        m_speechCallback->current = SPEECH_START;
        emitter->playSampleWithCallback(m_speechSample.get(), m_speechCallback.get());
      }
    } else {
      playAt(owner());
    }
  }
  if (placed) emitter->setWorldSRP(saved);
}

void eSnd::playAt(Actor* actor) {
  eSndEmiter* emitter = emitterInUse();
  // A sound still held in m_first blocks a second start, so repeated plays do not stack loops.
  // One-shots leave m_first null and may overlap.
  if (m_first || !emitter || !actor) {
    m_currentPitch = m_targetPitch = 1;
    return;
  }
  const float r1 = randomFloat01(), r2 = randomFloat01();
  // The random range only lowers the volume, while pitch varies evenly around 1: with draws from 0
  // to 1, a volume range of 0.4 gives 0.6 to 1 times m_volume and a pitch range of 0.2 gives 0.9
  // to 1.1.
  float v = (1 - m_randomVolRange * r1) * m_volume;
  const float p = 1 + m_randomPitchRange * 0.5f - m_randomPitchRange * r2;
  float ambientPan = 0;
  ePoint3 listener;
  eQuat rotation;
  if (m_calculateVolumeForAmbients && listenerPlacement(&listener, &rotation)) {
    const float d = (actor->world().pos - listener).length();
    // Full volume up to the minimum distance, then a linear fall. With 256 and 1024, a distance of
    // 640 gives 1 - 384/768 = 0.5. m_ambientMaxAttenuation is the floor: at 0.2 the factor never
    // drops below 0.2, however far the listener is.
    const float w = d <= m_ambientMinDistant
                        ? 1
                        : std::clamp(1 - (d - m_ambientMinDistant) / (m_ambientMaxDistant - m_ambientMinDistant), 0.0f, 1.0f);
    v *= std::max(w, m_ambientMaxAttenuation);
    ambientPan = AMBIENT_PAN_SCALE * listenerSideCubed(actor->world().pos, listener, rotation);
    // Shrinks the side pan to nothing as the listener reaches the actor, so it does not jump from
    // side to side; at 256 units half of it remains.
    if (d < AMBIENT_NEAR) ambientPan = ambientPan * d / AMBIENT_NEAR;
  }
  const float r3 = randomFloat01();
  const float pan = std::clamp(ambientPan + m_pan + m_randomPanRange * r3 - m_randomPanRange * 0.5f, -1.0f, 1.0f);
  // Sounds of an always-updated emitter ask for their output without a node, so the actor is
  // passed only for the other emitters.
  eNode* positionNode = emitter->alwaysUpdate() ? nullptr : actor;
  if (m_stereo) {
    // The two halves sit at opposite ends of the pan range; the pan computed above is used for
    // mono only.
    m_first = emitter->playSample(channelSample(0), v, p, 1, positionNode);
    m_second = emitter->playSample(channelSample(1), v, p, -1, positionNode);
  } else {
    m_first = emitter->playSample(channelSample(0), v, p, pan, positionNode);
    m_second = nullptr;
  }
  m_currentPitch = m_targetPitch = 1;
}

// Takes the pan from the caller and applies neither the distance falloff nor the random pan.
// Unlike playAt() it does not look at m_first, and it plays channel 0 only.
void eSnd::playP(float pan) {
  eSndEmiter* emitter = emitterInUse();
  if (!emitter) return;
  const float r1 = randomFloat01(), r2 = randomFloat01();
  const float v = (1 - m_randomVolRange * r1) * m_volume;
  const float p = 1 + m_randomPitchRange * 0.5f - m_randomPitchRange * r2;
  m_first = emitter->playSample(channelSample(0), v, p, pan, owner());
  m_second = nullptr;
}

void eSnd::stop() {
  // eSound::stop() leaves a looped sound able to start again, so each is also marked finished
  // before the pointer is dropped.
  for (eSound** s : {&m_first, &m_second}) {
    if (!*s) continue;
    (*s)->stop();
    (*s)->markFinished();
    *s = nullptr;
  }
}

// Changes the live sounds but not m_volume, so the next play or fade step works from m_volume
// again.
void eSnd::setVolume(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  if (m_first) m_first->setVolume(x);
  if (m_second) m_second->setVolume(x);
}

void eSnd::setPan(float x) {
  x = std::clamp(x, -1.0f, 1.0f);
  if (m_first) m_first->setPan(x);
  if (m_second) m_second->setPan(x);
}

void eSnd::fadeOutSnd(float time) {
  m_fading = true;
  m_fadeLevel = 1;
  m_fadeTime = time;
}

void eSnd::update(eAnimate* anim) {
  if (!m_first) return;
  if (m_currentPitch != m_targetPitch) {
    // Halves the gap on every update, whatever the time step: from 1 towards 2 it passes 1.5, 1.75
    // and 1.875.
    m_currentPitch = 0.5f * m_currentPitch + 0.5f * m_targetPitch;
    m_first->setPitch(m_currentPitch);
    if (m_second) m_second->setPitch(m_currentPitch);
  }
  if (m_fading && m_fadeLevel > 0) {
    const float dt = anim ? anim->lastStep() : 1.0f;
    // The level runs from 1 to 0 over m_fadeTime: with a time of 2 and steps of 0.5 it loses 0.25
    // per update. At zero the sound is silent but still held; stop() is what lets go of it.
    m_fadeLevel -= dt / m_fadeTime;
    if (m_fadeLevel < 0) {
      m_fadeLevel = 0;
      m_fading = false;
    }
    m_first->setVolume(m_fadeLevel * m_volume);
    if (m_second) m_second->setVolume(m_fadeLevel * m_volume);
  }
}

void eSnd::restart() {
  // The pointers are dropped without a stop, because the emitter owns the sounds and deletes them
  // in its own restart().
  m_first = m_second = nullptr;
  m_currentPitch = m_targetPitch = 1;
  if (m_speechCallback) {
    m_speechCallback->target = 1;
    m_speechCallback->current = 0.9f;
  }
}
