// Generation: walls, connected elements, one navigation mesh per element, its boundary loops and their shrinking.
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/platform/Log.h"
#include "engine/navi/NaviWorld.h"
#include "engine/navi/naviTiming.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/Group.h"

namespace {
// Triangles whose normal z lies below this are walls.
constexpr float WALL_NORMAL_Z = 0.5f;
// shrinkVertex: the plane intersection must run this far out of A's plane to be used.
constexpr float MIN_LINE_DIRECTION = 0.01f;
// Smallest cosine between the intersection line and A's normal. Below it the line runs almost
// along the triangle, and the crossing point could lie far away.
constexpr float MIN_LINE_SLOPE = 0.2f;
constexpr float FALLBACK_SHRINK = 100;
constexpr float FAR_FROM_ORIGIN = 50000;

// The vertex-to-boundary table of one element.
struct VertexBoundaries {
  // In a closed boundary loop a vertex has two edges, one starting and one ending there; -1 marks
  // a free slot.
  int32_t count = 0;
  int32_t boundary[2] = {-1, -1};
};

ePoint3 planeNormal(const ePoint4& p) { return {p.x, p.y, p.z}; }
ePoint2 unit2D(const ePoint3& v) { return ePoint2{v.x, v.y}.normalize(); }
}  // namespace

void eNaviWorld::markWalls() {
  for (int32_t t = 0; t < numSourceTris; ++t) {
    NaviTri& tri = sourceTris[t];
    const uint16_t w = tri.localWord();
    tri.setLocalWord(sourcePlane(t).z < WALL_NORMAL_Z ? uint16_t(w | NaviTri::WALL_BIT) : uint16_t(w & ~NaviTri::WALL_BIT));
  }
}

