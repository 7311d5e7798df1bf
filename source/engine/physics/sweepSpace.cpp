#include "engine/physics/sweepSpace.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
// Insertion moves per entry before a nearly sorted order is sorted afresh.
constexpr size_t MOVES_PER_ENTRY = 4;
// Partners of one geometry up to this many are ordered by insertion, more by std::sort.
constexpr size_t MOST_INSERTED_PARTNERS = 16;
// An inner space with more geometries than this goes to the library's own collision.
constexpr int MOST_INNER_GEOMS = 64;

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

// Whether the library leaves a geometry out of collisions for a zero size; Unknown for a class not known here.
Read readSize(dGeomID g, int geomClass, bool& space) {
  space = false;
  switch (geomClass) {
    case dSphereClass:
      return dGeomSphereGetRadius(g) == 0 ? Read::Skip : Read::Take;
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

// Fills the entry of a geometry that the library's collision does not leave out (disabled or zero-sized).
Read readEntry(dGeomID g, Entry& e) {
  const Read read = readSize(g, dGeomGetClass(g), e.space);
  if (read != Read::Take) return read;
  if (!dGeomIsEnabled(g)) return Read::Skip;
  e.geom = g;
  e.body = e.space ? nullptr : dGeomGetBody(g);
  e.category = dGeomGetCategoryBits(g);
  e.collide = dGeomGetCollideBits(g);
  dGeomGetAABB(g, e.box);
  return Read::Take;
}

// False for a box with a NaN (and for an inverted box, which the library never makes).
bool isOrdered(const dReal* box) { return box[0] <= box[1] && box[2] <= box[3] && box[4] <= box[5]; }

// The library's tests before the callback: boxes not apart (boxes that touch overlap; a box with a NaN is apart
// from none), not on one body, category and collide bits.
inline bool mayTouch(const Entry& a, const Entry& b) {
  if (a.box[0] > b.box[1] || a.box[1] < b.box[0] || a.box[2] > b.box[3] || a.box[3] < b.box[2] ||
      a.box[4] > b.box[5] || a.box[5] < b.box[4])
    return false;
  if (a.body && a.body == b.body) return false;
  return (a.category & b.collide) || (b.category & a.collide);
}

// Kept from sweep to sweep so that no sweep allocates once the sizes settle; one sweep at a time, on the main
// thread.
struct Scratch {
  std::vector<Entry> entries;  // the geometries that take part, in list order; `count` of them are this sweep's
  size_t count = 0;
  std::vector<int32_t> byX;      // ordered entries by minimum x
  std::vector<int32_t> lastByX;  // the last sweep's byX
  std::vector<int32_t> nans;     // entries whose boxes are not ordered: with a NaN
  std::vector<Pair> pairs;
  std::vector<int32_t> starts;    // per entry, where its run of partners starts in `partners`
  std::vector<int32_t> partners;  // the later entries of each entry's pairs, entry by entry, each run ascending
  std::vector<Entry> inner;       // the geometries of the inner space that take part, in its order
};

// Reads the space's geometries into the entries; false when one is of a class not known here.
bool readSpace(dSpaceID space, Scratch& s) {
  const size_t n = size_t(dSpaceGetNumGeoms(space));
  if (s.entries.size() < n) s.entries.resize(n);
  s.count = 0;
  for (size_t i = 0; i < n; ++i) {
    const Read read = readEntry(dSpaceGetGeom(space, int(i)), s.entries[s.count]);
    if (read == Read::Unknown) return false;
    if (read == Read::Take) ++s.count;
  }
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

// The ordered entries by minimum x. The last sweep's order, when it and this one hold as many entries and none
// unordered, is nearly sorted: insertion sorts it in few moves, and past a budget of moves the sort takes over.
void sortByX(Scratch& s) {
  const Entry* entries = s.entries.data();
  auto byMinX = [entries](int32_t a, int32_t b) { return entries[a].box[0] < entries[b].box[0]; };
  if (s.nans.empty() && s.lastByX.size() == s.byX.size()) {
    s.byX.swap(s.lastByX);
    int32_t* order = s.byX.data();
    const size_t size = s.byX.size();
    size_t moves = 0;
    const size_t budget = MOVES_PER_ENTRY * size;
    for (size_t i = 1; i < size && moves <= budget; ++i) {
      const int32_t e = order[i];
      const dReal x = entries[e].box[0];
      size_t j = i;
      for (; j > 0 && x < entries[order[j - 1]].box[0]; --j) order[j] = order[j - 1];
      order[j] = e;
      moves += i - j;
    }
    if (moves <= budget) return;
  }
  std::sort(s.byX.begin(), s.byX.end(), byMinX);
}

// The pairs whose boxes may touch, in no particular order.
void findPairs(Scratch& s) {
  const Entry* entries = s.entries.data();
  auto addPair = [&s](int32_t a, int32_t b) { s.pairs.push_back(a < b ? Pair{a, b} : Pair{b, a}); };
  const int32_t* order = s.byX.data();
  const size_t size = s.byX.size();
  for (size_t i = 0; i < size; ++i) {
    const Entry& a = entries[order[i]];
    const dReal maxX = a.box[1];
    for (size_t j = i + 1; j < size && !(entries[order[j]].box[0] > maxX); ++j)
      if (mayTouch(a, entries[order[j]])) addPair(order[i], order[j]);
  }
  for (const int32_t nan : s.nans)
    for (int32_t other = 0; other < int32_t(s.count); ++other) {
      const bool earlierNan = other <= nan && !isOrdered(entries[other].box);
      if (!earlierNan && mayTouch(entries[nan], entries[other])) addPair(nan, other);
    }
}

// The pairs in the library's order, earlier entry first, then later entry: counted into runs by the earlier
// entry, each run sorted.
void orderPairs(Scratch& s) {
  // Counts, then the runs' ends, which placing the pairs from the back moves to the runs' starts.
  s.starts.assign(s.count, 0);
  for (const Pair& p : s.pairs) ++s.starts[size_t(p.low)];
  int32_t end = 0;
  for (int32_t& e : s.starts) e = end += e;
  s.partners.resize(s.pairs.size());
  for (auto p = s.pairs.rbegin(); p != s.pairs.rend(); ++p) s.partners[size_t(--s.starts[size_t(p->low)])] = p->high;
  int32_t* partners = s.partners.data();
  for (size_t e = 0; e < s.count; ++e) {
    int32_t* first = partners + s.starts[e];
    int32_t* last = partners + (e + 1 < s.count ? s.starts[e + 1] : int32_t(s.partners.size()));
    if (size_t(last - first) > MOST_INSERTED_PARTNERS) {
      std::sort(first, last);
      continue;
    }
    for (int32_t* i = first + 1; i < last; ++i) {
      const int32_t v = *i;
      int32_t* j = i;
      for (; j > first && v < j[-1]; --j) *j = j[-1];
      *j = v;
    }
  }
}
}  // namespace

void sweepSpace(dSpaceID space, dSpaceID inner, void* data, dNearCallback* callback) {
  static Scratch s;
  dSpaceClean(space);
  if (!readSpace(space, s)) {
    dSpaceCollide(space, data, callback);
    return;
  }
  const Entry* entries = s.entries.data();
  s.byX.clear();
  s.nans.clear();
  int32_t innerEntry = -1;
  for (size_t e = 0; e < s.count; ++e) {
    if (entries[e].geom == dGeomID(inner)) innerEntry = int32_t(e);
    (isOrdered(entries[e].box) ? s.byX : s.nans).push_back(int32_t(e));
  }
  if (innerEntry >= 0 && !readInner(inner, s.inner)) innerEntry = -1;
  sortByX(s);
  s.pairs.clear();
  findPairs(s);
  s.lastByX.clear();
  if (s.nans.empty()) s.lastByX.swap(s.byX);
  orderPairs(s);
  const int32_t* partners = s.partners.data();
  for (size_t low = 0, p = 0; low < s.count; ++low) {
    const Entry& a = entries[low];
    const size_t end = low + 1 < s.count ? size_t(s.starts[low + 1]) : s.partners.size();
    for (; p < end; ++p) {
      const Entry& b = entries[partners[p]];
      const bool withInner = int32_t(low) == innerEntry || partners[p] == innerEntry;
      const Entry& lone = int32_t(low) == innerEntry ? b : a;
      if (!withInner || lone.space) {
        callback(data, a.geom, b.geom);
        continue;
      }
      for (const Entry& other : s.inner)
        if (mayTouch(lone, other)) callback(data, lone.geom, other.geom);
    }
  }
}
