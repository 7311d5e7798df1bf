#include "engine/scene/CollisionMgr.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <typeinfo>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_CLASS(eCollisionMgr, eCollisionMgr, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(AxisListEntryRequest, AxisListEntryRequest, &defaultClassHandler)

namespace {
constexpr int RADIX_BITS = 8;
constexpr uint32_t RADIX = 1u << RADIX_BITS;
// The passes of the radix sort take the upper three bytes of the value bits, or the upper two for fewer keys than
// this, which seldom share them; the lower bytes, which few ends that share the upper ones differ in, are left to
// an insertion sort.
constexpr size_t RADIX_TWO_PASSES_BELOW = 2048;
// Fewer keys are sorted by comparison, which costs less there.
constexpr size_t RADIX_MIN_KEYS = 256;
// The moves per key beyond which the insertion sort hands over to a comparison sort.
constexpr size_t INSERTION_MOVES_PER_KEY = 4;

static_assert(std::endian::native == std::endian::little, "the digits are read as bytes of the keys");

// The digit of a pass: the byte of the key's value bits, bits 16 + 8 * PASS up.
template <int PASS>
uint32_t digitOf(const uint64_t* key) {
  return reinterpret_cast<const uint8_t*>(key)[2 + PASS];
}

// One pass of the radix sort, from keys into scratch, by the counts of its digit; a pass whose digit all keys
// share leaves the keys where they are.
template <int PASS>
void radixPass(uint64_t*& keys, uint64_t*& scratch, size_t n, uint32_t* at) {
  if (at[digitOf<PASS>(keys)] == n) return;
  uint32_t sum = 0;
  for (uint32_t v = 0; v < RADIX; ++v) {
    const uint32_t c = at[v];
    at[v] = sum;
    sum += c;
  }
  const uint64_t* const in = keys;
  uint64_t* const out = scratch;
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    out[at[digitOf<PASS>(in + i)]++] = in[i];
    out[at[digitOf<PASS>(in + i + 1)]++] = in[i + 1];
  }
  for (; i < n; ++i) out[at[digitOf<PASS>(in + i)]++] = in[i];
  std::swap(keys, scratch);
}
}  // namespace

// A stable radix sort on bits 24 (or 32) to 47, a byte a pass, then an insertion sort on the whole keys, which are
// distinct: it moves only the keys that share the sorted bits and differ below them.
uint64_t* sortByValueBits(uint64_t* keys, uint64_t* scratch, size_t n) {
  if (n < RADIX_MIN_KEYS) {
    std::sort(keys, keys + n);
    return keys;
  }
  uint32_t counts[3][RADIX] = {};
  if (n < RADIX_TWO_PASSES_BELOW) {
    for (const uint64_t* k = keys; k != keys + n; ++k) {
      ++counts[1][digitOf<2>(k)];
      ++counts[2][digitOf<3>(k)];
    }
  } else {
    for (const uint64_t* k = keys; k != keys + n; ++k) {
      ++counts[0][digitOf<1>(k)];
      ++counts[1][digitOf<2>(k)];
      ++counts[2][digitOf<3>(k)];
    }
    radixPass<1>(keys, scratch, n, counts[0]);
  }
  radixPass<2>(keys, scratch, n, counts[1]);
  radixPass<3>(keys, scratch, n, counts[2]);
  uint64_t* const k = keys;
  size_t budget = INSERTION_MOVES_PER_KEY * n;
  for (size_t i = 1; i < n; ++i) {
    const uint64_t key = k[i];
    if (!(key < k[i - 1])) [[likely]]
      continue;
    size_t j = i;
    do {
      k[j] = k[j - 1];
      --j;
    } while (j > 0 && key < k[j - 1]);
    k[j] = key;
    const size_t moves = i - j;
    if (moves > budget) {
      std::sort(k, k + n);
      return k;
    }
    budget -= moves;
  }
  return k;
}

void sortByValueBits(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch) {
  scratch.resize(keys.size());
  if (sortByValueBits(keys.data(), scratch.data(), keys.size()) != keys.data()) keys.swap(scratch);
}

eCollisionMgr::eCollisionMgr() { m_freeIds.append(0); }

eCollisionMgr::~eCollisionMgr() { reset(); }

int32_t eCollisionMgr::allocateId(bool isStatic) {
  int32_t id;
  if (isStatic) {
    id = m_boxes.count();
  } else {
    for (;;) {
      if (m_freeIds.isEmpty()) m_freeIds.append(m_boxes.count());
      id = m_freeIds.last();
      m_freeIds.pop();
      if (m_freeIds.isEmpty()) m_freeIds.append(id + 1);
      if (id > m_highestId) m_highestId = id;
      if (id >= m_boxes.count() || !m_boxes[id]) break;
    }
  }
  if (id >= MAX_BOXES) eFatal("eCollisionMgr: more than MAX_BOXES (%i) collision boxes.", MAX_BOXES);
  // No box lies above an id beyond the table.
  if (id < m_boxes.count()) clearNibbles(id);
  growTable(id + 1);
  return id;
}

// Only the boxes noted as holding the id's nibble can hold one other than 0; a departure of the id not yet taken
// by the boxes above would have set it.
void eCollisionMgr::clearNibbles(int32_t id) {
  dropDeparture(id);
  if (size_t(id) >= m_nibbleHolders.size()) return;
  std::vector<int32_t> holders;
  holders.swap(m_nibbleHolders[size_t(id)]);
  for (const int32_t high : holders)
    if (high > id)
      if (eALBox* box = boxAt(high)) box->setLowerPair(id, 0);
}

