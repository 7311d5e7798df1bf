/*
 * Checks the data built from triangle meshes for shadow volumes: which vertices are welded, which
 * triangles are paired across an edge, and which meshes end in a fatal message. Pairing is read
 * from the na entries, where a triangle's own number marks an open edge and another number names
 * the neighbour. The weld is compared with a slow, direct scan written out here as the reference,
 * on meshes made from a fixed random seed. Both the build and the weld change the set they are
 * given, so anything needed from its earlier state is taken first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "EffectsTestUtil.h"
#include "core/FatalMessage.h"
#include "engine/model/ShadowVolumeData.h"

namespace {
// Each triangle has three edge sides, an open edge uses one of them and a shared edge two, so 3 *
// triangles = open + 2 * shared. For the quad that is 6 = 4 + 2, for the cube 36 = 0 + 36.
struct EdgeCounts {
  int open = 0;
  int shared = 0;
};

EdgeCounts countEdges(const VolumeTri* tris, int n) {
  EdgeCounts c;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      if (tris[i].na[k] == i) ++c.open;
      // Only the higher numbered triangle of a pair counts the edge, so it is not counted twice.
      // In the quad, triangle 1 names 0 and counts, while triangle 0 names 1 and does not.
      if (tris[i].na[k] < i) ++c.shared;
    }
  return c;
}

// The weld spelled out: each slot goes to the lowest earlier vertex within the tolerance on every position axis (and
// on every normal axis when all is compared), then the used vertices are kept in order.
struct PlainWeld {
  std::vector<int> indices;
  std::vector<ePoint4> positions, normals;
};

PlainWeld plainWeld(const eGeoSet& set, float tolerance, bool fullCompare) {
  const e3fXArray& p = *set.positions();
  // A comparison with NaN is false, so a NaN coordinate matches nothing. Two equal infinities do
  // not match either, because their difference is NaN.
  auto near = [](float a, float b, float t) { return std::fabs(a - b) <= t; };
  auto match = [&](int u, int v) {
    // The index k steps from x to y and z, which relies on the three floats lying next to each
    // other in the point.
    for (int k = 0; k < 3; ++k)
      if (!near((&p[u].x)[k], (&p[v].x)[k], tolerance)) return false;
    // Normals have a fixed tolerance of 0.001, whatever the tolerance for positions is.
    if (fullCompare && set.normals())
      for (int k = 0; k < 3; ++k)
        if (!near((&(*set.normals())[u].x)[k], (&(*set.normals())[v].x)[k], 0.001f)) return false;
    return true;
  };
  std::vector<int> target;
  for (int e = 0; e < set.indexCount(); ++e) {
    const int v = (*set.indices())[e];
    // The scan ends at v itself when no earlier vertex matches. Matching does not chain: with x at
    // 0, 2 and 4 and a tolerance of 2, vertex 1 goes to 0 but vertex 2 goes to 1, although 1 was
    // itself welded away.
    int u = 0;
    while (u < v && !match(u, v)) ++u;
    target.push_back(u);
  }
  // An entry is -1 for an unused vertex and 0 for a used one, until the loop below replaces the 0
  // by the new index. Targets 0, 3, 3 keep vertices 0 and 3, which become 0 and 1.
  std::vector<int> map(size_t(set.vertexCount()), -1);
  for (int v : target) map[size_t(v)] = 0;
  PlainWeld out;
  for (int v = 0; v < set.vertexCount(); ++v)
    if (map[size_t(v)] == 0) {
      map[size_t(v)] = int(out.positions.size());
      out.positions.push_back(p[v]);
      if (set.normals()) out.normals.push_back((*set.normals())[v]);
    }
  for (int v : target) out.indices.push_back(map[size_t(v)]);
  return out;
}

// Comparing bits lets a NaN equal itself, which == would not, and it tells 0 from -0.
bool sameBits(const ePoint4& a, const ePoint4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

TEST(ShadowVolume, EdgeCountsOfClosedOpenAndSeamedMeshes) {
  struct Case {
    const char* name;
    eRefPtr<eGeoSet> set;
    int vertices;
    int open;
    int shared;
  };
  const Case cases[] = {
      {"triangle", indexedSet({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {0, 1, 2}), 3, 3, 0},
      {"quad", indexedSet({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {0, 1, 2, 0, 2, 3}), 4, 4, 1},
      // Each face has its own corners: the weld joins them, so the cube is closed.
      {"seamed cube", seamedCube({0, 0, 0}, 50), 8, 0, 18},
      // Corners 0.5 apart are one vertex; the two triangles pair across the seam.
      {"near seam", indexedSet({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0.5f, 0.5f, 0}, {10.5f, 10, 0}, {0, 10, 0}},
                               {0, 1, 2, 3, 4, 5}),
       4, 4, 1},
      // Opposite winding does not pair.
      {"flipped", indexedSet({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {0, 1, 2, 0, 3, 2}), 4, 6, 0},
  };
  for (const Case& c : cases) {
    const int n = c.set->getNumTriangles();
    VolumeTri* tris = buildCheckedVolumeData(c.set.get(), nullptr, c.name);
    // The count is taken after the build has welded the set in place: the six corners of the near
    // seam have become four.
    EXPECT_EQ(c.set->vertexCount(), c.vertices) << c.name;
    const EdgeCounts counts = countEdges(tris, n);
    EXPECT_EQ(counts.open, c.open) << c.name;
    EXPECT_EQ(counts.shared, c.shared) << c.name;
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        const int j = tris[i].na[k];
        if (j == i) continue;
        bool back = false;
        for (int m = 0; m < 3; ++m) back = back || tris[j].na[m] == i;
        EXPECT_TRUE(back) << c.name << ": neighbours name each other";
      }
    // The array comes from new[] and belongs to the caller.
    delete[] tris;
  }
}

TEST(ShadowVolume, ThreeFacesOnOneEdgeAreFatal) {
  // All three triangles use the edge between vertices 0 and 1. The first runs along it from 0 to 1
  // and the others from 1 to 0, so the second pairs with the first and the third is one too many.
  eRefPtr<eGeoSet> set =
      indexedSet({{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, -10, 0}, {5, 0, 10}}, {0, 1, 2, 1, 0, 3, 1, 0, 4});
  const std::string message = fatalMessageOf([&] { delete[] buildVolumeData(set.get(), nullptr, "fan"); });
  // Only the text before the first three line breaks is compared.
  EXPECT_EQ(message.substr(0, message.find("\n\n\n")),
            "buildVolumeData: Too many faces connected to single edge. Please run STLCheck.\n"
            "mesh: 'fan', ev1=0, pt1=(0.0,0.0,0.0), ev2=1, pt2=(10.0,0.0,0.0)");
}

TEST(ShadowVolume, OverComplexMeshesAreFatalWithoutWrappingIndices) {
  // A grid of 30 x 30 quads: 961 vertices and 1800 triangles.
  constexpr int N = 30;
  eRefPtr<eGeoSet> grid(new eGeoSet);
  grid->setFlags(eGeoSet::HAS_POSITIONS);
  grid->setNumVertices((N + 1) * (N + 1));
  for (int y = 0; y <= N; ++y)
    for (int x = 0; x <= N; ++x) (*grid->positions())[y * (N + 1) + x] = {10.0f * x, 10.0f * y, 0, 1};
  eRefPtr<eIndexArray> index(new eIndexArray(6 * N * N));
  int e = 0;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // A row has N + 1 vertices, so v + N + 1 lies straight above v. Quad 0 gives the triangles
      // 0, 1, 32 and 0, 32, 31, which share the diagonal from 0 to 32.
      const int v = y * (N + 1) + x;
      for (int k : {v, v + 1, v + N + 2, v, v + N + 2, v + N + 1}) (*index)[e++] = uint16_t(k);
    }
  grid->setIndexArray(index.get());
  // Both expected sizes fit 2 * vertices + triangles + 2: here 1922 + 1800 + 2 = 3724, and below 6
  // + 40000 + 2 = 40008.
  EXPECT_EQ(fatalMessageOf([&] { buildCheckedVolumeData(grid.get(), nullptr, "grid"); }),
            "qwc = 3724 (max 1650), reduce shadow complexity.");

  // 40000 triangles would wrap the 16-bit triangle numbers: refused before any pairing.
  constexpr int MANY = 40000;
  eRefPtr<eGeoSet> many = indexedSet({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {});
  eRefPtr<eIndexArray> repeated(new eIndexArray(3 * MANY));
  // The indices stay between 0 and 2; it is the triangle number that passes 32767, the largest
  // signed 16-bit value.
  for (int i = 0; i < 3 * MANY; ++i) (*repeated)[i] = uint16_t(i % 3);
  many->setIndexArray(repeated.get());
  EXPECT_EQ(fatalMessageOf([&] { buildCheckedVolumeData(many.get(), nullptr, "many"); }),
            "qwc = 40008 (max 1650), reduce shadow complexity.");
}

TEST(ShadowVolume, UnindexedMeshesAreRefused) {
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(3);
  EXPECT_EQ(fatalMessageOf([&] { buildVolumeData(set.get(), nullptr, "loose"); }),
            "Only indexed meshes are supported.");
}

TEST(ShadowVolume, WeldMatchesAScanOfEveryEarlierVertexOnRandomMeshes) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float tolerance;
    bool fullCompare;
    float spread;  // how far apart the clusters lie
  };
  // The large spreads test rounding. Neighbouring floats lie 0.25 apart at 3e6 and 0.5 apart at
  // 6e6, and at 1e30 the small offsets vanish altogether.
  const Case cases[] = {{2.0f, false, 40}, {0.01f, true, 1}, {1.0f, false, 3e6f}, {2.0f, false, 1e30f}};
  std::mt19937 random(71);
  for (const Case& c : cases)
    for (int round = 0; round < 20; ++round) {
      const int n = 50 + int(random() % 400);
      eRefPtr<eGeoSet> set(new eGeoSet);
      set->setFlags(eGeoSet::HAS_POSITIONS | (c.fullCompare ? eGeoSet::HAS_NORMALS : 0));
      set->setNumVertices(n);
      // Offsets at and just past the tolerance, so that rounding decides.
      const float t = c.tolerance;
      const float steps[] = {0, t * 0.5f, t, std::nextafter(t, 0.f), std::nextafter(t, 2 * t), 1.5f * t, 2 * t};
      for (int v = 0; v < n; ++v) {
        float q[3];
        for (float& x : q) {
          // Five cluster positions per axis, from -2 to 2 times the spread. The cast comes before
          // the subtraction because an unsigned 0 - 2 would wrap.
          x = c.spread * float(int(random() % 5) - 2);
          x += (random() % 2 ? -1 : 1) * steps[random() % 7];
          switch (random() % 40) {
            case 0: x = nan; break;
            case 1: x = inf; break;
            case 2: x = -inf; break;
            case 3: x = c.spread > 1e20f ? std::numeric_limits<float>::max() : x; break;
          }
        }
        (*set->positions())[v] = {q[0], q[1], q[2], 1};
        // The x values differ by at most 0.001, which still matches, while a z difference of 0.002
        // keeps two vertices apart.
        if (c.fullCompare)
          (*set->normals())[v] = {0.0005f * float(random() % 3), 0, 0.002f * float(random() % 2), 0};
      }
      // Some vertices are never used.
      eRefPtr<eIndexArray> index(new eIndexArray(3 * (n / 2)));
      // The last quarter of the vertices is left out: with n = 50 the indices run from 0 to 37,
      // and 38 to 49 must disappear.
      for (int e = 0; e < index->count(); ++e) (*index)[e] = uint16_t(random() % uint32_t(n - n / 4));
      set->setIndexArray(index.get());
      // The reference has to run first, since weldGeoSet rewrites the same set.
      const PlainWeld expected = plainWeld(*set, t, c.fullCompare);
      weldGeoSet(set.get(), nullptr, t, c.fullCompare);
      SCOPED_TRACE(testing::Message() << "tolerance " << t << ", round " << round);
      ASSERT_EQ(set->vertexCount(), int(expected.positions.size()));
      ASSERT_EQ(set->indexCount(), int(expected.indices.size()));
      for (int e = 0; e < set->indexCount(); ++e) EXPECT_EQ((*set->indices())[e], expected.indices[size_t(e)]) << e;
      for (int v = 0; v < set->vertexCount(); ++v) {
        EXPECT_TRUE(sameBits((*set->positions())[v], expected.positions[size_t(v)])) << v;
        if (c.fullCompare) EXPECT_TRUE(sameBits((*set->normals())[v], expected.normals[size_t(v)])) << v;
      }
    }
}
