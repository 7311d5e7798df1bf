#include "engine/physics/sweepSpace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
// Insertion moves per entry before a nearly sorted order is sorted afresh.
constexpr size_t MOVES_PER_ENTRY = 4;
// Partners of one geometry up to this many are ordered by insertion, more by std::sort.
constexpr size_t MOST_INSERTED_PARTNERS = 16;
// An inner space with more geometries than this goes to the library's own collision.
constexpr int MOST_INNER_GEOMS = 64;
// Entries up to this many order their pairs as rows of bits, a row per entry.
constexpr size_t MOST_ROW_ENTRIES = 256;
// Partners in one word of a row.
constexpr size_t ROW_BITS = 64;
// The axis is chosen afresh every this many sweeps, and whenever the space's count changes.
constexpr int AXIS_REVIEW_SWEEPS = 16;
// The sweep leaves x for another axis only when the boxes spread this much wider along it (by variance): a layout
// about as wide both ways keeps sweeping along x.
constexpr dReal WIDER_SPREAD = 2;

// A geometry as the pair tests read it, read once a sweep: its box (minimum and maximum x, then y, then z) first.
// Two cache lines each, so that an entry's place is its index shifted.
struct alignas(64) Entry {
  dReal box[6];
  dGeomID geom;
  dBodyID body;
  unsigned long category, collide;
  bool space;
  // In the inner space: the box is the space's own, so that a box that touches the space's touches this one.
  bool spaceBox;
};

// A pair of entries, the one earlier in the list first.
struct Pair {
  int32_t low, high;
};

enum class Read { Skip, Take, Space, Unknown };

// The library's own test of a geometry that is not a sphere: Skip for a zero-sized one, which it leaves out,
// Unknown for a class not known here, else Take, with `space` set for a space (which readEntry returns as Space).
Read readShape(dGeomID g, int geomClass, bool& space) {
  space = false;
  switch (geomClass) {
    case dBoxClass: {
      dVector3 l;
      dGeomBoxGetLengths(g, l);
      return l[0] == 0 || l[1] == 0 || l[2] == 0 ? Read::Skip : Read::Take;
    }
    case dCapsuleClass: {
      dReal r, l;
      dGeomCapsuleGetParams(g, &r, &l);
      return r == 0 ? Read::Skip : Read::Take;
    }
    case dCylinderClass: {
      dReal r, l;
      dGeomCylinderGetParams(g, &r, &l);
      return r == 0 || l == 0 ? Read::Skip : Read::Take;
    }
    case dPlaneClass:
    case dRayClass:
    case dTriMeshClass:
    case dGeomTransformClass:
      return Read::Take;
    case dSimpleSpaceClass:
    case dHashSpaceClass:
    case dSweepAndPruneSpaceClass:
    case dQuadTreeSpaceClass:
      space = true;
      return Read::Take;
    default:
      return Read::Unknown;
  }
}

// Fills the entry of a geometry; Skip when the library's collision leaves it out (zero-sized or disabled),
// Unknown for a class not known here. A sphere, the common case, is read first; one whose box has a width along x
// has a radius.
[[gnu::always_inline]] inline Read readEntry(dGeomID g, Entry& e) {
  const int geomClass = dGeomGetClass(g);
  if (geomClass == dSphereClass) {
    // The box is read back last: the library's copy of it is still being stored as the call returns.
    dGeomGetAABB(g, e.box);
    if (!dGeomIsEnabled(g)) return Read::Skip;
    e.space = false;
    e.body = dGeomGetBody(g);
    e.geom = g;
    e.category = dGeomGetCategoryBits(g);
    e.collide = dGeomGetCollideBits(g);
    return e.box[0] < e.box[1] || dGeomSphereGetRadius(g) != 0 ? Read::Take : Read::Skip;
  }
  const Read read = readShape(g, geomClass, e.space);
  if (read != Read::Take) return read;
  if (!dGeomIsEnabled(g)) return Read::Skip;
  e.body = e.space ? nullptr : dGeomGetBody(g);
  dGeomGetAABB(g, e.box);
  e.geom = g;
  e.category = dGeomGetCategoryBits(g);
  e.collide = dGeomGetCollideBits(g);
  return e.space ? Read::Space : Read::Take;
}

