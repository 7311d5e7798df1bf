// Segment traces over every collider of a level-like scene: 2,000 small floor tiles, each with its own collision
// box, under 8 room groups, the rooms nested 1, 4 or 16 groups deep below the scene. A collider under a disabled
// group is hidden, so the walk's cost per collider must not grow with the depth of the groups above it. Each pass
// runs the same 256 vertical traces; the result is how many of them hit a tile, the same at every depth.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "BenchRatio.h"
#include "engine/geometry/TriMesh.h"
#include "engine/physics/IsectAction.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace {
constexpr int ROOMS = 8;
constexpr int TILES_PER_ROOM = 250;
constexpr float TILE = 20;
constexpr float SPACING = 25;  // between the tiles' corners
constexpr int ROW = 50;        // tiles a row
constexpr int TRACES = 256;

eRefPtr<eTriMesh> tileMesh(float x0, float y0) {
  const float x1 = x0 + TILE, y1 = y0 + TILE;
  const ePoint3 points[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(6);
  for (int32_t i = 0; i < 6; ++i) set->positions()->set(i, {points[i].x, points[i].y, points[i].z, 1});
  set->buildAABBTree();
  eRefPtr<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(set.get());
  mesh->setFlags(eNode::ENABLED | eNode::SHOWN);
  return mesh;
}

struct TiledLevel {
  eRefPtr<eScene> scene{new eScene};
  std::vector<ePoint3> starts, ends;

  explicit TiledLevel(int depth) {
    int tile = 0;
    for (int r = 0; r < ROOMS; ++r) {
      eGroup* room = scene.get();
      for (int d = 0; d < depth; ++d) room = new eGroup("room", room);
      for (int i = 0; i < TILES_PER_ROOM; ++i, ++tile) {
        const float x0 = float(tile % ROW) * SPACING, y0 = float(tile / ROW) * SPACING;
        auto* holder = new eTransform("tile", room);
        holder->setCollisionMask(0);
        holder->attachChild(tileMesh(x0, y0).get());
        new eALBox(holder, eALBoxCoords{{x0 - 1, y0 - 1, -1, x0 + TILE + 1, y0 + TILE + 1, 1}});
      }
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(0, ROW * SPACING), y(0, float(ROOMS * TILES_PER_ROOM / ROW) * SPACING);
    for (int i = 0; i < TRACES; ++i) {
      const ePoint3 s{x(random), y(random), 50};
      starts.push_back(s);
      ends.push_back(s - ePoint3{0, 0, 100});
    }
  }
};

void BM_TraceOverColliders(benchmark::State& state) {
  TiledLevel level(int(state.range(0)));
  const eColliderList all(level.scene->collisionMgr());
  eClosestDistanceTracer tracer(0);
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int i = 0; i < TRACES; ++i)
      hits += tracer.traceHit(all, level.starts[size_t(i)], level.ends[size_t(i)]) ? 0 : 1;
    benchmark::DoNotOptimize(hits);
  }
  setBenchResult(state, hits);
  state.counters["colliders"] = double(ROOMS * TILES_PER_ROOM);
}
}  // namespace

BENCHMARK(BM_TraceOverColliders)->Arg(1)->Arg(4)->Arg(16);
