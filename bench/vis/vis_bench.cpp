// The portal walk of one view on a row of rooms (31 cells and 64 portals at the largest size), and the visibility
// build, with and without the cell division of the offline compile, on hulls of several sizes.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "QuietStdout.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/Environment.h"
#include "engine/vis/PortalVisibility.h"
#include "engine/vis/buildVis3.h"
#include "engine/vis/divideSceneIntoCells.h"
#include "vis/VisFixtures.h"

namespace {
using namespace visfix;

// The first walls take a third hole until the row holds `portals` portals (two holes a wall otherwise).
void rowOfRooms(eScene* scene, int rooms, int portals) {
  for (int r = 0; r < rooms; ++r) {
    eVisGroup cell;
    const float a = ROOM * float(r), b = a + ROOM;
    eConvexVolume v;
    for (const ePoint4& p : {ePoint4{1, 0, 0, -a}, ePoint4{-1, 0, 0, b}, ePoint4{0, 1, 0, HALF_WIDTH},
                             ePoint4{0, -1, 0, HALF_WIDTH}, ePoint4{0, 0, 1, 0}, ePoint4{0, 0, -1, HEIGHT}})
      v.planes.append(p);
    cell.volumes.volumes.append(v);
    scene->visGroupRecords().append(cell);
  }
  const int walls = rooms - 1;
  const float holes[3] = {-200, 0, 200};
  for (int w = 0; w < walls; ++w) {
    const int count = walls * 2 + w < portals ? 3 : 2;
    for (int h = 0; h < count; ++h) {
      eVisNode portal;
      const float x = ROOM * float(w + 1), y = holes[count == 3 ? h : h * 2];
      portal.first = uint8_t(w), portal.second = uint8_t(w + 1);
      portal.corners[0] = {x, y - 50, 50}, portal.corners[1] = {x, y + 50, 50};
      portal.corners[2] = {x, y + 50, 250}, portal.corners[3] = {x, y - 50, 250};
      scene->visNodeRecords().append(portal);
      const uint8_t n = uint8_t(scene->visNodeRecords().count() - 1);
      scene->visGroupRecords()[w].members.append(n);
      scene->visGroupRecords()[w + 1].members.append(n);
    }
  }
}

int bits(uint32_t mask) { return __builtin_popcount(mask); }

void BM_PortalWalkDownTheRow(benchmark::State& state) {
  const int rooms = int(state.range(0));
  CurrentScene current;
  rowOfRooms(current.scene.get(), rooms, rooms == 31 ? 64 : 2 * (rooms - 1));
  const eVisView view = lookingAlong({100, 0, 150}, {1, 0, 0});
  uint32_t mask = 0;
  for (auto _ : state) {
    mask = walkVisibleCells(current.scene.get(), view);
    benchmark::DoNotOptimize(mask);
  }
  state.counters["portals"] = current.scene->visNodeRecords().count();
  state.counters["visibleCells"] = bits(mask);
}
BENCHMARK(BM_PortalWalkDownTheRow)->Arg(4)->Arg(8)->Arg(16)->Arg(31);

void BM_PortalWalkLookingAway(benchmark::State& state) {
  const int rooms = int(state.range(0));
  CurrentScene current;
  rowOfRooms(current.scene.get(), rooms, rooms == 31 ? 64 : 2 * (rooms - 1));
  const eVisView view = lookingAlong({100, 0, 150}, {-1, 0, 0});
  uint32_t mask = 0;
  for (auto _ : state) {
    mask = walkVisibleCells(current.scene.get(), view);
    benchmark::DoNotOptimize(mask);
  }
  if (mask != 1) state.SkipWithError("looking away sees more than its own room");
}
BENCHMARK(BM_PortalWalkLookingAway)->Arg(4)->Arg(31);

// A row of rooms with a marker box in each and a rug crossing every wall, as the demo level is laid out.
void BM_CompileVisibility(benchmark::State& state) {
  const int rooms = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    CurrentScene current;
    auto* env = new eEnvironment("global_env");
    current.scene->attachChild(env);
    Hull hull;
    hull.rooms(0, rooms);
    env->attachChild(hull.mesh("visibility_hull"));
    for (int r = 0; r < rooms; ++r)
      new egeo::Box("marker", env, nullptr, eBox3{{ROOM * float(r) + 200, -50, 0}, {ROOM * float(r) + 300, 50, 100}});
    new egeo::Box("rug", env, nullptr, eBox3{{100, -60, 1}, {ROOM * float(rooms) - 100, 60, 3}});
    state.ResumeTiming();
    {
      QuietStdout quiet;
      buildVis3_buildGraph();
      buildVis3_divideMeshesIntoCells();
    }
    state.PauseTiming();
    if (current.scene->visGroupRecords().count() != rooms) state.SkipWithError("wrong cell count");
    state.counters["meshes"] = env->childCount();
    // The triangles the division leaves: each cut of the rug leaves more pieces, so their sum grows with the square
    // of the rooms.
    int triangles = 0;
    for (int i = 0; i < env->childCount(); ++i)
      if (auto* mesh = dynamic_cast<eTriMesh*>(env->child(i)); mesh && mesh->geoSet())
        triangles += mesh->geoSet()->getNumTriangles();
    state.counters["triangles"] = triangles;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CompileVisibility)->Arg(2)->Arg(8)->Arg(16)->Arg(31)->Unit(benchmark::kMillisecond);

// The cell-portal graph alone, on the bare row of rooms: each 4 times as many rooms should cost at most 5 times as
// much.
void BM_BuildVisibilityGraph(benchmark::State& state) {
  const int rooms = int(state.range(0));
  Hull hull;
  hull.rooms(0, rooms);
  for (auto _ : state) {
    state.PauseTiming();
    CurrentScene current;
    eRefPtr<eTriMesh> mesh(hull.mesh("visibility_hull"));
    current.scene->attachChild(mesh.get());
    state.ResumeTiming();
    {
      QuietStdout quiet;
      buildVis3_buildGraph();
    }
    state.PauseTiming();
    if (current.scene->visGroupRecords().count() != rooms || current.scene->visNodeRecords().count() != rooms - 1)
      state.SkipWithError("wrong cell or portal count");
    // The build welds and splits the mesh in place: its vertices and a hash of its triangles tell two builds apart.
    const eGeoSet* set = mesh->geoSet();
    uint64_t hash = 0;
    for (int e = 0; e < set->indexCount(); ++e) hash = (hash * 1000003u + (*set->indices())[e]) % (1ull << 40);
    state.counters["vertices"] = set->vertexCount();
    state.counters["indexHash"] = double(hash);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildVisibilityGraph)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(31)->Unit(benchmark::kMicrosecond);
}  // namespace
