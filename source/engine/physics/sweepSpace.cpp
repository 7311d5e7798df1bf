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
struct Entry {
  dReal box[6];
  dGeomID geom;
  dBodyID body;
  unsigned long category, collide;
  bool space;
};

// A pair of entries, the one earlier in the list first.
struct Pair {
  int32_t low, high;
};

enum class Read { Skip, Take, Unknown };

// The library's own test of a geometry that is not a sphere: Skip for a zero-sized one, which it leaves out,
// Unknown for a class not known here, else Take, with `space` set for a space.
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
    dGeomGetAABB(g, e.box);
    if (!(e.box[0] < e.box[1]) && dGeomSphereGetRadius(g) == 0) return Read::Skip;
    if (!dGeomIsEnabled(g)) return Read::Skip;
    e.space = false;
    e.body = dGeomGetBody(g);
  } else {
    const Read read = readShape(g, geomClass, e.space);
    if (read != Read::Take) return read;
    if (!dGeomIsEnabled(g)) return Read::Skip;
    e.body = e.space ? nullptr : dGeomGetBody(g);
    dGeomGetAABB(g, e.box);
  }
  e.geom = g;
  e.category = dGeomGetCategoryBits(g);
  e.collide = dGeomGetCollideBits(g);
  return Read::Take;
}

// False for a box with a NaN along the sweep's axis (and for an inverted one, which the library never makes): the
// sweep orders boxes along that axis, and the tests across it are the library's own, for which a NaN is apart from
// none.
bool isOrdered(const dReal* box, int axis) { return box[2 * axis] <= box[2 * axis + 1]; }

inline bool apartAlong(const Entry& a, const Entry& b, int axis) {
  return a.box[2 * axis] > b.box[2 * axis + 1] || a.box[2 * axis + 1] < b.box[2 * axis];
}

// The library's tests before the callback for two boxes that overlap along the sweep's axis: boxes not apart along
// the other two (boxes that touch overlap; a box with a NaN is apart from none), not on one body, category and
// collide bits.
template <int AXIS>
inline bool mayTouchAcross(const Entry& a, const Entry& b) {
  if (apartAlong(a, b, (AXIS + 1) % 3) || apartAlong(a, b, (AXIS + 2) % 3)) return false;
  if (a.body && a.body == b.body) return false;
  return (a.category & b.collide) || (b.category & a.collide);
}

inline bool mayTouch(const Entry& a, const Entry& b) { return !apartAlong(a, b, 0) && mayTouchAcross<0>(a, b); }

