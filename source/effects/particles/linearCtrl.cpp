/*
 * Turns key frames into straight segments and segments into sample tables, for curves of one float
 * and of three. Adding or removing a key rebuilds the segments; evaluation finds the segment for x
 * and reads its line, and a bake samples that evaluation at evenly spaced points of 0 to 1. Baking
 * is a separate step, so a key edit shows in the table only after the next bake. Bakes, loads and
 * copies take a fresh stamp from one shared counter, by which tables derived from a curve notice
 * the change.
 */
#include "effects/particles/linearCtrl.h"

#include <algorithm>
#include <cmath>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eLinearCtrl, eLinearCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(e3fCtrl, e3fCtrl, nullptr)

namespace {
// A baked table holds at least one sample (a life under one tick still animates) and at most this many, so
// that the sample index times a 16-bit age stays inside 32 bits.
constexpr int MAX_CURVE_SAMPLES = 32768;
// Tables run two samples past the last one, so that interpolation at the last index reads a copy of it.
constexpr int TABLE_PADDING = 2;

// A sample scaled to 0 .. 255 and truncated; values past the 32-bit range (and NaN) give 0.
int32_t scaledByte(float v) {
  const float scaled = 255 * v;
  // The check comes before the cast because converting an out-of-range float to an integer is
  // undefined in C++. The result is not limited to 255: a sample of 2 gives 510, and callers
  // decide what happens to the upper bits.
  return scaled > -2147483648.0f && scaled < 2147483648.0f ? int32_t(scaled) : 0;
}

int sampleCount(float count) {
  // Written as a negated comparison so that NaN also lands here, along with zero and negative
  // counts. Fractions are dropped below: 59.9 gives 59 samples.
  if (!(count >= 1)) return 1;
  return count >= float(MAX_CURVE_SAMPLES) ? MAX_CURVE_SAMPLES : int(count);
}

template <typename T>
void padTable(std::vector<T>& table, int n) {
  // Needs n of at least 1, since the copies are taken from entry n - 1; sampleCount guarantees
  // that for bakes, and the loaders check for it. With n = 4 the table has 6 entries, and entries
  // 4 and 5 repeat entry 3.
  table.resize(size_t(n + TABLE_PADDING));
  for (int i = n; i < n + TABLE_PADDING; ++i) table[size_t(i)] = table[size_t(n - 1)];
}

template <typename Key>
int insertIndex(const eArray<Key>& keys, float time) {
  // The strict comparison puts a new key after existing ones of the same time: adding 1 to times
  // 0, 1, 2 gives index 2.
  for (int i = 0; i < keys.count(); ++i)
    if (keys[i].time > time) return i;
  return keys.count();
}

template <typename Key>
void insertKey(eArray<Key>& keys, int at, const Key& key) {
  // Appending first makes room; the tail then moves up from the back so that no key is overwritten
  // before it is copied. Inserting 0.5 at index 1 of times 0, 1 goes through 0, 1, 0.5 and 0, 1, 1
  // to 0, 0.5, 1.
  keys.append(key);
  for (int i = keys.count() - 1; i > at; --i) keys[i] = keys[i - 1];
  keys[at] = key;
}
}  // namespace

uint64_t nextCurveTableStamp() {
  static uint64_t s_last = 0;
  // The increment comes first, so the first stamp is 1, and 0 stays the mark of a curve that has
  // had no table baked, read or copied. Both curve classes draw from this counter, so two curves
  // do not share a nonzero stamp.
  return ++s_last;
}

// ---- eLinearCtrl ----

eLinearCtrl::eLinearCtrl() { ++s_liveCount; }

eLinearCtrl::eLinearCtrl(const eLinearCtrl& o) : eObject(o) {
  // Assignment leaves the live count alone, so the constructor has to count the new object itself
  // to balance the destructor.
  ++s_liveCount;
  *this = o;
}

eLinearCtrl& eLinearCtrl::operator=(const eLinearCtrl& o) {
  m_keys = o.m_keys;
  m_segments = o.m_segments;
  m_keyCount = o.m_keyCount;
  m_constant = o.m_constant;
  std::copy(o.m_timeRange, o.m_timeRange + 2, m_timeRange);
  std::copy(o.m_valueRange, o.m_valueRange + 2, m_valueRange);
  m_timeStep = o.m_timeStep;
  m_valueStep = o.m_valueStep;
  m_floats = o.m_floats;
  m_bytes = o.m_bytes;
  m_bakedCount = o.m_bakedCount;
  m_integrated = o.m_integrated;
  // The copy takes its own stamp although its samples equal the source's. A table derived from the
  // old contents of this curve is then rebuilt.
  m_tableStamp = nextCurveTableStamp();
  return *this;
}

