/*
 * Plays on the owning actor the tracks that its script's states name, and reports their ends.
 * begin() resolves each state's animation to a track index and stores it in the state;
 * enterState() then compares that index with the current track and starts it if needed.
 * transition() leaves blend values for enterState() to use. update() watches the newest blend
 * slot, sets the finished flag and measures how far the track overshot its end; that latency is
 * the next track's start offset.
 */
#include "engine/gadgets/Anim.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/input/FrameState.h"
#include "engine/model/Model.h"
#include "engine/model/ModelSet.h"
#include "engine/scene/Group.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "engine/script/vm/Script.h"

E_IMPLEMENT_TABLE_CLASS(Anim, Anim, &Anim::classHandler)

namespace {
const char* const LOG_RULE = "// ----------------------------------------------------------------------------";

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The state's animation name and prefix, each from the nearest extends base that sets it.
const eString& inheritedAnimName(const State* state) {
  for (const State* s = state; s; s = s->extendsBase())
    if (s->animName().length() > 0) return s->animName();
  return state->animName();
}
const eString& inheritedAnimPrefix(const State* state) {
  for (const State* s = state; s; s = s->extendsBase())
    if (s->secondText().length() > 0) return s->secondText();
  return state->secondText();
}

// Names of missing animations already reported under "-lac".
eArray<eString>& reportedAnimations() {
  static eArray<eString> s_names;
  return s_names;
}

// Stores the track index in each visited state as a 16-bit number; -1 marks a state that starts no
// track.
class AnimLinker : public StateAction {
 public:
  explicit AnimLinker(Anim* anim) : m_anim(anim) {}
  void visitState(State* state) override { state->setAnimIndex(int16_t(m_anim->trackOfState(state))); }

 private:
  Anim* m_anim;
};

// Reads the indices AnimLinker has stored, so it has to run after it. The array needs one entry
// per track; states with -1 are passed over.
class MarkRequiredTracks : public StateAction {
 public:
  explicit MarkRequiredTracks(eArray<bool>* marks) : m_marks(marks) {}
  void visitState(State* state) override {
    int i = state->animIndex();
    if (i >= 0 && i < m_marks->count()) (*m_marks)[i] = true;
  }

 private:
  eArray<bool>* m_marks;
};

// Shows the triangle meshes of the chosen geometry variant and hides and disables the others.
class HideNodes : public eTraverseAction {
 public:
  HideNodes(const eString& prefix, const eString& altPrefix) : m_prefix(prefix), m_altPrefix(altPrefix) {}
  int visit(eNode* node) override {
    if (!node->isKindOf(&eClassTable::record(eClassRow::eTriMesh))) return CONTINUE;
    const eString& n = node->name();
    if (n.startsWith(m_prefix) || n.startsWith("com_") || n.startsWith(m_altPrefix))
      node->setFlags(eNode::SHOWN);
    else
      node->clearFlags(eNode::SHOWN | eNode::ENABLED | eNode::INITIALLY_ENABLED);
    return CONTINUE;
  }

 private:
  eString m_prefix;
  eString m_altPrefix;
};

ScriptCell nativeGetFrame(eObject* object, ScriptCell) {
  Actor* owner = static_cast<Anim*>(object)->owner();
  return cellFromFloat(owner ? owner->anim().newestSlot().time : 0);
}

void printRequiredTracks(const Actor* actor, const eAnimate& anim, const eArray<bool>& marks) {
  int marked = 0;
  for (bool m : marks) marked += m ? 1 : 0;
  const Script* script = actor->script();
  eString models = script->getStringProp("models", eString());
  if (models.length() == 0) models = script->getStringProp("mesh", eString());
  printf("%s\nMarkRequiredTracks: %i of %i\nscript: %s\nmodels/mesh = '%s'.\n", LOG_RULE, marked, anim.trackCount(),
         actor->getScriptName(true).c_str(), models.c_str());
  for (int i = 0; i < anim.trackCount(); ++i) {
    printf("%3i: ", i);
    setConsoleColor(marks[i] ? CONSOLE_LIGHT_GREEN : CONSOLE_WHITE);
    printf("%30s", anim.tracks()[i] ? anim.tracks()[i]->name.c_str() : "");
    consoleColorDefault();
    printf("%s\n", marks[i] ? " is required" : "");
  }
  printf("%s\n", LOG_RULE);
}
}  // namespace

