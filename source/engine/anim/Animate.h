#pragma once
// eAnimate: the animation state of a pivot: its tracks and a ring of four blend slots.
#include <cstdint>
#include <iosfwd>

#include "engine/anim/Track.h"

class Archive;

// One playing track in the blend ring; fifteen 4-byte words.
struct eBlendSlot {
  int32_t trackIndex = 0;
  float weight = 1;
  float time = 0;    // time since the slot started, in scaled frames
  float inTime = 0;  // time inside the track, loop type applied
  float prevInTime = 0;
  float outTime = 0;  // unwrapped time: interval start + time
  float prevOutTime = 0;
  float blendTime = 0;    // length of the blend-in; <= 0 is full weight at once
  float blendStart = 0;   // value of time at which the blend-in begins
  float blendFactor = 1;  // current weight, 0 to 1
  float intervalStart = 0;
  float intervalEnd = 0;
  int32_t loopType = LOOP_SINGLE;
  float blendEaseFrom = 0;
  float blendEaseTo = 0;

  // Advances by a scaled step; true when the blend-in is complete.
  bool advance(float step);
};

class eAnimate {
 public:
  static constexpr int SLOT_COUNT = 4;
  static constexpr float ENDLESS_END = 1e30f;
  // Archives from this version on store one reserved word per slot.
  static constexpr int32_t VERSION_SLOT_RESERVED = 38;
  // Archives from this version on store out times and blend ease fractions.
  static constexpr int32_t VERSION_SLOT_EASE = 111;

  eAnimate();
  eAnimate(const eAnimate&) = delete;
  eAnimate& operator=(const eAnimate&) = delete;

  void copyFrom(const eAnimate& other);

  // Starts track index in a new slot; an index outside the tracks starts nothing (answers false).
  bool playTrack(int index, float blendTime, float startTime, float blendStart);
  // Replaces every slot by one running the endless time line.
  void playEndless(int index, float blendTime);
  void resetSlots();
  void restart();
  void advance(float dt);

  // The play rate; ends an eased change that has run its course.
  float getRate();
  float currentRate() const;
  void setRate(float rate, float easeTime);

  void pause() { m_paused = true; }
  void resume() { m_paused = false; }
  bool isPaused() const { return m_paused; }

  float outerTime() const { return m_outerTime; }
  void setOuterTime(float t) { m_outerTime = t; }
  void pauseOuterAnim() { m_outerRunning = false; }
  void resumeOuterAnim() { m_outerRunning = true; }
  void resetOuterTime() {
    m_outerTime = 0;
    m_outerRunning = true;
  }
  bool isOuterRunning() const { return m_outerRunning; }

  // Forces the outer clock and the oldest active slot to time t.
  void setSlotTime(float t);
  float lastStep() const { return m_lastStep; }
  void setLastDelta(float step) { m_lastStep = step; }

  float startFrame() const { return m_startFrame; }
  void setStartFrame(float frame) { m_startFrame = frame; }
  bool autoplay() const { return m_autoplay; }
  void setAutoplay(bool on) { m_autoplay = on; }

  // Index of the first track named exactly so or named so followed by '-'; -1 when none.
  int findTrack(const char* name) const;
  bool isAtEndOfTrack() const;
  bool isRunning();

  eTrackPtrArray& tracks() { return m_tracks; }
  const eTrackPtrArray& tracks() const { return m_tracks; }
  int trackCount() const { return m_tracks.count(); }
  // Adds a track; answers its index.
  int addTrack(eTrack* track);

  int activeSlotCount() const { return m_activeSlotCount; }
  int newestSlotIndex() const { return m_newestSlot; }
  // The i-th oldest active slot (0 the oldest); i is taken modulo the ring.
  const eBlendSlot& slotByAge(int i) const;
  eBlendSlot& slotByAge(int i);
  const eBlendSlot& newestSlot() const { return m_slots[m_newestSlot]; }
  eBlendSlot& newestSlot() { return m_slots[m_newestSlot]; }
  const eBlendSlot& slotAt(int ringIndex) const { return m_slots[ringIndex & (SLOT_COUNT - 1)]; }

  void serialize(Archive& ar);
  void dump(std::ostream& os) const;
  void dumpTracks(std::ostream& os) const;
  void dumpAll(std::ostream& os) const;

  // The step the last playTrack of any animation computed for its new slot.
  static float sharedStartStep() { return s_startStep; }

 private:
  eBlendSlot& newSlot(bool reset);
  void startSlot(eBlendSlot& slot, int trackIndex, float blendTime, float startTime, float blendStart,
                 float intervalStart, float intervalEnd, int32_t loopType);
  void serializeSlot(Archive& ar, eBlendSlot& slot);
  void dumpSlot(std::ostream& os, const eBlendSlot& slot) const;

  eTrackPtrArray m_tracks;
  eBlendSlot m_slots[SLOT_COUNT];
  bool m_paused = true;
  float m_lastStep = 1;
  float m_outerTime = 0;
  float m_rateFrom = 1;
  float m_rateTo = 1;
  float m_rateEaseElapsed = 0;
  float m_rateEaseDuration = 0;
  float m_startFrame = 0;
  bool m_autoplay = true;
  bool m_outerRunning = true;
  int32_t m_activeSlotCount = 0;
  int32_t m_newestSlot = 0;

  static inline float s_startStep = 0;
};
