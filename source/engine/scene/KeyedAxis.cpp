/*
 * Keeps the z end points of collision boxes in an unsorted table, each as one integer of value
 * bits above a key, and reports the overlaps that begin or end when ends are inserted or moved.
 * cover must have grown the table before a box's ends are placed, since place indexes it
 * unchecked. place and remove keep the position, the value filter and the linked count in step;
 * rekeying writes positions directly, as the value halves stay the same. Callbacks may remove
 * boxes and new keys may be handed out midway, so positions are read again after either.
 */
#include "engine/scene/KeyedAxis.h"

#include <algorithm>
#include <utility>

#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"

// ---- the axis ----

void KeyedAxis::cover(int32_t count) {
  if (m_at.size() >= size_t(AxisList::endOf(count, 0))) return;
  m_at.resize(size_t(AxisList::endOf(count, 0)), UNLINKED);
  // Growing the filter empties it, so the values of the listed ends are counted in again. New ends
  // are unlisted and add nothing.
  if (m_values.fit(m_at.size()))
    for (const uint64_t p : m_at)
      if (p != UNLINKED) m_values.add(uint32_t(p >> 32));
}

// Scans the plane list for the closest end of the other kind strictly between the two positions.
// Unlisted ends drop out by themselves: 0 is never above from going up, nor above to going down.
template <bool UP>
uint64_t KeyedAxis::firstPass(int32_t end, uint64_t from, uint64_t to, int32_t& box) const {
  const PlaneList& plane = m_plane[size_t(AxisList::boxOf(end))];
  const int32_t otherKind = AxisList::isMaxOf(end) ^ 1;
  uint64_t best = UNLINKED;
  for (const int32_t other : plane) {
    const uint64_t o = m_at[size_t(AxisList::endOf(other, otherKind))];
    if (UP ? (o > from && o < to && (best == UNLINKED || o < best)) : (o < from && o > to && o > best)) {
      best = o;
      box = other;
    }
  }
  return best;
}

// Every change of value made here has to take the old value out of the filter before overwriting
// the position; UNLINKED as the new position just unlists the end.
inline void KeyedAxis::place(int32_t end, uint64_t position) {
  uint64_t& at = m_at[size_t(end)];
  if (at != UNLINKED) {
    m_values.remove(uint32_t(at >> 32));
    --m_linked;
  }
  if (position != UNLINKED) {
    m_values.add(uint32_t(position >> 32));
    ++m_linked;
  }
  at = position;
  m_orderValid = false;
}

// Blocks of eight without a branch inside; unsigned, p - lo < hi - lo when lo <= p < hi. An unlisted end's 0
// lies below lo, which is never 0.
bool KeyedAxis::anyIn(uint64_t lo, uint64_t hi) const {
  const uint64_t width = hi - lo;
  const uint64_t* const at = m_at.data();
  const size_t n = m_at.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    bool any = false;
#pragma GCC unroll 8
    for (size_t k = 0; k < 8; ++k) any |= at[i + k] - lo < width;
    if (any) return true;
  }
  for (; i < n; ++i)
    if (at[i] - lo < width) return true;
  return false;
}

// Each pass is found again after the callbacks before it, which may have moved or removed boxes. The end sits
// just past the passed end while they run.
bool KeyedAxis::moveCalling(eCollisionMgr& mgr, int32_t end, uint64_t to, bool up) {
  const int32_t id = AxisList::boxOf(end);
  if (!up) {
    // Only ends of the new value lie in the way, and no other end: the end stays after them.
    const uint64_t from = m_at[size_t(end)];
    int32_t other;
    // The nearest pass already belongs to the new value, and no listed end lies between that value
    // and the old position. The end then goes behind the new value's ends, so it passes nothing
    // and no callback runs.
    if (firstPass<false>(end, from, to, other) < to + ONE_VALUE && !anyIn(to + ONE_VALUE, from)) {
      place(end, to | highKey());
      return false;
    }
  }
  for (;;) {
    const uint64_t at = m_at[size_t(end)];
    // Also reached after the last callback, so a box removed by it is not listed again below.
    if (at == UNLINKED) return true;
    int32_t other = -1;
    const uint64_t q = up ? firstPass<true>(end, at, to, other) : firstPass<false>(end, at, to, other);
    if (q == UNLINKED) break;
    // Keys at rest are even, so one step past q is a free odd key. The next search starts beyond q
    // and cannot find the same end twice.
    place(end, up ? q + 1 : q - 1);
    // Asked after the step, so the answer is the new state: overlapping now means the pass began
    // the overlap, otherwise it ended it.
    const int change = overlaps(id, other) ? 1 : -1;
    if (mgr.overlapChanged(std::max(id, other), std::min(id, other), change)) mgr.settle();
  }
  // The bare value has key 0, below its ends. Going up, the search stopped short of them; going
  // down, it passed them too. Either way the end belongs before them.
  place(end, to | lowKey());
  return true;
}

