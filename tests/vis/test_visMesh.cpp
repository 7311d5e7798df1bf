// The visibility mesh: edge kinds, welding, T-junction splitting and its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/FatalMessage.h"
#include "engine/geometry/GeoSet.h"
#include "engine/vis/VisMesh.h"
#include "vis/VisFixtures.h"

namespace {
using visfix::Hull;

int countKind(const eVisMesh& m, int kind) {
  int n = 0;
  for (const eVisEdge& e : m.edges) n += e.kind == kind;
  return n;
}

Hull cube(float s) {
  Hull h;
  // Corners 0 to 3 go round the bottom and 4 to 7 lie above them in the same order. The normals
  // given to the quads point out of the cube.
  const ePoint3 c[8] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
  h.quad(c[0], c[1], c[2], c[3], {0, 0, -1});
  h.quad(c[4], c[5], c[6], c[7], {0, 0, 1});
  h.quad(c[0], c[1], c[5], c[4], {0, -1, 0});
  h.quad(c[3], c[2], c[6], c[7], {0, 1, 0});
  h.quad(c[0], c[3], c[7], c[4], {-1, 0, 0});
  h.quad(c[1], c[2], c[6], c[5], {1, 0, 0});
  return h;
}

TEST(VisMesh, EdgeKindsOfACubeAQuadAndThreeFacesOnOneEdge) {
  eRefPtr<eTriMesh> box(cube(100).mesh("cube"));
  eVisMesh m;
  m.build(box.get());
  m.classifyEdges();
  EXPECT_EQ(m.faces.count(), 12);
  // 12 cube edges and one diagonal on each of the 6 sides make 18. The diagonals lie between
  // coplanar triangles and are HIDDEN; the others are CORNER.
  EXPECT_EQ(m.edges.count(), 18);
  EXPECT_EQ(countKind(m, HIDDEN), 6);
  EXPECT_EQ(countKind(m, CORNER), 12);
  for (const eVisVertex& v : m.vertices) {
    // Three cube edges meet at each vertex, and up to three diagonals may end there as well.
    EXPECT_GE(v.edgeCount, 3);
    EXPECT_LE(v.edgeCount, 6);
  }

  Hull q;
  q.quad({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 1});
  eRefPtr<eTriMesh> quad(q.mesh("quad"));
  eVisMesh mq;
  mq.build(quad.get());
  mq.classifyEdges();
  EXPECT_EQ(countKind(mq, OPEN), 4);
  EXPECT_EQ(countKind(mq, HIDDEN), 1);

  // All three triangles share the edge from (0, 0, 0) to (100, 0, 0), the one edge with more than
  // two faces.
  Hull fan;
  fan.triangle({0, 0, 0}, {100, 0, 0}, {50, 100, 0});
  fan.triangle({0, 0, 0}, {100, 0, 0}, {50, -100, 0});
  fan.triangle({0, 0, 0}, {100, 0, 0}, {50, 0, 100});
  eRefPtr<eTriMesh> three(fan.mesh("fan"));
  eVisMesh mf;
  mf.build(three.get());
  mf.classifyEdges();
  EXPECT_EQ(countKind(mf, MULTI), 1);
}

TEST(VisMesh, WeldingJoinsVerticesWithinTwoUnitsOnEachAxis) {
  struct Case {
    ePoint3 offset;
    int vertices;
  };
  // The first offset is about 2.6 long, yet it welds because no axis differs by more than 2. The
  // second is shorter, but its 2.5 on x alone keeps the vertices apart, which leaves five.
  const Case cases[] = {{{1.5f, 1.5f, 1.5f}, 4}, {{2.5f, 0, 0}, 5}};
  for (const Case& c : cases) {
    Hull h;
    h.triangle({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
    h.triangle(ePoint3{100, 0, 0} + c.offset, {100, 100, 0}, {0, 100, 0});
    eRefPtr<eTriMesh> mesh(h.mesh("pair"));
    eVisMesh m;
    m.build(mesh.get());
    EXPECT_EQ(m.vertices.count(), c.vertices) << c.offset.x;
  }
}

TEST(VisMesh, AVertexOnAnEdgeSplitsItsTriangleButOneFurtherOffDoesNot) {
  struct Case {
    ePoint3 other;
    int faces;
  };
  // The third corner lies near the middle of the first triangle's 100 long edge. At 0.5 off, the
  // way through it is about 0.005 longer than the edge, so the triangle is split. At 12 off it is
  // about 2.8 longer and nothing is split.
  const Case cases[] = {{{50, 0.5f, 0}, 3}, {{50, 12, 0}, 2}};
  for (const Case& c : cases) {
    Hull h;
    h.triangle({0, 0, 0}, {100, 0, 0}, {50, 100, 0});
    h.triangle({0, -100, 0}, {100, -100, 0}, c.other);
    eRefPtr<eTriMesh> mesh(h.mesh("tee"));
    eVisMesh m;
    m.build(mesh.get());
    EXPECT_EQ(m.faces.count(), c.faces) << c.other.x;
  }
}

// The split as a linear scan: every edge of every triangle against every vertex, the first in index order taken.
void splitTJunctionsByScan(eGeoSet* set) {
  // Looks the position array up on each call, so it stays right even if adding a vertex replaces
  // the array.
  auto at = [set](int v) {
    const ePoint4& p = (*set->positions())[v];
    return ePoint3{p.x, p.y, p.z};
  };
  // The count is read again on each pass, because a split appends a triangle that must be scanned
  // too. After a split t stays put, so the shortened triangle is tried again.
  for (int32_t t = 0; 3 * t < set->indexCount();) {
    bool split = false;
    for (int k = 0; k < 3 && !split; ++k) {
      const eIndexArray& idx = *set->indices();
      const int a = idx[3 * t + k], b = idx[3 * t + (k + 1) % 3], c = idx[3 * t + (k + 2) % 3];
      const ePoint3 A = at(a), B = at(b);
      for (int v = 0; v < set->vertexCount() && !split; ++v) {
        const ePoint3 P = at(v);
        const float ap = A.distance(P), pb = P.distance(B), ab = A.distance(B);
        // P counts as on the edge when the way from A to B through P is less than 1 longer than
        // the edge. The 0.1 bounds rule out points at either end, which would split off a sliver.
        if (v == a || v == b || !(ap > 0.1f && pb > 0.1f && ab > 0.1f && std::fabs(ab - (ap + pb)) < 1.0f)) continue;
        // Adds a new vertex rather than using v itself, then moves it exactly onto P, which may
        // lie a little off the straight line.
        const int m = set->addVertexBetween(a, b, ap / ab);
        (*set->positions())[m] = {P.x, P.y, P.z, 1.0f};
        // Taken before the set grows, so n is the first index slot of the appended triangle.
        // Triangle (a, b, c) becomes (a, m, c) in place and (m, b, c) at n, both with the old
        // winding.
        const int32_t n = set->indexCount();
        set->setNumTriangles(n / 3 + 1);
        eIndexArray& out = *set->indices();
        out[3 * t + 0] = uint16_t(a), out[3 * t + 1] = uint16_t(m), out[3 * t + 2] = uint16_t(c);
        out[n + 0] = uint16_t(m), out[n + 1] = uint16_t(b), out[n + 2] = uint16_t(c);
        split = true;
      }
    }
    if (!split) ++t;
  }
}

// Hulls whose vertices lie on many edges: rows of rooms turned about z, and triangles between lattice points, some
// nudged off the lattice by less than the slack.
std::vector<Hull> tJunctionHulls() {
  std::vector<Hull> hulls;
  for (float degrees : {0.0f, 30.0f, 117.0f}) {
    Hull h;
    h.rooms(37, 5);
    const float c = std::cos(degrees * float(M_PI) / 180), s = std::sin(degrees * float(M_PI) / 180);
    for (ePoint3& v : h.vertices) v = ePoint3{c * v.x - s * v.y, s * v.x + c * v.y, v.z};
    hulls.push_back(h);
  }
  // A fixed seed, so a failing hull comes back under the same number on the next run.
  std::mt19937 random(7);
  for (int k = 0; k < 24; ++k) {
    // One point to a lattice cell: two points nearer than the weld's reach would split each other's edges forever.
    std::vector<ePoint3> points;
    std::vector<bool> taken(7 * 5 * 4, false);
    for (int i = 0; i < 10 + k; ++i) {
      const int x = int(random() % 7), y = int(random() % 5), z = int(random() % 4);
      // Every third hull stays exactly on the lattice. In the others each coordinate moves by 0 to
      // 1.2 in steps of 0.3.
      auto nudge = [&] { return k % 3 ? 0.3f * float(random() % 5) : 0.0f; };
      if (taken[size_t((x * 5 + y) * 4 + z)]) continue;
      taken[size_t((x * 5 + y) * 4 + z)] = true;
      const float nx = nudge(), ny = nudge(), nz = nudge();
      points.push_back({50.0f * float(x) + nx, 50.0f * float(y) + ny, 50.0f * float(z) + nz});
    }
    Hull h;
    // The same point may be drawn twice for one triangle, so the split also meets edges of zero
    // length.
    for (int t = 0; t < 5 + 2 * k; ++t)
      h.triangle(points[random() % points.size()], points[random() % points.size()], points[random() % points.size()]);
    hulls.push_back(h);
  }
  return hulls;
}

TEST(VisMesh, TheSplitOfTJunctionsLeavesTheSameTrianglesAndVerticesAsAScanOfEveryVertex) {
  int splits = 0;
  const std::vector<Hull> hulls = tJunctionHulls();
  for (size_t i = 0; i < hulls.size(); ++i) {
    // Two meshes from the same hull, since both splits change the geometry in place.
    eRefPtr<eTriMesh> indexed(hulls[i].mesh("indexed")), scanned(hulls[i].mesh("scanned"));
    splitTJunctions(indexed->geoSet());
    splitTJunctionsByScan(scanned->geoSet());
    const eGeoSet &a = *indexed->geoSet(), &b = *scanned->geoSet();
    // A split adds one vertex, so the growth in vertices counts the splits.
    splits += a.vertexCount() - int(hulls[i].vertices.size());
    ASSERT_EQ(a.vertexCount(), b.vertexCount()) << "hull " << i;
    ASSERT_EQ(a.indexCount(), b.indexCount()) << "hull " << i;
    // Indices are compared one by one and positions exactly, so the indexed search must pick the
    // same vertex as the scan, in the same order.
    for (int e = 0; e < a.indexCount(); ++e) ASSERT_EQ((*a.indices())[e], (*b.indices())[e]) << "hull " << i;
    for (int v = 0; v < a.vertexCount(); ++v) {
      const ePoint4 &p = (*a.positions())[v], &q = (*b.positions())[v];
      ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w) << "hull " << i << " vertex " << v;
    }
  }
  EXPECT_GT(splits, 100) << "the hulls split few edges";
}

TEST(VisMesh, LimitsAreFatalAndNameThemselves) {
  Hull six;
  // Six triangles with different third corners on one shared edge, one more than the limit of
  // five.
  for (int i = 0; i < 6; ++i) six.triangle({0, 0, 0}, {100, 0, 0}, {50, 10.0f * float(i + 1), 100.0f * float(i + 1)});
  eRefPtr<eTriMesh> fan(six.mesh("fan6"));
  eVisMesh m;
  const std::string fault = fatalMessageOf([&] { m.build(fan.get()); });
  EXPECT_NE(fault.find("mesh 'fan6'"), std::string::npos) << fault;
  EXPECT_NE(fault.find("E_MAX_VIS_EDGE_INCIDENT_TRIS=5"), std::string::npos) << fault;

  eRefPtr<eTriMesh> plain(new eTriMesh);
  plain->setName("unindexed");
  auto* set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(3);
  plain->setGeoSet(set);
  EXPECT_EQ(fatalMessageOf([&] { m.build(plain.get()); }), "Only indexed meshes are supported.");
}

TEST(VisMesh, AGridPastSixteenBitsOfVerticesIsFatalNamingTheLimit) {
  eRefPtr<eTriMesh> big(new eTriMesh);
  big->setName("floor");
  auto* set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  // One vertex past the limit. The single triangle uses only vertices 0, 1 and 2, so it is the
  // vertex count that must trip the check.
  set->setNumVertices(E_MAX_VIS_ELEMENTS + 1);
  eRefPtr<eIndexArray> list(new eIndexArray(3));
  (*list)[0] = 0, (*list)[1] = 1, (*list)[2] = 2;
  set->setIndexArray(list.get());
  big->setGeoSet(set);
  eVisMesh m;
  const std::string fault = fatalMessageOf([&] { m.build(big.get()); });
  EXPECT_NE(fault.find("E_MAX_VIS_ELEMENTS=65535"), std::string::npos) << fault;
}
}  // namespace
