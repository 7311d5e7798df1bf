#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "GeometryTestUtil.h"
#include "engine/geometry/TriStripifier.h"

namespace {
using Triangle = std::array<int, 3>;

// The rotation that starts with the smallest vertex: equal for triangles of the same winding.
Triangle canonical(int a, int b, int c) {
  Triangle t{a, b, c};
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

struct CollectTriangles : eTriAction {
  std::multiset<Triangle> triangles;
  void visitIndices(eGeoSet*, int a, int b, int c) override { triangles.insert(canonical(a, b, c)); }
};

std::multiset<Triangle> trianglesOf(eGeoSet& set) {
  CollectTriangles c;
  set.forEachTriangle(c);
  return c.triangles;
}

// A grid of w x h quads, two triangles each, wound counter-clockwise; each row is one GL strip.
std::vector<int> gridIndices(int w, int h) {
  std::vector<int> indices;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
      indices.insert(indices.end(), {c, a, d, d, a, b});
    }
  return indices;
}

eRefPtr<eGeoSet> setOf(const std::vector<int>& indices) {
  int vertices = *std::max_element(indices.begin(), indices.end()) + 1;
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(vertices);
  for (int v = 0; v < vertices; ++v) set->positions()->set(v, {float(v), 0, 0, 1});
  eGeoArray<uint16_t>* a = new eGeoArray<uint16_t>(int32_t(indices.size()));
  for (size_t i = 0; i < indices.size(); ++i) a->set(int32_t(i), uint16_t(indices[i]));
  set->setIndexArray(a);
  return set;
}

// Captures the log stream while it lives.
class CaptureLog {
 public:
  CaptureLog() : m_old(std::clog.rdbuf(m_text.rdbuf())) {}
  ~CaptureLog() { std::clog.rdbuf(m_old); }
  int linesWith(const std::string& needle) const {
    std::istringstream in(m_text.str());
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
    return n;
  }

 private:
  std::ostringstream m_text;
  std::streambuf* m_old;
};

TEST(TriStripifier, SmallMeshesGiveTheExpectedStrips) {
  struct Case {
    std::vector<int> input;
    std::vector<int> indices;
    std::vector<int> strips;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2}, {0, 1, 2}, {3}},
      {{0, 1, 2, 2, 1, 3}, {0, 1, 2, 3}, {4}},
      // Two triangles that share only a vertex cannot continue one another.
      {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 2, 3, 4}, {3, 3}},
  };
  for (const Case& c : cases) {
    eRefPtr<eGeoSet> set = setOf(c.input);
    set->stripify(nullptr);
    EXPECT_EQ(valuesOf(set->indices()), c.indices);
    EXPECT_EQ(valuesOf(set->strips()), c.strips);
  }
}

TEST(TriStripifier, StripsCoverEveryTriangleOnceWithItsWinding) {
  std::vector<std::vector<int>> meshes = {gridIndices(7, 5)};
  std::vector<int> fan;
  for (int i = 0; i < 8; ++i) fan.insert(fan.end(), {0, 1 + i, 1 + (i + 1) % 8});
  meshes.push_back(fan);
  std::mt19937 random(7);
  std::vector<int> shuffled = gridIndices(12, 9);
  std::vector<Triangle> triangles;
  for (size_t i = 0; i < shuffled.size(); i += 3) triangles.push_back({shuffled[i], shuffled[i + 1], shuffled[i + 2]});
  std::shuffle(triangles.begin(), triangles.end(), random);
  shuffled.clear();
  for (const Triangle& t : triangles) shuffled.insert(shuffled.end(), t.begin(), t.end());
  meshes.push_back(shuffled);

  for (const std::vector<int>& mesh : meshes) {
    eRefPtr<eGeoSet> set = setOf(mesh);
    std::multiset<Triangle> before = trianglesOf(*set);
    set->stripify(nullptr);
    ASSERT_TRUE(set->hasStrips());
    EXPECT_EQ(trianglesOf(*set), before);
    EXPECT_EQ(set->getNumTriangles(), int(mesh.size() / 3));
    EXPECT_LT(set->indexCount(), int(mesh.size()));
    set->destripify();
    EXPECT_EQ(trianglesOf(*set), before);
  }
}

TEST(TriStripifier, LongRowsSplitAtTheStripLimitAndLogEachRejectedCandidate) {
  CaptureLog log;
  std::vector<int> row = gridIndices(150, 1);
  eGeoArray<uint16_t>* input = indexArray({});
  input->resize(int32_t(row.size()));
  for (size_t i = 0; i < row.size(); ++i) input->set(int32_t(i), uint16_t(row[i]));
  eRefPtr<eGeoArray<uint16_t>> hold = input;
  eTriStripifier stripifier(input->data(), 300, 302);
  stripifier.run();
  int total = 0;
  for (int i = 0; i < stripifier.stripCount(); ++i) {
    EXPECT_LE(stripifier.strip(i).vertexCount, eTriStripifier::MAX_STRIP_VERTICES);
    total += stripifier.strip(i).triangleCount;
  }
  EXPECT_EQ(total, 300);
  EXPECT_EQ(stripifier.strip(0).vertexCount, eTriStripifier::MAX_STRIP_VERTICES);
  EXPECT_GT(log.linesWith("eTriStripifier::main(): max strip vertices (fwd) "), 0);
}

TEST(TriStripifier, SetsWithStripsOrWithoutIndicesStayAsTheyAre) {
  eRefPtr<eGeoSet> strips = makeSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3}, {4});
  strips->stripify(nullptr);
  EXPECT_EQ(valuesOf(strips->strips()), (std::vector<int>{4}));
  eRefPtr<eGeoSet> unindexed = new eGeoSet;
  unindexed->addArrays(eGeoSet::HAS_POSITIONS);
  unindexed->setNumVertices(6);
  unindexed->stripify(nullptr);
  EXPECT_FALSE(unindexed->hasStrips());
  EXPECT_FALSE(unindexed->isIndexed());
}
}  // namespace
