/*
 * Turns an indexed triangle set into the edge adjacency a shadow volume needs, after merging
 * vertices that nearly coincide. The weld buckets vertices along one axis, points each index slot
 * at the lowest matching vertex, then drops unused vertices from the set's parallel arrays.
 * Pairing runs on the welded indices, because two triangles count as neighbours when they name the
 * same two vertices in opposite directions. The size check depends on the vertex count the weld
 * leaves behind, so it follows both steps, and the geometry set passed in is modified along the
 * way.
 */
#include "engine/model/ShadowVolumeData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "core/lang/Array.h"
#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "engine/model/Skin.h"

// The comma expression records the location and then raises the error as one statement, so the
// macro can follow an if without braces.
#define volumeFatal(...) (eLogf_SetLocation("buildVolumeData", __LINE__), eLogf_Error(__VA_ARGS__))
#define shadowsFatal(...) (eLogf_SetLocation("shadows", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
constexpr float SKIN_WEIGHT_TOLERANCE = 0.001f;
constexpr float NORMAL_TOLERANCE = 0.001f;
constexpr float COLOUR_TOLERANCE = 0.001f;
constexpr float TEXCOORD_TOLERANCE = 0.0001f;
// The weld's search in x reaches this share further than the tolerance, for the rounding of the bounds.
constexpr float WELD_SEARCH_SLACK = 1e-5f;

bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// Tests run from cheap to costly: position, then skin record, then the other attributes when
// fullCompare is set. Vertices driven by different bones stay apart even at the same point,
// because they would separate once the mesh is posed. All three bone slots are compared whatever
// boneCount says, so differing leftovers in unused slots also prevent a match. An attribute array
// the set lacks is skipped.
bool weldVerticesMatch(const eGeoSet* set, int u, int v, float tolerance, bool fullCompare) {
  const ePoint4& a = (*set->positions())[u];
  const ePoint4& b = (*set->positions())[v];
  if (!near(a.x, b.x, tolerance) || !near(a.y, b.y, tolerance) || !near(a.z, b.z, tolerance)) return false;
  if (const eSkinVertexArray* skin = set->skinVertices()) {
    const ePhyVertex& s = (*skin)[u];
    const ePhyVertex& t = (*skin)[v];
    if (s.boneCount != t.boneCount) return false;
    for (int k = 0; k < 3; ++k)
      if (s.bones[k] != t.bones[k] || !near(s.weights[k], t.weights[k], SKIN_WEIGHT_TOLERANCE)) return false;
  }
  if (!fullCompare) return true;
  if (const e3fXArray* n = set->normals()) {
    const ePoint4& p = (*n)[u];
    const ePoint4& q = (*n)[v];
    if (!near(p.x, q.x, NORMAL_TOLERANCE) || !near(p.y, q.y, NORMAL_TOLERANCE) || !near(p.z, q.z, NORMAL_TOLERANCE))
      return false;
  }
  if (const eColourArray* c = set->colours()) {
    const ePoint4& p = (*c)[u];
    const ePoint4& q = (*c)[v];
    if (!near(p.x, q.x, COLOUR_TOLERANCE) || !near(p.y, q.y, COLOUR_TOLERANCE) ||
        !near(p.z, q.z, COLOUR_TOLERANCE) || !near(p.w, q.w, COLOUR_TOLERANCE))
      return false;
  }
  for (int i = 0; i < set->texCoordSetCount(); ++i)
    if (const eTexCoordArray* t = set->texCoords(i)) {
      const ePoint2& p = (*t)[u];
      const ePoint2& q = (*t)[v];
      if (!near(p.x, q.x, TEXCOORD_TOLERANCE) || !near(p.y, q.y, TEXCOORD_TOLERANCE)) return false;
    }
  return true;
}

