#pragma once
// AxisList: the end points of the collision boxes along x or y, sorted in one array between two guards.
// The list order alone says which pairs overlap on the axis (AxisList::overlaps), so a move only shifts
// entries and looks for the passes that change an overlap on all three axes. The x and y lists keep the positions
// of their ends side by side in one table (EndPositions), so that a walk finds the places of a box it passes on
// both lists in one cache line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/Float4.h"
#include "core/platform/FrameCounters.h"

class eCollisionMgr;

// The ids of the boxes that one box overlaps on both x and y, in the order they came, a removal taking the last
// one's place. Ids fit in 16 bits (box tables hold fewer than 2^15 boxes). The first LOCAL ids live in the record
// itself, so that reading a short list of a box picked at random costs no load that waits on another; a longer
// list moves to the heap whole.
class alignas(64) PlaneList {
 public:
  using Id = int16_t;
  PlaneList() = default;
  PlaneList(PlaneList&& o) noexcept { take(o); }
  PlaneList& operator=(PlaneList&& o) noexcept {
    if (this != &o) {
      delete[] m_heap;
      take(o);
    }
    return *this;
  }
  PlaneList(const PlaneList&) = delete;
  PlaneList& operator=(const PlaneList&) = delete;
  ~PlaneList() { delete[] m_heap; }

  const Id* begin() const { return m_heap ? m_heap : m_local; }
  const Id* end() const { return begin() + m_count; }
  size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  void push_back(int32_t id) {
    if (m_count == m_capacity) [[unlikely]]
      grow();
    data()[m_count++] = Id(id);
  }
  // Takes the entry at i out, the last entry taking its place.
  void removeSwap(size_t i) {
    Id* d = data();
    d[i] = d[--m_count];
  }
  void clear() { m_count = 0; }

 private:
  static constexpr uint32_t LOCAL = 26;  // one cache line a record
  Id* data() { return m_heap ? m_heap : m_local; }
  void grow() {
    Id* bigger = new Id[2 * size_t(m_capacity)];
    std::copy(begin(), end(), bigger);
    delete[] m_heap;
    m_heap = bigger;
    m_capacity *= 2;
  }
  void take(PlaneList& o) {
    m_count = o.m_count;
    m_capacity = o.m_capacity;
    m_heap = o.m_heap;
    if (!m_heap) std::copy(o.m_local, o.m_local + m_count, m_local);
    o.m_heap = nullptr;
    o.m_count = 0;
    o.m_capacity = LOCAL;
  }

  Id* m_heap = nullptr;  // the entries once there are more than LOCAL
  uint16_t m_count = 0;
  uint16_t m_capacity = LOCAL;
  Id m_local[LOCAL];
};
static_assert(sizeof(PlaneList) == 64);

// The boxes that each box overlaps on both x and y, by box id: the only boxes whose z ends a moving z end can
// pass with an effect on an overlap. The changes that walks find are noted and made together when a list is
// next read: the boxes a walk passes lie anywhere in memory, and their lists are fetched all at once rather than
// one after another.
class PlaneOverlaps {
 public:
  size_t size() const { return m_lists.size(); }
  const PlaneList& operator[](size_t id) const {
    settle();
    return m_lists[id];
  }
  PlaneList& operator[](size_t id) {
    settle();
    return m_lists[id];
  }
  std::vector<PlaneList>& lists() {
    settle();
    return m_lists;
  }
  void resize(size_t n) {
    settle();
    m_lists.resize(n);
  }
  void clear() {
    m_changes.clear();
    m_lists.clear();
  }
  // Two listed boxes began (true) or ended to overlap on x and y: made before the next read.
  void note(int32_t a, int32_t b, bool overlap) { m_changes.push_back(Change{a, b, overlap}); }
  // The same, at once.
  void set(int32_t a, int32_t b, bool overlap) {
    settle();
    change(a, b, overlap);
  }
  void settle() const {
    if (!m_changes.empty()) const_cast<PlaneOverlaps*>(this)->applyNoted();
  }

 private:
  struct Change {
    int32_t a, b;
    bool overlap;
  };
  void applyNoted();
  void change(int32_t a, int32_t b, bool overlap);

  std::vector<PlaneList> m_lists;
  std::vector<Change> m_changes;  // in the order found
};

// One end point. end is 2 * box id + 1 for a maximum, 2 * box id for a minimum; the guards have box id -1.
struct AxisEnd {
  float value;
  int32_t end;
};