eLinearCtrl::~eLinearCtrl() { --s_liveCount; }

// Drops keys and segments but leaves the baked tables and their stamp, so lookups keep the old
// samples until the next bake.
void eLinearCtrl::clearKeys() {
  m_keys.freeStorage();
  m_segments.freeStorage();
  m_keyCount = 0;
}

void eLinearCtrl::removeKey(float time) {
  for (int i = 0; i < m_keys.count(); ++i) {
    // Times are matched exactly, and the first match ends the search, so of several keys at one
    // time the earliest in the array goes. A time without a key changes nothing.
    if (m_keys[i].time != time) continue;
    m_keys.removeOrdered(i);
    m_keyCount = m_keys.count();
    rebuildSegments();
    return;
  }
}

void eLinearCtrl::addKey(float time, float value) {
  // Runs before the insertion, so the new value is compared with the earlier keys alone; the first
  // key of a curve therefore leaves the constant flag as it is.
  for (const Key& k : m_keys)
    if (k.value != value) m_constant = 0;
  insertKey(m_keys, insertIndex(m_keys, time), Key{time, value});
  m_keyCount = m_keys.count();
  rebuildSegments();
}

void eLinearCtrl::rebuildSegments() {
  m_segments.clear();
  for (int i = 0; i + 1 < m_keys.count(); ++i) {
    const Key& k0 = m_keys[i];
    const Key& k1 = m_keys[i + 1];
    // Keys at equal times span no width and get no segment, so there can be fewer segments than
    // neighbouring key pairs.
    if (!(k0.time < k1.time)) continue;
    Segment segment;
    segment.set({k0.time, k0.value}, {k1.time, k1.value});
    m_segments.append(segment);
  }
  // Has to run front to back, as each offset builds on the one before. For keys (0, 2), (0.5, 2),
  // (1, 4) the areas are 1 and 1.5, so the second segment starts at offset 1.
  for (int i = 1; i < m_segments.count(); ++i)
    m_segments[i].setAreaOffset(m_segments[i - 1].areaOffset + m_segments[i - 1].totalArea());
}

int eLinearCtrl::findSegment(float x) const {
  if (m_keyCount <= 1) return 0;
  // For x up to the last key, a key's time belongs to the segment that ends there: with times 0,
  // 0.25, 0.5, 1, x = 0.5 stops at i = 2 and gives 1. Starting at 1 puts any x before the first
  // key into segment 0.
  for (int i = 1; i < m_keyCount; ++i)
    if (m_keys[i].time >= x) return i - 1;
  return 0;
}

const eLinearCtrl::Segment& eLinearCtrl::segmentFor(float x) const {
  // Static, because the function returns a reference and a curve without segments still needs
  // something to refer to.
  static const Segment NONE;
  int i = 0;
  if (m_keyCount == 3)
    i = x > m_keys[1].time ? 1 : 0;
  else if (m_keyCount != 2)
    i = findSegment(x);
  // Keeps the index in bounds when equal key times left fewer segments; with none at all it
  // becomes -1 and selects the empty segment.
  if (i >= m_segments.count()) i = m_segments.count() - 1;
  return i < 0 ? NONE : m_segments[i];
}

float eLinearCtrl::evaluate(float x) const {
  return segmentFor(x).valueAt(x);
}

float eLinearCtrl::integrate(float x) const { return segmentFor(x).areaTo(x); }

// The ranges are stored, copied and saved, but neither evaluation nor baking reads them, and no
// key is moved to fit.
void eLinearCtrl::setTimeRange(float start, float end, float step) {
  m_timeRange[0] = start, m_timeRange[1] = end, m_timeStep = step;
}

void eLinearCtrl::setValueRange(float low, float high, float step) {
  m_valueRange[0] = low, m_valueRange[1] = high, m_valueStep = step;
}

// Fills one table, floats or bytes, and empties the other, so a byte bake makes floatTable()
// return null. Sampling is at i / n: four samples lie at 0, 0.25, 0.5 and 0.75, and the end point
// 1 is not among them. An integrated bake of a constant 2 gives 0, 0.5, 1, 1.5.
void eLinearCtrl::bake(float count, int integrated, uint8_t asBytes) {
  const int n = sampleCount(count);
  m_bakedCount = n;
  m_integrated = integrated;
  m_tableStamp = nextCurveTableStamp();
  m_floats.clear();
  m_bytes.clear();
  if (asBytes) {
    m_bytes.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
      const float x = float(i) / float(n);
      // The narrowing keeps the low eight bits: 1.5 scales to 382 and is stored as 126.
      m_bytes[size_t(i)] = uint8_t(scaledByte(integrated ? integrate(x) : evaluate(x)));
    }
    padTable(m_bytes, n);
    return;
  }
  m_floats.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const float x = float(i) / float(n);
    m_floats[size_t(i)] = integrated ? integrate(x) : evaluate(x);
  }
  padTable(m_floats, n);
}

