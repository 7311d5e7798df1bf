/*
 * Runs an animation's clock and cross-fades between tracks. Each started track takes the next slot
 * of a four-entry ring, and advance moves the slots on from newest to oldest, dropping those
 * hidden beneath a fully blended one. The play rate, which may itself be easing, scales every step
 * before it reaches the slots. Slots keep both a looped and an unwrapped time, with the previous
 * value of each, so that poses and movement can be read separately. At least one slot is active
 * from construction on.
 */
#include "engine/anim/Animate.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <ostream>

#include "core/io/Archive.h"
#include "core/math/Maths.h"
#include "core/platform/Log.h"

bool eBlendSlot::advance(float step) {
  prevInTime = inTime;
  prevOutTime = outTime;
  time += step;

  bool complete;
  // With blendStart 0 and blendTime 10, a time of 4 gives x = 0.4; from 10 on the blend is
  // complete. A blendTime of zero or less skips the division and counts as complete.
  float x = blendTime > 0 ? std::fabs(time - blendStart) / blendTime : 1;
  if (blendTime <= 0 || x >= 1) {
    blendFactor = 1;
    complete = true;
  } else {
    blendFactor = easeInOut(x, blendEaseFrom, blendEaseTo);
    complete = false;
  }

  float len = intervalEnd - intervalStart;
  switch (loopType) {
    case LOOP_SINGLE:
      outTime = intervalStart + time;
      // The pose holds at the interval's end while outTime runs on.
      inTime = intervalStart + (time < len ? time : len);
      break;
    case LOOP_REPEAT:
      // An empty interval has no remainder to take, so both times stay at its start.
      if (len == 0) {
        inTime = outTime = intervalStart;
      } else {
        // For an interval of 10 to 30 and time 45, inTime is 10 + 5 = 15 while outTime is 55.
        inTime = intervalStart + positiveFmod(time, len);
        outTime = intervalStart + time;
      }
      break;
    default:
      inTime = outTime = time;
      break;
  }
  return complete;
}

eAnimate::eAnimate() { resetSlots(); }

// Copying is deleted, so this list is the only way state is carried over; a new field must be
// added here by hand. The whole ring is copied along with m_newestSlot, which keeps slot positions
// valid.
void eAnimate::copyFrom(const eAnimate& other) {
  m_outerRunning = other.m_outerRunning;
  m_outerTime = other.m_outerTime;
  m_lastStep = other.m_lastStep;
  m_rateFrom = other.m_rateFrom;
  m_rateTo = other.m_rateTo;
  m_rateEaseElapsed = other.m_rateEaseElapsed;
  m_rateEaseDuration = other.m_rateEaseDuration;
  m_paused = other.m_paused;
  m_startFrame = other.m_startFrame;
  m_autoplay = other.m_autoplay;
  m_activeSlotCount = other.m_activeSlotCount;
  m_newestSlot = other.m_newestSlot;
  m_tracks = other.m_tracks;
  for (int i = 0; i < SLOT_COUNT; ++i) m_slots[i] = other.m_slots[i];
}

// The returned slot still holds its old contents, so startSlot must set every field. A reset drops
// the other slots by count alone and still moves on one place in the ring.
eBlendSlot& eAnimate::newSlot(bool reset) {
  if (reset) {
    m_activeSlotCount = 1;
  } else if (m_activeSlotCount >= SLOT_COUNT) {
    // The second oldest covers the oldest, which the new slot overwrites.
    eBlendSlot& second = m_slots[(m_newestSlot + 2) % SLOT_COUNT];
    // With newest = 3 the oldest is slot 0 and the second oldest slot 1. Slot 0 is reused, leaving
    // slot 1 at the bottom with nothing beneath it to blend from. The zero blendTime makes advance
    // keep it at full weight.
    second.blendFactor = 1;
    second.blendTime = 0;
  } else {
    ++m_activeSlotCount;
  }
  m_newestSlot = (m_newestSlot + 1) % SLOT_COUNT;
  return m_slots[m_newestSlot];
}