// False for a box with a NaN along the sweep's axis (and for an inverted one, which the library never makes): the
// sweep orders boxes along that axis, and the tests across it are the library's own, for which a NaN is apart from
// none.
bool isOrdered(const dReal* box, int axis) { return box[2 * axis] <= box[2 * axis + 1]; }

inline bool apartAlong(const Entry& a, const Entry& b, int axis) {
  return a.box[2 * axis] > b.box[2 * axis + 1] || a.box[2 * axis + 1] < b.box[2 * axis];
}

// The library's tests before the callback beside the boxes': not on one body, category and collide bits.
inline bool mayPair(const Entry& a, const Entry& b) {
  if (a.body && a.body == b.body) return false;
  return (a.category & b.collide) || (b.category & a.collide);
}

// The library's tests before the callback for two boxes that overlap along the sweep's axis: boxes not apart along
// the other two (boxes that touch overlap; a box with a NaN is apart from none), then mayPair.
template <int AXIS>
inline bool mayTouchAcross(const Entry& a, const Entry& b) {
  return !apartAlong(a, b, (AXIS + 1) % 3) && !apartAlong(a, b, (AXIS + 2) % 3) && mayPair(a, b);
}

inline bool mayTouch(const Entry& a, const Entry& b) { return !apartAlong(a, b, 0) && mayTouchAcross<0>(a, b); }

// An ordered entry as the sweep reads it: its box along the sweep's axis, then along the two others in turn.
struct Swept {
  dReal min, max;
  dReal across[4];
  int32_t entry;
};

// Kept from sweep to sweep so that no sweep allocates once the sizes settle; one sweep at a time, on the main
// thread.
struct Scratch {
  std::vector<Entry> entries;  // the geometries that take part, in list order; `count` of them are this sweep's
  size_t count = 0;
  int32_t innerEntry = -1;       // the inner space's entry, -1 when it is absent or not expanded
  int axis = 0;                  // the sweep's: the axis along which the boxes spread widest
  int axisAge = AXIS_REVIEW_SWEEPS;  // sweeps since the axis was chosen
  int axisCount = -1;                // the space's count when it was chosen
  bool lastSorted = false;       // `swept` holds the last sweep's order along `sweptAxis`, of all its entries but
  int sweptAxis = 0;             // `sweptInner`
  int32_t sweptInner = -1;
  std::vector<Swept> swept;      // the ordered entries by minimum along the axis, the inner space's left out, then
                                 // a record whose minimum is infinite
  std::vector<int32_t> nans;     // entries whose boxes are not ordered: with a NaN
  std::vector<uint64_t> rows;    // up to MOST_ROW_ENTRIES entries: per entry, its later partners as bits
  std::vector<Pair> pairs;       // more entries: the pairs as found
  std::vector<int32_t> starts;   // per entry, where its run of partners starts in `partners`
  std::vector<int32_t> partners; // the later entries of each entry's pairs, entry by entry, each run ascending
  std::vector<Entry> inner;      // the geometries of the inner space that take part, in its order
  std::vector<SweptPair> run;    // the pairs of geometries since the last pair with a space
};

// The axis along which the finite boxes' minima spread widest (by variance), x unless another spreads
// WIDER_SPREAD times wider; a spread that overflows to infinity or NaN leaves x.
int widestAxis(const Entry* entries, int32_t count) {
  dReal sum[3] = {}, squares[3] = {};
  int32_t finite = 0;
  for (int32_t i = 0; i < count; ++i) {
    const dReal* box = entries[i].box;
    if (!(std::isfinite(box[0]) && std::isfinite(box[2]) && std::isfinite(box[4]))) continue;
    ++finite;
    for (int axis = 0; axis < 3; ++axis) {
      sum[axis] += box[2 * axis];
      squares[axis] += box[2 * axis] * box[2 * axis];
    }
  }
  int axis = 0;
  dReal widest = squares[0] * dReal(finite) - sum[0] * sum[0];
  for (int a = 1; a < 3; ++a) {
    const dReal spread = squares[a] * dReal(finite) - sum[a] * sum[a];
    if (spread > widest * WIDER_SPREAD) {
      widest = spread;
      axis = a;
    }
  }
  return axis;
}