void eLinearCtrl::serialize(Archive& ar) {
  int32_t n = m_keys.count();
  ar.serializeCount(n, int32_t(sizeof(Key)));
  if (ar.isLoading()) {
    m_keys.freeStorage();
    m_keys.setCapacity(n);
    // Placeholders give the array its loaded length, so that one loop below serves both reading
    // and writing.
    for (int i = 0; i < n; ++i) m_keys.append(Key{0, 0});
  }
  for (Key& k : m_keys) {
    ar.serializeFloat(k.time);
    ar.serializeFloat(k.value);
  }
  n = m_segments.count();
  ar.serializeCount(n, int32_t(sizeof(Segment)));
  if (ar.isLoading()) {
    m_segments.freeStorage();
    m_segments.setCapacity(n);
    for (int i = 0; i < n; ++i) m_segments.append(Segment{});
  }
  // Segments go through as raw memory, which makes the layout of the struct part of the archive
  // format.
  for (Segment& s : m_segments) ar.SerializeBytes(&s, int32_t(sizeof(Segment)));
  ar.serializeInt(m_keyCount);
  ar.serializeByte(m_constant);
  ar.serializeFloat(m_timeRange[0]);
  ar.serializeFloat(m_timeRange[1]);
  ar.serializeFloat(m_valueRange[0]);
  ar.serializeFloat(m_valueRange[1]);
  ar.serializeFloat(m_timeStep);
  ar.serializeFloat(m_valueStep);
  // The stored count is read to keep the stream in step, then replaced by the real array size,
  // because the lookups index the keys by it.
  if (ar.isLoading()) m_keyCount = m_keys.count();
  // Leaves the curve with two keys or more: a single key is repeated at time 1, an empty curve
  // becomes a constant 1. The constant flag survives, as the added values are equal. On saving
  // this happens after the keys were written, so it changes the live curve and not the saved keys.
  if (m_keys.count() == 1) {
    addKey(1, m_keys[0].value);
  } else if (m_keys.count() == 0) {
    addKey(0, 1);
    addKey(1, 1);
  }
  // A byte-baked table keeps no floats: it is saved as no table.
  if (!ar.isLoading() && int32_t(m_floats.size()) < m_bakedCount) {
    int32_t none = 0;
    ar.serializeCount(none, 4);
    return;
  }
  ar.serializeCount(m_bakedCount, 4);
  if (ar.isLoading()) {
    m_tableStamp = nextCurveTableStamp();
    m_floats.clear();
    m_bytes.clear();
    if (m_bakedCount > 0) {
      m_floats.resize(size_t(m_bakedCount));
      ar.SerializeBytes(m_floats.data(), m_bakedCount * 4);
      // The padding is not in the archive and is made again here.
      padTable(m_floats, m_bakedCount);
    }
  } else if (m_bakedCount > 0) {
    ar.SerializeBytes(m_floats.data(), m_bakedCount * 4);
  }
}

// ---- e3fCtrl ----

e3fCtrl::e3fCtrl(const e3fCtrl& o) : eObject(o) {
  ++s_liveCount;
  *this = o;
}

e3fCtrl& e3fCtrl::operator=(const e3fCtrl& o) {
  m_keys = o.m_keys;
  m_segments = o.m_segments;
  m_constant = o.m_constant;
  m_keyCount = o.m_keyCount;
  m_floats = o.m_floats;
  m_packed = o.m_packed;
  m_bakedCount = o.m_bakedCount;
  m_tableStamp = nextCurveTableStamp();
  return *this;
}

void e3fCtrl::rebuildSegments() {
  m_segments.clear();
  for (int i = 0; i + 1 < m_keys.count(); ++i) {
    const Key& k0 = m_keys[i];
    const Key& k1 = m_keys[i + 1];
    // Equal times would make dt zero and the slopes infinite or NaN.
    if (!(k0.time < k1.time)) continue;
    const float dt = k1.time - k0.time;
    const float ax = (k1.x - k0.x) / dt, ay = (k1.y - k0.y) / dt, az = (k1.z - k0.z) / dt;
    // Stores value = b + a * t with t in curve time, so evaluation needs no subtraction. From 1 at
    // 0.5 to 3 at 1, a is 4 and b is -1, which gives 2 at 0.75.
    m_segments.append(
        Segment{ax, ay, az, k0.x - ax * k0.time, k0.y - ay * k0.time, k0.z - az * k0.time, k0.time, k1.time});
  }
}