void eAnimate::startSlot(eBlendSlot& slot, int trackIndex, float blendTime, float startTime, float blendStart,
                         float intervalStart, float intervalEnd, int32_t loopType) {
  slot.trackIndex = trackIndex;
  slot.weight = 1;
  slot.time = startTime;
  slot.blendTime = blendTime;
  slot.blendStart = blendStart;
  slot.blendEaseFrom = slot.blendEaseTo = 0;
  slot.intervalStart = intervalStart;
  slot.intervalEnd = intervalEnd;
  slot.loopType = loopType;
  if (blendTime > 0) {
    float f = (startTime - blendStart) / blendTime;
    slot.blendFactor = f < 1 ? f : 1;
  } else {
    slot.blendFactor = 1;
  }
  slot.outTime = intervalStart + startTime;
  // Backdated by one step, so the first delta taken from this slot covers one step of movement
  // instead of none.
  slot.prevOutTime = slot.outTime - s_startStep;
  if (loopType == LOOP_SINGLE || loopType == LOOP_REPEAT) {
    float len = intervalEnd - intervalStart;
    float inTrack = startTime;
    if (len <= 0)
      inTrack = 0;
    else if (inTrack >= len)
      inTrack = std::fmod(inTrack, len);
    slot.inTime = slot.prevInTime = intervalStart + inTrack;
  } else {
    slot.inTime = slot.prevInTime = intervalStart + startTime;
  }
}

bool eAnimate::playTrack(int index, float blendTime, float startTime, float blendStart) {
  // Rejected before anything changes, so a bad index leaves both the pause state and the playing
  // slots alone.
  if (index < 0 || index >= m_tracks.count() || !m_tracks[index]) return false;
  m_paused = false;
  // A blendTime of zero discards the older slots at once.
  eBlendSlot& slot = newSlot(blendTime == 0);
  // Must be set before startSlot, which reads it.
  s_startStep = m_lastStep * getRate();
  const eTrack& track = *m_tracks[index];
  startSlot(slot, index, blendTime, startTime, blendStart, track.start, track.end, track.loopType);
  return true;
}

// The index is not checked against the tracks, which lets resetSlots use this on an animation that
// has none.
void eAnimate::playEndless(int index, float blendTime) {
  m_paused = false;
  eBlendSlot& slot = newSlot(true);
  startSlot(slot, index, blendTime, 0, 0, 0, ENDLESS_END, LOOP_QUARTZ);
}

void eAnimate::resetSlots() {
  m_activeSlotCount = 0;
  m_newestSlot = 0;
  playEndless(0, 0);
}

void eAnimate::restart() {
  resetOuterTime();
  setRate(1, 0);
  if (m_tracks.count() == 0) {
    resetSlots();
    return;
  }
  playTrack(0, 0, m_startFrame, 0);
  // playTrack clears the pause flag, so this has to come after it.
  m_paused = !m_autoplay;
}

// m_paused is not consulted here, so a call moves a paused animation too.
void eAnimate::advance(float dt) {
  m_rateEaseElapsed += dt;
  float step = getRate() * dt;
  if (m_outerRunning) m_outerTime += step;
  m_lastStep = step;

  int walked = 0;
  int ring = m_newestSlot;
  while (walked < m_activeSlotCount) {
    ++walked;
    // A fully blended slot hides everything older. With three active slots and the middle one
    // complete, the walk stops at 2 and the oldest is dropped.
    if (m_slots[ring].advance(step)) break;
    ring = (ring + SLOT_COUNT - 1) % SLOT_COUNT;
  }
  m_activeSlotCount = walked;
}

