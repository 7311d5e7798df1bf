// One frame of a 2048-particle set with all four controllers (age, colour, turn, position, wobble and the quads)
// beside the same animation computed straight from the curves with sinf and cosf per particle. The counter
// per_particle is the time of one particle; the target is 100,000 particles in 2 ms, 20 ns each.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchRatio.h"
#include "particles/ParticlesTestUtil.h"

namespace {
// Animates a fully populated particle set through the engine's controllers and, for comparison,
// through animatePlain(), which works out every curve for each particle. Both benchmarks build
// their own FullSet from the same seed and then repeat one frame at a fixed time block, so the
// live count and the ages stay constant across passes. No result is set, so the ratio compares
// time alone.
constexpr int PARTICLES = eParticleSet::MAX_PARTICLES;
constexpr float LIFE = 90;
constexpr float FRAME_TICKS = 1;

void addCurve(eLinearCtrl& c, float a, float b) {
  c.clearKeys();
  c.addKey(0, a);
  // The middle key lies 1 above the mean, which bends the curve: 4 to 1 passes through 3.5 instead
  // of 2.5.
  c.addKey(0.5f, (a + b) / 2 + 1);
  c.addKey(1, b);
}

struct FullSet {
  EmitterScene scene;
  // Uses scene.emitter, so scene must stay declared before it. At 2048 / 90, about 22.8 particles
  // a tick, one life of 90 ticks is enough to fill the set.
  eParticleSet* set = plainSet(scene.emitter, PARTICLES / LIFE, PARTICLES, LIFE);

  FullSet() {
    scene.emitter->setSpread(30);
    set->setRotating(true);
    set->setOscillating(true);
    set->setSpreads(0.2f, 0, 0.3f, 0.5f);
    addCurve(set->posCtrl()->speed, 4, 1);
    addCurve(set->posCtrl()->rise, 0, 2);
    addCurve(set->posCtrl()->size, 2, 8);
    addCurve(set->rotCtrl()->turn, 30, 90);
    addCurve(set->colorCtrl()->alpha, 0, 1);
    for (eLinearCtrl* c : {&set->oscilationCtrl()->amplitudeX, &set->oscilationCtrl()->amplitudeY})
      addCurve(*c, 2, 8);
    for (eLinearCtrl* c : {&set->oscilationCtrl()->frequencyX, &set->oscilationCtrl()->frequencyY})
      addCurve(*c, 90, 180);
    // Baking follows the last addCurve, since curves changed later would be missing from the baked
    // data.
    set->bakeControllers();
    seedRandom(3);
    // Runs for two lives, 180 ticks, so that the set is full and holds particles of all ages
    // before the timing starts.
    for (int tick = 0; tick < 2 * int(LIFE); ++tick) {
      scene.emitter->step(float(tick), scene.root.get());
      set->age(scene.emitter->getGlobalCtrl().block().time);
    }
  }
};

// The particles of the set animated without tables: every curve evaluated or integrated per particle.
void animatePlain(eParticleSet& set, const eTimeBlock& b) {
  const ePosCtrl& pos = *set.posCtrl();
  const eRotCtrl& rot = *set.rotCtrl();
  const eColorCtrl& col = *set.colorCtrl();
  const eOscilationCtrl& osc = *set.oscilationCtrl();
  int n = set.liveCount();
  for (int i = 0; i < n; ++i) {
    eParticle& p = set.particle(i);
    p.age = b.time - p.birth;
    // The curves run over the share of life spent, from 0 to 1, so their integrals are multiplied
    // by the life to get back to ticks.
    const float x = p.age / p.life;
    const float t = p.speedFactor * b.speed * p.life * pos.speed.integrate(x);
    ePoint4& o = set.positions()[i];
    o.x = p.position.x + t * p.direction.x;
    o.y = p.position.y + t * p.direction.y;
    o.z = p.position.z + t * p.direction.z + pos.rise.integrate(x) * p.life * b.size;
    o.w = pos.size.evaluate(x) * p.sizeFactor * b.size;
    const ePoint3 c = col.colour.evaluate(x);
    set.colours()[i] = {c.x, c.y, c.z, col.alpha.evaluate(x) * b.alpha};
    // Both terms count the angle double: a phase of 16384 already gives pi, and the turn is scaled
    // by 2 pi / 180.
    const float theta = float(p.rotationPhase) * 4.0f * float(M_PI) / 65536 -
                        rot.turn.integrate(x) * p.turnFactor * p.age * 2.0f * float(M_PI) / 180;
    // The quads take the rotation as sine and cosine, kept in z and w.
    set.rotations()[i].z = sinf(theta);
    set.rotations()[i].w = cosf(theta);
    // The wobble is added to the position assigned above, so it has to come after it. As y uses
    // the cosine, a particle starts with its full amplitude there and none in x.
    o.x += osc.amplitudeX.evaluate(x) * sinf(osc.frequencyX.integrate(x) * p.life * float(M_PI) / 180);
    o.y += osc.amplitudeY.evaluate(x) * cosf(osc.frequencyY.integrate(x) * p.life * float(M_PI) / 180);
  }
  // Comes last, because the quads are made from the arrays filled in the loop.
  set.buildQuads(n);
}

void BM_ParticleSetFrame(benchmark::State& state) {
  FullSet s;
  const eTimeBlock block = s.scene.emitter->getGlobalCtrl().block();
  const int live = s.set->liveCount();
  for (auto _ : state) {
    s.set->animate(block);
    benchmark::DoNotOptimize(s.set->vertexPositions());
  }
  state.counters["particles"] = live;
  // The inverted rate is the time for one particle: 2,048 particles in 41 microseconds show as
  // about 20 ns.
  state.counters["per_particle"] =
      benchmark::Counter(double(live), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleSetFrame);

void BM_PlainParticleFrame(benchmark::State& state) {
  FullSet s;
  const eTimeBlock block = s.scene.emitter->getGlobalCtrl().block();
  const int live = s.set->liveCount();
  for (auto _ : state) {
    animatePlain(*s.set, block);
    benchmark::DoNotOptimize(s.set->vertexPositions());
  }
  state.counters["particles"] = live;
  state.counters["per_particle"] =
      benchmark::Counter(double(live), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainParticleFrame);

BENCH_RATIO(BM_ParticleSetFrame, BM_PlainParticleFrame)
}  // namespace