// A new array of the kept entries, in order.
template <class A>
void compact(eRefPtr<A>& ref, const std::vector<int>& kept) {
  // A missing array stays missing. An existing one is replaced by a new array rather than edited,
  // so another holder of the old array keeps its contents.
  if (!ref) return;
  eRefPtr<A> out(new A(int(kept.size())));
  for (size_t i = 0; i < kept.size(); ++i) (*out)[int(i)] = (*ref)[kept[i]];
  ref = out;
}

float axisOf(const ePoint4& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

// The weld's candidates along one axis in buckets of equal width, each bucket's vertices in increasing order, with
// their position so that most candidates are turned down without reading the vertex arrays.
class WeldBuckets {
 public:
  struct Entry {
    float key, a, b;
    int vertex;
  };
  // Must come first, followed by count() for each candidate and then place() with the same
  // candidates in increasing order; begin() and end() give meaningful ranges after that.
  void reset(int axis, float lo, float hi, int buckets) {
    m_axis = axis;
    m_lo = lo;
    m_buckets = buckets < 1 ? 1 : buckets;
    const double width = double(hi) - double(lo);
    // A zero or non-finite width yields scale 0, which sends every key to bucket 0, so the search
    // degrades to a linear scan instead of dividing by zero.
    m_inverseWidth = width > 0 && std::isfinite(width) ? m_buckets / width : 0;
    m_start.assign(size_t(m_buckets) + 1, 0);
    m_entries.clear();
  }
  // Keys outside the range are clamped to the end buckets. With lo 0, hi 10 and 5 buckets the
  // scale is 0.5: key 7 gives 3.5 and lands in bucket 3, while key 10 gives 5 and is pulled back
  // to bucket 4. A NaN fails b > 0 and goes to bucket 0.
  int bucketOf(float key) const {
    const double b = (double(key) - double(m_lo)) * m_inverseWidth;
    return b > 0 ? (b < m_buckets ? int(b) : m_buckets - 1) : 0;
  }
  // Counting sort: count every vertex's bucket first, then place them.
  void count(float key) { ++m_start[size_t(bucketOf(key)) + 1]; }
  void place(const e3fXArray& positions, const std::vector<int>& vertices) {
    // Counts sit one slot to the right, so a running sum turns them into start offsets: counts 2,
    // 0, 3 become 0, 2, 2, 5. Bucket 1 then starts and ends at 2, which is how an empty bucket
    // looks.
    for (int b = 0; b < m_buckets; ++b) m_start[size_t(b) + 1] += m_start[size_t(b)];
    m_entries.resize(vertices.size());
    // Insertion advances a copy of the offsets, since m_start must keep the bucket borders for
    // begin() and end().
    std::vector<int> next(m_start.begin(), m_start.end() - 1);
    for (int v : vertices) {
      const ePoint4& p = positions[v];
      m_entries[size_t(next[size_t(bucketOf(axisOf(p, m_axis)))]++)] = {
          axisOf(p, m_axis), axisOf(p, (m_axis + 1) % 3), axisOf(p, (m_axis + 2) % 3), v};
    }
  }
  const Entry* begin(int bucket) const { return m_entries.data() + m_start[size_t(bucket)]; }
  const Entry* end(int bucket) const { return m_entries.data() + m_start[size_t(bucket) + 1]; }

 private:
  int m_axis = 0;
  float m_lo = 0;
  int m_buckets = 1;
  double m_inverseWidth = 0;
  std::vector<int> m_start;
  std::vector<Entry> m_entries;
};
}  // namespace

// A closed cube with 12 triangles and 8 vertices costs 12 + 16 + 2 = 30. A cost equal to the limit
// still passes the check below.
int shadowComplexity(const eGeoSet* geoset) { return geoset->getNumTriangles() + 2 * geoset->vertexCount() + 2; }

void checkShadowComplexity(const eGeoSet* geoset) {
  const int qwc = shadowComplexity(geoset);
  if (qwc > MAX_SHADOW_QWC) shadowsFatal("qwc = %i (max %i), reduce shadow complexity.", qwc, MAX_SHADOW_QWC);
}

