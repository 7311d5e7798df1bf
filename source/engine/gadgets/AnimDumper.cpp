/*
 * Follows the owning actor's blend slots after each scene update. begin() registers the gadget as
 * a listener of the current scene and end() removes it, so the two must stay paired. postUpdate()
 * then either hands the active slots and the last frame's values to a trace, or prints a line when
 * the newest slot has moved to another track.
 */
#include "engine/gadgets/AnimDumper.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/anim/Track.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(AnimDumper, AnimDumper, &AnimDumper::classHandler)
E_IMPLEMENT_TABLE_CLASS(MsgDumper, MsgDumper, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(StateDumper, StateDumper, &defaultClassHandler)

namespace {
void slotValues(const eBlendSlot& s, float* out) {
  const float values[6] = {s.time, s.inTime, s.outTime, s.blendFactor, s.intervalStart, s.intervalEnd};
  for (int i = 0; i < 6; ++i) out[i] = values[i];
}

// The per-frame differences go to the trace, which prints nothing in this build.
void traceSlotDifferences(const float*, const float*) {}
}  // namespace

void AnimDumper::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!actor) return;
  printf("   registering AnimDumper/PostUpdateCallback for actor %s\n", actor->name().c_str());
  if (eScene* scene = eScene::current()) scene->addUpdateListener(this);
  // One record per track, so that a slot's track index finds its record directly.
  m_records.freeStorage();
  for (int i = 0; i < actor->anim().trackCount(); ++i) m_records.append(TrackRecord());
  m_frame = 0;
}

void AnimDumper::end() {
  if (owner()) printf(" unregistering AnimDumper/PostUpdateCallback for actor %s\n", owner()->name().c_str());
  if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
  m_records.freeStorage();
  Gadget::end();
}

void AnimDumper::postUpdate() {
  Actor* actor = owner();
  if (!actor) return;
  // An empty name lets the gadget trace whichever actor owns it.
  if (m_name.length() > 0 && !(m_name == actor->name())) return;
  if (m_perFrameLog)
    traceFrame();
  else
    printTrackChange();
}

void AnimDumper::traceFrame() {
  const eAnimate& anim = owner()->anim();
  ++m_frame;
  for (int i = 0; i < anim.activeSlotCount(); ++i) {
    const eBlendSlot& slot = anim.slotByAge(i);
    if (slot.trackIndex < 0 || slot.trackIndex >= m_records.count()) continue;
    TrackRecord& r = m_records[slot.trackIndex];
    // A record not filled in the frame before is reset, so a returning track is compared with
    // zeros and not with stale values: last seen in frame 10 and back in frame 14, it fails the
    // test because 10 is not 13.
    if (r.lastFrame != m_frame - 1) r = TrackRecord();
    float now[6];
    slotValues(slot, now);
    traceSlotDifferences(now, r.values);
    for (int k = 0; k < 6; ++k) r.values[k] = now[k];
    r.lastFrame = m_frame;
  }
}

void AnimDumper::printTrackChange() {
  const eAnimate& anim = owner()->anim();
  if (anim.trackCount() == 0) return;
  const eBlendSlot& slot = anim.newestSlot();
  // Starting the same track again prints nothing; restart() sets the last track to -1 so that the
  // next one is printed in any case.
  if (slot.trackIndex == m_lastTrack) return;
  m_lastTrack = slot.trackIndex;
  const bool quartz = slot.loopType == LOOP_QUARTZ;
  const eTrack* track = slot.trackIndex >= 0 && slot.trackIndex < anim.trackCount()
                            ? anim.tracks()[slot.trackIndex].get()
                            : nullptr;
  const char* name = quartz ? "<qurtz>" : (track ? track->name.c_str() : "");
  printf("[AD]: %-20s|%4g", owner()->name().c_str(), quartz ? 0.0f : slot.intervalEnd - slot.intervalStart);
  printf("f|%3i:", slot.trackIndex);
  setConsoleColor(eString(name) == "zero_pos" ? CONSOLE_LIGHT_RED : CONSOLE_LIGHT_GREEN);
  printf("%18s%s", name, slot.loopType == LOOP_REPEAT ? "*" : " ");
  consoleColorDefault();
  if (slot.blendTime != 0) {
    printf(" [%g", slot.blendTime);
    // Eases print on the 0 to 50 scale of Anim's properties, so 0.2 shows as 10; they are left out
    // when both are 0.5.
    if (slot.blendEaseFrom != NEUTRAL_EASE || slot.blendEaseTo != NEUTRAL_EASE)
      printf(",%i,%i", int(lroundf(slot.blendEaseFrom * 50)), int(lroundf(slot.blendEaseTo * 50)));
    printf("]");
  }
  printf("\n");
}

int AnimDumper::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("name", offsetof(AnimDumper, m_name), "");
    e->enumBoolProp("perFrameLog", offsetof(AnimDumper, m_perFrameLog), false);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}