void eCollisionMgr::noteNibble(int32_t lowId, int32_t highId) {
  if (size_t(lowId) >= m_nibbleHolders.size()) m_nibbleHolders.resize(size_t(m_covered));
  std::vector<int32_t>& holders = m_nibbleHolders[size_t(lowId)];
  holders.push_back(highId);
  // A pair whose nibble comes and goes is noted again each time.
  const size_t n = holders.size();
  if (n >= MIN_HOLDERS_DEDUPLICATED && (n & (n - 1)) == 0) {
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
  }
}

void eCollisionMgr::stampRegistration(eALBox* box) { box->m_since = m_seq; }

void eCollisionMgr::addForgetter(int32_t id) {
  auto at = std::lower_bound(m_forgetters.begin(), m_forgetters.end(), id);
  if (at == m_forgetters.end() || *at != id) m_forgetters.insert(at, id);
}

void eCollisionMgr::removeForgetter(int32_t id) {
  auto at = std::lower_bound(m_forgetters.begin(), m_forgetters.end(), id);
  if (at != m_forgetters.end() && *at == id) m_forgetters.erase(at);
}

void eCollisionMgr::growTable(int32_t count) {
  if (m_boxes.count() >= count) return;
  if (count > m_covered) {
    m_covered = std::min(std::max({count, 2 * m_covered, MIN_COVERED_IDS}), MAX_BOXES);
    coverIds();
  }
  while (m_boxes.count() < count) m_boxes.append(nullptr);
}

// The table and the lists make room for the ids covered.
void eCollisionMgr::coverIds() {
  if (m_boxes.capacity() < m_covered) m_boxes.setCapacity(m_covered);
  for (AxisList& list : m_axes) list.cover(m_covered);
  if (m_planeOverlaps.size() < size_t(m_covered)) m_planeOverlaps.resize(size_t(m_covered));
  m_departureOf.resize(size_t(m_covered), -1);
  m_callFlags.resize(size_t(m_covered), 0);
  m_pending.reserve(size_t(m_covered));  // boxes registered together queue without growing it
  m_z.cover(m_covered);
}

void eCollisionMgr::noteCallbacks(const eALBox* box) {
  uint8_t& flags = m_callFlags[size_t(box->m_id)];
  flags = uint8_t((flags & TOUCHED) | (box->m_kind & KIND_BITS) | (typeid(*box) == typeid(eALBox) ? PLAIN : 0));
}

// The first place of a node in n nodes, n when it is not there: four at a time, without a branch on each, as the
// lists of dense scenes are long and a node is most often not in them or anywhere in them.
static int findNode(eNode* const* nodes, int n, const eNode* node) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi64x(int64_t(reinterpret_cast<uintptr_t>(node)));
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nodes + i)), want);
    const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nodes + i + 2)), want);
    // A pointer matches when both its halves do.
    const __m128i both = _mm_packs_epi32(_mm_and_si128(a, _mm_shuffle_epi32(a, 0xB1)),
                                         _mm_and_si128(b, _mm_shuffle_epi32(b, 0xB1)));
    if (const int hits = _mm_movemask_epi8(both)) return i + __builtin_ctz(unsigned(hits)) / 4;
  }
#endif
  for (; i < n; ++i)
    if (nodes[i] == node) return i;
  return n;
}

void eCollisionMgr::makeCall(const Call& c) {
  eALBox* const pair[2] = {m_boxes[c.high], m_boxes[c.low]};
  for (int side = 0; side < 2; ++side) {
    if (!(c.collects & (1 << side))) continue;
    eArray<eNode*>& colliders = pair[side]->m_colliders;
    eNode* const other = pair[side ^ 1]->m_owner;
    const int n = colliders.count();
    const int i = findNode(colliders.data(), n, other);
    if (c.change > 0) {
      if (other && i == n) colliders.append(other);
    } else if (i < n) {
      colliders.removeSwap(i);
    }
  }
}

// The callbacks of plain boxes touch only the two boxes' colliders, and an ending overlap sends "untouch" only
// for a pair with its touch bit set: such changes can wait until something reads colliders or other callbacks
// run. Whether each box collects the other is decided now, as the callbacks would have.
bool eCollisionMgr::waitingCall(int32_t high, int32_t low, int change, Call& call) const {
  const uint8_t h = m_callFlags[size_t(high)], l = m_callFlags[size_t(low)];
  if (!(h & l & PLAIN) || (change < 0 && (h & TOUCHED))) return false;
  const int kh = h & KIND_BITS, kl = l & KIND_BITS;
  const uint8_t collects = uint8_t((kh != 0 && kh >= kl ? 1 : 0) | (kl != 0 && kl >= kh ? 2 : 0));
  call = Call{int16_t(high), int16_t(low), int8_t(change), collects};
  return true;
}

bool eCollisionMgr::overlapChanged(int32_t high, int32_t low, int change) {
  Call call;
  if (!waitingCall(high, low, change, call)) {
    makeWaitingCalls();
    eALBox::overlapChanged(m_boxes[high], m_boxes[low], change);
    return true;
  }
  if (call.collects == 0) return false;
  // A small table stays in the core's cache, where waiting gains nothing.
  if (m_boxes.count() < CALLS_WAIT_FROM) {
    makeCall(call);
    return false;
  }
  queueCall(call);
  return false;
}

