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
void compact(eRefPtr<A>& ref, const eArray<int>& kept) {
  if (!ref) return;
  eRefPtr<A> out(new A(kept.count()));
  for (int i = 0; i < kept.count(); ++i) (*out)[i] = (*ref)[kept[i]];
  ref = out;
}
}  // namespace

int shadowComplexity(const eGeoSet* geoset) { return geoset->getNumTriangles() + 2 * geoset->vertexCount() + 2; }

void checkShadowComplexity(const eGeoSet* geoset) {
  const int qwc = shadowComplexity(geoset);
  if (qwc > MAX_SHADOW_QWC) shadowsFatal("qwc = %i (max %i), reduce shadow complexity.", qwc, MAX_SHADOW_QWC);
}

void weldGeoSet(eGeoSet* geoset, eModifier* modifier, float tolerance, bool fullCompare) {
  if (modifier && modifier->isKindOf<ePhyTriMesh>() && static_cast<ePhyTriMesh*>(modifier)->chained()) return;
  if (!geoset->indices() || !geoset->positions()) return;
  // Each vertex goes to the lowest-numbered vertex before it that matches it, looked for among those near it in x.
  // Only vertices in reach of a used one are sorted: a mesh cut again and again keeps many that none uses.
  const e3fXArray& positions = *geoset->positions();
  auto reachOf = [tolerance](float x) { return tolerance + (std::fabs(x) + tolerance) * WELD_SEARCH_SLACK; };
  std::vector<std::pair<float, float>> spans;
  {
    std::vector<bool> used(size_t(positions.count()), false);
    for (int e = 0; e < geoset->indexCount(); ++e) {
      const int v = (*geoset->indices())[e];
      if (v >= positions.count() || used[size_t(v)] || !std::isfinite(positions[v].x)) continue;
      used[size_t(v)] = true;
      const float x = positions[v].x, reach = reachOf(x);
      spans.push_back({x - reach, x + reach});
    }
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<float, float>> merged;
  for (const auto& span : spans)
    if (!merged.empty() && span.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, span.second);
    else
      merged.push_back(span);
  auto inReach = [&merged](float x) {
    auto it = std::upper_bound(merged.begin(), merged.end(), x,
                               [](float value, const std::pair<float, float>& span) { return value < span.first; });
    return it != merged.begin() && x <= std::prev(it)->second;
  };
  std::vector<std::pair<float, int>> byX;
  for (int v = 0; v < positions.count(); ++v)
    if (std::isfinite(positions[v].x) && inReach(positions[v].x)) byX.push_back({positions[v].x, v});
  std::sort(byX.begin(), byX.end());
  std::vector<int> targets(size_t(positions.count()), -1);
  auto targetOf = [&](int v) {
    if (v >= positions.count() || !std::isfinite(positions[v].x)) return v;
    if (targets[size_t(v)] >= 0) return targets[size_t(v)];
    const float x = positions[v].x;
    const float reach = reachOf(x);
    int target = v;
    for (auto it = std::lower_bound(byX.begin(), byX.end(), std::pair<float, int>{x - reach, -1});
         it != byX.end() && it->first <= x + reach; ++it)
      if (it->second < target && weldVerticesMatch(geoset, it->second, v, tolerance, fullCompare)) target = it->second;
    targets[size_t(v)] = target;
    return target;
  };
  eRefPtr<eIndexArray> indices(new eIndexArray(geoset->indexCount()));
  for (int e = 0; e < geoset->indexCount(); ++e) (*indices)[e] = uint16_t(targetOf((*geoset->indices())[e]));

  eArray<int> kept;
  eArray<int> map;
  for (int v = 0; v < geoset->vertexCount(); ++v) map.append(-1);
  for (int e = 0; e < indices->count(); ++e) map[(*indices)[e]] = 0;
  for (int v = 0; v < geoset->vertexCount(); ++v)
    if (map[v] == 0) {
      map[v] = kept.count();
      kept.append(v);
    }
  for (int e = 0; e < indices->count(); ++e) (*indices)[e] = uint16_t(map[(*indices)[e]]);
  geoset->setIndexArray(indices.get());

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
  geoset->setNumVertices(kept.count());
  kept.freeStorage();
  map.freeStorage();
}

VolumeTri* buildVolumeData(eGeoSet* geoset, eModifier* modifier, const char* meshName) {
  const int n = geoset->getNumTriangles();
  geoset->destripify();
  if (!geoset->indices()) volumeFatal("Only indexed meshes are supported.");
  weldGeoSet(geoset, modifier, SHADOW_WELD_TOLERANCE, false);
  VolumeTri* tris = new VolumeTri[n > 0 ? n : 1]();
  const eIndexArray& idx = *geoset->indices();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      tris[i].ia[k] = int16_t(idx[3 * i + k]);
      tris[i].na[k] = int16_t(i);
    }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 3; ++k) {
          VolumeTri& s = tris[i];
          VolumeTri& t = tris[j];
          if (s.ia[a] != t.ia[(k + 1) % 3] || t.ia[k] != s.ia[(a + 1) % 3]) continue;
          if (s.na[a] != i || t.na[k] != j) {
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
      if (t.na[k] == i) ++open;
      if (t.na[k] < i) ++shared;
    }
  }
  const int edges = 3 * count;
  const double scale = edges ? 100.0 / edges : 0;
  printf("%i tris, %i total edges.\n", count, edges);
  printf("%i boundary edges (%.1f%%), %i active edges(%.1f%%).\n", open, open * scale, shared, shared * scale);
}
