// The visibility mesh: edge kinds, welding, T-junction splitting and its limits.
#include <gtest/gtest.h>

#include "core/FatalMessage.h"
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
  EXPECT_EQ(m.edges.count(), 18);
  EXPECT_EQ(countKind(m, HIDDEN), 6);
  EXPECT_EQ(countKind(m, CORNER), 12);
  for (const eVisVertex& v : m.vertices) {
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

TEST(VisMesh, LimitsAreFatalAndNameThemselves) {
  Hull six;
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