bool eCollisionMgr::planeOverlapChangedWaiting(int32_t high, int32_t low, int change) {
  Call call;
  if (waitingCall(high, low, change, call)) {
    if (call.collects != 0) m_zTests.push_back(call);
    return false;
  }
  return m_z.overlaps(high, low) && overlapChanged(high, low, change);
}

// The calls made here change only colliders lists, never the tests.
void eCollisionMgr::testZ() {
  for (const Call& c : m_zTests) {
    m_z.prefetch(c.high);
    m_z.prefetch(c.low);
  }
  for (const Call& c : m_zTests)
    if (m_z.overlaps(c.high, c.low)) queueCall(c);
  m_zTests.clear();
}

// The slots of all the calls, then the boxes of each call and the colliders of a later one ahead of its turn, so
// that the misses overlap; the calls in their order.
void eCollisionMgr::makeCalls() {
  std::vector<Call> calls;
  calls.swap(m_calls);
  eALBox* const* const boxes = m_boxes.data();
  const size_t n = calls.size();
  for (const Call& c : calls) {
    __builtin_prefetch(boxes + c.high);
    __builtin_prefetch(boxes + c.low);
  }
  auto fetchBoxes = [&](size_t k) {
    if (k >= n) return;
    boxes[calls[k].high]->prefetch();
    boxes[calls[k].low]->prefetch();
  };
  auto fetchColliders = [&](size_t k) {
    if (k >= n) return;
    const Call& c = calls[k];
    if (c.collects & 1) boxes[c.high]->prefetchColliders();
    if (c.collects & 2) boxes[c.low]->prefetchColliders();
  };
  for (size_t k = 0; k < 2 * CALLS_AHEAD; ++k) fetchBoxes(k);
  for (size_t k = 0; k < CALLS_AHEAD; ++k) fetchColliders(k);
  for (size_t k = 0; k < n; ++k) {
    fetchBoxes(k + 2 * CALLS_AHEAD);
    fetchColliders(k + CALLS_AHEAD);
    makeCall(calls[k]);
  }
  calls.clear();
  if (m_calls.empty()) m_calls.swap(calls);  // the storage, for the next calls
}

void eCollisionMgr::releaseId(int32_t id) {
  if (id < 0 || id >= m_boxes.count()) return;
  m_freeIds.append(id);
  m_boxes[id] = nullptr;
}

void eCollisionMgr::queueInsert(eALBox* box) {
  const float* c = box->m_coords.v;
  ++m_changes;
  if (c[0] <= c[3] && c[1] <= c[4] && c[2] <= c[5]) {
    m_pending.push_back(box->m_id);
    m_deferred = true;
    return;
  }
  settle();
  insertBox(box);
}

void eCollisionMgr::insertPending() {
  compactLists();
  std::vector<int32_t> boxes;
  boxes.swap(m_pending);
  if (!canInsertTogether(boxes)) {
    for (int32_t id : boxes)
      if (eALBox* box = boxAt(id); box && box->m_id == id) insertBox(box);
    settle();
    keepPendingStorage(boxes);
    return;
  }
  // The queued boxes' coordinates side by side, read from the boxes once.
  const size_t n = boxes.size();
  float* const coords = m_queuedCoords.get(6 * n);
  for (size_t i = 0; i < n; ++i) std::copy_n(m_boxes[boxes[i]]->m_coords.v, 6, coords + 6 * i);
  // One by one, each end would go after the listed ends of its value and those of the boxes before it: sorted by
  // value, then by box and minimum before maximum (16 bits: the queued ends are ends of the table).
  uint64_t* const keys = m_sortKeys.get(4 * n);
  // The ends in the order of the queue, then in order of value.
  AxisEnd* const queued = m_orderedEnds.get(4 * n);
  AxisEnd* const ordered = queued + 2 * n;
  for (int axis = 0; axis < 2; ++axis) {
    for (size_t i = 0; i < n; ++i) {
      const float* c = coords + 6 * i;
      const int32_t low = AxisList::endOf(boxes[i], 0);
      keys[2 * i] = uint64_t(KeyedAxis::orderBits(c[axis])) << 16 | (2 * i);
      keys[2 * i + 1] = uint64_t(KeyedAxis::orderBits(c[axis + 3])) << 16 | (2 * i + 1);
      queued[2 * i] = AxisEnd{c[axis], low};
      queued[2 * i + 1] = AxisEnd{c[axis + 3], low + 1};
    }
    const uint64_t* const sorted = sortByValueBits(keys, keys + 2 * n, 2 * n);
    for (size_t k = 0; k < 2 * n; ++k) ordered[k] = queued[sorted[k] & 0xffff];
    m_axes[axis].insertOrdered(ordered, 2 * n);
  }
  listPlaneOverlapsTogether(boxes);
  // The callbacks may queue and insert other boxes, which reuse the storage above.
  for (int32_t id : boxes) {
    const float* c = m_boxes[id]->m_coords.v;
    m_z.insertAmongPlane(*this, id, c[2], c[5]);
  }
  settle();
  keepPendingStorage(boxes);
}