void e3fCtrl::removeKey(float time) {
  for (int i = 0; i < m_keys.count(); ++i) {
    if (m_keys[i].time != time) continue;
    m_keys.removeOrdered(i);
    m_keyCount = m_keys.count();
    rebuildSegments();
    return;
  }
}

void e3fCtrl::addKey(float time, float x, float y, float z) {
  for (const Key& k : m_keys)
    if (k.x != x || k.y != y || k.z != z) m_constant = 0;
  insertKey(m_keys, insertIndex(m_keys, time), Key{time, x, y, z});
  m_keyCount = m_keys.count();
  rebuildSegments();
}

int e3fCtrl::findSegment(float x) const {
  if (m_keyCount <= 1) return 0;
  for (int i = 1; i < m_keyCount; ++i)
    if (m_keys[i].time >= x) return i - 1;
  return 0;
}

ePoint3 e3fCtrl::evaluate(float x) const {
  int i = 0;
  // Five keys are resolved by direct comparisons instead of the search. Neighbouring segments meet
  // at their shared key, so either may serve an x that falls on it.
  if (m_keyCount == 5) {
    if (x >= m_keys[2].time)
      i = m_keys[3].time < x ? 3 : 2;
    else
      i = x < m_keys[1].time ? 0 : 1;
  } else if (m_keyCount != 2) {
    i = findSegment(x);
  }
  if (i >= m_segments.count()) i = m_segments.count() - 1;
  if (i < 0) return {0, 0, 0};
  const Segment& s = m_segments[i];
  // x is not clamped to the segment: before the first key the first line simply continues.
  return {s.bx + s.ax * x, s.by + s.ay * x, s.bz + s.az * x};
}

void e3fCtrl::bake(float count, uint8_t asBytes) {
  const int n = sampleCount(count);
  m_bakedCount = n;
  m_tableStamp = nextCurveTableStamp();
  m_floats.clear();
  m_packed.clear();
  if (asBytes) {
    m_packed.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
      const ePoint3 c = evaluate(float(i) / float(n));
      // Unsigned sums avoid signed overflow. {1, 0.5, 0} packs to 255 + 256 * 127 = 32767.
      // Components are not masked, so one above 1 carries into the next: 2 gives 510, which is 254
      // plus one step of the second component.
      m_packed[size_t(i)] = int32_t(uint32_t(scaledByte(c.x)) + 256u * uint32_t(scaledByte(c.y)) + 65536u * uint32_t(scaledByte(c.z)));
    }
    padTable(m_packed, n);
    return;
  }
  m_floats.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const ePoint3 c = evaluate(float(i) / float(n));
    m_floats[size_t(i)] = {c.x, c.y, c.z, 0};
  }
  padTable(m_floats, n);
}

void e3fCtrl::serialize(Archive& ar) {
  int32_t n = m_keys.count();
  ar.serializeCount(n, int32_t(sizeof(Key)));
  if (ar.isLoading()) {
    m_keys.freeStorage();
    m_keys.setCapacity(n);
    for (int i = 0; i < n; ++i) m_keys.append(Key{});
  }
  for (Key& k : m_keys) ar.SerializeBytes(&k, int32_t(sizeof(Key)));
  n = m_segments.count();
  ar.serializeCount(n, int32_t(sizeof(Segment)));
  if (ar.isLoading()) {
    m_segments.freeStorage();
    m_segments.setCapacity(n);
    for (int i = 0; i < n; ++i) m_segments.append(Segment{});
  }
  for (Segment& s : m_segments) ar.SerializeBytes(&s, int32_t(sizeof(Segment)));
  ar.serializeInt(m_keyCount);
  ar.serializeByte(m_constant);
  // A packed table keeps no floats: it is saved as no table.
  if (!ar.isLoading() && int32_t(m_floats.size()) < m_bakedCount) {
    int32_t none = 0;
    ar.serializeCount(none, int32_t(sizeof(ePoint4)));
    return;
  }
  ar.serializeCount(m_bakedCount, int32_t(sizeof(ePoint4)));
  if (ar.isLoading()) {
    // Limits the stored count to the keys really read, since findSegment and evaluate index the
    // array by it.
    m_keyCount = std::min(m_keyCount, m_keys.count());
    if (m_keyCount < 0) m_keyCount = 0;
    m_tableStamp = nextCurveTableStamp();
    m_floats.clear();
    m_packed.clear();
    if (m_bakedCount > 0) {
      m_floats.resize(size_t(m_bakedCount));
      ar.SerializeBytes(m_floats.data(), m_bakedCount * int32_t(sizeof(ePoint4)));
      padTable(m_floats, m_bakedCount);
    }
    return;
  }
  m_packed.clear();
  if (m_bakedCount > 0) ar.SerializeBytes(m_floats.data(), m_bakedCount * int32_t(sizeof(ePoint4)));
}
