/*
 * Runs a timed sequence of three words, driven by update() once start() has set the clock to zero.
 * Each word is a stage with its own local time, and runStage() handles its sound, growth and fade
 * as well as the events sent to the owner. begin() prepares the text fields, samples and
 * translated words, so it has to come before start() for anything to be seen. Events are sent
 * whether or not the owner's view is local, while text and sound are limited to the local view. In
 * ready-only mode the sequence ends as soon as the first stage starts.
 */
#include "engine/gadgets/overlay/ReadySteadyGo.h"

#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/app/TextField.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/input/FrameState.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"

E_IMPLEMENT_TABLE_CLASS(eReadySteadyGo, eReadySteadyGo, &eReadySteadyGo::classHandler)

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

eReadySteadyGo::~eReadySteadyGo() { releaseFields(); }

void eReadySteadyGo::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::current();
  eNode* overlay = scene ? findNodeOfType(scene, eOrtho2D::staticTypeInfo()) : nullptr;
  // Drops the fields of an earlier begin, so that beginning again does not leave old ones attached
  // to the overlay.
  releaseFields();
  for (int k = 0; k < STAGE_COUNT; ++k) {
    eRefPtr<eTextField> field(new eTextField(FIELD_CAPACITY));
    field->setName(FIELD_NAME);
    field->x = 0;
    field->y = FIELD_SPACING * float(k);
    field->scale = FIELD_SCALE;
    if (overlay) static_cast<eGroup*>(overlay)->attachChild(field.get());
    field->setText("");
    // Fields stay disabled until start() enables them for a local view.
    field->clearFlags(eNode::ENABLED);
    m_fields[k] = field;
  }
  m_soundEmitter = scene ? getSceneAmbientSoundEmitter(scene) : nullptr;
  static constexpr const char* SAMPLE_NAMES[STAGE_COUNT] = {"ready.wav", "steady.wav", "go.wav"};
  if (!m_readyOnlyMode) {
    for (int k = 0; k < STAGE_COUNT; ++k)
      m_samples[k] = findOrLoadSample((eString(SAMPLE_FOLDER) + SAMPLE_NAMES[k]).c_str(), false, false);
  }
  const eString* tags[STAGE_COUNT] = {&m_readyTag, &m_steadyTag, &m_goTag};
  // The words are translated once here; a tag changed later has no effect until the next begin.
  for (int k = 0; k < STAGE_COUNT; ++k) m_texts[k] = theGadgetHost().convertLanguageTag(tags[k]->c_str());
}

void eReadySteadyGo::end() {
  releaseFields();
  Gadget::end();
}

void eReadySteadyGo::releaseFields() {
  for (eRefPtr<eTextField>& field : m_fields) {
    // Detaches before dropping the reference, so that the overlay does not go on holding a field
    // this gadget has forgotten.
    if (field) field->detach();
    field.release();
  }
}

bool eReadySteadyGo::isLocalView() const { return theGadgetHost().isLocalView(owner()); }

void eReadySteadyGo::start() {
  printf("rsg.start()\n");
  // Resets everything that belongs to one run, but not m_readySent: "ready" goes out once in the
  // gadget's life, "go" once per run.
  m_elapsed = 0;
  m_running = true;
  m_goSent = false;
  const bool local = isLocalView();
  for (int k = 0; k < STAGE_COUNT; ++k) {
    m_words[k] = Word{local, 0, 0};
    m_stageStarted[k] = false;
    if (local && m_fields[k]) {
      m_fields[k]->setText("");
      m_fields[k]->setFlags(eNode::ENABLED);
    }
  }
}

void eReadySteadyGo::stop() {
  m_running = false;
  for (Word& w : m_words) w.shown = false;
  for (const eRefPtr<eTextField>& field : m_fields)
    if (field) field->clearFlags(eNode::ENABLED);
}

void eReadySteadyGo::restart() {
  m_running = false;
  for (Word& w : m_words) w.shown = false;
  for (const eRefPtr<eTextField>& field : m_fields)
    if (field) field->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
}