// The queue takes back its storage for the next boxes, unless callbacks queued others meanwhile.
void eCollisionMgr::keepPendingStorage(std::vector<int32_t>& boxes) {
  if (!m_pending.empty()) return;
  m_pending.swap(boxes);
  m_pending.clear();
}

// Every box already listed keeps its minimum before its maximum, and the x and y lists are in order of value, so
// that a box goes in where a search by value finds its place. The queued boxes are still in the table and unlisted.
bool eCollisionMgr::canInsertTogether(const std::vector<int32_t>& boxes) const {
  for (int32_t id : boxes) {
    const eALBox* box = boxAt(id);
    if (!box || box->m_id != id || m_axes[0].isLinked(id) || m_axes[1].isLinked(id) || m_z.isLinked(id)) return false;
  }
  return m_axes[0].isOrdered() && m_axes[1].isOrdered() && !m_z.hasInvertedBox();
}

namespace {
// The boxes open in a sweep along x with their y positions, kept column by column for the scan, in storage sized
// for all the boxes that can be open at once.
struct OpenBoxes {
  int32_t* ids;
  int32_t* lows;
  int32_t* highs;
  int32_t* at;  // by id, the place of an open box
  size_t n = 0;
  void add(int32_t id, int32_t low, int32_t high) {
    at[id] = int32_t(n);
    ids[n] = id;
    lows[n] = low;
    highs[n] = high;
    ++n;
  }
  // The last box takes the place of the one that closes.
  void remove(int32_t id) {
    const size_t i = size_t(at[id]);
    --n;
    const int32_t last = ids[n];
    at[last] = int32_t(i);
    ids[i] = last;
    lows[i] = lows[n];
    highs[i] = highs[n];
  }
  // Hands over, in their order, the open boxes whose y positions interleave with low .. high.
  template <typename F>
  [[gnu::always_inline]] void collect(int32_t low, int32_t high, F&& found) const {
    size_t i = 0;
#if defined(__SSE2__)
    constexpr size_t LANES = 4;
    const __m128i below = _mm_set1_epi32(high), above = _mm_set1_epi32(low);
    for (; i + LANES <= n; i += LANES) {
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lows + i));
      const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(highs + i));
      const __m128i hit = _mm_and_si128(_mm_cmplt_epi32(l, below), _mm_cmplt_epi32(above, h));
      for (unsigned bits = unsigned(_mm_movemask_ps(_mm_castsi128_ps(hit))); bits != 0; bits &= bits - 1)
        found(ids[i + size_t(__builtin_ctz(bits))]);
    }
#endif
    for (; i < n; ++i)
      if (lows[i] < high && low < highs[i]) found(ids[i]);
  }
};
}  // namespace

// Boxes overlap on x when one's minimum comes between the other's ends: at each minimum the sweep pairs the box
// with the open boxes, a queued one with every open box, a listed one with the open queued boxes.
void eCollisionMgr::listPlaneOverlapsTogether(const std::vector<int32_t>& boxes) {
  const AxisList& x = m_axes[0];
  const size_t ids = size_t(m_boxes.count()), listed = size_t(x.size() - 2) / 2;
  // When all boxes are queued the open queued boxes are all open boxes, in the same order.
  const bool allQueued = listed == boxes.size();
  // Columns of ids, lows and highs for each set, then the places by id of each set.
  const size_t columns[2] = {listed, allQueued ? 0 : boxes.size()};
  int32_t* at = m_sweepStore.get(3 * (columns[0] + columns[1]) + 2 * ids);
  OpenBoxes open[2];  // all open boxes, and the open queued boxes
  for (int set = 0; set < 2; ++set) {
    open[set].ids = at;
    open[set].lows = at + columns[set];
    open[set].highs = at + 2 * columns[set];
    at += 3 * columns[set];
  }
  open[0].at = at;
  open[1].at = at + ids;
  char* const queued = m_sweepQueued.get(allQueued ? 0 : ids);
  if (!allQueued) {
    std::fill_n(queued, ids, 0);
    for (int32_t id : boxes) queued[size_t(id)] = 1;
  }
  // The y positions of a box's minimum and maximum: a listed box's minimum before its maximum.
  const uint16_t* const yAt = m_axes[1].positions();
  auto y = [yAt](int32_t end) { return int32_t(yAt[AxisList::STRIDE * size_t(end)]); };
  PlaneList* const plane = m_planeOverlaps.lists().data();
  const int queuedSet = allQueued ? 0 : 1;
  for (int32_t p = 1; p < x.size() - 1; ++p) {
    const int32_t end = x.at(p).end;
    const int32_t id = AxisList::boxOf(end);
    const bool isQueued = allQueued || queued[size_t(id)] != 0;
    if (AxisList::isMaxOf(end)) {
      open[0].remove(id);
      if (isQueued && !allQueued) open[1].remove(id);
      continue;
    }
    const int32_t low = y(2 * id), high = y(2 * id + 1);
    PlaneList& mine = plane[size_t(id)];
    open[isQueued ? 0 : queuedSet].collect(low, high, [&](int32_t other) {
      mine.push_back(other);
      plane[size_t(other)].push_back(id);
    });
    open[0].add(id, low, high);
    if (isQueued && !allQueued) open[1].add(id, low, high);
  }
}

