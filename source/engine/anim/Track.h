#pragma once
// eTrack: a named interval of a node's animation time line with its loop type.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

enum eLoopType : int32_t {
  LOOP_SINGLE = 0,  // the in-track time stays on the interval's end
  LOOP_REPEAT = 1,  // the in-track time wraps into the interval
  LOOP_QUARTZ = 2,  // the time runs on unbounded
};

// fmod shifted into [0, b): the wrap of looping animation time.
float positiveFmod(float a, float b);

class eTrack : public eRefCounter {
  E_DECLARE_CLASS(eTrack)
 public:
  eTrack() = default;
  eTrack(const eString& name, float start, float end, int32_t loopType)
      : name(name), start(start), end(end), loopType(loopType) {}
  eTrack(const eTrack& other)
      : eRefCounter(), name(other.name), start(other.start), end(other.end), loopType(other.loopType) {}
  eTrack(const eTrack* source, Cloner& cloner);

  eObject* clone(Cloner& cloner) override;
  void serialize(Archive& ar) override;
  // "(name: walk, interval: (0, 30), LT: R) "
  void dump(std::ostream& os) const;

  float length() const { return end - start; }

  eString name;
  float start = 0;
  float end = 0;
  int32_t loopType = LOOP_SINGLE;
};

// A node's tracks: counted references, shared (not copied) by assignment.
class eTrackPtrArray : public eArray<eRefPtr<eTrack>> {
 public:
  void serialize(Archive& ar);
};