// Reads the space's geometries into the entries; false when one is of a class not known here. The axis stays
// from sweep to sweep while the space's count does, for AXIS_REVIEW_SWEEPS sweeps.
bool readSpace(dSpaceID space, dSpaceID inner, Scratch& s) {
  const int n = dSpaceGetNumGeoms(space);
  if (s.entries.size() < size_t(n)) s.entries.resize(size_t(n));
  s.innerEntry = -1;
  Entry* const entries = s.entries.data();
  Entry* e = entries;
  for (int i = 0; i < n; ++i) {
    const Read read = readEntry(dSpaceGetGeom(space, i), *e);
    if (read == Read::Unknown) return false;
    if (read == Read::Skip) continue;
    if (read == Read::Space && e->geom == dGeomID(inner)) s.innerEntry = int32_t(e - entries);
    ++e;
  }
  const int32_t count = int32_t(e - entries);
  s.count = size_t(count);
  if (++s.axisAge >= AXIS_REVIEW_SWEEPS || s.axisCount != n) {
    s.axis = widestAxis(entries, count);
    s.axisAge = 0;
    s.axisCount = n;
  }
  return true;
}

// The inner space's geometries that collisions test, in its order; false when it holds a space, more than
// MOST_INNER_GEOMS or a class not known here. `spaceBox` is the inner space's box.
bool readInner(dSpaceID inner, const dReal* spaceBox, std::vector<Entry>& entries) {
  const int n = dSpaceGetNumGeoms(inner);
  if (n > MOST_INNER_GEOMS) return false;
  entries.resize(size_t(n));
  size_t taken = 0;
  for (int i = 0; i < n; ++i) {
    const Read read = readEntry(dSpaceGetGeom(inner, i), entries[taken]);
    if (read == Read::Unknown || read == Read::Space) return false;
    if (read == Read::Take) {
      const dReal* box = entries[taken].box;
      entries[taken].spaceBox = box[0] == spaceBox[0] && box[1] == spaceBox[1] && box[2] == spaceBox[2] &&
                                box[3] == spaceBox[3] && box[4] == spaceBox[4] && box[5] == spaceBox[5];
      ++taken;
    }
  }
  entries.resize(taken);
  return true;
}

// Fills the record of entry `e` for the sweep along AXIS.
template <int AXIS>
inline void readSwept(const Entry& entry, int32_t e, Swept& out) {
  out.min = entry.box[2 * AXIS];
  out.max = entry.box[2 * AXIS + 1];
  out.across[0] = entry.box[2 * ((AXIS + 1) % 3)];
  out.across[1] = entry.box[2 * ((AXIS + 1) % 3) + 1];
  out.across[2] = entry.box[2 * ((AXIS + 2) % 3)];
  out.across[3] = entry.box[2 * ((AXIS + 2) % 3) + 1];
  out.entry = e;
}

// The ordered entries by minimum along AXIS, and the unordered ones, but the inner space's entry, which findPairs
// tests against every other. The last sweep's order, when it held the same entries and none unordered and this one
// has none, is often still sorted and else nearly so: insertion sorts it from its first entry out of order in few
// moves, and past a budget of moves the sort takes over.
template <int AXIS>
void sortSwept(Scratch& s) {
  const Entry* entries = s.entries.data();
  const int32_t inner = s.innerEntry;
  const size_t count = s.count - (inner >= 0 ? 1 : 0);
  if (s.lastSorted && s.sweptAxis == AXIS && s.sweptInner == inner && s.swept.size() == count + 1) {
    Swept* swept = s.swept.data();
    size_t unsorted = 0;
    bool ordered = true;
    for (dReal last = -dInfinity; unsorted < count; ++unsorted) {
      Swept& w = swept[unsorted];
      readSwept<AXIS>(entries[w.entry], w.entry, w);
      ordered &= w.min <= w.max;
      if (w.min < last) break;
      last = w.min;
    }
    size_t moves = 0;
    const size_t budget = MOVES_PER_ENTRY * count;
    for (size_t i = unsorted; i < count && ordered && moves <= budget; ++i) {
      Swept w;
      readSwept<AXIS>(entries[swept[i].entry], swept[i].entry, w);
      ordered = w.min <= w.max;
      size_t j = i;
      for (; j > 0 && w.min < swept[j - 1].min; --j) swept[j] = swept[j - 1];
      swept[j] = w;
      moves += i - j;
    }
    if (ordered && moves <= budget) {
      s.nans.clear();
      return;
    }
  }
  s.nans.clear();
  s.swept.resize(count + 1);
  Swept* w = s.swept.data();
  for (int32_t e = 0; e < int32_t(s.count); ++e) {
    if (e == inner) continue;
    if (isOrdered(entries[e].box, AXIS))
      readSwept<AXIS>(entries[e], e, *w++);
    else
      s.nans.push_back(e);
  }
  *w = Swept{dInfinity, dInfinity, {}, -1};
  s.swept.resize(size_t(w - s.swept.data()) + 1);
  std::sort(s.swept.begin(), s.swept.end() - 1, [](const Swept& a, const Swept& b) { return a.min < b.min; });
}

