#pragma once
// eSoundCtrl: a key track of an animation whose keys name a wave and a volume; the keys an animation passes
// over are played through the emitter that carries the track.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/anim/Ctrl.h"

class eAnimate;
class eSndEmiter;

struct eSoundKey : eKey {
  eString sampleName;
  float volume = 1;
  bool random = false;
  bool looped = false;  // set by preloadSamples when the sample loops
};

class eSoundCtrl : public eCtrlBase {
  E_DECLARE_CLASS(eSoundCtrl)
 public:
  enum OutOfRange : int32_t { OORT_NONE = 0, OORT_LOOP = 2, OORT_PINGPONG = 3 };
  static constexpr int32_t VERSION_KEY_COUNT = 91;
  static constexpr int32_t VERSION_RANDOM_FLAG = 96;
  // A single looping key restarts its sound every this many time units.
  static constexpr float SINGLE_LOOP_INTERVAL = 30;

  void serialize(Archive& ar) override;
  void print(std::ostream& os, int indent) const override;

  void addKey(const eSoundKey& key);
  void preloadSamples();
  int findKeyIndex(int32_t& cycle, float t, int32_t type) const;
  // Plays the keys whose repeated times lie in [from, to).
  void fireKeys(float from, float to, eSndEmiter& emitter) const;
  void setRange(int32_t before, int32_t after, float start, float end) {
    m_beforeType = before, m_afterType = after, m_intervalStart = start, m_intervalEnd = end;
  }

  const eArray<eSoundKey>& keys() const { return m_keys; }
  int32_t beforeType() const { return m_beforeType; }
  int32_t afterType() const { return m_afterType; }
  float intervalStart() const { return m_intervalStart; }
  float intervalEnd() const { return m_intervalEnd; }

  static const char* typeName(int32_t type);

 private:
  int32_t m_beforeType = OORT_NONE;
  int32_t m_afterType = OORT_NONE;
  float m_intervalStart = 0;
  float m_intervalEnd = 0;
  eArray<eSoundKey> m_keys;
};

// Remembers the windows last played per animation track, so blended or restarted animations play no key twice.
struct eSoundWindowMemory {
  static constexpr int ENTRY_COUNT = 3;
  static constexpr int FORGET_AGE = 6;
  struct Entry {
    int32_t track = -1;
    float from = 0;
    float to = 0;
    int32_t age = FORGET_AGE - 1;
  };
  Entry entries[ENTRY_COUNT];

  Entry& lookup(int32_t track);
};

// Plays the keys of the track of the animation's current slot through the emitter.
void updateSoundTracks(float step, float time, const eAnimate& anim, eSndEmiter& emitter);