float eAnimate::currentRate() const {
  if (m_rateEaseDuration <= 0) return m_rateTo;
  float x = m_rateEaseElapsed / m_rateEaseDuration;
  if (x >= 1) return m_rateTo;
  // Linear: from 1 to 3 over 10 units, the rate after 5 is 2.
  return m_rateFrom + x * (m_rateTo - m_rateFrom);
}

float eAnimate::getRate() {
  // A zero duration makes currentRate answer m_rateTo from then on.
  if (m_rateEaseDuration > 0 && m_rateEaseElapsed / m_rateEaseDuration >= 1) m_rateEaseDuration = 0;
  return currentRate();
}

void eAnimate::setRate(float rate, float easeTime) {
  if (easeTime == 0) {
    m_rateFrom = m_rateTo = rate;
    m_rateEaseElapsed = m_rateEaseDuration = 0;
    return;
  }
  // Taken before m_rateTo is overwritten, so a change made during an ease continues from the
  // current rate without a jump.
  m_rateFrom = getRate();
  m_rateTo = rate;
  m_rateEaseElapsed = 0;
  m_rateEaseDuration = easeTime;
}

void eAnimate::setSlotTime(float t) {
  m_outerTime = t;
  eBlendSlot& slot = slotByAge(0);
  // Equal current and previous times mean no movement is reported for the jump. The value is
  // stored as given, with neither interval start nor looping applied.
  slot.time = slot.inTime = slot.prevInTime = slot.outTime = slot.prevOutTime = t;
}

int eAnimate::findTrack(const char* name) const {
  size_t n = strlen(name);
  for (int i = 0; i < m_tracks.count(); ++i) {
    if (!m_tracks[i]) continue;
    const eString& trackName = m_tracks[i]->name;
    if (trackName.equals(name)) return i;
    // "walk" finds "walk-2" but not "walking"; the lowest matching index wins.
    if (trackName.startsWith(name) && trackName[int(n)] == '-') return i;
  }
  return -1;
}

bool eAnimate::isAtEndOfTrack() const {
  const eBlendSlot& slot = newestSlot();
  // slot.time never wraps, so a repeating track keeps answering true after its first pass.
  return slot.time >= slot.intervalEnd - slot.intervalStart;
}

// True when an animation without autoplay, at a rate of exactly 1, is blending or has left track
// 0's start frame. The pause flag plays no part.
bool eAnimate::isRunning() {
  if (m_autoplay) return false;
  if (getRate() != 1) return false;
  if (m_activeSlotCount > 1) return true;
  const eBlendSlot& slot = newestSlot();
  return !(slot.trackIndex == 0 && slot.time == m_startFrame);
}

int eAnimate::addTrack(eTrack* track) {
  m_tracks.append(eRefPtr<eTrack>(track));
  return m_tracks.count() - 1;
}

const eBlendSlot& eAnimate::slotByAge(int i) const {
  // With newest = 1 and three active, i = 0 gives (1 - 3 + 1 + 0 + 8) % 4 = 3. The added 8 keeps
  // the left side of the remainder from going negative.
  return m_slots[(m_newestSlot - m_activeSlotCount + 1 + i + 2 * SLOT_COUNT) % SLOT_COUNT];
}

eBlendSlot& eAnimate::slotByAge(int i) {
  return m_slots[(m_newestSlot - m_activeSlotCount + 1 + i + 2 * SLOT_COUNT) % SLOT_COUNT];
}