// The positions of the ends on the x and y lists, by end, x then y: a box's four positions lie together, in 16
// bits (a list holds at most 2 * 2^15 entries), so that the table stays in the core's cache for more boxes. An end
// that is not in its list has position 0, that of the head guard.
using EndPositions = std::vector<uint16_t>;

class AxisList {
 public:
  // The distance between the positions of consecutive ends of one list in EndPositions.
  static constexpr size_t STRIDE = 2;
  // The guards: -1.0e15 and 1.0e15 rounded to single precision; the head is a maximum, the tail a minimum.
  static constexpr float HEAD_VALUE = -999999986991104.0f;
  static constexpr float TAIL_VALUE = 999999986991104.0f;
  static constexpr int32_t HEAD_END = -1;
  static constexpr int32_t TAIL_END = -2;
  // Box coordinates are clamped to this magnitude, strictly inside the guards; NaN becomes 0.
  static constexpr float MAX_COORD = 1.0e14f;
  // The position of an end point that is not in the list.
  static constexpr int32_t UNLINKED = -1;

  // first: the list of the other axis of the two, which a pass is tested against before z; positions: the table
  // the two lists share.
  AxisList(int axis, const AxisList* first, EndPositions& positions);
  AxisList(const AxisList&) = delete;
  AxisList& operator=(const AxisList&) = delete;

  static float clampCoord(float x) {
    float c = x > -MAX_COORD ? x : -MAX_COORD;
    c = c < MAX_COORD ? c : MAX_COORD;
    return x == x ? c : 0.0f;
  }
  // clampCoord on each lane.
  static Float4 clampCoords(Float4 x) {
    return x == x ? clampFloat4(x, splat(-MAX_COORD), splat(MAX_COORD)) : 0.0f;
  }
  static int32_t endOf(int32_t boxId, int isMax) { return 2 * boxId + isMax; }
  static int32_t boxOf(int32_t end) { return end >> 1; }
  static int isMaxOf(int32_t end) { return end & 1; }

  // The entries in order, the head guard first and the tail guard last.
  int32_t size() const { return int32_t(m_ends.size()); }
  const AxisEnd& at(int32_t position) const { return m_ends[size_t(position)]; }
  bool isEmpty() const { return m_ends.size() == size_t(2 + m_holes); }
  // False for the place of an end taken out by unlinkLeaving, until the list is compacted.
  bool isLive(int32_t position) const { return placeOf(m_ends[size_t(position)].end) == position; }
  int32_t positionOf(int32_t end) const {
    const int32_t p = uint32_t(end) < m_covered ? placeOf(end) : 0;
    return p > 0 ? p : UNLINKED;
  }
  // Fetches the entries of a box of the table, in the list or not.
  void prefetchEntries(int32_t boxId) const {
    __builtin_prefetch(m_ends.data() + placeOf(endOf(boxId, 0)));
    __builtin_prefetch(m_ends.data() + placeOf(endOf(boxId, 1)));
  }
  // The positions by end, STRIDE apart, for the ends of the table's boxes.
  const uint16_t* positions() const { return m_at; }
  bool isLinked(int32_t boxId) const { return boxId >= 0 && positionOf(endOf(boxId, 0)) != UNLINKED; }
  // True when the ends of two listed boxes of the table interleave as overlapping extents do: each box's minimum
  // comes before the other's maximum. Written so that it flips whenever an end passes the other box's end of the
  // other kind, also for a box whose maximum lies below its minimum.
  bool overlaps(int32_t a, int32_t b) const {
    return interleave(placeOf(endOf(a, 0)), placeOf(endOf(a, 1)), placeOf(endOf(b, 0)), placeOf(endOf(b, 1)));
  }