// Hands each pair of the sorted entries whose boxes may touch to add(earlier entry, later entry), in no particular
// order.
template <int AXIS, typename Add>
void sweepPairs(const Scratch& s, Add add) {
  const Entry* entries = s.entries.data();
  const Swept* swept = s.swept.data();
  const Swept* const end = swept + s.swept.size() - 1;
  for (const Swept* a = swept; a < end; ++a) {
    const dReal max = a->max, lo1 = a->across[0], hi1 = a->across[1], lo2 = a->across[2], hi2 = a->across[3];
    // Ordered boxes from the sweep overlap along its axis already; across it, boxes that touch overlap and a box
    // with a NaN is apart from none.
    auto test = [&](const Swept* b) __attribute__((always_inline)) {
      if (b->across[0] > hi1 || b->across[1] < lo1 || b->across[2] > hi2 || b->across[3] < lo2) return;
      if (mayPair(entries[a->entry], entries[b->entry]))
        a->entry < b->entry ? add(a->entry, b->entry) : add(b->entry, a->entry);
    };
    // The record after the last stops a finite maximum.
    if (max < dInfinity) {
      for (const Swept* b = a + 1; !(b->min > max); ++b) test(b);
    } else {
      for (const Swept* b = a + 1; b < end; ++b) test(b);
    }
  }
  for (const int32_t nan : s.nans)
    for (int32_t other = 0; other < int32_t(s.count); ++other) {
      if (other == s.innerEntry) continue;
      const bool earlierNan = other <= nan && !isOrdered(entries[other].box, AXIS);
      if (!earlierNan && mayTouch(entries[nan], entries[other])) nan < other ? add(nan, other) : add(other, nan);
    }
}

// Hands each pair of entries but the inner space's whose boxes may touch to add(earlier entry, later entry), in no
// particular order.
template <typename Add>
void findPairs(const Scratch& s, Add add) {
  if (s.axis == 0)
    sweepPairs<0>(s, add);
  else if (s.axis == 1)
    sweepPairs<1>(s, add);
  else
    sweepPairs<2>(s, add);
}

// The pairs of the inner space's entry, whose box is often unbounded, are tested entry by entry as the order reaches
// them: an earlier entry's between its earlier partners and its later ones, the later entries' in the inner space's
// own turn.
struct InnerPairs {
  const Entry* entries;
  int32_t inner;  // -1 for none
  int32_t count;
  dReal box[6] = {};
  unsigned long category = 0, collide = 0;
  explicit InnerPairs(const Scratch& s) : entries(s.entries.data()), inner(s.innerEntry), count(int32_t(s.count)) {
    if (inner < 0) return;
    std::copy(entries[inner].box, entries[inner].box + 6, box);
    category = entries[inner].category;
    collide = entries[inner].collide;
  }
  // mayTouch with the inner space's entry, which has no body.
  bool touches(int32_t e) const {
    const Entry& a = entries[e];
    if (a.box[0] > box[1] || a.box[1] < box[0] || a.box[2] > box[3] || a.box[3] < box[2] || a.box[4] > box[5] ||
        a.box[5] < box[4])
      return false;
    return (a.category & collide) || (category & a.collide);
  }
  // emitInner(other entry, earlier, later) of the pairs of the inner space with its later entries.
  template <typename EmitInner>
  [[gnu::always_inline]] void emitLater(EmitInner& emitInner) const {
    for (int32_t e = inner + 1; e < count; ++e)
      if (touches(e)) emitInner(e, inner, e);
  }
};

template <typename Emit>
[[gnu::always_inline]] inline void emitBits(int32_t low, size_t word, uint64_t bits, Emit& emit) {
  for (; bits; bits &= bits - 1) emit(low, int32_t(word * ROW_BITS + size_t(__builtin_ctzll(bits))));
}