Anim::Anim() {
  setName("anim");
  m_finishedMsg.ref();  // reused for every notification: no receiver may free it
}

eAnimate* Anim::ownerAnim() const { return owner() ? &owner()->anim() : nullptr; }

int Anim::classHandler(eObject* object, eMsg* msg) {
  // Both options set static switches, so they act on all Anims at once. 1 means that the option
  // was taken, -1 that it was not.
  if (const char* option = optionText(object, msg)) {
    if (strcmp(option, "-lac") == 0) {
      lenientAnimations = true;
      return 1;
    }
    if (strcmp(option, "-lua") == 0) {
      listRequiredTracks = true;
      return 1;
    }
    return -1;
  }
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("sendFinishedInLooping", offsetof(Anim, m_sendFinishedInLooping), false);
    e->enumBoolProp("useRandomFrame", offsetof(Anim, m_useRandomFrame), false);
    e->enumFloatProp("startFrame", offsetof(Anim, m_startFrame), 0);
    e->enumFloatProp("endFrame", offsetof(Anim, m_endFrame), -1);
    e->enumFloatProp("blendTime", offsetof(Anim, m_blendTime), 0);
    // Ease values run from 0 to 50: enterState() multiplies them by 0.02 and clamps, so 25 becomes
    // 0.5 and 60 becomes 1.
    e->enumFloatProp("blendEaseTo", offsetof(Anim, m_blendEaseTo), 0);
    e->enumFloatProp("blendEaseFrom", offsetof(Anim, m_blendEaseFrom), 0);
    e->enumBoolProp("allowLatencyTrackingSingle", offsetof(Anim, m_allowLatencyTrackingSingle), false);
    e->enumBoolProp("allowLatencyTrackingRepeat", offsetof(Anim, m_allowLatencyTrackingRepeat), false);
    e->enumIntProp("loopType", offsetof(Anim, m_loopType), DEFAULT);
    e->enumIntConst("DEFAULT", DEFAULT);
    e->enumIntConst("SINGLE", SINGLE);
    e->enumIntConst("REPEAT", REPEAT);
    e->enumIntConst("QUARTZ", QUARTZ);
    e->enumMessage("dirty", nullptr);
    e->enumMessage("pause", nullptr);
    e->enumMessage("resume", nullptr);
    e->enumMessage("setRate", eFloatPair::staticTypeInfo());
    e->enumMessage("setRate", eFloat::staticTypeInfo());
    e->enumEvent("finished", nullptr);
    e->enumStatus("isFinished", nullptr);
    e->enumStatus("isFinishedN", eFloat::staticTypeInfo());
    e->enumStatus("isBlending", nullptr);
    e->enumStringProp("prefix", offsetof(Anim, m_prefix), "");
    e->enumStringProp("altGeoPrefix", offsetof(Anim, m_altGeoPrefix), "");
#pragma GCC diagnostic pop
    e->enumSimpleProc("getFrame", &nativeGetFrame, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<Anim>()) return defaultClassHandler(object, msg);
  Anim* a = static_cast<Anim*>(object);
  Actor* actor = a->owner();
  if (msg->is("dirty")) {
    a->m_dirty = true;
    return 1;
  }
  if (msg->is("pause") && actor) {
    actor->pauseAnim();
    return 1;
  }
  if (msg->is("resume") && actor) {
    actor->resumeAnim();
    return 1;
  }
  if (msg->is("setRate") && msg->isKindOf<eRefMsg>()) {
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
    if (!v) return -1;
    if (v->isKindOf<eFloatPair>()) {
      if (actor) actor->anim().setRate(static_cast<eFloatPair*>(v)->first, static_cast<eFloatPair*>(v)->second);
    } else if (v->isKindOf<eFloat>()) {
      if (actor) actor->anim().setRate(static_cast<eFloat*>(v)->value, 0);
    } else {
      eFatal("Anim::setRate(): unknown msg type %s.", v->getTypeInfo()->name);
    }
    return 1;
  }
  return -1;
}