// Works in four steps: find the vertices in use, bucket the candidates, redirect the index slots,
// and compact the arrays. A set whose skin has a chained modifier is left as it is, as is one
// without indices or positions.
void weldGeoSet(eGeoSet* geoset, eModifier* modifier, float tolerance, bool fullCompare) {
  if (modifier && modifier->isKindOf<ePhyTriMesh>() && static_cast<ePhyTriMesh*>(modifier)->chained()) return;
  if (!geoset->indices() || !geoset->positions()) return;
  // Each vertex goes to the lowest-numbered vertex before it that matches it, looked for among those near it along
  // the axis on which the used vertices spread furthest. A position with a non-finite coordinate matches nothing.
  // Only vertices within the used ones' reach along that axis are candidates: a cut mesh keeps many that none uses.
  const e3fXArray& positions = *geoset->positions();
  const int count = positions.count();
  auto finite = [](const ePoint4& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
  // The slack grows with the coordinate because float rounding does: at x = 1000 with tolerance 1
  // the reach is 1 + 1001 * 0.00001 = 1.01001. It widens the search alone; the match itself still
  // uses the plain tolerance.
  auto reachOf = [tolerance](float x) { return tolerance + (std::fabs(x) + tolerance) * WELD_SEARCH_SLACK; };
  const eIndexArray& source = *geoset->indices();
  const int slots = geoset->indexCount();
  // -1: not asked for yet; -2: used, its target not found yet.
  std::vector<int> targets(size_t(count), -1);
  ePoint4 low{0, 0, 0, 0}, high{0, 0, 0, 0};
  int used = 0;
  for (int e = 0; e < slots; ++e) {
    const int v = source[e];
    // Slots that repeat a vertex are skipped, so used counts distinct vertices. An index beyond
    // the positions is passed over here and later returned unchanged by targetOf.
    if (v >= count || targets[size_t(v)] != -1) continue;
    const ePoint4& p = positions[v];
    if (!finite(p)) {
      targets[size_t(v)] = v;
      continue;
    }
    targets[size_t(v)] = -2;
    // The first used vertex seeds both corners; starting from the zero point would stretch the box
    // to the origin for a mesh that lies far from it.
    if (used++ == 0) low = high = p;
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 0};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 0};
  }
  int axis = 0;
  double widest = double(high.x) - double(low.x);
  if (double(high.y) - double(low.y) > widest) axis = 1, widest = double(high.y) - double(low.y);
  if (double(high.z) - double(low.z) > widest) axis = 2;
  const float lo = axisOf(low, axis) - reachOf(axisOf(low, axis));
  const float hi = axisOf(high, axis) + reachOf(axisOf(high, axis));
  WeldBuckets buckets;
  // One bucket per used vertex keeps buckets to about one used vertex each when they are spread
  // evenly along the axis.
  buckets.reset(axis, lo, hi, used);
  std::vector<int> candidates;
  if (used > 0)
    for (int v = 0; v < count; ++v) {
      const ePoint4& p = positions[v];
      const float key = axisOf(p, axis);
      if (key >= lo && key <= hi && finite(p)) {
        candidates.push_back(v);
        buckets.count(key);
      }
    }
  buckets.place(positions, candidates);
  // Finds a vertex's target once and remembers it, so later slots naming the same vertex cost a
  // lookup. Comparison is against the vertex's own position and matches are not chained: with
  // tolerance 1 and x = 0, 0.8, 1.6, vertex 1 goes to 0 but vertex 2 goes to 1, and both 0 and 1
  // survive.
  auto targetOf = [&](int v) {
    if (v >= count || targets[size_t(v)] >= 0) return v >= count ? v : targets[size_t(v)];
    const ePoint4& p = positions[v];
    const float key = axisOf(p, axis), a = axisOf(p, (axis + 1) % 3), b = axisOf(p, (axis + 2) % 3);
    const float reach = reachOf(key);
    int target = v;
    // A match may lie across a bucket border, so each bucket touched by key plus or minus reach is
    // visited. As target drops, the vertex < target test cuts later buckets short at the best
    // match so far.
    for (int bucket = buckets.bucketOf(key - reach), last = buckets.bucketOf(key + reach); bucket <= last; ++bucket)
      // Within a bucket the vertices rise: the first that matches is its lowest.
      for (const WeldBuckets::Entry* it = buckets.begin(bucket), *end = buckets.end(bucket);
           it != end && it->vertex < target; ++it)
        if (near(it->key, key, tolerance) && near(it->a, a, tolerance) && near(it->b, b, tolerance) &&
            weldVerticesMatch(geoset, it->vertex, v, tolerance, fullCompare)) {
          target = it->vertex;
          break;
        }
    targets[size_t(v)] = target;
    return target;
  };
  eRefPtr<eIndexArray> indices(new eIndexArray(slots));
  for (int e = 0; e < slots; ++e) (*indices)[e] = uint16_t(targetOf(source[e]));

  std::vector<int> kept;
  // First marks the vertices still named by a slot, then numbers them in ascending order. If 0, 3
  // and 5 remain, they become 0, 1 and 2, and kept holds 0, 3, 5 for copying the arrays.
  std::vector<int> map(size_t(geoset->vertexCount()), -1);
  for (int e = 0; e < slots; ++e) map[(*indices)[e]] = 0;
  kept.reserve(size_t(used));
  for (int v = 0; v < geoset->vertexCount(); ++v)
    if (map[size_t(v)] == 0) {
      map[size_t(v)] = int(kept.size());
      kept.push_back(v);
    }
  for (int e = 0; e < slots; ++e) (*indices)[e] = uint16_t(map[(*indices)[e]]);
  // The old index array is read for the last time while targets are resolved, so it can be
  // replaced here.
  geoset->setIndexArray(indices.get());

  // Skin records and source arrays run parallel to the positions and must shrink by the same list,
  // or weights would move to other vertices.
  if (geoset->skinVertices() && geoset->skinSourcePositions()) {
    eRefPtr<eSkinVertexArray> skin(geoset->skinVertices());
    compact(skin, kept);
    geoset->setSkinVertices(skin.get());
    eRefPtr<e3fXArray> sp(geoset->skinSourcePositions());
    eRefPtr<e3fXArray> sn(geoset->skinSourceNormals());
    compact(sp, kept);
    compact(sn, kept);
    geoset->setSkinSources(sp.get(), sn.get());
  }
  compact(geoset->positionsRef(), kept);
  compact(geoset->normalsRef(), kept);
  if (geoset->colours()) {
    eRefPtr<eColourArray> c(geoset->colours());
    compact(c, kept);
    geoset->setColorArray(c.get());
  }
  for (int i = 0; i < geoset->texCoordSetCount(); ++i)
    if (geoset->texCoords(i)) {
      eRefPtr<eTexCoordArray> t(geoset->texCoords(i));
      compact(t, kept);
      geoset->setTexCoordArray(i, t.get());
    }
  // shadowComplexity reads this count, so the limit applies to the vertices left after welding.
  geoset->setNumVertices(int(kept.size()));
}