// Overlaps on all axes begin only while the z ends go in, so the plane overlaps are known before any callback.
void eCollisionMgr::insertBox(eALBox* box) {
  compactLists();
  ++m_changes;
  const float* c = box->m_coords.v;
  if (c[0] > c[3] || c[1] > c[4]) m_xyUnordered = true;
  m_axes[0].insert(*this, box->m_id, c[0], c[3]);
  m_axes[1].insert(*this, box->m_id, c[1], c[4]);
  listPlaneOverlaps(box->m_id);
  m_z.insert(*this, box->m_id, c[2], c[5]);
}

void eCollisionMgr::insertAround(eALBox* box, const eALBox* around) {
  settle();
  compactLists();
  ++m_changes;
  for (int axis = 0; axis < 2; ++axis)
    m_axes[axis].insertAround(box->m_id, box->m_coords.v[axis], box->m_coords.v[axis + 3], around->m_id);
  m_z.insertAround(box->m_id, around->m_id);
  listPlaneOverlaps(box->m_id);
}

// Out of callbacks the x and y lists keep holes, closed before the next walk or insertion.
void eCollisionMgr::unlinkBox(int32_t id) {
  settle();
  ++m_changes;
  dropPlaneOverlaps(id);
  for (AxisList& list : m_axes) {
    if (m_callbackDepth > 0) {
      list.remove(id);
    } else {
      list.unlinkLeaving(id);
      m_deferred |= list.hasHoles();
    }
  }
  m_z.remove(id);
}

void eCollisionMgr::catchUp() {
  settle();
  compactLists();
  flushDepartures();
  m_deferred = false;
}

void eCollisionMgr::compactLists() {
  for (AxisList& list : m_axes) list.compact();
}

// ---- departures ----

int32_t eCollisionMgr::endOverlapsOfLeaving(eALBox* box) {
  const int32_t id = box->m_id;
  if (m_callbackDepth > 0 || m_xyUnordered || !isListed(box)) return 0;
  // The entries that the departure reads and the removal changes lie anywhere in memory: fetched at once, and
  // those of the next id, which often leaves next.
  for (const int32_t at : {id, id + 1}) {
    if (at >= m_covered) break;
    for (const AxisList& list : m_axes) list.prefetchEntries(at);
    m_z.prefetchValues(at);
  }
  // The kept storage, taken for the call, as the callbacks may come back here for another box.
  std::vector<int32_t> partners;
  partners.swap(m_partners);
  partners.clear();
  auto keep = [&] { m_partners.swap(partners); };
  const PlaneList& plane = m_planeOverlaps[size_t(id)];
  for (const int32_t other : plane) m_z.prefetch(other);
  for (const int32_t other : plane)
    if (m_z.overlaps(id, other)) partners.push_back(other);
  std::sort(partners.begin(), partners.end());
  // The partners lie anywhere in memory: all their misses at once rather than one after another.
  for (const int32_t other : partners)
    if (const eALBox* o = boxAt(other)) o->prefetch();
  addDeparture(id);
  const uint64_t changes = m_changes;
  for (size_t k = 0; k < partners.size(); ++k) {
    const int32_t other = partners[k];
    if (k + 1 < partners.size())
      if (const eALBox* next = boxAt(partners[k + 1])) next->prefetchColliders();
    // The boxes up to this one take the bits before its callbacks, which may change the lists.
    setDepartureLimit(id, other);
    eALBox* o = boxAt(other);
    if (!o || o == box || !o->isRegistered()) continue;
    if ((eALBox::pairBits(box, o) & eALBox::OVERLAP_ALL) != eALBox::OVERLAP_ALL) continue;
    box->overlapEnd(o);
    o->overlapEnd(box);
    if (m_changes != changes) {
      keep();
      return other + 1;
    }
  }
  setDepartureLimit(id, INT32_MAX);
  keep();
  return boxCount();
}

void eCollisionMgr::addDeparture(int32_t id) {
  Departure d;
  d.id = id;
  d.limit = id;
  d.seq = ++m_seq;
  for (int axis = 0; axis < 2; ++axis) {
    const AxisList& list = m_axes[axis];
    for (int isMax = 0; isMax < 2; ++isMax) {
      const int32_t p = list.positionOf(AxisList::endOf(id, isMax));
      const float v = list.at(p).value;
      d.value[axis][isMax] = v;
      d.ties[axis][isMax][0] = int32_t(m_ties.size());
      // The holes keep their values in order among the live entries: the first entry below v, live or not,
      // ends the ties, and only the entries of value v are looked up.
      for (int32_t q = p - 1; q > 0 && list.at(q).value == v; --q)
        if (list.isLive(q)) m_ties.push_back(list.at(q).end);
      d.ties[axis][isMax][1] = int32_t(m_ties.size());
    }
  }
  for (int isMax = 0; isMax < 2; ++isMax) d.z[isMax] = m_z.positionOf(AxisList::endOf(id, isMax));
  m_departureOf[size_t(id)] = int32_t(m_departures.size());
  if (m_departures.capacity() == 0) m_departures.reserve(MIN_DEPARTURES_KEPT);
  m_departures.push_back(d);
  m_deferred = true;
}

void eCollisionMgr::setDepartureLimit(int32_t id, int32_t limit) {
  const int32_t i = m_departureOf[size_t(id)];
  if (i >= 0) m_departures[size_t(i)].limit = limit;
}