  // Inserts a box's two ends, passing the entries below them.
  void insert(eCollisionMgr& mgr, int32_t boxId, float min, float max);
  // Merges ends, in order of value, into the list: each goes after the entries of its value.
  void insertOrdered(const AxisEnd* ends, size_t n);
  // True when the entries are in order of value and every box's minimum comes before its maximum.
  bool isOrdered() const;
  // Inserts a box's ends just before the minimum and just after the maximum of another box.
  void insertAround(int32_t boxId, float min, float max, int32_t aroundId);
  // Removes a box's ends; a box that is not in the list is left alone.
  void remove(int32_t boxId);
  // Takes a box's ends out of the list and leaves their places as holes, which the walks and insertions must not
  // meet: compact closes them.
  void unlinkLeaving(int32_t boxId);
  bool hasHoles() const { return m_holes != 0; }
  void compact();
  // The box of the first end in the list that is not a hole; the list must not be empty.
  int32_t firstBox();
  // Gives the ends of the boxes below count a position, for a box table of count ids; the lists hold only
  // boxes of the table.
  void cover(int32_t count);
  // Replaces the entries, which must be in order.
  void assign(const std::vector<AxisEnd>& ends);
  // Where an end lies and the values of its neighbours, read before the move.
  struct Look {
    int32_t p;
    float prev, next;
  };
  Look look(int32_t end) const {
    const int32_t p = placeOf(end);
    // An unlinked end reads the head guard, which is there even in an empty list.
    const bool linked = p > 0;
    const AxisEnd* a = m_ends.data();
    return Look{linked ? p : UNLINKED, a[linked ? p - 1 : 0].value, a[linked ? p + 1 : 0].value};
  }
  // The look of an end of a box of the table that is in the list.
  Look lookListed(int32_t end) const {
    const int32_t p = placeOf(end);
    const AxisEnd* a = m_ends.data() + p;
    return Look{p, a[-1].value, a[1].value};
  }
  // True when the end of a box of the table is in the list.
  bool lists(int32_t end) const { return placeOf(end) > 0; }
  // Moves an end point of a listed box to x, passing the entries on the way; l is the end's look. The end
  // stays where it is unless x is below the previous entry's value or above the next one's. True when overlap
  // callbacks ran.
  bool moveLooked(eCollisionMgr& mgr, int32_t end, const Look& l, float x) {
    if (l.p == UNLINKED) return false;
    return (isMaxOf(end) ? moveListed<1>(mgr, l, x) : moveListed<0>(mgr, l, x)) == 2;
  }
  // moveLooked for the look of a minimum (KIND 0) or a maximum (1) that is in the list: 0 when the end stayed
  // where it was, 1 when it walked, 2 when overlap callbacks ran.
  template <int KIND>
  [[gnu::always_inline]] int moveListed(eCollisionMgr& mgr, const Look& l, float x) {
    if (l.next < x) return 1 + int(walk<1, KIND>(mgr, l.p, x));
    if (x < l.prev) return 1 + int(walk<-1, KIND>(mgr, l.p, x));
    m_ends[size_t(l.p)].value = x;
    return 0;
  }
  // The look of a maximum end taken before its minimum end moved still holds when the minimum stayed where it
  // was and is not next to it.
  static bool stillHolds(int moved, const Look& max, const Look& min) {
    return moved == 0 && max.p != min.p + 1 && min.p != max.p + 1;
  }
  // True when the list holds exactly n entries between the guards, in order of value, each where its box
  // finds it.
  bool isConsistent(int n) const;

 private:
  // The walk of the end of kind KIND at p to x, one entry at a time towards the end of the list (STEP 1) or its
  // head (-1).
  template <int STEP, int KIND>
  [[gnu::always_inline]] bool walk(eCollisionMgr& mgr, int32_t p, float x) {
    return ptrdiff_t(m_ends.size()) - 1 > WALK_PREFETCH_FROM ? walkFrom<STEP, KIND, true>(mgr, p, x)
                                                             : walkFrom<STEP, KIND, false>(mgr, p, x);
  }
  // walk, fetching ahead (FAR) or not.
  template <int STEP, int KIND, bool FAR>
  [[gnu::always_inline]] bool walkFrom(eCollisionMgr& mgr, int32_t p, float x);
  // The rest of a walk of the end e, now at p, after a pass that may begin or end an overlap.
  template <int STEP, int KIND>
  void walkOnCounting(eCollisionMgr& mgr, int32_t p, AxisEnd e, float x);
  // The callbacks of the walking entry e at p passing an end of the other kind of box other, when that begins
  // or ends an overlap on all axes; its position afterwards.
  int32_t passOtherKind(eCollisionMgr& mgr, int32_t p, AxisEnd e, int32_t other);
  void pass(eCollisionMgr& mgr, int32_t e, int32_t q);
  // Opens room for a box's ends before the entries at positions i <= j and stores them there.
  void insertAt(int32_t i, int32_t j, int32_t boxId, float min, float max);
  void place(int32_t position) { setPlace(m_ends[size_t(position)].end, position); }
  int32_t placeOf(int32_t end) const { return m_at[STRIDE * size_t(end)]; }
  void setPlace(int32_t end, int32_t position) { m_at[STRIDE * size_t(end)] = uint16_t(position); }
  void renumber(int32_t from);

