#include "engine/vis/VisMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/model/ShadowVolumeData.h"
#include "engine/physics/Tracer.h"

namespace {
// A vertex lies on an edge when it keeps this far from both ends and its detour is shorter than the slack.
constexpr float TJUNCTION_END_DISTANCE = 0.1f;
constexpr float TJUNCTION_SLACK = 1.0f;
// The search for such a vertex looks this much further along its axis than the ellipse round the edge reaches.
constexpr float TJUNCTION_SEARCH_MARGIN = 1.0f;
// Two faces are coplanar when their unit normals agree this closely on each axis.
constexpr float HIDDEN_NORMAL_TOLERANCE = 0.01f;

ePoint3 at(const e3fXArray& p, int i) { return {p[i].x, p[i].y, p[i].z}; }

// The set's index list, made private when another holder shares it.
eIndexArray* ownIndices(eGeoSet* set) {
  eIndexArray* indices = set->indices();
  if (indices->refCount() > 1) {
    eRefPtr<eIndexArray> copy(new eIndexArray(indices->count()));
    for (int i = 0; i < indices->count(); ++i) (*copy)[i] = (*indices)[i];
    set->setIndexArray(copy.get());
  }
  return set->indices();
}

void checkVertexCount(eGeoSet* set, const char* meshName) {
  if (set->vertexCount() > E_MAX_VIS_ELEMENTS)
    eFatal("eVisMesh::build(): mesh '%s'\nToo many vertices (%i).\nThe limit is E_MAX_VIS_ELEMENTS=%i.", meshName,
           set->vertexCount(), E_MAX_VIS_ELEMENTS);
}

bool liesOnEdge(const ePoint3& a, const ePoint3& b, const ePoint3& p) {
  const float ap = a.distance(p), pb = p.distance(b), ab = a.distance(b);
  return ap > TJUNCTION_END_DISTANCE && pb > TJUNCTION_END_DISTANCE && ab > TJUNCTION_END_DISTANCE &&
         std::fabs(ab - (ap + pb)) < TJUNCTION_SLACK;
}

void addUnique(uint16_t* list, uint16_t& count, int capacity, uint16_t value, const char* fault, const char* meshName) {
  for (int i = 0; i < count; ++i)
    if (list[i] == value) return;
  if (count == capacity) eFatal(fault, meshName, capacity);
  list[count++] = value;
}
}  // namespace

const char* visEdgeKindName(int32_t kind) {
  switch (kind) {
    case OPEN: return "OPEN";
    case HIDDEN: return "HIDDEN";
    case CORNER: return "CORNER";
    case DUMMY: return "DUMMY";
    case MULTI: return "MULTI";
    default: return "UNSET";
  }
}

ePoint4 trianglePlane(const ePoint3& p0, const ePoint3& p1, const ePoint3& p2) {
  ePoint3 n = (p1 - p0).cross(p2 - p0).normalized();
  return makePlane(n, p0);
}

void dropDegenerateTriangles(eGeoSet* set) {
  eIndexArray& idx = *ownIndices(set);
  const e3fXArray& p = *set->positions();
  int32_t n = idx.count();
  ePoint4 plane;
  for (int32_t t = 0; t + 2 < n;) {
    if (planeFromThreePoints(plane, at(p, idx[t]), at(p, idx[t + 1]), at(p, idx[t + 2]))) {
      t += 3;
      continue;
    }
    for (int k = 0; k < 3; ++k) idx[t + k] = idx[n - 3 + k];
    n -= 3;
  }
  set->setNumTriangles(n / 3);
}