// Puts the state's prefix and an underscore before the name, then m_prefix directly before both.
// With m_prefix "a_", state prefix "walk" and name "slow" it looks for "a_walk_slow", then for
// "com_walk_slow". A state without a name gives -1, and enterState() then leaves the current track
// alone.
int Anim::trackOfState(State* state) {
  eAnimate* anim = ownerAnim();
  eString name = inheritedAnimName(state);
  if (!anim || name.length() == 0) return -1;
  const eString& statePrefix = inheritedAnimPrefix(state);
  if (statePrefix.length() > 0) name = statePrefix + "_" + name;
  eString tried;
  int index;
  if (m_prefix.length() > 0) {
    eString first = m_prefix + name;
    eString second = "com_" + name;
    index = anim->findTrack(first.c_str());
    if (index < 0) index = anim->findTrack(second.c_str());
    tried = "\"" + first + "\" / \"" + second + "\"";
  } else {
    index = anim->findTrack(name.c_str());
    tried = "\"" + name + "\"";
  }
  if (index >= 0) {
    checkModelSet(name, index);
    return index;
  }
  eString qualified = state->getQualifiedName(owner()->script());
  // The text of the names tried is the key, so a missing animation is reported once for all Anims,
  // even if several states ask for it.
  if (lenientAnimations) {
    eArray<eString>& reported = reportedAnimations();
    if (reported.indexOf(tried) < 0) {
      reported.append(tried);
      warning("Animation %s not found.\n\nstate: \"%s\".", tried.c_str(), qualified.c_str());
    }
    return 0;
  }
  // Strict mode logs the tracks the actor does have before it raises the error, so the missing
  // name can be compared with them.
  std::ostringstream tracks;
  anim->dumpTracks(tracks);
  std::clog << LOG_RULE << "\n" << tracks.str() << "\n" << LOG_RULE << std::endl;
  error("Animation %s not found.\n\nstate: \"%s\".", tried.c_str(), qualified.c_str());
}

// A state holds one track index whichever model of the set is shown, hence the check by position.
// Strict mode raises an error at the first mismatch; lenient mode prints a line for each and goes
// on.
void Anim::checkModelSet(const eString& animation, int index) {
  const eModelSet* set = eModelSetArray::getModelSetOf(owner());
  if (!set || set->modelCount() < 2) return;
  for (int i = 0; i < set->modelCount(); ++i) {
    const eModel* model = set->model(i);
    const eTrackPtrArray& tracks = model->tracks();
    if (index < tracks.count() && tracks[index] && tracks[index]->name == animation) continue;
    if (!lenientAnimations)
      error("Model '%s': Animation: '%s' not present at position %i.", model->name().c_str(), animation.c_str(), index);
    printf("Model '%s': Animation: '%s' not present at position %i.\n", model->name().c_str(), animation.c_str(),
           index);
  }
}

// Linking comes first because the list of required tracks is made from the indices it stores.
// Without a script no state is linked and the rest is skipped.
void Anim::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  Script* script = actor ? actor->script() : nullptr;
  if (!script) return;
  AnimLinker linker(this);
  script->traverse(linker);
  if (m_prefix.length() > 0) {
    HideNodes hide(m_prefix, m_altGeoPrefix);
    actor->accept(hide);
    if (registerActorByMesh) registerActorByMesh(actor);
  }
  if (listRequiredTracks) {
    eArray<bool> marks;
    for (int i = 0; i < actor->anim().trackCount(); ++i) marks.append(false);
    MarkRequiredTracks mark(&marks);
    script->traverse(mark);
    printRequiredTracks(actor, actor->anim(), marks);
  }
}