void eCollisionMgr::dropDeparture(int32_t id) {
  const int32_t i = m_departureOf[size_t(id)];
  if (i < 0) return;
  m_departureOf[size_t(m_departures.back().id)] = i;
  m_departures[size_t(i)] = m_departures.back();
  m_departures.pop_back();
  m_departureOf[size_t(id)] = -1;
}

bool eCollisionMgr::takesDeparture(const Departure& d, const eALBox* box) const {
  return box->m_id > d.id && box->m_id <= d.limit && box->m_since < d.seq && box->isRegistered() &&
         box->m_table == this;
}

bool eCollisionMgr::liesBefore(float v, int32_t end, float departed, const int32_t ties[2]) const {
  if (v != departed) return v < departed;
  return std::find(m_ties.begin() + ties[0], m_ties.begin() + ties[1], end) != m_ties.begin() + ties[1];
}

// The axis bits as AxisList::overlaps would have given them with the departed box in the lists.
void eCollisionMgr::applyDeparture(const Departure& d, eALBox* box) {
  const int32_t low = AxisList::endOf(box->m_id, 0), high = low + 1;
  uint8_t bits = 0;
  for (int axis = 0; axis < 2; ++axis) {
    const AxisList& list = m_axes[axis];
    const bool minBefore = liesBefore(list.at(list.positionOf(low)).value, low, d.value[axis][1], d.ties[axis][1]);
    const bool maxBefore = liesBefore(list.at(list.positionOf(high)).value, high, d.value[axis][0], d.ties[axis][0]);
    if (minBefore != maxBefore) bits = uint8_t(bits | (eALBox::OVERLAP_X << (2 * axis)));
  }
  if ((m_z.positionOf(high) < d.z[0]) != (m_z.positionOf(low) < d.z[1])) bits = uint8_t(bits | eALBox::OVERLAP_Z);
  box->setLowerPair(d.id, uint8_t((box->lowerPair(d.id) & eALBox::TOUCH) | bits));
}

void eCollisionMgr::flushDepartures() {
  if (m_departures.empty()) return;
  ++m_changes;
  std::vector<Departure> departures;
  departures.swap(m_departures);
  for (const Departure& d : departures) m_departureOf[size_t(d.id)] = -1;
  for (const Departure& d : departures)
    for (int32_t id = d.id + 1; id < m_boxes.count() && id <= d.limit; ++id)
      if (eALBox* box = m_boxes[id]; box && takesDeparture(d, box)) applyDeparture(d, box);
  m_ties.clear();
  departures.clear();
  m_departures.swap(departures);  // the storage, for the next departures
}

void eCollisionMgr::catchUpPairs(eALBox* box) {
  for (const Departure& d : m_departures)
    if (takesDeparture(d, box)) applyDeparture(d, box);
}

// The box is on the x and y lists; so is every other box that it can overlap there, whether or not it is on
// the z axis yet.
void eCollisionMgr::listPlaneOverlaps(int32_t id) {
  dropPlaneOverlaps(id);
  for (int32_t other = 0; other < m_boxes.count(); ++other)
    if (other != id && m_axes[0].isLinked(other) && m_axes[1].isLinked(other) && m_axes[0].overlaps(id, other) &&
        m_axes[1].overlaps(id, other))
      m_planeOverlaps.set(id, other, true);
}

void eCollisionMgr::dropPlaneOverlaps(int32_t id) {
  if (size_t(id) >= m_planeOverlaps.size()) return;
  PlaneList list(std::move(m_planeOverlaps[size_t(id)]));
  for (int32_t other : list) __builtin_prefetch(&m_planeOverlaps.lists()[size_t(other)], 1);
  for (int32_t other : list) m_planeOverlaps.set(id, other, false);
}

// A sweep along x: each box that comes after another's minimum and before its maximum overlaps it on x. Boxes
// whose maximum lies before their minimum are compared with every box.
void eCollisionMgr::rebuildPlaneOverlaps() {
  for (PlaneList& list : m_planeOverlaps.lists()) list.clear();
  const AxisList& x = m_axes[0];
  const AxisList& y = m_axes[1];
  std::vector<int32_t> open, inverted;
  std::vector<int32_t> openAt(m_planeOverlaps.size(), -1);
  for (int32_t p = 1; p < x.size() - 1; ++p) {
    const int32_t end = x.at(p).end;
    const int32_t id = AxisList::boxOf(end);
    const bool isInverted = x.positionOf(AxisList::endOf(id, 1)) < x.positionOf(AxisList::endOf(id, 0));
    if (isInverted) {
      if (!AxisList::isMaxOf(end)) inverted.push_back(id);
      continue;
    }
    if (AxisList::isMaxOf(end)) {
      const int32_t i = openAt[size_t(id)];
      openAt[size_t(open.back())] = i;
      open[size_t(i)] = open.back();
      open.pop_back();
      openAt[size_t(id)] = -1;
      continue;
    }
    for (int32_t other : open)
      if (y.overlaps(id, other)) m_planeOverlaps.set(id, other, true);
    openAt[size_t(id)] = int32_t(open.size());
    open.push_back(id);
  }
  for (size_t i = 0; i < inverted.size(); ++i) {
    const int32_t id = inverted[i];
    for (int32_t other = 0; other < m_boxes.count(); ++other) {
      if (other == id || !x.isLinked(other) || !y.isLinked(other)) continue;
      // A pair of two inverted boxes is found from the first of them.
      const auto earlier = std::find(inverted.begin(), inverted.begin() + ptrdiff_t(i), other);
      if (earlier != inverted.begin() + ptrdiff_t(i)) continue;
      if (x.overlaps(id, other) && y.overlaps(id, other)) m_planeOverlaps.set(id, other, true);
    }
  }
}