namespace {
// The vertices sorted along the axis on which the mesh is longest, each with its position, to look only at those
// near an edge.
class AxisOrder {
 public:
  explicit AxisOrder(const e3fXArray& p) {
    eBox3 box = eBox3::empty();
    for (int v = 0; v < p.count(); ++v) box.addPoint(at(p, v));
    const ePoint3 size = box.isEmpty() ? ePoint3{0, 0, 0} : box.max - box.min;
    m_axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    m_points.reserve(size_t(p.count()));
    m_sorted.reserve(size_t(p.count()));
    for (int v = 0; v < p.count(); ++v) {
      const ePoint3 q = at(p, v);
      m_points.push_back(q);
      m_sorted.push_back({coordinate(q, m_axis), coordinate(q, m_axis + 1), coordinate(q, m_axis + 2), v});
    }
    std::sort(m_sorted.begin(), m_sorted.end(), [](const Entry& a, const Entry& b) {
      return a.key < b.key || (a.key == b.key && a.vertex < b.vertex);
    });
    // Buckets of equal width along the axis, each holding the first entry at or past its start.
    if (!m_sorted.empty() && std::isfinite(m_sorted.front().key) && std::isfinite(m_sorted.back().key) &&
        m_sorted.back().key > m_sorted.front().key) {
      m_origin = m_sorted.front().key;
      const size_t buckets = m_sorted.size();
      m_inverseWidth = float(buckets) / (m_sorted.back().key - m_origin);
      m_bucketStart.resize(buckets + 1);
      size_t e = 0;
      for (size_t b = 0; b <= buckets; ++b) {
        while (e < m_sorted.size() && bucketOf(m_sorted[e].key) < b) ++e;
        m_bucketStart[b] = uint32_t(e);
      }
    }
  }
  // The vertex with the lowest index among those inside the box that pass the test; -1 when none does.
  template <typename Test>
  int lowest(const eBox3& box, Test test) const {
    int found = -1;
    const float lo = coordinate(box.min, m_axis), hi = coordinate(box.max, m_axis);
    const float loA = coordinate(box.min, m_axis + 1), hiA = coordinate(box.max, m_axis + 1);
    const float loB = coordinate(box.min, m_axis + 2), hiB = coordinate(box.max, m_axis + 2);
    auto it = m_sorted.begin();
    if (m_bucketStart.empty() || !(lo >= m_origin))
      it = std::lower_bound(m_sorted.begin(), m_sorted.end(), lo, [](const Entry& e, float key) { return e.key < key; });
    else
      for (it += m_bucketStart[std::min(bucketOf(lo), m_bucketStart.size() - 1)]; it != m_sorted.end() && it->key < lo;)
        ++it;
    for (; it != m_sorted.end() && it->key <= hi; ++it) {
      if (it->a < loA || it->a > hiA || it->b < loB || it->b > hiB) continue;
      if ((found < 0 || it->vertex < found) && test(it->vertex, m_points[size_t(it->vertex)])) found = it->vertex;
    }
    return found;
  }

 private:
  // A vertex's coordinate along the sorting axis, then along the two others.
  struct Entry {
    float key, a, b;
    int vertex;
  };
  static float coordinate(const ePoint3& p, int axis) {
    axis %= 3;
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
  }

  // The bucket of a key not below the origin; the last bucket holds the largest key, those past it count as there.
  size_t bucketOf(float key) const {
    const float b = (key - m_origin) * m_inverseWidth;
    return b < float(m_sorted.size()) ? size_t(b) : m_sorted.size();
  }

  int m_axis = 0;
  float m_origin = 0, m_inverseWidth = 0;
  std::vector<uint32_t> m_bucketStart;
  std::vector<ePoint3> m_points;
  std::vector<Entry> m_sorted;
};

// The box round the points whose distances to both ends add up to less than the edge's length plus the slack: an
// ellipsoid round the edge, reaching along each axis at most its major half-axis times the edge's share of that axis
// plus its minor half-axis, widened by the search margin.
eBox3 onEdgeBox(const ePoint3& A, const ePoint3& B) {
  const float length = A.distance(B);
  const float major = (length + TJUNCTION_SLACK) / 2;
  const float minor = std::sqrt(std::max(0.0f, major * major - length * length / 4));
  const float scale = major / std::max(length, TJUNCTION_END_DISTANCE);
  const ePoint3 middle = (A + B) * 0.5f;
  const ePoint3 d = B - A;
  const ePoint3 reach{scale * std::fabs(d.x) + minor + TJUNCTION_SEARCH_MARGIN,
                      scale * std::fabs(d.y) + minor + TJUNCTION_SEARCH_MARGIN,
                      scale * std::fabs(d.z) + minor + TJUNCTION_SEARCH_MARGIN};
  return eBox3{middle - reach, middle + reach};
}
}  // namespace