// The minimum passes every end at or below its value, the maximum the minima between the two values: upwards,
// or downwards from the minimum for a box whose maximum lies below it. The pair bits flip at each pass.
void KeyedAxis::insert(eCollisionMgr& mgr, int32_t boxId, float min, float max) {
  const uint32_t lo = orderBits(min), hi = orderBits(max);
  const int32_t minEnd = AxisList::endOf(boxId, 0), maxEnd = minEnd + 1;
  std::vector<std::pair<uint64_t, int32_t>> below;
  const uint32_t top = std::max(lo, hi);
  // Collected before the new ends are listed, so the box does not meet itself, and as a copy, so
  // callbacks cannot disturb the walk.
  for (int32_t e = 0; e < int32_t(m_at.size()); ++e)
    if (m_at[size_t(e)] != UNLINKED && uint32_t(m_at[size_t(e)] >> 32) <= top) below.emplace_back(m_at[size_t(e)], e);
  std::sort(below.begin(), below.end());
  auto pass = [&](int32_t e) {
    if (m_at[size_t(e)] == UNLINKED) return;  // taken out by a callback
    const int32_t a = AxisList::boxOf(e);
    eALBox::togglePairAxis(mgr.boxAt(std::max(a, boxId)), mgr.boxAt(std::min(a, boxId)), 2);
  };
  // For a new box 3 to 5: a box 1 to 2 is flipped twice and ends unchanged, 1 to 4 is flipped once
  // by its minimum, and 4 to 6 once in the next loop, by the maximum.
  for (const auto& [p, e] : below)
    if (uint32_t(p >> 32) <= lo) pass(e);
  if (hi >= lo) {
    for (const auto& [p, e] : below)
      if (uint32_t(p >> 32) > lo && !AxisList::isMaxOf(e)) pass(e);
  } else {
    for (auto it = below.rbegin(); it != below.rend(); ++it)
      if (uint32_t(it->first >> 32) > hi && uint32_t(it->first >> 32) <= lo && !AxisList::isMaxOf(it->second))
        pass(it->second);
  }
  place(minEnd, uint64_t(lo) << 32 | highKey());
  place(maxEnd, uint64_t(hi) << 32 | highKey());
}

// A box overlapping on x and y whose ends both lie at or below the minimum's value begins and ends its overlap as
// the minimum passes them; one that reaches above begins it there or where the maximum passes its minimum.
void KeyedAxis::insertAmongPlane(eCollisionMgr& mgr, int32_t boxId, float min, float max) {
  const uint32_t lo = orderBits(min), hi = orderBits(max);
  if (!m_plane[size_t(boxId)].empty()) passAmongPlane(mgr, boxId, lo, hi);
  // The minimum takes its key first, so it stays before the maximum even when both values are
  // equal.
  place(AxisList::endOf(boxId, 0), uint64_t(lo) << 32 | highKey());
  place(AxisList::endOf(boxId, 1), uint64_t(hi) << 32 | highKey());
}

