#include <gtest/gtest.h>

#include <string>

#include "EffectsTestUtil.h"
#include "core/FatalMessage.h"
#include "engine/model/ShadowVolumeData.h"

namespace {
struct EdgeCounts {
  int open = 0;
  int shared = 0;
};

EdgeCounts countEdges(const VolumeTri* tris, int n) {
  EdgeCounts c;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      if (tris[i].na[k] == i) ++c.open;
      if (tris[i].na[k] < i) ++c.shared;
    }
  return c;
}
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
    delete[] tris;
  }
}

TEST(ShadowVolume, ThreeFacesOnOneEdgeAreFatal) {
  eRefPtr<eGeoSet> set =
      indexedSet({{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, -10, 0}, {5, 0, 10}}, {0, 1, 2, 1, 0, 3, 1, 0, 4});
  const std::string message = fatalMessageOf([&] { delete[] buildVolumeData(set.get(), nullptr, "fan"); });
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
      const int v = y * (N + 1) + x;
      for (int k : {v, v + 1, v + N + 2, v, v + N + 2, v + N + 1}) (*index)[e++] = uint16_t(k);
    }
  grid->setIndexArray(index.get());
  EXPECT_EQ(fatalMessageOf([&] { buildCheckedVolumeData(grid.get(), nullptr, "grid"); }),
            "qwc = 3724 (max 1650), reduce shadow complexity.");

  // 40000 triangles would wrap the 16-bit triangle numbers: refused before any pairing.
  constexpr int MANY = 40000;
  eRefPtr<eGeoSet> many = indexedSet({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {});
  eRefPtr<eIndexArray> repeated(new eIndexArray(3 * MANY));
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