void splitTJunctions(eGeoSet* set) {
  static constexpr int EDGE_CORNERS[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  // A vertex added by a split lies on a vertex that comes before it, which every later search finds first, so the
  // search looks at the vertices the mesh came with.
  const AxisOrder order(*set->positions());
  // The search depends on the edge's two ends alone, either way round: its answer is kept by the smaller end, the
  // last answer kept for each vertex chaining to the one before.
  struct Answer {
    int32_t other;
    int32_t found;
    int32_t previous;
  };
  std::vector<Answer> answers;
  std::vector<int32_t> lastAnswer(size_t(set->vertexCount()), -1);
  auto search = [&](int a, int b, const ePoint3& A, const ePoint3& B) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (size_t(lo) >= lastAnswer.size()) lastAnswer.resize(size_t(lo) + 1, -1);
    for (int32_t i = lastAnswer[size_t(lo)]; i >= 0; i = answers[size_t(i)].previous)
      if (answers[size_t(i)].other == hi) return int(answers[size_t(i)].found);
    const int found =
        order.lowest(onEdgeBox(A, B), [&](int v, const ePoint3& P) { return v != a && v != b && liesOnEdge(A, B, P); });
    answers.push_back({hi, found, lastAnswer[size_t(lo)]});
    lastAnswer[size_t(lo)] = int32_t(answers.size() - 1);
    return found;
  };
  for (int32_t t = 0; 3 * t < set->indexCount();) {
    bool split = false;
    for (const auto& corners : EDGE_CORNERS) {
      const eIndexArray& idx = *set->indices();
      const int a = idx[3 * t + corners[0]], b = idx[3 * t + corners[1]], c = idx[3 * t + corners[2]];
      const e3fXArray& p = *set->positions();
      const ePoint3 A = at(p, a), B = at(p, b);
      const int found = search(a, b, A, B);
      if (found < 0) continue;
      const ePoint3 P = at(p, found);
      if (set->vertexCount() >= E_MAX_VIS_ELEMENTS)
        eFatal("eVisMesh::build(): splitting T-junctions needs more than E_MAX_VIS_ELEMENTS=%i vertices.",
               E_MAX_VIS_ELEMENTS);
      const int m = set->addVertexBetween(a, b, A.distance(P) / A.distance(B));
      (*set->positions())[m] = {P.x, P.y, P.z, 1.0f};
      const int32_t n = set->indexCount();
      if (n / 3 >= E_MAX_VIS_ELEMENTS)
        eFatal("eVisMesh::build(): splitting T-junctions needs more than E_MAX_VIS_ELEMENTS=%i faces.",
               E_MAX_VIS_ELEMENTS);
      set->setNumTriangles(n / 3 + 1);
      eIndexArray& out = *ownIndices(set);
      out[3 * t + 0] = uint16_t(a), out[3 * t + 1] = uint16_t(m), out[3 * t + 2] = uint16_t(c);
      out[n + 0] = uint16_t(m), out[n + 1] = uint16_t(b), out[n + 2] = uint16_t(c);
      split = true;
      break;
    }
    if (!split) ++t;
  }
}