void KeyedAxis::passAmongPlane(eCollisionMgr& mgr, int32_t boxId, uint32_t lo, uint32_t hi) {
  // The kept storage, taken for the call.
  std::vector<Pass> passes, later;
  // With the members left empty, a callback that inserts another box fills its own vectors and not
  // the ones being walked.
  passes.swap(m_passes);
  later.swap(m_laterPasses);
  passes.clear();
  later.clear();
  for (const int32_t other : m_plane[size_t(boxId)]) {
    const uint64_t oMin = m_at[size_t(AxisList::endOf(other, 0))], oMax = m_at[size_t(AxisList::endOf(other, 1))];
    if (oMin == UNLINKED) continue;
    // For a new box 3 to 5: a box 1 to 2 begins and ends, 1 to 4 only begins, and 4 to 6 begins
    // later, when the maximum passes its minimum. A box starting above 5 is not met.
    if (uint32_t(oMin >> 32) <= lo) {
      passes.push_back(Pass{oMin, other, true});
      if (uint32_t(oMax >> 32) <= lo) passes.push_back(Pass{oMax, other, false});
    } else if (uint32_t(oMin >> 32) <= hi) {
      later.push_back(Pass{oMin, other, true});
    }
  }
  std::sort(passes.begin(), passes.end());
  std::sort(later.begin(), later.end());
  // Everything in later has a value above lo and everything in passes one at or below it, so the
  // joined list is in order of position.
  passes.insert(passes.end(), later.begin(), later.end());
  for (const Pass& pass : passes)
    if (const eALBox* box = mgr.boxAt(pass.box)) box->prefetch();
  for (size_t k = 0; k < passes.size(); ++k) {
    const Pass& pass = passes[k];
    if (k + 1 < passes.size())
      if (const eALBox* next = mgr.boxAt(passes[k + 1].box)) next->prefetchColliders();
    if (m_at[size_t(AxisList::endOf(pass.box, 0))] == UNLINKED) continue;  // taken out by a callback
    eALBox::overlapChanged(mgr.boxAt(std::max(boxId, pass.box)), mgr.boxAt(std::min(boxId, pass.box)),
                           pass.begins ? 1 : -1);
  }
  m_passes.swap(passes);
  m_laterPasses.swap(later);
}

// Relies on a box's minimum and maximum being neighbours in the table, the minimum at the even
// index.
bool KeyedAxis::hasInvertedBox() const {
  for (size_t e = 0; e + 1 < m_at.size(); e += 2)
    if (m_at[e] != UNLINKED && !(m_at[e] < m_at[e + 1])) return true;
  return false;
}

// Runs no callbacks and flips no pair bits. Each key is fetched before the other box's position is
// read, as fetching it may rekey that end; its value half is unaffected.
void KeyedAxis::insertAround(int32_t boxId, int32_t aroundId) {
  const int32_t aroundMin = AxisList::endOf(aroundId, 0);
  uint32_t key = keyBeside(aroundMin, -1);
  place(AxisList::endOf(boxId, 0), (m_at[size_t(aroundMin)] & ~(ONE_VALUE - 1)) | key);
  key = keyBeside(aroundMin + 1, 1);
  place(AxisList::endOf(boxId, 1), (m_at[size_t(aroundMin + 1)] & ~(ONE_VALUE - 1)) | key);
}

// Looks for the nearest key of the same value on the wanted side; with none there, a key outside
// all those in use will do.
uint32_t KeyedAxis::keyBeside(int32_t end, int side) {
  for (;;) {
    const uint64_t p = m_at[size_t(end)];
    const uint32_t bits = uint32_t(p >> 32), key = uint32_t(p);
    bool found = false;
    uint32_t near = 0;
    for (const uint64_t q : m_at) {
      if (q == UNLINKED || uint32_t(q >> 32) != bits) continue;
      const uint32_t k = uint32_t(q);
      if (side < 0 ? (k < key && (!found || k > near)) : (k > key && (!found || k < near))) {
        near = k;
        found = true;
      }
    }
    if (!found) return side < 0 ? lowKey() : highKey();
    const uint32_t gap = side < 0 ? key - near : near - key;
    // Half the gap, rounded down to even, keeps the key even and strictly between: keys 256 and
    // 512 give 384. A gap of 2 would round to 0 and collide, so the value is spread first; its
    // gaps are then 256 and the second round succeeds.
    if (gap >= 4) return side < 0 ? near + ((gap >> 1) & ~1u) : key + ((gap >> 1) & ~1u);
    spreadValue(bits);
  }
}

void KeyedAxis::spreadValue(uint32_t bits) {
  m_rekeying.keysChanging();
  std::vector<std::pair<uint32_t, int32_t>> ends;
  for (int32_t e = 0; e < int32_t(m_at.size()); ++e)
    if (m_at[size_t(e)] != UNLINKED && uint32_t(m_at[size_t(e)] >> 32) == bits)
      ends.emplace_back(uint32_t(m_at[size_t(e)]), e);
  // The block of new keys would run into the reserved room at the top, so all keys start over;
  // that spaces this value's ends as widely.
  if (m_high > ~KEY_ROOM - KEY_SPACING * uint32_t(ends.size())) {
    renumberKeys();
    return;
  }
  std::sort(ends.begin(), ends.end());
  for (const auto& [k, e] : ends) {
    // Moving these ends above every key in use cannot reorder them against other values, because
    // the value half compares first.
    m_at[size_t(e)] = uint64_t(bits) << 32 | m_high;
    m_high += KEY_SPACING;
  }
  m_orderValid = false;
}