// Flood-fills the walkable triangles into elements, then turns each element into a mesh with its
// own triangle numbers, boundaries and loop links. Element numbers start at meshes.count() and
// meshes are appended in the same order, so an element number is also the index of its mesh.
void eNaviWorld::splitElements() {
  for (int32_t t = 0; t < numSourceTris; ++t) {
    NaviTri& tri = sourceTris[t];
    tri.element() = NaviTri::NO_ELEMENT;
    tri.setLocalWord(uint16_t((tri.localWord() & NaviTri::WALL_BIT) | NaviTri::NO_LOCAL_INDEX));
  }
  const int32_t firstId = meshes.count();
  int32_t nextId = firstId;
  std::vector<uint8_t> visited(size_t(numSourceTris), 0);
  std::vector<int32_t> stack;
  stack.reserve(size_t(numSourceTris));
  for (int32_t t = 0; t < numSourceTris; ++t) {
    if (sourceTris[t].isWall() || visited[size_t(t)]) continue;
    // The element number is stored in a byte and NO_ELEMENT marks triangles without one, so
    // numbering has to stop below it.
    if (nextId >= NaviTri::NO_ELEMENT) error("Too many naviMesh elements (max %i).", NaviTri::NO_ELEMENT);
    visited[size_t(t)] = 1;
    stack.push_back(t);
    while (!stack.empty()) {
      const int32_t k = stack.back();
      stack.pop_back();
      sourceTris[k].element() = uint8_t(nextId);
      for (int e = 2; e >= 0; --e) {
        const int32_t n = sourceTris[k].at[e];
        // A link to itself means that the edge has no neighbour. Triangles are marked when pushed,
        // not when popped, so none enters the stack twice.
        if (n == k || sourceTris[n].isWall() || visited[size_t(n)]) continue;
        visited[size_t(n)] = 1;
        stack.push_back(n);
      }
    }
    ++nextId;
  }

  if (!m_generationGroup) m_generationGroup = getNaviGroup();
  std::vector<VertexBoundaries> vtb(size_t(sourceVerts->count()));
  for (int32_t id = firstId; id < nextId; ++id) {
    eString name;
    std::vector<bool> named(size_t(sourceNames.count()), false);
    int32_t size = 0;
    for (int32_t t = 0; t < numSourceTris; ++t) {
      NaviTri& tri = sourceTris[t];
      if (tri.element() != id) continue;
      const uint8_t source = sourceNumbers[t];
      if (source < sourceNames.count() && !named[source]) {
        named[source] = true;
        name = name.length() ? name + " + " + sourceNames[source] : sourceNames[source];
      }
      // Local numbers follow source order and are complete before any triangle is copied, because
      // neighbour links may point to later triangles. Source triangles 4, 7 and 9 become 0, 1 and
      // 2, and a link from 4 to 9 becomes one from 0 to 2.
      tri.setLocalWord(uint16_t((tri.localWord() & NaviTri::WALL_BIT) | uint16_t(size++)));
    }
    if (size > MAX_TRIS) error("Too many naviTris %i. (MAX_TRIS = %i).", size, MAX_TRIS);
    eRefPtr<eNaviMesh> mesh(new eNaviMesh(name));
    mesh->meshIndex = meshes.count();
    meshes.append(mesh.get());
    mesh->allocateTriangles(size);
    // The vertex array is shared, not copied, so vertex numbers stay valid, and the shrink of this
    // mesh also moves the vertices that source triangles and walls use.
    mesh->pa = sourceVerts;
    m_generationGroup->attachChild(mesh.get());

    for (VertexBoundaries& v : vtb) v = VertexBoundaries{};
    int32_t j = 0;
    for (int32_t t = 0; t < numSourceTris; ++t) {
      const NaviTri& src = sourceTris[t];
      if (src.element() != id) continue;
      NaviTri& tri = mesh->ta[j];
      tri = src;
      // In a source triangle ib[0] carries the element number, as genConnectedPortals reads it; in
      // the mesh copy the slots hold boundary numbers and must start empty.
      tri.ib[0] = tri.ib[1] = tri.ib[2] = NO_BOUNDARY;
      for (int e = 0; e < 3; ++e) {
        const int32_t f = src.at[e];
        // Open edges and edges to walls become links to the triangle itself, the mark of a
        // boundary edge in the loop below and in triBox.
        tri.at[e] = int16_t(f == t || sourceTris[f].isWall() ? j : sourceTris[f].localIndex());
      }
      for (int e = 0; e < 3; ++e) {
        if (tri.at[e] != j) continue;
        const int32_t f = src.at[e];
        eBoundary b{};
        b.startVertex = tri.ia[e];
        b.endVertex = tri.ia[(e + 1) % 3];
        b.prev = b.next = -1;
        b.tri = j;
        b.edge = e;
        b._wi = -1;
        if (f != t && sourceTris[f].isWall()) {
          const NaviTri& wall = sourceTris[f];
          for (int k = 0; k < 3; ++k)
            if (wall.ia[k] == b.endVertex && wall.ia[(k + 1) % 3] == b.startVertex) b._wi = wall.ia[(k + 2) % 3];
          for (int k = 0; k < 3 && b._wi >= 0; ++k)
            if (tri.ia[k] == b._wi) {
              const ePoint3 p = sourceVertex(b._wi);
              printf("\n\n$.pos = [%.1f, %.1f, %.1f]\n\n\n", double(p.x), double(p.y), double(p.z));
              error("naviMesh generation: Wall triangle (b._wi=%i) degenerated. Please use WELD op.\n\n"
                    "Trojkat sciany przy krawedzi siatki nawigacji ma wierzcholek wspolny z trojkatem podlogi "
                    "(pozycja [%.1f, %.1f, %.1f]). Zespawaj wierzcholki siatki (WELD) i zbuduj poziom ponownie.",
                    b._wi, double(p.x), double(p.y), double(p.z));
            }
        }
        const int32_t index = mesh->boundaries.count();
        if (index >= MAX_BOUNDARIES)
          error("Too many boundaries in single naviMesh. (max %i / ubyte limit).", MAX_BOUNDARIES);
        mesh->boundaries.append(b);
        tri.ib[e] = uint8_t(index);
        for (int32_t v : {b.startVertex, b.endVertex}) {
          VertexBoundaries& entry = vtb[size_t(v)];
          // A third boundary edge at one vertex would make the loop ambiguous, since the table
          // could not tell which edge follows which.
          if (entry.count >= 2) {
            const ePoint3 p = sourceVertex(v);
            error("naviMesh generation: multiple boundary edges conncected to single vertex\nev=%i, pt=(%.1f,%.1f,%.1f)\n\n"
                  "Do jednego wierzcholka siatki nawigacji dochodzi wiecej niz dwie krawedzie brzegowe: dwa obszary "
                  "stykaja sie tylko w tym punkcie. Rozdziel je albo polacz szerzej i zbuduj poziom ponownie.",
                  v, double(p.x), double(p.y), double(p.z));
          }
          entry.boundary[entry.count++] = index;
        }
      }
      ++j;
    }

    for (size_t v = 0; v < vtb.size(); ++v) {
      const VertexBoundaries& entry = vtb[v];
      if (entry.count == 0) continue;
      if (entry.count != 2)
        error("naviMesh generation: vtb._count != 2\n vtb._count = %i, vertId = %i\n", entry.count, int32_t(v));
      eBoundary& s = mesh->boundaries[entry.boundary[0]];
      eBoundary& o = mesh->boundaries[entry.boundary[1]];
      // Consistent winding means one of the two edges starts at v and the other ends there. The
      // one that ends is linked as the predecessor of the one that starts.
      if (s.startVertex == int32_t(v)) {
        s.prev = entry.boundary[1];
        o.next = entry.boundary[0];
      } else {
        o.prev = entry.boundary[0];
        s.next = entry.boundary[1];
      }
    }
    timed(stepTimes.boundaries, [&] { mesh->shrinkBoundaries(); });
  }
}

