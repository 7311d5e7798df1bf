/*
 * Plays the keys of a sound track that an animation's time window passes over. updateSoundTracks
 * takes the window of the newest blend slot, drops what the emitter's window memory shows as
 * played, and hands the rest to fireKeys, which gets its starting key and cycle from findKeyIndex
 * and then walks the keys cycle by cycle. Keys must be in ascending time, because the search and
 * the walk both stop at the first key that is late enough. The looped flags are not stored, so
 * preloadSamples has to run after loading.
 */
#include "engine/sound/SoundCtrl.h"

#include <cmath>
#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "engine/anim/Animate.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"

E_IMPLEMENT_TABLE_CLASS(eSoundCtrl, eSoundCtrl, &defaultClassHandler)

namespace {
constexpr int32_t OLD_KEY_SKIP_BYTES = 8;

bool isOdd(int32_t k) { return (k & 1) != 0; }
}  // namespace

const char* eSoundCtrl::typeName(int32_t type) {
  switch (type) {
    case OORT_NONE: return "OORT_NONE";
    case OORT_LOOP: return "OORT_LOOP";
    case OORT_PINGPONG: return "OORT_PINGPONG";
    default: return "OORT_<invalid>";
  }
}

void eSoundCtrl::addKey(const eSoundKey& key) {
  m_keys.append(key);
  findOrLoadSample(key.sampleName.c_str(), false, false);
}

void eSoundCtrl::preloadSamples() {
  for (eSoundKey& key : m_keys) {
    eSample* sample = findOrLoadSample(key.sampleName.c_str(), false, false);
    key.looped = sample && sample->isLooped();
  }
  // A lone looping key gets a repeating interval of its own unless both range types are already
  // set: a key at time 5 yields 5 to 35, so fireKeys plays it at 5, 35, 65 and so on.
  if (m_keys.count() == 1 && m_keys[0].looped && !(m_beforeType != 0 && m_afterType != 0)) {
    m_beforeType = m_afterType = OORT_LOOP;
    m_intervalStart = m_keys[0].time;
    m_intervalEnd = m_keys[0].time + SINGLE_LOOP_INTERVAL;
  }
}

int eSoundCtrl::findKeyIndex(int32_t& k, float t, int32_t type) const {
  const int n = m_keys.count();
  if (t < m_keys[0].time) return 0;
  if (t > m_keys[n - 1].time) {
    // Past the last key, the next one to play belongs to the following cycle, so the caller's
    // counter moves on too. An odd ping-pong cycle runs backwards and starts from the last key.
    ++k;
    return type == OORT_PINGPONG && isOdd(k) ? n - 1 : 0;
  }
  if (type == OORT_PINGPONG && isOdd(k)) t = (m_intervalEnd - m_intervalStart) - t;
  for (int i = 0; i < n; ++i)
    if (m_keys[i].time >= t) return i;
  return n - 1;
}

void eSoundCtrl::fireKeys(float from, float to, eSndEmiter& emitter) const {
  const int n = m_keys.count();
  if (n == 0) return;
  if (m_beforeType == OORT_NONE && m_intervalStart >= to) return;
  if (m_afterType == OORT_NONE && m_intervalEnd < from) return;
  const float start = m_intervalStart, end = m_intervalEnd;
  const float length = end - start;
  int32_t k = 0;
  int index = 0;
  if (from < start) {
    if (m_beforeType != OORT_NONE && length > 0) {
      // floor rounds down for negative offsets where a cast would not: with interval 0 to 10 and
      // from = -3, the cycle is -1 and the time inside it is 0 + 10 - 3 = 7.
      k = int32_t(std::floor((from - start) / length));
      index = findKeyIndex(k, start + length + std::fmod(from - start, length), m_beforeType);
    }
  } else if (from <= end) {
    index = findKeyIndex(k, from, m_afterType);
  } else {
    if (length <= 0) return;
    k = int32_t(std::floor((from - start) / length));
    index = findKeyIndex(k, start + std::fmod(from - start, length), m_afterType);
  }
  // Bounds the walk when the interval is empty and every key falls at one time.
  const int maxSteps = n * (length > 0 ? int(std::ceil((to - from) / length)) + 2 : 1) + n;
  for (int steps = 0; steps < maxSteps; ++steps) {
    const int32_t type = k < 0 ? m_beforeType : m_afterType;
    const bool backwards = type == OORT_PINGPONG && isOdd(k);
    const float keyTime = m_keys[index].time;
    // Maps the key to absolute time. With interval 0 to 10, a key at 8 in cycle 1 falls at 18 when
    // looping, and at 10 + (10 - 8 + 0) = 12 when played backwards.
    const float at = float(k) * length + (backwards ? end - keyTime + start : keyTime);
    if (at >= to) return;
    if (at >= from && keyTime >= start && keyTime <= end) emitter.playKey(m_keys[index]);
    if (backwards) {
      if (--index < 0) {
        ++k;
        index = 0;
      }
    } else if (++index >= n) {
      if (type == OORT_NONE) return;
      ++k;
      index = type == OORT_PINGPONG ? n - 1 : 0;
    }
  }
}

