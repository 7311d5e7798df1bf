/*
 * Compares the newest blend slot's play position with that of the last update and messages the
 * owner when a chosen frame lies between them.
 */
#include "engine/gadgets/AnimNotyfier.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Animate.h"
#include "engine/anim/Track.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eAnimNotyfier, eAnimNotyfier, &eAnimNotyfier::classHandler)

void eAnimNotyfier::update(eAnimate* anim) {
  if (!anim && owner()) anim = &owner()->anim();
  if (!anim || anim->trackCount() == 0) return;
  const eBlendSlot& slot = anim->newestSlot();
  const eTrack* track = slot.trackIndex >= 0 && slot.trackIndex < anim->trackCount()
                            ? anim->tracks()[slot.trackIndex].get()
                            : nullptr;
  if (!track) return;
  const float length = track->length();
  // Slot time is wrapped to the track, so time 45 in a track of length 20 gives 5; a zero length
  // must not reach fmodf().
  const float p = length > 0 ? fmodf(slot.time, length) : slot.time;
  // The old position is excluded and the new one included: the step from 9.5 to 10.2 sends frame
  // 10, and the next step, from 10.2, does not.
  if (owner() && m_previous < float(m_frameA) && float(m_frameA) <= p) sendMsgByName(owner(), "notifyFrameA");
  if (owner() && m_previous < float(m_frameB) && float(m_frameB) <= p) sendMsgByName(owner(), "notifyFrameB");
  m_previous = p;
}

int eAnimNotyfier::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumEvent("notifyFrameA", nullptr);
    e->enumEvent("notifyFrameB", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumIntProp("frameA", offsetof(eAnimNotyfier, m_frameA), -1);
    e->enumIntProp("frameB", offsetof(eAnimNotyfier, m_frameB), -1);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}
