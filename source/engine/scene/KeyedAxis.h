#pragma once
// KeyedAxis: the end points of the collision boxes along z, kept without a sorted array. Each end has a
// position that compares as one integer: the order bits of its value above a key that orders the ends of equal
// value as a sorted list does (AxisList's rules: a moving end lands before the ends of its new value, one that
// stays keeps its place, a new box goes after them). A move costs no walk; the only passes that can begin or
// end an overlap are those of the boxes that overlap on x and y, whose ends are compared directly.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/scene/AxisList.h"

class eCollisionMgr;

// The values of the ends by a hash of their order bits: each slot holds the count of its ends in the low half
// and the sum of their values' low halves in the high half, which tells a value held by the only end of its
// slot. A slot of more ends may hold any value. The slots outnumber the ends a table can hold sixteenfold, so that
// few values share a slot.
class ValueFilter {
 public:
  ValueFilter() { resize(MIN_SLOT_BITS); }
  void add(uint32_t bits) { m_slots[slotOf(bits)] += bits << 16 | 1; }
  void remove(uint32_t bits) { m_slots[slotOf(bits)] -= bits << 16 | 1; }
  // False when no end holds the value.
  bool mayHold(uint32_t bits) const {
    const uint32_t s = m_slots[slotOf(bits)];
    return (uint16_t(s) > 1) | (s == (bits << 16 | 1));
  }
  void clear() { std::fill_n(m_slots.get(), slotCount(), 0u); }
  void prefetch(uint32_t bits) const { __builtin_prefetch(m_slots.get() + slotOf(bits), 1); }
  // Slots for a table of this many ends, emptied; false when they were enough.
  bool fit(size_t ends) {
    if (SLOTS_PER_END * ends <= slotCount()) return false;
    uint32_t bits = MIN_SLOT_BITS;
    while (bits < MAX_SLOT_BITS && (size_t(1) << bits) < SLOTS_PER_END * ends) ++bits;
    if (bits <= m_slotBits) return false;
    resize(bits);
    return true;
  }
  uint32_t slotBits() const { return m_slotBits; }
  // Fresh zeroed slots, which large tables get from the system untouched.
  void resize(uint32_t slotBits) {
    m_slots.reset(static_cast<uint32_t*>(std::calloc(size_t(1) << slotBits, sizeof(uint32_t))));
    if (!m_slots) throw std::bad_alloc();
    m_slotBits = slotBits;
  }
  bool operator==(const ValueFilter& o) const {
    return m_slotBits == o.m_slotBits && std::equal(m_slots.get(), m_slots.get() + slotCount(), o.m_slots.get());
  }

 private:
  static constexpr uint32_t MIN_SLOT_BITS = 14;
  static constexpr uint32_t MAX_SLOT_BITS = 20;
  static constexpr size_t SLOTS_PER_END = 16;
  uint32_t slotOf(uint32_t bits) const { return (bits * 0x9E3779B1u) >> (32 - m_slotBits); }
  size_t slotCount() const { return size_t(1) << m_slotBits; }
  struct Free {
    void operator()(uint32_t* p) const { std::free(p); }
  };

  uint32_t m_slotBits = 0;
  std::unique_ptr<uint32_t[], Free> m_slots;  // counts below 2^16: a table holds fewer ends
};

class KeyedAxis {
 public:
  // The position of an end that is not listed; every listed position is above it.
  static constexpr uint64_t UNLINKED = 0;

  // rekeying: told before listed ends get new keys, which keeps their order but not their positions.
  KeyedAxis(const PlaneOverlaps& plane, eCollisionMgr& rekeying) : m_plane(plane), m_rekeying(rekeying) {}
  KeyedAxis(const KeyedAxis&) = delete;
  KeyedAxis& operator=(const KeyedAxis&) = delete;

  // The order bits of a value: unsigned order as the floats' order, both zeros the same.
  static uint32_t orderBits(float v) {
    v += 0.0f;
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b ^ (uint32_t(int32_t(b) >> 31) | 0x80000000u);
  }

