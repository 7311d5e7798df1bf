#include "engine/scene/AxisList.h"

#include <algorithm>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/platform/FrameCounters.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"

AxisList::AxisList(int axis, const AxisList* first, EndPositions& positions)
    : m_axis(axis),
      m_firstList(first),
      m_ends{AxisEnd{HEAD_VALUE, HEAD_END}, AxisEnd{TAIL_VALUE, TAIL_END}},
      m_positions(positions) {}

// Both lists are covered alike, one after the other: each takes its place in the table again.
void AxisList::cover(int32_t count) {
  const size_t n = STRIDE * size_t(endOf(count, 0));
  if (m_positions.size() < n) m_positions.resize(n, 0);
  m_covered = uint32_t(m_positions.size() / STRIDE);
  m_at = m_positions.data() + m_axis;
}

// After each pass that counts, the callbacks; between them the entries are passed as walk passes them.
template <int STEP, int KIND>
void AxisList::walkOnCounting(eCollisionMgr& mgr, int32_t p, AxisEnd e, float x) {
  const uint32_t end = uint32_t(e.end);
  const ptrdiff_t start = p;
  ptrdiff_t i = p;
  for (;;) {
    const int32_t now = passOtherKind(mgr, int32_t(i), e, boxOf(m_ends[size_t(i - STEP)].end));
    if (now == UNLINKED) return;
    i = now;
    AxisEnd* const a = m_ends.data();
    uint16_t* const at = m_at;
    const uint16_t* const first = m_firstList->positions();
    const int32_t min = first[STRIDE * (end & ~1u)], max = first[STRIDE * (end | 1u)];
    bool counted = false;
    for (AxisEnd q = a[i + STEP]; STEP > 0 ? q.value < x : !(q.value < x); q = a[i + STEP]) {
      const uint32_t passed = uint32_t(q.end);
      a[i] = q;
      at[STRIDE * passed] = uint16_t(i);
      i += STEP;
      if (counts<KIND>(first, passed, min, max)) {
        counted = true;
        break;
      }
    }
    if (!counted) break;
  }
  m_ends[size_t(i)] = AxisEnd{x, e.end};
  setPlace(int32_t(end), int32_t(i));
  frameCounters.boxCoordSwaps += uint32_t(std::abs(i - start));
}

template void AxisList::walkOnCounting<1, 0>(eCollisionMgr& mgr, int32_t p, AxisEnd e, float x);
template void AxisList::walkOnCounting<1, 1>(eCollisionMgr& mgr, int32_t p, AxisEnd e, float x);
template void AxisList::walkOnCounting<-1, 0>(eCollisionMgr& mgr, int32_t p, AxisEnd e, float x);
template void AxisList::walkOnCounting<-1, 1>(eCollisionMgr& mgr, int32_t p, AxisEnd e, float x);

// The first place of an id in a list of n ids; n when it is not there.
static size_t findId(const PlaneList::Id* list, size_t n, int32_t id) {
  size_t i = 0;
#if defined(__SSE2__)
  // Eight at a time: dense scenes give boxes long lists.
  constexpr size_t LANES = 8;
  const __m128i want = _mm_set1_epi16(int16_t(id));
  for (; i + LANES <= n; i += LANES) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + i));
    if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(v, want)))
      return i + size_t(__builtin_ctz(unsigned(hits))) / 2;
  }
#endif
  for (; i < n; ++i)
    if (list[i] == id) return i;
  return n;
}

void PlaneOverlaps::change(int32_t a, int32_t b, bool overlap) {
  PlaneList& ofA = m_lists[size_t(a)];
  PlaneList& ofB = m_lists[size_t(b)];
  auto drop = [](PlaneList& list, int32_t id) {
    const size_t i = findId(list.begin(), list.size(), id);
    if (i != list.size()) list.removeSwap(i);
  };
  if (overlap) {
    ofA.push_back(b);
    ofB.push_back(a);
  } else {
    drop(ofA, b);
    drop(ofB, a);
  }
}