void eSoundCtrl::serialize(Archive& ar) {
  ar.serializeInt(m_beforeType);
  ar.serializeInt(m_afterType);
  ar.serializeFloat(m_intervalStart);
  ar.serializeFloat(m_intervalEnd);
  int32_t count = m_keys.count();
  const bool old = ar.isLoading() && ar.version() < VERSION_KEY_COUNT;
  ar.serializeCount(count, old ? OLD_KEY_SKIP_BYTES : 4);
  if (ar.isLoading()) {
    // The array reaches its full size before the read loop, so it does not grow while key
    // addresses are registered for old files.
    m_keys.clear();
    for (int i = 0; i < count; ++i) m_keys.append(eSoundKey());
  }
  for (eSoundKey& key : m_keys) {
    if (old) {
      uint8_t skipped[OLD_KEY_SKIP_BYTES];
      ar.SerializeBytes(skipped, OLD_KEY_SKIP_BYTES);
      ar.addLoadedReference(&key, Archive::RefKind::Object);
    }
    ar.serializeFloat(key.time);
    serializeString(ar, key.sampleName);
    ar.serializeFloat(key.volume);
    if (!old && (ar.isSaving() || ar.version() >= VERSION_RANDOM_FLAG)) ar.serializeBool(key.random);
    if (ar.isLoading()) key.looped = false;
  }
}

void eSoundCtrl::print(std::ostream& os, int) const {
  os << "SoundCtrl: " << typeName(m_beforeType) << typeName(m_afterType) << "(" << m_intervalStart << ", "
     << m_intervalEnd << ")\n"
     << m_keys.count() << " items\n";
  for (int i = 0; i < m_keys.count(); ++i)
    os << "#" << i << ": key.time: " << m_keys[i].time << ", sampleName: " << m_keys[i].sampleName
       << ", key.volume: " << m_keys[i].volume << "\n";
}

// Returns the track's entry, or a free or evicted one whose track is -1, which tells the caller
// that nothing is remembered. Each call ages the other entries by one, so a track is forgotten
// after FORGET_AGE calls without it.
eSoundWindowMemory::Entry& eSoundWindowMemory::lookup(int32_t track) {
  Entry* found = nullptr;
  for (Entry& e : entries) {
    if (e.track == track) {
      found = &e;
      continue;
    }
    if (++e.age >= FORGET_AGE) e.track = -1;
  }
  if (!found)
    for (Entry& e : entries)
      if (e.track == -1) {
        found = &e;
        break;
      }
  if (!found) {
    found = &entries[entries[1].age > entries[0].age ? 1 : 0];
    if (entries[2].age > found->age) found = &entries[2];
    found->track = -1;
  }
  found->age = 0;
  return *found;
}

void updateSoundTracks(float, float, const eAnimate& anim, eSndEmiter& emitter) {
  const eBlendSlot& slot = anim.newestSlot();
  const int32_t index = slot.trackIndex;
  if (index < 0 || index >= emitter.tracks().count() || !emitter.tracks()[index]) return;
  const eSoundCtrl& track = *emitter.tracks()[index];
  float a = slot.prevOutTime, b = slot.outTime;
  eSoundWindowMemory* memory = emitter.windowMemory();
  if (!memory) {
    track.fireKeys(a, b, emitter);
    return;
  }
  eSoundWindowMemory::Entry& e = memory->lookup(index);
  if (e.track != index) {
    e.track = index;
    e.from = a;
    e.to = b;
    track.fireKeys(a, b, emitter);
    return;
  }
  const float ls = slot.intervalStart, le = slot.intervalEnd, length = le - ls;
  float m = e.from, o = e.to;
  // A window that wrapped at the interval's end is unrolled so that it starts below its end: with
  // length 10, a new window of 9 to 1 becomes 9 to 11, a remembered one -1 to 1.
  if (a > b) b += length;
  if (m > o) m -= length;
  if (a > o + length / 2) {
    m += length;
    o += length;
  } else if (m > b + length / 2) {
    a += length;
    b += length;
  }
  // Nothing is new when the remembered window already reaches beyond this one's end. Otherwise
  // only the part after it is left: 2 to 4 remembered and 3 to 5 asked gives c = 4 and plays 4 to
  // 5.
  if (m >= a ? o >= b : o > b) return;
  float c = o;
  if (c > le) c -= length;
  if (b > le) b -= length;
  e.from = c;
  e.to = b;
  track.fireKeys(c, b, emitter);
}