uint8_t eCollisionMgr::overlapBits(int32_t a, int32_t b) const {
  settle();
  uint8_t bits = 0;
  for (int axis = 0; axis < 2; ++axis)
    if (m_axes[axis].overlaps(a, b)) bits = uint8_t(bits | (eALBox::OVERLAP_X << (2 * axis)));
  if (m_z.overlaps(a, b)) bits = uint8_t(bits | eALBox::OVERLAP_Z);
  return bits;
}

void eCollisionMgr::reset() {
  settle();
  auto dropBox = [&](int32_t id) {
    eALBox* box = boxAt(id);
    if (box && box->isRegistered() && box->m_table == this) box->unregister();
    unlinkBox(id);  // the ends of a box that is gone
  };
  for (AxisList& list : m_axes)
    while (!list.isEmpty()) dropBox(list.firstBox());
  for (int32_t id = m_z.anyBox(); id >= 0; id = m_z.anyBox()) dropBox(id);
  for (eALBox*& box : m_boxes) {
    if (!box) continue;
    box->m_table = nullptr;
    box->m_id = -1;
    box = nullptr;
  }
  m_boxes.freeStorage();
  m_planeOverlaps.clear();
  m_z.clear();
  m_covered = 0;
  m_freeIds.freeStorage();
  m_freeIds.append(0);
  m_highestId = 0;
  m_loading = false;
  m_loadedLinks.clear();
  m_departures.clear();
  m_departureOf.clear();
  m_ties.clear();
  m_nibbleHolders.clear();
  m_forgetters.clear();
  m_callFlags.clear();
  m_xyUnordered = false;
  compactLists();
  m_deferred = false;
}

// In the order of the ids; a forgetter may register or unregister others.
void eCollisionMgr::forgetNode(eNode* node) {
  settle();
  for (auto at = m_forgetters.begin(); at != m_forgetters.end();) {
    const int32_t id = *at;
    if (eALBox* box = boxAt(id); box && box->isRegistered()) box->forgetNode(node);
    at = std::upper_bound(m_forgetters.begin(), m_forgetters.end(), id);
  }
}

// ---- static requests ----

void eCollisionMgr::makeStaticBox(eNode* node, const eALBoxCoords& box) {
  eALBox* old = node->getALBox();
  if (old && old->kind() == eALBox::STATIC) return;
  if (old) old->unregister();
  eALBox* b = new eALBox;
  b->setKind(eALBox::STATIC);
  b->bindToNode(node, box);
}

void eCollisionMgr::flushRequests() {
  settle();
  for (eRefPtr<AxisListEntryRequest>& r : m_requests)
    for (eNode* node : r->nodes) makeStaticBox(node, r->box);
  for (eRefPtr<AxisListEntryRequest>& r : m_requests) {
    eNode* node = r->node;
    if (!node) continue;
    eALBox* old = node->getALBox();
    if (old && old->kind() == eALBox::REQUEST) continue;
    if (old) old->unregister();
    node->setALBox(nullptr);
    eALBox* b = new eALBox;
    b->setKind(eALBox::REQUEST);
    b->bindToNode(node, r->box);
  }
  m_requests.freeStorage();
  m_templateBox = nullptr;
}

// ---- archive ----

void eCollisionMgr::serialize(Archive& ar) {
  settle();
  int32_t n = m_freeIds.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, 4);
    reset();
    m_freeIds.freeStorage();
    m_freeIds.setCapacity(n);
    for (int i = 0; i < n; ++i) {
      int32_t id = 0;
      ar.serializeInt(id);
      if (id < 0 || id >= MAX_BOXES)
        eFatal("%s: free collision box id %i outside 0 .. MAX_BOXES (%i).", ar.name(), id, MAX_BOXES);
      m_freeIds.append(id);
    }
  } else {
    ar.serializeInt(n);
    for (int32_t& id : m_freeIds) ar.serializeInt(id);
  }
  ar.serializeInt(m_highestId);
  if (ar.isLoading()) {
    if (m_highestId < 0 || m_highestId >= MAX_BOXES)
      eFatal("%s: highest collision box id %i outside 0 .. MAX_BOXES (%i).", ar.name(), m_highestId, MAX_BOXES);
    growTable(m_highestId + 1);
    m_loading = true;
  }
}