// isFinishedN counts loops: the counter starts at 1 and rises at each loop end of a repeating
// track, so for N = 2 it holds once the second loop has ended and the counter is 3. isFinished,
// for such a track, drops back to false in the next update that ends no loop.
bool Anim::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isFinished")) return m_finished;
  if (name.equals("isFinishedN") && argument && argument->isKindOf<eFloat>())
    return m_loopCounter > static_cast<eFloat*>(argument)->value;
  if (name.equals("isBlending")) return ownerAnim() && ownerAnim()->activeSlotCount() > 1;
  return Gadget::status(name, argument);
}

// Only keeps the values; m_transitionMode tells enterState() how many of them replace the gadget's
// own properties.
void Anim::transition(State*, const ShiftRequest& request) {
  m_transitionBlendTime = request.blend;
  m_transitionEaseFrom = request.easeFrom;
  m_transitionEaseTo = request.easeTo;
  m_transitionMode = request.blendArgs;
}

void Anim::enterState(State* state) {
  int a = state->animIndex();
  eAnimate* anim = ownerAnim();
  if (a < 0 || !anim) return;
  bool trace = isKeyToggled(KEY_TRACE_TRACKS);
  std::ostringstream before;
  if (trace) anim->dump(before);
  // No track is current at first and after restart(), so there is nothing to blend from and the
  // track starts without blend or latency.
  if (m_currentTrack < 0) {
    startTrack(a, 0, 0, 0, 0);
  } else if (a != m_currentTrack || m_dirty) {
    float blend = m_blendTime;
    float easeFrom = m_blendEaseFrom;
    float easeTo = m_blendEaseTo;
    // Each mode includes the ones below it: with mode 2 the blend time and easeFrom come from the
    // transition, easeTo from the property.
    if (m_transitionMode >= TRANSITION_BLEND) blend = m_transitionBlendTime;
    if (m_transitionMode >= TRANSITION_EASE_FROM) easeFrom = m_transitionEaseFrom;
    if (m_transitionMode >= TRANSITION_EASE_TO) easeTo = m_transitionEaseTo;
    // The latency left by the last update() becomes the offset, so after an overshoot of 3 the new
    // track begins 3 further in.
    startTrack(a, blend, m_latency, clamp01(easeFrom * EASE_FACTOR_SCALE), clamp01(easeTo * EASE_FACTOR_SCALE));
    m_transitionMode = TRANSITION_NONE;
  } else {
    // On re-entry the same track just plays on; the message "dirty" forces a new start.
    return;
  }
  if (trace) {
    std::ostringstream after;
    anim->dump(after);
    const eTrack* track = a < anim->trackCount() ? anim->tracks()[a].get() : nullptr;
    printf("[%s / latency: %g]\n BEFORE: %s\n AFTER: %s\n", track ? track->name.c_str() : "", m_latency,
           before.str().c_str(), after.str().c_str());
  }
}