  // The overlap test of overlaps on the positions of the four ends.
  static bool interleave(int32_t aMin, int32_t aMax, int32_t bMin, int32_t bMax) {
    return (bMax < aMin) != (bMin < aMax);
  }

  // True when passing the end of kind KIND, of a box whose places on the first axis are min and max, counts. Both
  // tests are in the sign bit, without a branch on the kind, which alternates at random: interleave on positions,
  // which are far below 2^30, and the passed end's kind bit shifted up, flipped for a maximum.
  template <int KIND>
  [[gnu::always_inline]] static bool counts(const uint16_t* first, uint32_t passed, int32_t min, int32_t max) {
    const uint16_t* other = first + STRIDE * (passed & ~1u);
    const int32_t otherKind = int32_t((passed ^ uint32_t(KIND)) << 31);
    return (((other[STRIDE] - min) ^ (other[0] - max)) & otherKind) < 0;
  }
  // How many entries ahead of a walk its boxes' places are fetched.
  static constexpr ptrdiff_t WALK_AHEAD = 8;
  // The entries from which the places no longer stay in the core's own cache, and a walk fetches them ahead.
  static constexpr ptrdiff_t WALK_PREFETCH_FROM = 32768;

  int m_axis;
  const AxisList* m_firstList;  // the list of the axis a pass is tested against first
  std::vector<AxisEnd> m_ends;
  EndPositions& m_positions;  // shared with the other list, sized by cover
  uint16_t* m_at = nullptr;   // this list's first position in m_positions
  uint32_t m_covered = 0;     // the ends that have a position
  int32_t m_holes = 0;
  int32_t m_firstLive = 1;  // no end before this position is live
};

// The entry walks through the array, each entry it passes taking its place: backwards past the entries at or
// above x, forwards past those below x. Passing an end of the other kind of a box that overlaps on the other
// two axes begins or ends their overlap. Levels spread widest across x and y, so the pass is tested against
// one of those first: rarely does it need the other axis too, and the walk hands over to one that calls back.
template <int STEP, int KIND, bool FAR>
inline bool AxisList::walkFrom(eCollisionMgr& mgr, int32_t p, float x) {
  AxisEnd* const a = m_ends.data();
  uint16_t* const at = m_at;
  const uint16_t* const first = m_firstList->positions();
  const AxisEnd e = a[p];
  // Unsigned ends: the ends that a walk passes are never the guards.
  const uint32_t end = uint32_t(e.end);
  const int32_t min = first[STRIDE * (end & ~1u)], max = first[STRIDE * (end | 1u)];
  const int32_t start = p;
  const ptrdiff_t last = ptrdiff_t(m_ends.size()) - 1;
  ptrdiff_t i = p;  // the walk's index, of the pointer's width
  AxisEnd q = a[i + STEP];
  for (;;) {
    const uint32_t passed = uint32_t(q.end);
    // In a long list, the box some entries ahead, whose places on both axes (one line) the walk reads and
    // writes at random; a guard reads as box 0.
    if (FAR) {
      const ptrdiff_t k = STEP > 0 ? std::min(i + WALK_AHEAD, last) : std::max<ptrdiff_t>(i - WALK_AHEAD, 0);
      const uint32_t ahead = uint32_t(std::max(a[k].end, 0));
      __builtin_prefetch(at + STRIDE * ahead, 1);
    }
    a[i] = q;
    at[STRIDE * passed] = uint16_t(i);
    i += STEP;
    // Only an end of the other kind counts, when the two boxes interleave on the first axis.
    if (counts<KIND>(first, passed, min, max)) {
      p = int32_t(i);
      frameCounters.boxCoordSwaps += uint32_t(STEP > 0 ? p - start : start - p);
      walkOnCounting<STEP, KIND>(mgr, p, e, x);
      return true;
    }
    q = a[i + STEP];
    if (STEP > 0 ? !(q.value < x) : q.value < x) break;
  }
  p = int32_t(i);
  a[p] = AxisEnd{x, e.end};
  at[STRIDE * end] = uint16_t(p);
  frameCounters.boxCoordSwaps += uint32_t(STEP > 0 ? p - start : start - p);
  return false;
}
