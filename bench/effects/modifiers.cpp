// One frame of the effect mesh modifiers as they are drawn: a 32 x 32 water grid, 24 shaft beams of 20 segments,
// a fence arc of 8 segments and a full bone-mark ribbon of 20 samples. Each reports its time per frame in
// microseconds (the Time column); the target is all of them together within 0.5 ms.
#include <benchmark/benchmark.h>

#include "effects/Marks.h"
#include "effects/WaterEffect.h"
#include "effects/electricity.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Vertices along a side, not quads: the grid has 32 * 32 = 1,024 vertices.
constexpr int WATER_SIDE = 32;
constexpr int BEAMS = 24;
constexpr int BEAM_SEGMENTS = 20;
constexpr int ARC_SEGMENTS = 8;
constexpr int MARK_SAMPLES = 20;

eRefPtr<eTriMesh> waterGrid() {
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLOURS | eGeoSet::HAS_TEXCOORDS);
  set->setNumTexCoordSets(1);
  set->setNumVertices(WATER_SIDE * WATER_SIDE);
  for (int i = 0; i < WATER_SIDE * WATER_SIDE; ++i) {
    // The remainder is the column and the quotient the row, 64 units apart: i = 33 lands at (64,
    // 64). The last vertex lies at 1984, so texture coordinates end at 1984 / 2048, about 0.97.
    const float x = float(i % WATER_SIDE) * 64, y = float(i / WATER_SIDE) * 64;
    (*set->positions())[i] = {x, y, 0, 1};
    (*set->colours())[i] = {1, 1, 1, 1};
    (*set->texCoords(0))[i] = {x / 2048, y / 2048};
  }
  eRefPtr<eTriMesh> mesh(new eTriMesh);
  mesh->setGeoSet(set.get());
  return mesh;
}

void BM_WaterSurface(benchmark::State& state) {
  eRefPtr<eScene> scene(new eScene);
  // Made current before the modifier is set up and applied, and cleared at the end, while the
  // scene still exists, so that no later benchmark finds it.
  eScene::setCurrent(scene.get());
  eDrawContext ctx;
  eRefPtr<eTriMesh> mesh = waterGrid();
  eRefPtr<eWaterEffectModyfier> water(new eWaterEffectModyfier);
  water->attach(mesh.get());
  water->setParameters(true, 0.2f, 0.8f, 64, 1, 1, false);
  // Calls the modifier directly on the vertex data, with nothing drawn, so only its own work is
  // timed.
  for (auto _ : state) water->apply(mesh->geoSet(), ctx);
  eScene::setCurrent(nullptr);
}
BENCHMARK(BM_WaterSurface)->Unit(benchmark::kMicrosecond);

// One iteration applies all 24 beams, so the reported time is that of the whole set, not of one
// beam.
void BM_ShaftBeams24(benchmark::State& state) {
  eDrawContext ctx;
  eRefPtr<eTriMesh> meshes[BEAMS];
  eRefPtr<eShaftElectricityModyfier> beams[BEAMS];
  for (int i = 0; i < BEAMS; ++i) {
    meshes[i] = new eTriMesh;
    beams[i] = new eShaftElectricityModyfier;
    // Each beam is set up with the mesh of the same index, and the loop below must pair them the
    // same way.
    beams[i]->setup(meshes[i].get(), BEAM_SEGMENTS, nullptr, 30, 30, {0, 0, 0, 1}, {1, 1, 1, 1},
                    eShaftElectricityModyfier::BEAM_STRIPS);
    // The far ends differ in x, from 100 for the first beam to 560 for the last, so the beams have
    // different lengths.
    beams[i]->setEndPoints({0, 0, 0}, {float(100 + 20 * i), 300, 50});
    // Odd beams use the lateral mode, so both modes are measured, 12 beams each.
    beams[i]->lateralMode = i % 2 == 1;
  }
  for (auto _ : state)
    for (int i = 0; i < BEAMS; ++i) beams[i]->apply(meshes[i]->geoSet(), ctx);
}
BENCHMARK(BM_ShaftBeams24)->Unit(benchmark::kMicrosecond);

void BM_FenceArc(benchmark::State& state) {
  eDrawContext ctx;
  eRefPtr<eTriMesh> mesh(new eTriMesh);
  eRefPtr<eElectricityModyfier> arc(new eElectricityModyfier);
  arc->setup(mesh.get(), ARC_SEGMENTS, nullptr, 32, 16, {0, 0, 0, 1}, {600, 0, 100, 1},
             eElectricityModyfier::ARC_STRIPS);
  // Setup stays outside the loop, so this is the cost of updating a single arc.
  for (auto _ : state) arc->apply(mesh->geoSet(), ctx);
}
BENCHMARK(BM_FenceArc)->Unit(benchmark::kMicrosecond);

void BM_BoneMarks(benchmark::State& state) {
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  eDrawContext ctx;
  eRefPtr<eMarkModifier> marks(new eMarkModifier);
  eRefPtr<eTriMesh> mesh(new eTriMesh);
  // Initialised for as many samples as the loop below adds, so the ribbon is full when it is
  // timed.
  marks->init(nullptr, mesh.get(), MARK_SAMPLES, false);
  for (int i = 0; i < MARK_SAMPLES; ++i) {
    eSRP srp = eSRP::identity();
    // Each sample turns 0.1 radians further about z and moves 10 units along x, so the ribbon
    // bends: the last one is at 1.9 radians and x = 190.
    srp.rot.setAxisAngle(0, 0, 1, 0.1f * float(i));
    srp.pos = {10.0f * float(i), 0, 100};
    // The rotation and position must be set by now, since the second point is offset2 carried
    // through this transform.
    marks->addSample(eMarkSample{srp.pos, srp.transformPoint(marks->offset2), srp, float(i)});
  }
  // The samples are stamped 0 to 19, so 20 lies just after the last. It stays fixed during the
  // loop, which gives each iteration the same input time.
  ctx.currentTime = MARK_SAMPLES;
  for (auto _ : state) marks->apply(mesh->geoSet(), ctx);
  eScene::setCurrent(nullptr);
}
BENCHMARK(BM_BoneMarks)->Unit(benchmark::kMicrosecond);
}  // namespace