void KeyedAxis::renumberKeys() {
  m_rekeying.keysChanging();
  std::vector<std::pair<uint64_t, int32_t>> ends;
  for (int32_t e = 0; e < int32_t(m_at.size()); ++e)
    if (m_at[size_t(e)] != UNLINKED) ends.emplace_back(m_at[size_t(e)], e);
  std::sort(ends.begin(), ends.end());
  uint32_t rank = 0, top = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    // Ranks restart at each value, so ends of different values may share a key. Values 1, 1, 2 get
    // ranks 0, 1, 0, and the next high key lies 512 above the middle.
    rank = i > 0 && ends[i].first >> 32 == ends[i - 1].first >> 32 ? rank + 1 : 0;
    top = std::max(top, rank);
    m_at[size_t(ends[i].second)] = (ends[i].first & ~(ONE_VALUE - 1)) | (KEY_MID + KEY_SPACING * rank);
  }
  m_low = KEY_MID - 2;
  m_high = KEY_MID + KEY_SPACING * (top + 1);
  m_orderValid = false;
}

void KeyedAxis::remove(int32_t boxId) {
  for (int isMax = 0; isMax < 2; ++isMax) {
    const uint32_t end = uint32_t(AxisList::endOf(boxId, isMax));
    if (end >= m_at.size() || m_at[end] == UNLINKED) continue;
    m_values.remove(uint32_t(m_at[end] >> 32));
    --m_linked;
    m_at[end] = UNLINKED;
    m_orderValid = false;
  }
}

// Keys rise by 2 across the whole list, so ends of equal value keep the order given. The table
// must already cover every end.
void KeyedAxis::assign(const std::vector<AxisEnd>& ends) {
  clear();
  uint32_t key = KEY_MID;
  for (const AxisEnd& e : ends) {
    place(e.end, uint64_t(orderBits(e.value)) << 32 | key);
    key += 2;
  }
  m_high = key;
}

void KeyedAxis::clear() {
  std::fill(m_at.begin(), m_at.end(), UNLINKED);
  if (m_linked > 0) m_values.clear();  // each linked end holds its count; with none they are all 0
  m_linked = 0;
  m_low = KEY_MID - 2;
  m_high = KEY_MID;
  m_orderValid = false;
}

int32_t KeyedAxis::anyBox() const {
  for (size_t e = 0; e < m_at.size(); ++e)
    if (m_at[e] != UNLINKED) return AxisList::boxOf(int32_t(e));
  return -1;
}

// The end must be listed. Though const, this rebuilds the cached order when a position has changed
// since the last call.
void KeyedAxis::neighbours(int32_t end, int32_t& prev, int32_t& next) const {
  if (!m_orderValid) {
    m_order.clear();
    for (int32_t e = 0; e < int32_t(m_at.size()); ++e)
      if (m_at[size_t(e)] != UNLINKED) m_order.push_back(e);
    std::sort(m_order.begin(), m_order.end(), [&](int32_t a, int32_t b) { return m_at[size_t(a)] < m_at[size_t(b)]; });
    m_orderValid = true;
  }
  const uint64_t p = m_at[size_t(end)];
  const auto it = std::lower_bound(m_order.begin(), m_order.end(), p,
                                   [&](int32_t e, uint64_t v) { return m_at[size_t(e)] < v; });
  prev = it == m_order.begin() ? AxisList::HEAD_END : *(it - 1);
  next = it + 1 >= m_order.end() ? AxisList::TAIL_END : *(it + 1);
}

bool KeyedAxis::isConsistent(int n) const {
  std::vector<uint64_t> listed;
  for (const uint64_t p : m_at)
    if (p != UNLINKED) listed.push_back(p);
  if (int(listed.size()) != n || m_linked != n) return false;
  std::sort(listed.begin(), listed.end());
  for (size_t i = 0; i < listed.size(); ++i) {
    if (i > 0 && listed[i] == listed[i - 1]) return false;
    const uint32_t key = uint32_t(listed[i]);
    if (key <= m_low || key >= m_high) return false;
  }
  ValueFilter values;
  // Filters compare equal only at the same slot count, so the recount uses the size of the live
  // one.
  values.resize(m_values.slotBits());
  for (const uint64_t p : listed) values.add(uint32_t(p >> 32));
  if (!(values == m_values)) return false;
  return true;
}
