/*
 * Describes a named time interval with a loop type, stores lists of such tracks, and supplies the
 * wrapping modulo used by leaf controllers.
 */
#include "engine/anim/Track.h"

#include <cmath>
#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"

E_IMPLEMENT_TABLE_CLASS(eTrack, eTrack, &defaultClassHandler)

float positiveFmod(float a, float b) {
  // fmod keeps the sign of a, so fmod(-0.5, 2) is -0.5 and becomes 1.5. For a tiny negative a the
  // sum can round to b itself, so callers must allow for that.
  float r = std::fmod(a, b);
  return r < 0 ? r + b : r;
}

eTrack::eTrack(const eTrack* source, Cloner& cloner)
    : eRefCounter(source, cloner),
      name(source->name),
      start(source->start),
      end(source->end),
      loopType(source->loopType) {}

eObject* eTrack::clone(Cloner& cloner) { return new eTrack(this, cloner); }

void eTrack::serialize(Archive& ar) {
  serializeString(ar, name);
  ar.serializeFloat(start);
  ar.serializeFloat(end);
  ar.serializeInt(loopType);
}

void eTrack::dump(std::ostream& os) const {
  static const char LETTERS[] = "SRQ";
  // A loop type outside 0 to 2 prints as a question mark instead of indexing past the letters.
  char letter = loopType >= 0 && loopType < 3 ? LETTERS[loopType] : '?';
  os << "("
     << "name: " << name << ", "
     << "interval: "
     << "(" << start << ", " << end << ")"
     << ", "
     << "LT: " << letter << ") ";
}

void eTrackPtrArray::serialize(Archive& ar) {
  int32_t n = count();
  ar.serializeCount(n, 4);
  if (ar.isLoading()) {
    // Loading discards the current tracks first, so the list ends up with just the stored ones.
    freeStorage();
    setCapacity(n);
    for (int i = 0; i < n; ++i) {
      eRefPtr<eTrack> track;
      ar.serializeRef(track);
      append(track);
    }
    return;
  }
  for (int i = 0; i < n; ++i) ar.serializeRef((*this)[i]);
}