// Compares each pair of triangles once, with nine edge combinations per pair, so the time grows
// with the square of the triangle count.
VolumeTri* buildVolumeData(eGeoSet* geoset, eModifier* modifier, const char* meshName) {
  const int n = geoset->getNumTriangles();
  geoset->destripify();
  if (!geoset->indices()) volumeFatal("Only indexed meshes are supported.");
  weldGeoSet(geoset, modifier, SHADOW_WELD_TOLERANCE, false);
  // The trailing parentheses zero every field, r included, and the minimum of one element gives
  // even an empty mesh an array to delete.
  VolumeTri* tris = new VolumeTri[n > 0 ? n : 1]();
  const eIndexArray& idx = *geoset->indices();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      tris[i].ia[k] = int16_t(idx[3 * i + k]);
      // An edge starts out naming its own triangle, which means open; pairing overwrites that.
      tris[i].na[k] = int16_t(i);
    }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 3; ++k) {
          VolumeTri& s = tris[i];
          VolumeTri& t = tris[j];
          // Edge a runs from ia[a] to ia[a + 1], and a neighbour must run it backwards. Triangles
          // (0,1,2) and (2,1,3) share 1 to 2 as edge 1 of the first and edge 0 of the second, so
          // na[1] of the first and na[0] of the second are set. Triangles that run an edge the
          // same way do not pair.
          if (s.ia[a] != t.ia[(k + 1) % 3] || t.ia[k] != s.ia[(a + 1) % 3]) continue;
          // Either side already naming another triangle means a third face on this edge, which the
          // single neighbour slot cannot hold.
          if (s.na[a] != i || t.na[k] != j) {
            // The vertex numbers are copied because s refers into tris, which is freed before the
            // message is formatted; the points belong to the set and outlive it.
            const int ev1 = s.ia[a];
            const int ev2 = s.ia[(a + 1) % 3];
            const ePoint4& p1 = (*geoset->positions())[ev1];
            const ePoint4& p2 = (*geoset->positions())[ev2];
            delete[] tris;
            volumeFatal(
                "buildVolumeData: Too many faces connected to single edge. Please run STLCheck.\n"
                "mesh: '%s', ev1=%i, pt1=(%.1f,%.1f,%.1f), ev2=%i, pt2=(%.1f,%.1f,%.1f)\n\n\n"
                "Co najmniej trzy trojkaty stykaja sie w jednej krawedzi: zwykle podwojna sciana albo trojkat "
                "wyrastajacy z krawedzi miedzy dwoma innymi. Pozycje moga byc lokalne albo swiatowe. Aby usunac "
                "blad, uruchom STLCheck i popraw podwojne sciany, a jesli to nie pomoze, znajdz te trzy trojkaty, "
                "usun jeden z nich i zespawaj wszystkie wierzcholki.",
                meshName, ev1, double(p1.x), double(p1.y), double(p1.z), ev2, double(p2.x), double(p2.y),
                double(p2.z));
          }
          s.na[a] = int16_t(j);
          t.na[k] = int16_t(i);
        }
  return tris;
}

