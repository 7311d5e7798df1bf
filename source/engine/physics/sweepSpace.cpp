#include "engine/physics/sweepSpace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
// Insertion moves per entry before a nearly sorted order is sorted afresh.
constexpr size_t MOVES_PER_ENTRY = 4;

// A geometry as the pair tests read it: its place in the space's list and its box (minimum and maximum x, then
// y, then z).
struct Entry {
  dGeomID geom;
  dBodyID body;
  unsigned long category, collide;
  dReal box[6];
  int32_t index;
};

// Whether the library leaves a geometry out of collisions for a zero size; -1 for a class not known here.
int zeroSized(dGeomID g) {
  switch (dGeomGetClass(g)) {
    case dSphereClass:
      return dGeomSphereGetRadius(g) == 0;
    case dBoxClass: {
      dVector3 l;
      dGeomBoxGetLengths(g, l);
      return l[0] == 0 || l[1] == 0 || l[2] == 0;
    }
    case dCapsuleClass: {
      dReal r, l;
      dGeomCapsuleGetParams(g, &r, &l);
      return r == 0;
    }
    case dCylinderClass: {
      dReal r, l;
      dGeomCylinderGetParams(g, &r, &l);
      return r == 0 || l == 0;
    }
    case dPlaneClass:
    case dRayClass:
    case dTriMeshClass:
    case dGeomTransformClass:
    case dSimpleSpaceClass:
    case dHashSpaceClass:
    case dSweepAndPruneSpaceClass:
    case dQuadTreeSpaceClass:
      return 0;
    default:
      return -1;
  }
}

// False for a box with a NaN (and for an inverted box, which the library never makes).
bool isOrdered(const dReal* box) { return box[0] <= box[1] && box[2] <= box[3] && box[4] <= box[5]; }

// The library's tests before the callback: not on one body, category and collide bits, boxes not apart (boxes
// that touch overlap; a box with a NaN is apart from none).
bool mayTouch(const Entry& a, const Entry& b) {
  if (a.body && a.body == b.body) return false;
  if (!(a.category & b.collide) && !(b.category & a.collide)) return false;
  return !(a.box[0] > b.box[1] || a.box[1] < b.box[0] || a.box[2] > b.box[3] || a.box[3] < b.box[2] ||
           a.box[4] > b.box[5] || a.box[5] < b.box[4]);
}

// Fills the entry of a geometry; false when the library leaves it out (disabled or zero-sized), -1 for a class
// not known here.
int readEntry(dGeomID g, int32_t index, Entry& e) {
  const int zero = zeroSized(g);
  if (zero < 0) return -1;
  if (zero || !dGeomIsEnabled(g)) return 0;
  e = Entry{g, dGeomIsSpace(g) ? nullptr : dGeomGetBody(g), dGeomGetCategoryBits(g), dGeomGetCollideBits(g), {}, index};
  dGeomGetAABB(g, e.box);
  return 1;
}

struct Scratch {
  std::vector<Entry> entries;
  std::vector<int32_t> byX;   // entries in order of minimum x
  std::vector<int32_t> lastByX;
  std::vector<int32_t> nans;  // entries whose boxes are not ordered: with a NaN
  std::vector<uint64_t> pairs;  // lower index in the high half
  std::vector<Entry> inner;     // the geometries of the inner space that take part
};

// The inner space's geometries that collisions test, in its order; false when it holds a space, more than
// MOST_INNER_GEOMS or a class not known here.
bool readInner(dSpaceID inner, std::vector<Entry>& entries) {
  constexpr int MOST_INNER_GEOMS = 64;
  entries.clear();
  const int n = dSpaceGetNumGeoms(inner);
  if (n > MOST_INNER_GEOMS) return false;
  for (int i = 0; i < n; ++i) {
    dGeomID g = dSpaceGetGeom(inner, i);
    Entry e;
    const int read = dGeomIsSpace(g) ? -1 : readEntry(g, i, e);
    if (read < 0) return false;
    if (read) entries.push_back(e);
  }
  return true;
}
}  // namespace