  uint64_t positionOf(int32_t end) const { return uint32_t(end) < m_at.size() ? m_at[size_t(end)] : UNLINKED; }
  bool isLinked(int32_t boxId) const { return boxId >= 0 && positionOf(AxisList::endOf(boxId, 0)) != UNLINKED; }
  // As AxisList::overlaps, on the positions.
  bool overlaps(int32_t a, int32_t b) const {
    const uint64_t* at = m_at.data();
    const uint64_t aMin = at[AxisList::endOf(a, 0)], aMax = at[AxisList::endOf(a, 1)];
    const uint64_t bMin = at[AxisList::endOf(b, 0)], bMax = at[AxisList::endOf(b, 1)];
    return (bMax < aMin) != (bMin < aMax);
  }
  // Fetches the positions of a box's ends ahead of overlaps.
  void prefetch(int32_t boxId) const { __builtin_prefetch(m_at.data() + AxisList::endOf(boxId, 0)); }
  // Fetches the filter slots of a box's end values, which its removal changes.
  void prefetchValues(int32_t boxId) const {
    for (int isMax = 0; isMax < 2; ++isMax)
      if (const uint64_t p = m_at[size_t(AxisList::endOf(boxId, isMax))]; p != UNLINKED)
        m_values.prefetch(uint32_t(p >> 32));
  }
  // Inserts a box's two ends after the ends at or below their values, with the passes of a sorted list.
  void insert(eCollisionMgr& mgr, int32_t boxId, float min, float max);
  // insert for a box whose minimum is at most its maximum, when every listed box's minimum comes before its
  // maximum: only the boxes overlapping it on x and y are passed, as only theirs can begin or end an overlap, and
  // the pair bits are left as they are.
  void insertAmongPlane(eCollisionMgr& mgr, int32_t boxId, float min, float max);
  // True when a listed box's maximum comes before its minimum.
  bool hasInvertedBox() const;
  // Lists a box's ends just before the minimum and just after the maximum of another box.
  void insertAround(int32_t boxId, int32_t aroundId);
  // Removes a box's ends; a box that is not listed is left alone.
  void remove(int32_t boxId);
  void cover(int32_t count);
  // Lists the ends in this order, which must be that of their values.
  void assign(const std::vector<AxisEnd>& ends);
  // Unlists every end.
  void clear();
  // A listed box, -1 when there is none.
  int32_t anyBox() const;

  // Moves a listed end to x with the overlap callbacks of the boxes that overlap on x and y and whose ends of
  // the other kind it passes; true when callbacks ran. An end that is not listed is left alone.
  [[gnu::always_inline]] bool move(eCollisionMgr& mgr, int32_t end, float x);
  // The moves of a listed box's minimum end (low) to min and then its maximum end to max when neither can pass
  // an end of a box overlapping on x and y; false, with nothing moved, when one may or when the box is not listed.
  [[gnu::always_inline]] bool moveBoth(int32_t low, float min, float max);

  // The ends before and after an end in the order of positions (the guards' ends at either side).
  void neighbours(int32_t end, int32_t& prev, int32_t& next) const;
  // True when exactly n ends are listed, at distinct positions, with their values counted.
  bool isConsistent(int n) const;
  // Gives every value's ends new keys in the same order, as when the keys run out.
  void renumberKeys();

 private:
  static constexpr uint32_t KEY_MID = 0x80000000u;
  static constexpr uint32_t KEY_ROOM = 1u << 20;  // kept free at both sides of the keys in use
  static constexpr uint32_t KEY_SPACING = 256;   // between the keys of a value's ends after renumbering
  static constexpr uint64_t ONE_VALUE = uint64_t(1) << 32;

  // Keys below (low) or above (high) every key in use; keys at rest are even.
  uint32_t lowKey() {
    if (m_low < KEY_ROOM) [[unlikely]]
      renumberKeys();
    const uint32_t k = m_low;
    m_low -= 2;
    return k;
  }
  uint32_t highKey() {
    if (m_high > ~KEY_ROOM) [[unlikely]]
      renumberKeys();
    const uint32_t k = m_high;
    m_high += 2;
    return k;
  }
  // True when an other-kind end of a box overlapping on x and y lies strictly between lo and hi.
  [[gnu::always_inline]] bool mayPass(int32_t end, uint64_t lo, uint64_t hi) const {
    const PlaneList& plane = m_plane[size_t(AxisList::boxOf(end))];
    const uint64_t* at = m_at.data();
    const int32_t otherKind = AxisList::isMaxOf(end) ^ 1;
    bool any = false;
    for (const int32_t other : plane) {
      const uint64_t o = at[AxisList::endOf(other, otherKind)];
      any |= (o > lo) & (o < hi);
    }
    return any;
  }
  // The nearest such end in the direction of the move from the position from towards to, and its box;
  // UNLINKED when there is none.
  template <bool UP>
  uint64_t firstPass(int32_t end, uint64_t from, uint64_t to, int32_t& box) const;
  // The move of an end that passes no such end from the position from to the value of the order bits.
  [[gnu::always_inline]] void moveQuietly(int32_t end, uint64_t from, uint32_t bits);
  // The move of an end that may pass such an end, with the callbacks.
  bool moveCalling(eCollisionMgr& mgr, int32_t end, uint64_t to, bool up);
  // True when an end lies at or above lo and below hi; lo is above 0 and at most hi.
  bool anyIn(uint64_t lo, uint64_t hi) const;
  void place(int32_t end, uint64_t position);
  // A key for a position with the value of a listed end, just before (-1) or after (1) it.
  uint32_t keyBeside(int32_t end, int side);
  // The callbacks of insertAmongPlane, for a box that overlaps others on x and y.
  void passAmongPlane(eCollisionMgr& mgr, int32_t boxId, uint32_t lo, uint32_t hi);
  // Spreads the keys of the ends of one value.
  void spreadValue(uint32_t bits);


