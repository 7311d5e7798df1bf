// Skinning 20 actors of 3,000 vertices each per frame (a third of the vertices on one, two and three bones, 30
// bones per actor) through the engine's skinning step, beside a plain scalar loop over the same data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchRatio.h"
#include "core/lang/Cloner.h"
#include "engine/geometry/GeoSet.h"
#include "engine/model/Skin.h"

namespace {
// Skins an identical crowd in two ways, once through ePhyTriMesh and once with a loop written out
// here, and compares the time. makeActors() prepares each actor's geometry, skin records,
// unskinned source arrays and bone matrices before the timing starts. Neither side sets a result,
// so the printed ratio says nothing about whether their outputs agree.
constexpr int ACTORS = 20;
constexpr int VERTICES = 3000;
constexpr int BONES = 30;

// The skin records in the set index into bones, so it must hold BONES matrices.
struct Actor {
  eRefPtr<eGeoSet> set;
  std::vector<eMatrix4> bones;
};

std::vector<Actor> makeActors() {
  std::vector<Actor> actors(ACTORS);
  for (int a = 0; a < ACTORS; ++a) {
    Actor& actor = actors[size_t(a)];
    actor.set = new eGeoSet;
    actor.set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
    actor.set->setNumVertices(VERTICES);
    auto* records = new eGeoArray<ePhyVertex>(VERTICES);
    for (int v = 0; v < VERTICES; ++v) {
      (*actor.set->positions())[v] = {float(v % 17), float(v % 13), float(v % 7), 1};
      (*actor.set->normals())[v] = {0, 0, 1, 0};
      // Integer division splits the vertices into three equal runs in rising order of bone count:
      // vertex 999 gets 1, vertex 1,500 gets 1 + 4500 / 3000 = 2, vertex 2,000 gets 3.
      uint8_t count = uint8_t(1 + v * 3 / VERTICES);
      // Equal weights that sum to 1 over the bones in use. All three slots are filled, but only
      // the first count of them apply.
      float w = 1.0f / float(count);
      (*records)[v] =
          ePhyVertex{{uint8_t(v % BONES), uint8_t((v + 7) % BONES), uint8_t((v + 13) % BONES)}, count, {w, w, w}};
    }
    actor.set->setSkinVertices(records);
    // Takes no arguments, so the records have to be in the set by now.
    actor.set->countSkinVerticesPerBoneCount();
    Cloner cloner;
    // The sources are cloned once the arrays are filled. Skinning reads them and overwrites the
    // live arrays; without separate sources each pass would deform the output of the last.
    actor.set->setSkinSources(cloner.cloneAs(actor.set->positions()), cloner.cloneAs(actor.set->normals()));
    for (int b = 0; b < BONES; ++b) {
      eMatrix4 m;
      // Each bone in the crowd has its own angle, from 0 up to 0.01 * (19 * 30 + 29) = 5.99, so no
      // two actors share a pose.
      m.setAxisAngle({0, 0, 1}, 0.01f * float(a * BONES + b));
      m.at(3, 0) = float(b);
      actor.bones.push_back(m);
    }
  }
  return actors;
}

void BM_skin20Actors(benchmark::State& state) {
  std::vector<Actor> actors = makeActors();
  ePhyTriMesh skin;
  for (auto _ : state) {
    for (Actor& actor : actors) skin.skin(actor.set.get(), actor.bones.data());
    benchmark::DoNotOptimize(actors[0].set->positions()->data());
  }
  // 20 * 3,000 = 60,000 vertices an iteration, which the library multiplies by the iterations and
  // divides by the time.
  state.counters["vertices/s"] =
      benchmark::Counter(double(ACTORS * VERTICES), benchmark::Counter::kIsIterationInvariantRate);
}

// Every vertex through its bones one by one, the bone count tested per vertex.
void BM_scalarSkin20Actors(benchmark::State& state) {
  std::vector<Actor> actors = makeActors();
  for (auto _ : state) {
    for (Actor& actor : actors) {
      const ePhyVertex* records = actor.set->skinVertices()->data();
      const ePoint4* srcP = actor.set->skinSourcePositions()->data();
      const ePoint4* srcN = actor.set->skinSourceNormals()->data();
      ePoint4* dstP = actor.set->positions()->data();
      ePoint4* dstN = actor.set->normals()->data();
      for (int v = 0; v < VERTICES; ++v) {
        ePoint3 p{0, 0, 0};
        ePoint3 n{0, 0, 0};
        for (int b = 0; b < records[v].boneCount; ++b) {
          const eMatrix4& m = actor.bones[records[v].bones[b]];
          float w = records[v].weights[b];
          ePoint3 tp = m.transformPointCopy({srcP[v].x, srcP[v].y, srcP[v].z});
          // Normals are only rotated, since a bone's translation must not affect a direction. The
          // weighted sum is not normalized again.
          ePoint3 tn = m.rotateVector({srcN[v].x, srcN[v].y, srcN[v].z});
          p = {p.x + w * tp.x, p.y + w * tp.y, p.z + w * tp.z};
          n = {n.x + w * tn.x, n.y + w * tn.y, n.z + w * tn.z};
        }
        // w is 1 for a point and 0 for a direction, as in the source arrays.
        dstP[v] = {p.x, p.y, p.z, 1};
        dstN[v] = {n.x, n.y, n.z, 0};
      }
    }
    benchmark::DoNotOptimize(actors[0].set->positions()->data());
  }
  state.counters["vertices/s"] =
      benchmark::Counter(double(ACTORS * VERTICES), benchmark::Counter::kIsIterationInvariantRate);
}
}  // namespace

BENCHMARK(BM_skin20Actors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_scalarSkin20Actors)->Unit(benchmark::kMicrosecond);
BENCH_RATIO(BM_skin20Actors, BM_scalarSkin20Actors)