void sweepSpace(dSpaceID space, dSpaceID inner, void* data, dNearCallback* callback) {
  static Scratch s;  // one sweep at a time, on the main thread
  dSpaceClean(space);
  const int n = dSpaceGetNumGeoms(space);
  s.entries.clear();
  s.byX.clear();
  s.nans.clear();
  s.pairs.clear();
  int32_t innerIndex = -1;
  for (int i = 0; i < n; ++i) {
    Entry e;
    const int read = readEntry(dSpaceGetGeom(space, i), i, e);
    if (read < 0) {
      dSpaceCollide(space, data, callback);
      return;
    }
    if (!read) continue;
    if (e.geom == dGeomID(inner)) innerIndex = i;
    (isOrdered(e.box) ? s.byX : s.nans).push_back(int32_t(s.entries.size()));
    s.entries.push_back(e);
  }
  if (innerIndex >= 0 && !readInner(inner, s.inner)) innerIndex = -1;
  const std::vector<Entry>& entries = s.entries;
  // Entries are in list order, so pairs sorted by entry are in the library's order.
  auto addPair = [&](int32_t a, int32_t b) {
    s.pairs.push_back(a < b ? uint64_t(a) << 32 | uint32_t(b) : uint64_t(b) << 32 | uint32_t(a));
  };
  auto byMinX = [&](int32_t a, int32_t b) { return entries[size_t(a)].box[0] < entries[size_t(b)].box[0]; };
  // The last sweep's order, when it and this one hold as many entries and none unordered, is nearly sorted: insertion sorts it in few moves,
  // and past a budget of moves the sort takes over.
  bool sorted = false;
  if (s.nans.empty() && s.lastByX.size() == s.byX.size()) {
    s.byX.swap(s.lastByX);
    size_t moves = 0;
    const size_t budget = MOVES_PER_ENTRY * s.byX.size();
    for (size_t i = 1; i < s.byX.size() && moves <= budget; ++i) {
      const int32_t e = s.byX[i];
      size_t j = i;
      for (; j > 0 && byMinX(e, s.byX[j - 1]); --j) s.byX[j] = s.byX[j - 1];
      s.byX[j] = e;
      moves += i - j;
    }
    sorted = moves <= budget;
  }
  if (!sorted) std::sort(s.byX.begin(), s.byX.end(), byMinX);
  for (size_t i = 0; i < s.byX.size(); ++i) {
    const Entry& a = entries[size_t(s.byX[i])];
    for (size_t j = i + 1; j < s.byX.size() && !(entries[size_t(s.byX[j])].box[0] > a.box[1]); ++j)
      if (mayTouch(a, entries[size_t(s.byX[j])])) addPair(s.byX[i], s.byX[j]);
  }
  for (size_t i = 0; i < s.nans.size(); ++i)
    for (int32_t other = 0; other < int32_t(entries.size()); ++other) {
      const bool earlierNan = !isOrdered(entries[size_t(other)].box) && other <= s.nans[i];
      if (!earlierNan && mayTouch(entries[size_t(s.nans[i])], entries[size_t(other)])) addPair(s.nans[i], other);
    }
  std::sort(s.pairs.begin(), s.pairs.end());
  s.lastByX.clear();
  if (s.nans.empty()) s.lastByX.swap(s.byX);
  for (const uint64_t p : s.pairs) {
    const Entry& a = entries[p >> 32];
    const Entry& b = entries[p & 0xffffffffu];
    const Entry& lone = a.index == innerIndex ? b : a;
    if ((a.index != innerIndex && b.index != innerIndex) || dGeomIsSpace(lone.geom)) {
      callback(data, a.geom, b.geom);
      continue;
    }
    for (const Entry& other : s.inner)
      if (mayTouch(lone, other)) callback(data, lone.geom, other.geom);
  }
}