// Hands the pairs to emit(earlier entry, later entry) in the library's order through rows of WORDS bit words per
// entry, a bit for each later partner, and a bit per row that holds any; a pair with the inner space's entry goes to
// emitInner(the other entry, earlier entry, later entry) instead.
template <size_t WORDS, typename Emit, typename EmitInner>
void orderByRows(Scratch& s, Emit emit, EmitInner emitInner) {
  s.rows.assign(s.count * WORDS, 0);
  uint64_t* rows = s.rows.data();
  uint64_t filled[WORDS] = {};
  findPairs(s, [rows, &filled](int32_t low, int32_t high) {
    rows[size_t(low) * WORDS + size_t(high) / ROW_BITS] |= uint64_t(1) << (size_t(high) % ROW_BITS);
    filled[size_t(low) / ROW_BITS] |= uint64_t(1) << (size_t(low) % ROW_BITS);
  });
  // A later partner lies in the row's word of the entry itself or after it.
  auto emitRow = [&](size_t low) __attribute__((always_inline)) {
    for (size_t w = WORDS == 1 ? 0 : low / ROW_BITS; w < WORDS; ++w) emitBits(int32_t(low), w, rows[low * WORDS + w], emit);
  };
  // The filled rows from `from` on.
  auto emitFilled = [&](size_t from) __attribute__((always_inline)) {
    for (size_t w = from / ROW_BITS; w < WORDS; ++w) {
      uint64_t visit = filled[w];
      if (w == from / ROW_BITS) visit &= ~uint64_t(0) << (from % ROW_BITS);
      for (; visit; visit &= visit - 1) emitRow(w * ROW_BITS + size_t(__builtin_ctzll(visit)));
    }
  };
  const InnerPairs inner(s);
  if (inner.inner < 0) return emitFilled(0);
  const size_t innerWord = size_t(inner.inner) / ROW_BITS;
  const uint64_t below = (uint64_t(1) << (size_t(inner.inner) % ROW_BITS)) - 1;
  for (int32_t low = 0; low < inner.inner; ++low) {
    const bool any = (filled[size_t(low) / ROW_BITS] >> (size_t(low) % ROW_BITS)) & 1;
    if (!inner.touches(low)) {
      if (any) emitRow(size_t(low));
      continue;
    }
    if (!any) {
      emitInner(low, low, inner.inner);
      continue;
    }
    const uint64_t* row = rows + size_t(low) * WORDS;
    for (size_t w = WORDS == 1 ? 0 : size_t(low) / ROW_BITS; w < innerWord; ++w) emitBits(low, w, row[w], emit);
    emitBits(low, innerWord, row[innerWord] & below, emit);
    emitInner(low, low, inner.inner);
    emitBits(low, innerWord, row[innerWord] & ~below, emit);
    for (size_t w = innerWord + 1; w < WORDS; ++w) emitBits(low, w, row[w], emit);
  }
  inner.emitLater(emitInner);
  emitFilled(size_t(inner.inner) + 1);
}