// The records first, then the ids they hold at either end, then the changes in the order they were found.
void PlaneOverlaps::applyNoted() {
  PlaneList* const lists = m_lists.data();
  for (const Change& c : m_changes) {
    __builtin_prefetch(lists + c.a, 1);
    __builtin_prefetch(lists + c.b, 1);
  }
  for (const Change& c : m_changes)
    for (const PlaneList* l : {lists + c.a, lists + c.b}) {
      __builtin_prefetch(l->begin(), 1);
      __builtin_prefetch(l->end(), 1);
    }
  for (const Change& c : m_changes) change(c.a, c.b, c.overlap);
  m_changes.clear();
}

// The walking entry e at p has passed an end of the other kind of a box that overlaps it on the first axis.
// The entry is stored where it has got to before the callbacks, as the overlap messages may move boxes; it
// is looked up again afterwards.
int32_t AxisList::passOtherKind(eCollisionMgr& mgr, int32_t p, AxisEnd e, int32_t other) {
  const int32_t id = boxOf(e.end);
  if (other == id) return p;
  m_ends[size_t(p)] = e;
  setPlace(e.end, p);
  const bool now = overlaps(id, other);
  // The first axis is the other one of the two: the boxes begin or end to overlap on both.
  mgr.notePlaneOverlap(id, other, now);
  if (!mgr.planeOverlapChanged(std::max(id, other), std::min(id, other), now ? 1 : -1)) return p;
  mgr.settle();
  return positionOf(e.end);
}

// The new box's pairs start clear in the tables; its ends flip their bits there as they pass entries.
void AxisList::pass(eCollisionMgr& mgr, int32_t e, int32_t q) {
  int32_t a = boxOf(e), b = boxOf(q);
  eALBox::togglePairAxis(mgr.boxAt(std::max(a, b)), mgr.boxAt(std::min(a, b)), m_axis);
}

void AxisList::insert(eCollisionMgr& mgr, int32_t boxId, float min, float max) {
  const int32_t minEnd = endOf(boxId, 0), maxEnd = endOf(boxId, 1);
  int32_t i = 1;
  for (; i < size() - 1 && m_ends[size_t(i)].value <= min; ++i) pass(mgr, m_ends[size_t(i)].end, minEnd);
  int32_t j = i;
  for (; j < size() - 1 && m_ends[size_t(j)].value <= max; ++j)
    if (!isMaxOf(m_ends[size_t(j)].end)) pass(mgr, m_ends[size_t(j)].end, maxEnd);
  insertAt(i, j, boxId, min, max);
}

void AxisList::insertOrdered(const AxisEnd* ends, size_t n) {
  if (n == 0) return;
  const size_t last = m_ends.size() - 1;
  if (last == 1) {
    // Into an empty list, between the guards.
    m_ends.insert(m_ends.begin() + 1, ends, ends + n);
    renumber(1);
    return;
  }
  // Merged in place from the tail down, each entry placed taking its position; of equal values the listed ends
  // come first.
  const size_t old = m_ends.size();
  m_ends.resize(old + n);
  AxisEnd* const a = m_ends.data();
  a[old + n - 1] = a[old - 1];  // the tail guard
  ptrdiff_t i = ptrdiff_t(last) - 1;  // the last listed end not yet placed
  ptrdiff_t k = ptrdiff_t(n) - 1;     // the last queued end not yet placed
  ptrdiff_t q = ptrdiff_t(old + n) - 2;
  for (; k >= 0; --q) {
    const bool listed = i >= 1 && ends[k].value < a[i].value;
    const AxisEnd e = listed ? a[i--] : ends[k--];
    a[q] = e;
    setPlace(e.end, int32_t(q));
  }
  m_firstLive = 1;
}