void eVisMesh::build(eTriMesh* mesh) {
  eGeoSet* set = mesh->geoSet();
  const char* name = mesh->name().c_str();
  if (set) set->destripify();
  if (!set || !set->isIndexed() || !set->positions()) eFatal("Only indexed meshes are supported.");
  checkVertexCount(set, name);
  weldGeoSet(set, mesh->modifier(), VIS_WELD_TOLERANCE, false);
  dropDegenerateTriangles(set);
  splitTJunctions(set);
  weldGeoSet(set, mesh->modifier(), VIS_WELD_TOLERANCE, false);
  dropDegenerateTriangles(set);

  const eIndexArray& idx = *set->indices();
  const int faceCount = idx.count() / 3;
  if (faceCount > E_MAX_VIS_ELEMENTS)
    eFatal("eVisMesh::build(): mesh '%s'\nToo many faces (%i).\nThe limit is E_MAX_VIS_ELEMENTS=%i.", name, faceCount,
           E_MAX_VIS_ELEMENTS);
  positions = set->positions();
  faces.clear();
  m_facePlanes.clear();
  edges.clear();
  vertices.clear();
  m_lastEdgeFrom.assign(size_t(positions->count()), -1);
  m_previousEdgeFrom.clear();
  faces.setCapacity(faceCount);
  edges.setCapacity(faceCount * 3 / 2 + 3);
  m_previousEdgeFrom.reserve(size_t(faceCount) * 3 / 2 + 3);
  for (int f = 0; f < faceCount; ++f) {
    eVisFace face;
    for (int k = 0; k < 3; ++k) face.v[k] = idx[3 * f + k], face.e[k] = VIS_NONE;
    faces.append(face);
  }
  for (int f = 0; f < faceCount; ++f)
    for (int k = 0; k < 3; ++k) faces[f].e[k] = uint16_t(findOrAddEdge(faces[f].v[k], faces[f].v[(k + 1) % 3], f, name));
  m_facePlanes.setCapacity(faceCount);
  for (int f = 0; f < faceCount; ++f) m_facePlanes.append(facePlane(f));
  vertices.setCapacity(positions->count());
  for (int v = 0; v < positions->count(); ++v) vertices.append(eVisVertex{0, {}});
  for (int e = 0; e < edges.count(); ++e)
    for (uint16_t v : edges[e].v)
      addUnique(vertices[v].edges, vertices[v].edgeCount, E_MAX_VIS_VERT_INCIDENT_EDGES, uint16_t(e),
                "eVisMesh::build(): mesh '%s'\nToo many edges connected to single vertex.\n"
                "Please increase E_MAX_VIS_VERT_INCIDENT_EDGES=%i",
                name);
}

int eVisMesh::findOrAddEdge(int a, int b, int face, const char* meshName) {
  const uint16_t lo = uint16_t(a < b ? a : b), hi = uint16_t(a < b ? b : a);
  for (int e = m_lastEdgeFrom[lo]; e >= 0; e = m_previousEdgeFrom[size_t(e)]) {
    if (edges[e].v[1] != hi) continue;
    addUnique(edges[e].faces, edges[e].faceCount, E_MAX_VIS_EDGE_INCIDENT_TRIS, uint16_t(face),
              "eVisMesh::build(): mesh '%s'\nToo many faces connected to single edge.\n"
              "Please increase E_MAX_VIS_EDGE_INCIDENT_TRIS=%i.",
              meshName);
    return e;
  }
  if (edges.count() >= E_MAX_VIS_ELEMENTS)
    eFatal("eVisMesh::build(): mesh '%s'\nToo many edges.\nThe limit is E_MAX_VIS_ELEMENTS=%i.", meshName,
           E_MAX_VIS_ELEMENTS);
  eVisEdge edge{{lo, hi}, 1, {uint16_t(face)}, EDGE_UNSET, 0};
  edges.append(edge);
  m_previousEdgeFrom.push_back(m_lastEdgeFrom[lo]);
  m_lastEdgeFrom[lo] = edges.count() - 1;
  return edges.count() - 1;
}

void eVisMesh::classifyEdges() {
  for (eVisEdge& e : edges) {
    if (e.faceCount == 1) {
      e.kind = OPEN;
    } else if (e.faceCount == 2) {
      const ePoint4 a = facePlane(e.faces[0]), b = facePlane(e.faces[1]);
      const bool same = std::fabs(a.x - b.x) <= HIDDEN_NORMAL_TOLERANCE && std::fabs(a.y - b.y) <= HIDDEN_NORMAL_TOLERANCE &&
                        std::fabs(a.z - b.z) <= HIDDEN_NORMAL_TOLERANCE;
      e.kind = same ? HIDDEN : CORNER;
    } else {
      e.kind = MULTI;
    }
  }
}

void eVisMesh::destroy() {
  edges.freeStorage();
  m_lastEdgeFrom = {};
  m_previousEdgeFrom = {};
  faces.freeStorage();
  m_facePlanes.freeStorage();
  vertices.freeStorage();
  positions = nullptr;
}

ePoint3 eVisMesh::position(int vertex) const { return at(*positions, vertex); }

ePoint4 eVisMesh::facePlane(int face) const {
  if (face < m_facePlanes.count()) return m_facePlanes[face];
  const eVisFace& f = faces[face];
  return trianglePlane(position(f.v[0]), position(f.v[1]), position(f.v[2]));
}