// The array is freed before the check that reports the excess. A mesh over the limit as supplied
// can still pass if welding removes enough vertices.
VolumeTri* buildCheckedVolumeData(eGeoSet* geoset, eModifier* modifier, const char* meshName) {
  // Beyond 16 bits the triangle numbers would wrap while pairing; such a mesh is over the limit anyway.
  if (geoset->getNumTriangles() > INT16_MAX) checkShadowComplexity(geoset);
  VolumeTri* tris = buildVolumeData(geoset, modifier, meshName);
  if (shadowComplexity(geoset) > MAX_SHADOW_QWC) delete[] tris;
  checkShadowComplexity(geoset);
  return tris;
}

void printVolumeData(const VolumeTri* tris, int count, bool perTriangle) {
  int open = 0;
  int shared = 0;
  for (int i = 0; i < count; ++i) {
    const VolumeTri& t = tris[i];
    if (perTriangle)
      printf("%3i: ia[%3i,%3i,%3i], na[%3i,%3i,%3i] r: %i\n", i, t.ia[0], t.ia[1], t.ia[2], t.na[0], t.na[1],
             t.na[2], t.r);
    for (int k = 0; k < 3; ++k) {
      // An open edge names its own triangle. A shared edge is seen from both sides but counted
      // from the higher-numbered one, so two triangles with one common edge print 6 total, 4
      // boundary (66.7%) and 1 active (16.7%).
      if (t.na[k] == i) ++open;
      if (t.na[k] < i) ++shared;
    }
  }
  const int edges = 3 * count;
  const double scale = edges ? 100.0 / edges : 0;
  printf("%i tris, %i total edges.\n", count, edges);
  printf("%i boundary edges (%.1f%%), %i active edges(%.1f%%).\n", open, open * scale, shared, shared * scale);
}