// Kept from sweep to sweep so that no sweep allocates once the sizes settle; one sweep at a time, on the main
// thread.
struct Scratch {
  std::vector<Entry> entries;  // the geometries that take part, in list order; `count` of them are this sweep's
  size_t count = 0;
  int32_t innerEntry = -1;       // the inner space's entry, -1 when it is absent or not expanded
  int axis = 0;                  // the sweep's: the axis along which the boxes spread widest
  int lastAxis = 0;
  int axisAge = AXIS_REVIEW_SWEEPS;  // sweeps since the axis was chosen
  int axisCount = -1;                // the space's count when it was chosen
  std::vector<int32_t> byX;      // ordered entries by minimum along the axis
  std::vector<int32_t> lastByX;  // the last sweep's byX, along lastAxis
  std::vector<dReal> minX;       // the minimum along the axis of each entry in byX
  std::vector<int32_t> nans;     // entries whose boxes are not ordered: with a NaN
  std::vector<uint64_t> rows;    // up to MOST_ROW_ENTRIES entries: per entry, its later partners as bits
  std::vector<Pair> pairs;       // more entries: the pairs as found
  std::vector<int32_t> starts;   // per entry, where its run of partners starts in `partners`
  std::vector<int32_t> partners; // the later entries of each entry's pairs, entry by entry, each run ascending
  std::vector<Entry> inner;      // the geometries of the inner space that take part, in its order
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

// Reads the space's geometries into the entries, sorting out the unordered ones; false when one is of a class not
// known here. The axis stays from sweep to sweep while the space's count does, for AXIS_REVIEW_SWEEPS sweeps.
bool readSpace(dSpaceID space, dSpaceID inner, Scratch& s) {
  const int n = dSpaceGetNumGeoms(space);
  if (s.entries.size() < size_t(n)) s.entries.resize(size_t(n));
  s.innerEntry = -1;
  Entry* const entries = s.entries.data();
  int32_t count = 0;
  for (int i = 0; i < n; ++i) {
    Entry& e = entries[count];
    const Read read = readEntry(dSpaceGetGeom(space, i), e);
    if (read == Read::Unknown) return false;
    if (read == Read::Skip) continue;
    if (e.geom == dGeomID(inner)) s.innerEntry = count;
    ++count;
  }
  s.count = size_t(count);
  if (++s.axisAge >= AXIS_REVIEW_SWEEPS || s.axisCount != n) {
    s.axis = widestAxis(entries, count);
    s.axisAge = 0;
    s.axisCount = n;
  }
  const int axis = s.axis;
  s.byX.resize(size_t(count));
  s.nans.clear();
  int32_t* byX = s.byX.data();
  for (int32_t e = 0; e < count; ++e) {
    if (isOrdered(entries[e].box, axis))
      *byX++ = e;
    else
      s.nans.push_back(e);
  }
  s.byX.resize(size_t(byX - s.byX.data()));
  return true;
}

// The inner space's geometries that collisions test, in its order; false when it holds a space, more than
// MOST_INNER_GEOMS or a class not known here.
bool readInner(dSpaceID inner, std::vector<Entry>& entries) {
  const int n = dSpaceGetNumGeoms(inner);
  if (n > MOST_INNER_GEOMS) return false;
  entries.resize(size_t(n));
  size_t taken = 0;
  for (int i = 0; i < n; ++i) {
    const Read read = readEntry(dSpaceGetGeom(inner, i), entries[taken]);
    if (read == Read::Unknown || entries[taken].space) return false;
    if (read == Read::Take) ++taken;
  }
  entries.resize(taken);
  return true;
}

// The ordered entries by minimum x, and their minima in that order. The last sweep's order, when it and this one
// hold as many entries and none unordered, is often still sorted and else nearly so: insertion sorts it from its
// first entry out of order in few moves, and past a budget of moves the sort takes over.
void sortByX(Scratch& s) {
  const Entry* entries = s.entries.data();
  const size_t size = s.byX.size();
  const int low = 2 * s.axis;
  s.minX.resize(size);
  dReal* minX = s.minX.data();
  if (s.nans.empty() && s.lastByX.size() == size && s.lastAxis == s.axis) {
    s.byX.swap(s.lastByX);
    int32_t* order = s.byX.data();
    size_t unsorted = 0;
    for (dReal last = -dInfinity; unsorted < size; ++unsorted) {
      const dReal x = entries[order[unsorted]].box[low];
      if (x < last) break;
      minX[unsorted] = last = x;
    }
    if (unsorted == size) return;
    size_t moves = 0;
    const size_t budget = MOVES_PER_ENTRY * size;
    for (size_t i = unsorted; i < size && moves <= budget; ++i) {
      const int32_t e = order[i];
      const dReal x = entries[e].box[low];
      size_t j = i;
      for (; j > 0 && x < minX[j - 1]; --j) {
        order[j] = order[j - 1];
        minX[j] = minX[j - 1];
      }
      order[j] = e;
      minX[j] = x;
      moves += i - j;
    }
    if (moves <= budget) return;
  }
  std::sort(s.byX.begin(), s.byX.end(),
            [entries, low](int32_t a, int32_t b) { return entries[a].box[low] < entries[b].box[low]; });
  for (size_t i = 0; i < size; ++i) minX[i] = entries[s.byX[i]].box[low];
}

// Hands each pair whose boxes may touch to add(earlier entry, later entry), in no particular order.
template <int AXIS, typename Add>
void sweepPairs(const Scratch& s, Add add) {
  const Entry* entries = s.entries.data();
  const int32_t* order = s.byX.data();
  const dReal* minX = s.minX.data();
  const size_t size = s.byX.size();
  for (size_t i = 0; i < size; ++i) {
    const int32_t a = order[i];
    const Entry& ea = entries[a];
    const dReal maxX = ea.box[2 * AXIS + 1];
    // Ordered boxes from the sweep overlap along its axis already.
    for (size_t j = i + 1; j < size && !(minX[j] > maxX); ++j) {
      const int32_t b = order[j];
      if (mayTouchAcross<AXIS>(ea, entries[b])) a < b ? add(a, b) : add(b, a);
    }
  }
  for (const int32_t nan : s.nans)
    for (int32_t other = 0; other < int32_t(s.count); ++other) {
      const bool earlierNan = other <= nan && !isOrdered(entries[other].box, AXIS);
      if (!earlierNan && mayTouch(entries[nan], entries[other])) nan < other ? add(nan, other) : add(other, nan);
    }
}

template <typename Add>
void findPairs(const Scratch& s, Add add) {
  if (s.axis == 0)
    sweepPairs<0>(s, add);
  else if (s.axis == 1)
    sweepPairs<1>(s, add);
  else
    sweepPairs<2>(s, add);
}

// Hands the pairs to emit(earlier entry, later entry) in the library's order through rows of WORDS bit words per
// entry, a bit for each later partner.
template <size_t WORDS, typename Emit>
void orderByRows(Scratch& s, Emit emit) {
  s.rows.assign(s.count * WORDS, 0);
  uint64_t* rows = s.rows.data();
  findPairs(s, [rows](int32_t low, int32_t high) {
    rows[size_t(low) * WORDS + size_t(high) / ROW_BITS] |= uint64_t(1) << (size_t(high) % ROW_BITS);
  });
  // A later partner lies in the row's word of the entry itself or after it.
  for (size_t low = 0; low < s.count; ++low) {
    const uint64_t* row = rows + low * WORDS;
    for (size_t w = WORDS == 1 ? 0 : low / ROW_BITS; w < WORDS; ++w)
      for (uint64_t bits = row[w]; bits; bits &= bits - 1)
        emit(int32_t(low), int32_t(w * ROW_BITS + size_t(__builtin_ctzll(bits))));
  }
}

// Hands the pairs to emit(earlier entry, later entry) in the library's order: earlier entry, then later entry.
// Up to MOST_ROW_ENTRIES entries, through rows of bits; past that, the pairs are counted into runs by the earlier
// entry and each run is sorted.
template <typename Emit>
void orderPairs(Scratch& s, Emit emit) {
  static_assert(MOST_ROW_ENTRIES == 4 * ROW_BITS, "rows of one to four words");
  if (s.count <= MOST_ROW_ENTRIES) {
    switch ((s.count + ROW_BITS - 1) / ROW_BITS) {
      case 0:
      case 1:
        return orderByRows<1>(s, emit);
      case 2:
        return orderByRows<2>(s, emit);
      case 3:
        return orderByRows<3>(s, emit);
      default:
        return orderByRows<4>(s, emit);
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
  for (size_t low = 0; low < s.count; ++low) {
    int32_t* first = partners + s.starts[low];
    int32_t* last = partners + s.starts[low + 1];
    if (first == last) continue;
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
    for (const int32_t* high = first; high < last; ++high) emit(int32_t(low), *high);
  }
}
}  // namespace

void sweepSpace(dSpaceID space, dSpaceID inner, void* data, dNearCallback* callback, SweptPairCallback* geomCallback) {
  static Scratch s;
  dSpaceClean(space);
  if (!readSpace(space, inner, s)) {
    dSpaceCollide(space, data, callback);
    return;
  }
  if (s.innerEntry >= 0 && !readInner(inner, s.inner)) s.innerEntry = -1;
  sortByX(s);
  const Entry* entries = s.entries.data();
  const int32_t innerEntry = s.innerEntry;
  const std::vector<Entry>& innerEntries = s.inner;
  orderPairs(s, [&](int32_t low, int32_t high) __attribute__((always_inline)) {
    const Entry& a = entries[low];
    const Entry& b = entries[high];
    if (low == innerEntry || high == innerEntry) {
      const Entry& lone = low == innerEntry ? b : a;
      if (!lone.space) {
        for (const Entry& other : innerEntries)
          if (mayTouch(lone, other)) geomCallback(data, lone.geom, lone.body, other.geom, other.body);
        return;
      }
    }
    if (a.space || b.space)
      callback(data, a.geom, b.geom);
    else
      geomCallback(data, a.geom, a.body, b.geom, b.body);
  });
  s.lastByX.clear();
  s.lastAxis = s.axis;
  if (s.nans.empty()) s.lastByX.swap(s.byX);
}