// Hands the pairs to emit and emitInner as orderByRows does, in the library's order: earlier entry, then later
// entry. Up to MOST_ROW_ENTRIES entries, through rows of bits; past that, the pairs are counted into runs by the
// earlier entry and each run is sorted.
template <typename Emit, typename EmitInner>
void orderPairs(Scratch& s, Emit emit, EmitInner emitInner) {
  static_assert(MOST_ROW_ENTRIES == 4 * ROW_BITS, "rows of one to four words");
  if (s.count <= MOST_ROW_ENTRIES) {
    switch ((s.count + ROW_BITS - 1) / ROW_BITS) {
      case 0:
      case 1:
        return orderByRows<1>(s, emit, emitInner);
      case 2:
        return orderByRows<2>(s, emit, emitInner);
      case 3:
        return orderByRows<3>(s, emit, emitInner);
      default:
        return orderByRows<4>(s, emit, emitInner);
    }
  }
  s.pairs.clear();
  findPairs(s, [&s](int32_t low, int32_t high) { s.pairs.push_back(Pair{low, high}); });
  // Counts, then the runs' ends, which placing the pairs from the back moves to the runs' starts.
  s.starts.assign(s.count + 1, 0);
  for (const Pair& p : s.pairs) ++s.starts[size_t(p.low)];
  int32_t end = 0;
  for (int32_t& e : s.starts) e = end += e;
  s.partners.resize(s.pairs.size());
  for (auto p = s.pairs.rbegin(); p != s.pairs.rend(); ++p) s.partners[size_t(--s.starts[size_t(p->low)])] = p->high;
  int32_t* partners = s.partners.data();
  const InnerPairs inner(s);
  for (int32_t low = 0; low < int32_t(s.count); ++low) {
    int32_t* first = partners + s.starts[size_t(low)];
    int32_t* last = partners + s.starts[size_t(low) + 1];
    if (low == inner.inner) {
      inner.emitLater(emitInner);
      continue;
    }
    const bool withInner = low < inner.inner && inner.touches(low);
    if (first == last) {
      if (withInner) emitInner(low, low, inner.inner);
      continue;
    }
    if (size_t(last - first) > MOST_INSERTED_PARTNERS) {
      std::sort(first, last);
    } else {
      for (int32_t* i = first + 1; i < last; ++i) {
        const int32_t v = *i;
        int32_t* j = i;
        for (; j > first && v < j[-1]; --j) *j = j[-1];
        *j = v;
      }
    }
    const int32_t* high = first;
    if (withInner) {
      for (; high < last && *high < inner.inner; ++high) emit(low, *high);
      emitInner(low, low, inner.inner);
    }
    for (; high < last; ++high) emit(low, *high);
  }
}
}  // namespace

void sweepSpace(dSpaceID space, dSpaceID inner, void* data, dNearCallback* callback, SweptPairsCallback* geomCallback) {
  static Scratch s;
  dSpaceClean(space);
  if (!readSpace(space, inner, s)) {
    dSpaceCollide(space, data, callback);
    return;
  }
  if (s.innerEntry >= 0 && !readInner(inner, s.entries[size_t(s.innerEntry)].box, s.inner)) s.innerEntry = -1;
  if (s.axis == 0)
    sortSwept<0>(s);
  else if (s.axis == 1)
    sortSwept<1>(s);
  else
    sortSwept<2>(s);
  const Entry* const entries = s.entries.data();
  const Entry* const innerFirst = s.inner.data();
  const Entry* const innerLast = innerFirst + s.inner.size();
  // The run is written through pointers kept at hand and grows, keeping its pairs, when full.
  if (s.run.empty()) s.run.resize(MOST_ROW_ENTRIES);
  SweptPair* first = s.run.data();
  SweptPair* next = first;
  SweptPair* end = first + s.run.size();
  auto append = [&](const Entry& a, const Entry& b) __attribute__((always_inline)) {
    if (next == end) {
      const size_t size = s.run.size();
      s.run.resize(2 * size);
      first = s.run.data();
      next = first + size;
      end = first + s.run.size();
    }
    *next++ = SweptPair{a.geom, a.body, b.geom, b.body};
  };
  auto spacePair = [&](int32_t low, int32_t high) __attribute__((always_inline)) {
    if (next != first) geomCallback(data, first, size_t(next - first));
    next = first;
    callback(data, entries[low].geom, entries[high].geom);
  };
  orderPairs(
      s,
      [&](int32_t low, int32_t high) __attribute__((always_inline)) {
        const Entry& a = entries[low];
        const Entry& b = entries[high];
        if (a.space || b.space)
          spacePair(low, high);
        else
          append(a, b);
      },
      [&](int32_t lone, int32_t low, int32_t high) __attribute__((always_inline)) {
        const Entry& a = entries[lone];
        if (a.space) return spacePair(low, high);
        // The lone geometry's box touches the inner space's; the inner space's geometries come first when the
        // space does.
        if (lone == low) {
          for (const Entry* other = innerFirst; other < innerLast; ++other)
            if (other->spaceBox ? mayPair(a, *other) : mayTouch(a, *other)) append(a, *other);
        } else {
          for (const Entry* other = innerFirst; other < innerLast; ++other)
            if (other->spaceBox ? mayPair(a, *other) : mayTouch(a, *other)) append(*other, a);
        }
      });
  if (next != first) geomCallback(data, first, size_t(next - first));
  s.lastSorted = s.nans.empty();
  s.sweptAxis = s.axis;
  s.sweptInner = s.innerEntry;
}