void eReadySteadyGo::update(eAnimate*) {
  // The clock stands still while input is being replayed.
  if (!m_running || isReplayingInput) return;
  eScene* scene = eScene::current();
  m_elapsed += scene ? scene->anim().lastStep() : 0;
  runStage(0, m_elapsed);
  if (m_readyOnlyMode) return;
  // Stage k sees its own time: at 60 elapsed, stage 1 is at 35 and stage 2 at 10. Neighbouring
  // words overlap, as a word fades out at 30 but the next starts at 25. m_running is checked again
  // because a stage may stop the countdown.
  for (int k = 1; k < STAGE_COUNT && m_running; ++k) runStage(k, m_elapsed - STAGE_SPACING * float(k));
}

void eReadySteadyGo::runStage(int stage, float t) {
  if (t < 0) return;
  // First update of this stage: one-time actions such as the event and the sound belong here.
  if (!m_stageStarted[stage]) {
    m_stageStarted[stage] = true;
    if (stage == 0) {
      if (!m_readySent) {
        m_readySent = true;
        if (owner()) sendMsgByName(owner(), "ready");
      }
      // Every start in ready-only mode ends here, the ones after the first "ready" too.
      if (m_readyOnlyMode) {
        stop();
        return;
      }
    }
    if (!m_readyOnlyMode && m_samples[stage] && m_soundEmitter && isLocalView())
      static_cast<eSndEmiter*>(m_soundEmitter)->playSample(m_samples[stage], 1, 1, 0, nullptr);
  }
  Word& w = m_words[stage];
  w.scale = SCALE_PER_TIME * t;
  const bool local = isLocalView();
  if (local) showWord(stage);
  // Above 1 until t = 5, so the word is fully opaque at first; it reaches GO_OPACITY at t = 10 and
  // 0 at t = 30.
  const float a = OPACITY_START - t / STAGE_SPACING;
  if (stage == STAGE_COUNT - 1) {
    // For the last word, "go" is sent just past 60 elapsed and the countdown stops just past 80.
    // If one long step passes both points, "go" is still sent, and the stop follows in the next
    // update.
    if (a < GO_OPACITY && !m_goSent) {
      m_goSent = true;
      if (owner()) sendMsgByName(owner(), "go");
    } else if (a < 0) {
      stop();
      return;
    }
  }
  // Earlier words reach negative opacity while later ones still run, so the value is clamped.
  w.alpha = clamp01(a);
  if (local && m_fields[stage]) m_fields[stage]->setColor(1, 1, 1, w.alpha, -1);
}

void eReadySteadyGo::showWord(int stage) {
  eTextField* field = m_fields[stage].get();
  if (!field) return;
  const float s = m_words[stage].scale;
  const eFont* font = field->getFont();
  const float width = font ? font->getTextWidth(m_texts[stage].c_str(), s) : 0;
  field->scale = s;
  // The width is measured at the current scale, so the word stays centred as it grows.
  field->x = (virtualScreenWidthUnits - width) / 2;
  // Starts at mid-screen and rises with the scale: at t = 10 the scale is 2 and y is 0.3 of the
  // screen height.
  field->y = virtualScreenHeightUnits / 2 - virtualScreenHeightUnits * RISE_PER_SCALE * s;
  field->setWideText(m_texts[stage].c_str());
}

int eReadySteadyGo::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("start", nullptr);
    e->enumEvent("go", nullptr);
    e->enumEvent("ready", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Properties are bound by byte offset, which GCC warns about for a class like this that is not
    // standard layout. The defaults given here repeat the member initialisers and should change
    // with them.
    e->enumBoolProp("readyOnlyMode", offsetof(eReadySteadyGo, m_readyOnlyMode), false);
    e->enumStringProp("ready_tag", offsetof(eReadySteadyGo, m_readyTag), "misc_ready");
    e->enumStringProp("steady_tag", offsetof(eReadySteadyGo, m_steadyTag), "misc_steady");
    e->enumStringProp("go_tag", offsetof(eReadySteadyGo, m_goTag), "misc_go");
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eReadySteadyGo>() && msg->is("start")) {
    static_cast<eReadySteadyGo*>(object)->start();
    return 1;
  }
  return defaultClassHandler(object, msg);
}