// Moves corner s inwards, where e is the next boundary vertex and f the previous one. Both edges
// get an upright plane pushed in by their triangle's shrink distance, and the line where these
// planes meet is cut with the plane of triA. On a flat floor with s = (0, 0, 0), e = (1000, 0, 0),
// f = (0, 1000, 0) and distance 20, the result is (20, 20, 0).
ePoint3 eNaviMesh::shrinkVertex(const ePoint3& s, const ePoint3& e, const ePoint3& f, int32_t triA, int32_t triB) const {
  const ePoint3 nA = planeNormal(triPlane(triA)), nB = planeNormal(triPlane(triB));
  const ePoint3 nE = (e - s).cross(nA).normalized();
  const ePoint3 nF = (s - f).cross(nB).normalized();
  const ePoint4 planeE{nE.x, nE.y, nE.z, -(nE.dot(s) - shrinkDistance(ta[triA].type))};
  const ePoint4 planeF{nF.x, nF.y, nF.z, -(nF.dot(s) - shrinkDistance(ta[triB].type))};
  ePoint3 point, direction;
  const bool met = intersectPlanes(point, direction, planeE, planeF);
  if (met && direction.squaredLength() > MIN_LINE_DIRECTION) {
    const ePoint3 d = direction.normalized();
    const float slope = nA.dot(d);
    if (std::fabs(slope) > MIN_LINE_SLOPE) {
      const ePoint4 a = triPlane(triA);
      const float t = -(nA.dot(point) + a.w) / slope;
      return point + d * t;
    }
  }
  // Nearly straight boundaries give no usable intersection line. nE and nF point outwards, so
  // subtracting their sum moves the corner inwards, by a fixed length and not by the shrink
  // distance.
  const ePoint3 r = s - (nE + nF).normalized() * FALLBACK_SHRINK;
  if (!met && r.length() > FAR_FROM_ORIGIN)
    printf("planes are coplanar so pick any and move: outside 50000: (%g, %g, %g)\n", double(r.x), double(r.y), double(r.z));
  return r;
}

// Returns the 2D line through s that bisects the corner, positive on the side of e. With s at the
// origin, e = (1, 0) and f = (0, 1), it is x - y = 0, scaled to unit length. Rotating the
// directions before adding them keeps a straight boundary valid, where d1 + d2 would be zero; the
// line is then perpendicular to the edge.
ePoint3 eNaviMesh::sideLine(const ePoint3& s, const ePoint3& e, const ePoint3& f) {
  auto r = [](const ePoint2& v) { return ePoint2{v.y, -v.x}; };
  auto l = [](const ePoint2& v) { return ePoint2{-v.y, v.x}; };
  const ePoint2 d1 = unit2D(s - e), d2 = unit2D(s - f);
  const ePoint2 n = r(r(d1) + l(d2)).normalize();
  return {n.x, n.y, -(n.x * s.x + n.y * s.y)};
}

void eNaviMesh::shrinkBoundaries() {
  // New positions are collected here first, so that every corner is computed from unmoved
  // neighbours and the result does not depend on the order of the pairs.
  std::vector<ePoint4> moved(pa->data(), pa->data() + pa->count());
  const int32_t n = boundaries.count();
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) {
      const eBoundary& bi = boundaries[i];
      const eBoundary& bj = boundaries[j];
      if (bi.startVertex == bj.endVertex) {
        const ePoint3 p = shrinkVertex(vertex(bi.startVertex), vertex(bi.endVertex), vertex(bj.startVertex), bi.tri, bj.tri);
        moved[size_t(bi.startVertex)] = {p.x, p.y, p.z, 1};
      }
      if (bj.startVertex == bi.endVertex) {
        const ePoint3 p = shrinkVertex(vertex(bj.startVertex), vertex(bj.endVertex), vertex(bi.startVertex), bj.tri, bi.tri);
        moved[size_t(bj.startVertex)] = {p.x, p.y, p.z, 1};
      }
    }
  for (int32_t i = 0; i < n; ++i)
    for (int32_t v : {boundaries[i].startVertex, boundaries[i].endVertex}) (*pa)[v] = moved[size_t(v)];
  // The side lines need the final positions, hence a separate pass after the write-back. Two
  // adjoining boundaries share one line with opposite signs, so the region belonging to a boundary
  // is where both its _bl and _el are positive.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) {
      eBoundary& bi = boundaries[i];
      eBoundary& bj = boundaries[j];
      if (bi.startVertex == bj.endVertex) {
        bi._bl = sideLine(vertex(bi.startVertex), vertex(bi.endVertex), vertex(bj.startVertex));
        bj._el = -bi._bl;
      }
      if (bj.startVertex == bi.endVertex) {
        bj._bl = sideLine(vertex(bj.startVertex), vertex(bj.endVertex), vertex(bi.startVertex));
        bi._el = -bj._bl;
      }
    }
}