bool AxisList::isOrdered() const {
  const AxisEnd* const a = m_ends.data();
  const int32_t last = size() - 1;
  bool ordered = true;
  for (int32_t p = 1; p < last; ++p) {
    const int32_t end = a[p].end;
    // A maximum's minimum lies before it, at 1 to p - 1; the first entry is not compared with the head guard.
    const bool minBefore = !isMaxOf(end) || uint32_t(placeOf(end - 1) - 1) < uint32_t(p - 1);
    ordered &= (a[p].value >= a[p - 1].value || p == 1) & minBefore;
    if (!ordered) return false;
  }
  return true;
}

void AxisList::insertAround(int32_t boxId, float min, float max, int32_t aroundId) {
  insertAt(positionOf(endOf(aroundId, 0)), positionOf(endOf(aroundId, 1)) + 1, boxId, min, max);
}

void AxisList::insertAt(int32_t i, int32_t j, int32_t boxId, float min, float max) {
  m_ends.insert(m_ends.begin() + j, AxisEnd{max, endOf(boxId, 1)});
  m_ends.insert(m_ends.begin() + i, AxisEnd{min, endOf(boxId, 0)});
  renumber(i);
}

void AxisList::remove(int32_t boxId) {
  if (!isLinked(boxId)) return;
  compact();
  // Unsigned, an unlinked end comes after every position.
  int32_t from = int32_t(std::min(uint32_t(positionOf(endOf(boxId, 0))), uint32_t(positionOf(endOf(boxId, 1)))));
  if (from == UNLINKED) return;
  auto kept = std::remove_if(m_ends.begin() + from, m_ends.end(),
                             [boxId](const AxisEnd& e) { return boxOf(e.end) == boxId; });
  m_ends.erase(kept, m_ends.end());
  setPlace(endOf(boxId, 0), 0);
  setPlace(endOf(boxId, 1), 0);
  renumber(from);
}

void AxisList::unlinkLeaving(int32_t boxId) {
  if (!isLinked(boxId)) return;
  setPlace(endOf(boxId, 0), 0);
  setPlace(endOf(boxId, 1), 0);
  m_holes += 2;
}

// The live entries move down over the holes, each taking its new position.
void AxisList::compact() {
  if (m_holes == 0) return;
  AxisEnd* const a = m_ends.data();
  const size_t last = m_ends.size() - 1;
  size_t kept = 1;
  for (size_t p = 1; p < last; ++p) {
    const AxisEnd e = a[p];
    if (placeOf(e.end) != int32_t(p)) continue;
    a[kept] = e;
    setPlace(e.end, int32_t(kept));
    ++kept;
  }
  a[kept++] = a[last];
  m_ends.resize(kept);
  m_holes = 0;
  m_firstLive = 1;
}

int32_t AxisList::firstBox() {
  while (!isLive(m_firstLive)) ++m_firstLive;
  return boxOf(m_ends[size_t(m_firstLive)].end);
}

void AxisList::assign(const std::vector<AxisEnd>& ends) {
  m_ends.erase(m_ends.begin() + 1, m_ends.end() - 1);
  m_ends.insert(m_ends.begin() + 1, ends.begin(), ends.end());
  for (size_t i = size_t(m_axis); i < m_positions.size(); i += STRIDE) m_positions[i] = 0;
  m_holes = 0;
  renumber(1);
}

void AxisList::renumber(int32_t from) {
  m_firstLive = 1;
  for (int32_t p = from; p < size() - 1; ++p) place(p);
}

bool AxisList::isConsistent(int n) const {
  if (size() != n + 2 || at(0).end != HEAD_END || at(size() - 1).end != TAIL_END) return false;
  for (int32_t p = 1; p < size() - 1; ++p) {
    const AxisEnd& e = m_ends[size_t(p)];
    if (e.end < 0 || positionOf(e.end) != p) return false;
    if (p > 1 && !(e.value >= m_ends[size_t(p - 1)].value)) return false;
  }
  return true;
}
