#pragma once
// Anim: plays the owning actor's animation tracks as its script moves between states, reports the end of a
// track as the event "finished", and chooses the geometry variant a shared model shows.
#include "core/lang/Message.h"
#include "engine/script/runtime/Gadget.h"

class eAnimate;

class Anim : public Gadget {
  E_DECLARE_CLASS(Anim)
 public:
  enum LoopType : int32_t { DEFAULT = -1, SINGLE = 0, REPEAT = 1, QUARTZ = 2 };
  enum TransitionMode : uint8_t { TRANSITION_NONE = 0, TRANSITION_BLEND = 1, TRANSITION_EASE_FROM = 2,
                                  TRANSITION_EASE_TO = 3 };
  // Ease values become blend factors by this scale, clamped to [0, 1].
  static constexpr float EASE_FACTOR_SCALE = 0.02f;
  // The debug key that traces every track start.
  static constexpr int KEY_TRACE_TRACKS = 'I';

  Anim();

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override;
  void transition(State* state, const ShiftRequest& request) override;
  void update(eAnimate* anim) override;
  void restart() override;

  static int classHandler(eObject* object, eMsg* msg);
  // "-lac": missing animations are warnings and fall back to track 0; "-lua": each Anim lists the tracks
  // its script requires.
  static inline bool lenientAnimations = false;
  static inline bool listRequiredTracks = false;

  // The track index the state plays, or -1.
  int trackOfState(State* state);
  // Every model of a set of several models must hold the animation at the index the owner found it.
  void checkModelSet(const eString& animation, int index);
  void startTrack(int index, float blendTime, float offset, float easeFrom, float easeTo);

  int currentTrack() const { return m_currentTrack; }
  // The blend time, offset and two ease factors the last track started with, in startTrack's order.
  void lastTiming(float out[4]) const {
    out[0] = m_lastBlendTime;
    out[1] = m_lastOffset;
    out[2] = m_lastEaseFrom;
    out[3] = m_lastEaseTo;
  }
  float latency() const { return m_latency; }
  bool isFinished() const { return m_finished; }
  const eString& prefix() const { return m_prefix; }
  const eString& altGeoPrefix() const { return m_altGeoPrefix; }
  // Told of every actor whose Anim has a prefix while it begins; the track optimizer installs it.
  static inline void (*registerActorByMesh)(Actor* actor) = nullptr;

 private:
  eAnimate* ownerAnim() const;
  void sendFinished();

  float m_latency = 0;
  float m_loopCounter = 1;
  float m_startFrame = 0;
  float m_endFrame = -1;
  eFloatMsg m_finishedMsg{"finished", 0};
  int32_t m_currentTrack = -1;
  float m_blendEaseFrom = 0;
  float m_blendEaseTo = 0;
  float m_blendTime = 0;
  float m_transitionBlendTime = 0;
  uint8_t m_transitionEaseFrom = 0;
  uint8_t m_transitionEaseTo = 0;
  uint8_t m_transitionMode = TRANSITION_NONE;
  bool m_allowLatencyTrackingSingle = false;
  bool m_allowLatencyTrackingRepeat = false;
  bool m_finished = false;
  bool m_useRandomFrame = false;
  bool m_sendFinishedInLooping = false;
  eString m_prefix;
  eString m_altGeoPrefix;
  float m_lastBlendTime = 0;
  float m_lastOffset = 0;
  float m_lastEaseFrom = 0;
  float m_lastEaseTo = 0;
  int32_t m_loopType = DEFAULT;
  bool m_dirty = false;
};
