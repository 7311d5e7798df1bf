#pragma once
// Developer traces of an actor: AnimDumper prints a line whenever the actor's newest animation track changes;
// MsgDumper and StateDumper pair with the actors' message and state trace hooks.
#include "core/lang/Array.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class AnimDumper : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(AnimDumper)
 public:
  // The values of a track's last blend slot, for the per-frame trace.
  struct TrackRecord {
    int64_t lastFrame = 0;
    float values[6] = {};
  };
  // Ease factors other than this mark a printed blend.
  static constexpr float NEUTRAL_EASE = 0.5f;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override { m_lastTrack = -1; }
  void postUpdate() override;

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void traceFrame();
  void printTrackChange();

  eArray<TrackRecord> m_records;
  int64_t m_frame = 0;
  eString m_name;
  bool m_perFrameLog = false;
  int32_t m_lastTrack = -1;
};

class MsgDumper : public Gadget {
  E_DECLARE_CLASS(MsgDumper)
};

class StateDumper : public Gadget {
  E_DECLARE_CLASS(StateDumper)
};