// The order of these calls is the archive format, so fields cannot be rearranged.
void eAnimate::serializeSlot(Archive& ar, eBlendSlot& slot) {
  ar.serializeInt(slot.trackIndex);
  ar.serializeFloat(slot.weight);
  ar.serializeFloat(slot.time);
  ar.serializeFloat(slot.inTime);
  ar.serializeFloat(slot.prevInTime);
  ar.serializeFloat(slot.blendTime);
  ar.serializeFloat(slot.blendStart);
  ar.serializeFloat(slot.blendFactor);
  ar.serializeInt(slot.loopType);
  ar.serializeFloat(slot.intervalStart);
  ar.serializeFloat(slot.intervalEnd);
  if (ar.version() >= VERSION_SLOT_RESERVED) {
    int32_t reserved = 0;
    ar.serializeInt(reserved);
  }
  if (ar.version() < VERSION_SLOT_EASE) {
    if (ar.isLoading()) {
      // Older archives lack the unwrapped times, so the looped ones stand in for them.
      slot.outTime = slot.inTime;
      slot.prevOutTime = slot.prevInTime;
      slot.blendEaseFrom = slot.blendEaseTo = 0;
    }
    return;
  }
  ar.serializeFloat(slot.outTime);
  ar.serializeFloat(slot.prevOutTime);
  ar.serializeFloat(slot.blendEaseFrom);
  ar.serializeFloat(slot.blendEaseTo);
}

void eAnimate::serialize(Archive& ar) {
  ar.serializeInt(m_activeSlotCount);
  if (ar.isLoading()) {
    if (m_activeSlotCount < 1 || m_activeSlotCount > SLOT_COUNT)
      eFatal("%s: blend slot count %i outside 1 to SLOT_COUNT (%i).", ar.name(), m_activeSlotCount, SLOT_COUNT);
    // Slots are stored oldest first. Setting this before the loop makes slotByAge(i) land on slot
    // i, whatever the ring position was when saving.
    m_newestSlot = m_activeSlotCount - 1;
  }
  for (int i = 0; i < m_activeSlotCount; ++i) serializeSlot(ar, slotByAge(i));
  // A state-only archive carries no tracks, so the slot indices refer to those already held.
  if (!ar.stateOnly()) m_tracks.serialize(ar);
  ar.serializeBool(m_paused);
  ar.serializeFloat(m_startFrame);
  ar.serializeBool(m_autoplay);
}

void eAnimate::dumpSlot(std::ostream& os, const eBlendSlot& slot) const {
  const eTrack* track =
      slot.trackIndex >= 0 && slot.trackIndex < m_tracks.count() ? m_tracks[slot.trackIndex].get() : nullptr;
  os << std::fixed << std::setprecision(1) << std::left << std::setfill('.') << std::setw(15)
     << (track ? track->name.c_str() : "") << std::right << std::setfill(' ');
  os << " t=" << std::setw(5) << slot.time << " itt=(" << std::setw(5) << slot.prevInTime << ", " << std::setw(5)
     << slot.inTime << ")"
     << " ott=(" << std::setw(5) << slot.prevOutTime << ", " << std::setw(5) << slot.outTime << ")"
     << " bt=" << std::setw(5) << slot.blendTime << " bs=" << std::setw(5) << slot.blendStart << " bef=" << std::setw(3)
     << slot.blendEaseFrom << " bet=" << std::setw(3) << slot.blendEaseTo << " w=" << std::setprecision(3)
     << std::setw(5) << slot.blendFactor << " id=" << std::setw(3) << slot.trackIndex << "\n";
  // Stream formatting persists, so precision and float style are put back for later output.
  os << std::setprecision(6) << std::defaultfloat;
}

void eAnimate::dump(std::ostream& os) const {
  // currentRate is used because getRate may end an ease and so is not const.
  os << "Animate: [rate: " << currentRate() << ", startFrame: " << m_startFrame << "]"
     << "\n";
  for (int i = 0; i < m_activeSlotCount; ++i) {
    os << " - ";
    dumpSlot(os, slotByAge(i));
  }
  os << "\n";
}

void eAnimate::dumpTracks(std::ostream& os) const {
  os << "Tracks: "
     << "\n";
  for (int i = 0; i < m_tracks.count(); ++i) {
    os << std::setw(2) << i << ": ";
    if (m_tracks[i]) m_tracks[i]->dump(os);
    os << "\n";
  }
  os << "\n";
}

void eAnimate::dumpAll(std::ostream& os) const {
  dumpTracks(os);
  dump(os);
}
