/*
 * Runs a countdown of three overlapping words from a single clock. start() resets the clock and
 * the words, update() advances it and gives each stage its own local time, and runStage() turns
 * that time into scale and opacity and sends the script events. The last stage, or the first one
 * in ready-only mode, ends the run through stop().
 */
#include "engine/gadgets/ReadySteadyGo.h"

#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eReadySteadyGo, eReadySteadyGo, &eReadySteadyGo::classHandler)

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

void eReadySteadyGo::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const eString* tags[STAGE_COUNT] = {&m_readyTag, &m_steadyTag, &m_goTag};
  // The texts are looked up once here, so a tag changed later shows only after another begin().
  for (int k = 0; k < STAGE_COUNT; ++k) m_texts[k] = theGadgetHost().convertLanguageTag(tags[k]->c_str());
}

// Starting during a countdown begins it again from zero. m_readySent is not reset, so "ready" is
// sent only once in the gadget's life, while "go" can come in each run.
void eReadySteadyGo::start() {
  printf("rsg.start()\n");
  m_elapsed = 0;
  m_running = true;
  m_goSent = false;
  for (int k = 0; k < STAGE_COUNT; ++k) {
    m_words[k] = Word{true, 0, 0};
    m_stageStarted[k] = false;
  }
}

void eReadySteadyGo::stop() {
  m_running = false;
  for (Word& w : m_words) w.shown = false;
}

void eReadySteadyGo::restart() { stop(); }

void eReadySteadyGo::update(eAnimate*) {
  if (!m_running) return;
  eScene* scene = eScene::current();
  m_elapsed += scene ? scene->anim().lastStep() : 0;
  runStage(0, m_elapsed);
  if (m_readyOnlyMode) return;
  // Stage k runs 25 k behind the clock: at 60 the last word is at local time 10.
  for (int k = 1; k < STAGE_COUNT && m_running; ++k) runStage(k, m_elapsed - STAGE_SPACING * float(k));
}

void eReadySteadyGo::runStage(int stage, float t) {
  if (t < 0) return;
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
  }
  Word& w = m_words[stage];
  w.scale = SCALE_PER_TIME * t;
  // Opacity stays full until t = 5 and reaches 0 at t = 30, so a word is still fading when the
  // next one starts at 25.
  const float a = OPACITY_START - t / STAGE_SPACING;
  if (stage == STAGE_COUNT - 1) {
    // "go" is due once t passes 10 and the end once it passes 30. Because "go" is tested first,
    // one long step past both still sends it, and the stop follows in the next update.
    if (a < GO_OPACITY && !m_goSent) {
      m_goSent = true;
      if (owner()) sendMsgByName(owner(), "go");
    } else if (a < 0) {
      stop();
      return;
    }
  }
  w.alpha = clamp01(a);
}

int eReadySteadyGo::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("start", nullptr);
    e->enumEvent("go", nullptr);
    e->enumEvent("ready", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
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