void Anim::startTrack(int index, float blendTime, float offset, float easeFrom, float easeTo) {
  eAnimate* anim = ownerAnim();
  if (!anim || index < 0 || index >= anim->trackCount() || !anim->tracks()[index]) return;
  if (index == m_currentTrack && !m_dirty) return;
  m_lastBlendTime = blendTime;
  m_lastOffset = offset;
  m_lastEaseFrom = easeFrom;
  m_lastEaseTo = easeTo;
  m_dirty = false;
  m_finished = false;
  m_loopCounter = 1;
  const eTrack& track = *anim->tracks()[index];
  float start = m_startFrame;
  if (m_useRandomFrame) start = randomFloat01() * track.length();
  // A negative blend time starts the new track at the old one's relative phase and blends for
  // -blendTime - 1. With -6, an old track of length 20 at time 30 and a new one of length 40, the
  // old position is 10, so 10 * 40 / 20 = 20 is added to the start and the blend time becomes 5. A
  // value of -1 keeps the phase without a blend.
  if (blendTime < 0) {
    const eTrack* old = m_currentTrack >= 0 && m_currentTrack < anim->trackCount()
                            ? anim->tracks()[m_currentTrack].get()
                            : nullptr;
    float oldLength = old ? old->length() : 0;
    if (oldLength > 0) start += fmodf(anim->newestSlot().time, oldLength) * track.length() / oldLength;
    blendTime = -blendTime - 1 > 0 ? -blendTime - 1 : 0;
  }
  // Set only now, since the phase above is read from the old track, and before playTrack() for the
  // same reason.
  m_currentTrack = index;
  anim->playTrack(index, blendTime, start + offset, start);
  eBlendSlot& slot = anim->newestSlot();
  slot.blendEaseFrom = easeFrom;
  slot.blendEaseTo = easeTo;
  // A negative loop type keeps the one the slot has after playTrack().
  if (m_loopType >= 0) slot.loopType = m_loopType;
  // The end frame counts from the interval's start: 30 with a start of 10 ends at 40, which
  // update() sees as a length of 30.
  if (m_endFrame >= 0) slot.intervalEnd = slot.intervalStart + m_endFrame;
}

void Anim::sendFinished() {
  if (!owner()) return;
  m_finishedMsg.value = m_latency;
  sendMsg(owner(), &m_finishedMsg);
}

void Anim::update(eAnimate* anim) {
  if (!anim) anim = ownerAnim();
  if (!anim || anim->trackCount() == 0) return;
  const eBlendSlot& slot = anim->newestSlot();
  float t = slot.time;
  float length = slot.intervalEnd - slot.intervalStart;
  bool was = m_finished;
  // Played backwards, a track ends when its time drops below 0, and no latency is measured.
  if (anim->getRate() < 0) {
    m_latency = 0;
    m_finished = t < 0;
    if (m_finished && !was) sendFinished();
  } else if (slot.loopType == REPEAT) {
    // Slot time runs on through the loops, so the n-th end lies at n * length. With length 20,
    // time 21 ends loop 1 with latency 1 and raises the counter to 2; at time 22 the flag is
    // cleared, as 22 is below 40. One update ends one loop at most.
    if (t < m_loopCounter * length) {
      m_latency = 0;
      m_finished = false;
    } else {
      m_finished = true;
      m_latency = t - m_loopCounter * length;
      // Raised before the event goes out, because a receiver that starts a track during it resets
      // the counter to 1.
      m_loopCounter += 1;
      if (m_sendFinishedInLooping) sendFinished();
      // Cleared after the event, which therefore still carries the overshoot.
      if (!m_allowLatencyTrackingRepeat) m_latency = 0;
    }
  } else {
    m_latency = t - length;
    m_finished = m_latency >= 0;
    // Here the latency is cleared before the event, which carries 0 unless tracking is allowed.
    if (!m_allowLatencyTrackingSingle || !m_finished) m_latency = 0;
    // The flag stays set past the end, so the test of its old value keeps the event from being
    // sent again in each update.
    if (m_finished && !was) sendFinished();
  }
}

void Anim::restart() {
  m_latency = 0;
  m_finished = false;
  // Makes the next enterState() start its track afresh, even if it is the same one.
  m_currentTrack = -1;
  m_loopCounter = 1;
  m_transitionMode = TRANSITION_NONE;
  m_dirty = false;
  m_lastBlendTime = m_lastEaseFrom = m_lastEaseTo = 0;
}