  // An insertion's passes by position: the end passed, its box, and whether the overlap begins there.
  struct Pass {
    uint64_t at;
    int32_t box;
    bool begins;
    bool operator<(const Pass& o) const { return at < o.at; }
  };

  const PlaneOverlaps& m_plane;
  eCollisionMgr& m_rekeying;
  std::vector<Pass> m_passes, m_laterPasses;  // of insertAmongPlane, kept for their storage
  std::vector<uint64_t> m_at;  // the position of each end, by end
  ValueFilter m_values;
  int32_t m_linked = 0;
  uint32_t m_low = KEY_MID - 2;
  uint32_t m_high = KEY_MID;
  mutable std::vector<int32_t> m_order;  // the listed ends by position, built for neighbours
  mutable bool m_orderValid = false;
};

// Moving up, the end lands before the ends of its new value. Moving down, it does too when it passes an end;
// when it passes none, it stays after the ends of its new value.
inline void KeyedAxis::moveQuietly(int32_t end, uint64_t from, uint32_t bits) {
  const uint32_t old = uint32_t(from >> 32);
  if (bits == old) return;
  const uint64_t to = uint64_t(bits) << 32;
  m_values.remove(old);
  // Without an end of the new value the key can be either. The direction is random, and the slot is read by
  // add in any case: no branch on it.
  const bool shared = (bits < old) & m_values.mayHold(bits);
  m_values.add(bits);
  m_at[size_t(end)] = to | (shared && !anyIn(to + ONE_VALUE, from) ? highKey() : lowKey());
}

inline bool KeyedAxis::move(eCollisionMgr& mgr, int32_t end, float x) {
  const uint64_t from = m_at[size_t(end)];
  if (from == UNLINKED) return false;
  const uint32_t bits = orderBits(x), old = uint32_t(from >> 32);
  const uint64_t to = uint64_t(bits) << 32;
  const bool up = bits > old;
  if (bits != old && mayPass(end, up ? from : to, up ? to : from)) [[unlikely]]
    return moveCalling(mgr, end, to, up);
  moveQuietly(end, from, bits);
  m_orderValid = false;
  return false;
}

inline bool KeyedAxis::moveBoth(int32_t low, float min, float max) {
  uint64_t* const at = m_at.data();
  const uint64_t fromMin = at[low], fromMax = at[low + 1];
  if (fromMin == UNLINKED) [[unlikely]]
    return false;
  const uint32_t minBits = orderBits(min), maxBits = orderBits(max);
  // An end that keeps its value stays: its span is empty.
  const uint64_t toMin = minBits == uint32_t(fromMin >> 32) ? fromMin : uint64_t(minBits) << 32;
  const uint64_t toMax = maxBits == uint32_t(fromMax >> 32) ? fromMax : uint64_t(maxBits) << 32;
  bool any = false;
  for (const int32_t other : m_plane[size_t(AxisList::boxOf(low))]) {
    const uint64_t oMin = at[AxisList::endOf(other, 0)], oMax = at[AxisList::endOf(other, 1)];
    // A position lies strictly between from and to, in either direction, when it compares differently with
    // the two: listed positions are never those of a bare value, whose key is 0.
    any |= ((fromMin < oMax) != (toMin < oMax)) | ((fromMax < oMin) != (toMax < oMin));
  }
  if (any) [[unlikely]]
    return false;
  moveQuietly(low, fromMin, minBits);
  moveQuietly(low + 1, fromMax, maxBits);
  m_orderValid = false;
  return true;
}