void eCollisionMgr::enterLoadedBox(eALBox* box, const eALBoxLinks& links, const char* source) {
  settle();
  int32_t id = box->m_id;
  if (!m_loading) eFatal("%s: collision box %i belongs to a scene that is not being loaded.", source, id);
  if (id < 0 || id >= MAX_BOXES)
    eFatal("%s: collision box id %i outside 0 .. MAX_BOXES (%i).", source, id, MAX_BOXES);
  growTable(id + 1);
  if (m_boxes[id]) eFatal("%s: two collision boxes have the id %i.", source, id);
  if (box->m_pairs.count() != (id + 1) / 2)
    eFatal("%s: collision box %i has %i pair bytes, not %i.", source, id, box->m_pairs.count(), (id + 1) / 2);
  if (box->m_endId != id) eFatal("%s: collision box %i has a mislabelled end point.", source, id);
  for (float& v : box->m_coords.v) v = AxisList::clampCoord(v);
  m_boxes[id] = box;
  box->m_table = this;
  stampRegistration(box);
  if (box->forgetsNodes()) addForgetter(id);
  noteCallbacks(box);
  for (int32_t low = 0; low < id; ++low) {
    const uint8_t nibble = box->lowerPair(low);
    if (nibble != 0) noteNibble(low, id);
    if (nibble & eALBox::TOUCH) noteTouch(low, id);
  }
  if (int32_t(m_loadedLinks.size()) <= id) m_loadedLinks.resize(size_t(id) + 1);
  m_loadedLinks[size_t(id)] = links;
}

namespace {
// An end that no link reaches.
constexpr int32_t NO_END = INT32_MIN;
}  // namespace

void eCollisionMgr::rebuildLists(const char* source) {
  settle();
  m_loading = false;
  std::vector<eALBoxLinks> links;
  links.swap(m_loadedLinks);
  int32_t count = m_boxes.count();
  links.resize(size_t(count));
  int32_t registered = 0;
  // The neighbours of every end, by axis and end.
  std::vector<int32_t> prev[3], next[3];
  for (int axis = 0; axis < 3; ++axis) {
    prev[axis].assign(size_t(2 * count), NO_END);
    next[axis].assign(size_t(2 * count), NO_END);
  }
  for (int32_t id = 0; id < count; ++id) {
    if (!m_boxes[id]) continue;
    ++registered;
    for (int axis = 0; axis < 3; ++axis) {
      for (int isMax = 0; isMax < 2; ++isMax) {
        for (int side = 0; side < 2; ++side) {
          int32_t link = links[size_t(id)].link[axis][isMax][side];
          int32_t target = NO_END;
          if (link == eALBox::LINK_HEAD) {
            target = AxisList::HEAD_END;
          } else if (link == eALBox::LINK_TAIL) {
            target = AxisList::TAIL_END;
          } else if (link != 0) {
            int32_t other = int32_t(std::abs(int64_t(link)) - 2);
            if (boxAt(other)) target = AxisList::endOf(other, link > 0);
          }
          if (target == NO_END) eFatal("%s: collision box %i has a broken link %i.", source, id, link);
          (side == 0 ? prev : next)[axis][size_t(AxisList::endOf(id, isMax))] = target;
        }
      }
    }
  }
  std::vector<AxisEnd> order[3];
  for (int axis = 0; axis < 3; ++axis)
    if (!followLinks(axis, prev[axis], next[axis], 2 * registered, order[axis]))
      eFatal("%s: the collision box list of axis %c is broken.", source, "xyz"[axis]);
  for (int axis = 0; axis < 2; ++axis) m_axes[axis].assign(order[axis]);
  m_z.assign(order[2]);
  rebuildPlaneOverlaps();
}

// The guards' links are those of the last ends that link to them.
bool eCollisionMgr::followLinks(int axis, const std::vector<int32_t>& prev, const std::vector<int32_t>& next,
                                int32_t count, std::vector<AxisEnd>& order) const {
  int32_t headNext = AxisList::TAIL_END, tailPrev = AxisList::HEAD_END;
  for (int32_t end = 0; end < int32_t(prev.size()); ++end) {
    if (prev[size_t(end)] == AxisList::HEAD_END) headNext = end;
    if (next[size_t(end)] == AxisList::TAIL_END) tailPrev = end;
  }
  auto valueOf = [&](int32_t end) {
    return m_boxes[AxisList::boxOf(end)]->m_coords.v[axis + 3 * AxisList::isMaxOf(end)];
  };
  int32_t p = AxisList::HEAD_END;
  for (int32_t steps = 0; steps <= count; ++steps) {
    int32_t q = p == AxisList::HEAD_END ? headNext : next[size_t(p)];
    int32_t back = q == AxisList::TAIL_END ? tailPrev : (q == AxisList::HEAD_END ? NO_END : prev[size_t(q)]);
    if (back != p) return false;
    if (q == AxisList::TAIL_END) return steps == count;
    if (p != AxisList::HEAD_END && !(valueOf(q) >= valueOf(p))) return false;
    order.push_back(AxisEnd{valueOf(q), q});
    p = q;
  }
  return false;
}

// ---- scene teardown ----

bool eCollisionMgr::releaseAllBoxes() {
  if (m_callbackDepth > 0 || m_loading || !m_forgetters.empty()) return false;
  for (const eALBox* box : m_boxes)
    if (box && (typeid(*box) != typeid(eALBox) || box->m_kind >= eALBox::STATIC || box->m_table != this)) return false;
  for (eALBox*& box : m_boxes) {
    if (!box) continue;
    box->m_colliders.freeStorage();
    box->m_pairs.reset(0);
    box->m_id = -1;
    box->m_table = nullptr;
    box->m_scene = nullptr;
    box = nullptr;
  }
  m_pending.clear();
  m_zTests.clear();
  m_calls.clear();  // waiting changes of colliders lists that all end empty
  for (AxisList& list : m_axes) list.assign({});
  m_z.clear();
  reset();
  return true;
}
