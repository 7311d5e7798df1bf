// One scene sub-step over 10,000 nodes with 500 moving collision boxes; the same boxes' pair upkeep in the
// scene's broad phase alone and in ODE's sweep-and-prune space.
//
// Two layouts of the boxes. "level": actor-sized boxes (100 units) walk circles at 5 to 20 units per step
// (150 to 600 units a second) over a level 8,000 units square, on ground between 0 and 300 high that rises
// by 1 in 20. "dense": small boxes (4 units) packed into 200 x 200 x 20, each moving 0.2 to 0.8 units per
// step and swinging vertically: the hard case for an incremental sweep and prune, whose work grows with the
// end points that each move passes. "props" is the level with 2,000 boxes of props standing still among the
// movers, as levels have; they are in both broad phases.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {
constexpr int MOVING_BOXES = 500;
constexpr int ROOMS = 50;
constexpr int STATIC_LEAVES_PER_ROOM = 179;
constexpr int STEPS = 256;  // the paths repeat after this many steps
constexpr int STATIC_PROPS = 2000;

struct Layout {
  float extent;  // half the width of the area
  float height;
  float boxHalf;
  float radius;  // of the circle each box walks
  float slope;   // height gained per unit along x
  float swing;   // vertical amplitude
};
constexpr Layout LEVEL{4000, 300, 50, 200, 0.05f, 0};
constexpr Layout DENSE{100, 20, 2, 8, 0, 2};

// Each box runs a closed loop, 1 to 4 turns per period of STEPS.
struct Paths {
  std::vector<ePoint3> at;  // [step * MOVING_BOXES + box]
  explicit Paths(const Layout& l) : at(size_t(STEPS) * MOVING_BOXES) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> place(-l.extent, l.extent), height(0, l.height), phase(0, E_TWO_PI);
    std::uniform_int_distribution<int> turns(1, 4);
    for (int b = 0; b < MOVING_BOXES; ++b) {
      ePoint3 base{place(random), place(random), height(random)};
      float w = E_TWO_PI * float(turns(random)) / STEPS, p = phase(random);
      for (int s = 0; s < STEPS; ++s) {
        float a = w * float(s) + p;
        float dx = l.radius * std::cos(a);
        at[size_t(s) * MOVING_BOXES + size_t(b)] =
            base + ePoint3{dx, l.radius * std::sin(a), l.slope * dx + l.swing * std::sin(2 * a)};
      }
    }
  }
  const ePoint3& operator()(int step, int box) const {
    return at[size_t(step & (STEPS - 1)) * MOVING_BOXES + size_t(box)];
  }
};

// Where the props stand, on the level's ground.
const std::vector<ePoint3>& props() {
  static std::vector<ePoint3> at = [] {
    std::mt19937 random(2);
    std::uniform_real_distribution<float> place(-LEVEL.extent, LEVEL.extent), height(0, LEVEL.height);
    std::vector<ePoint3> v;
    for (int i = 0; i < STATIC_PROPS; ++i) v.push_back(ePoint3{place(random), place(random), height(random)});
    return v;
  }();
  return at;
}

template <const Layout& L>
const Paths& paths() {
  static Paths p(L);
  return p;
}

// Places a node on its path by the animation time.
class PathCtrl : public eSRPCtrl {
 public:
  PathCtrl(const Paths& paths, int box) : m_paths(paths), m_box(box) {}
  eSRP evaluate(float t) const override {
    eSRP s = eSRP::identity();
    s.pos = m_paths(int(t), m_box);
    return s;
  }

 private:
  const Paths& m_paths;
  int m_box;
};

eALBoxCoords boxAround(const ePoint3& p, float h) {
  return eALBoxCoords{{p.x - h, p.y - h, p.z - h, p.x + h, p.y + h, p.z + h}};
}

int overlappingPairs(eCollisionMgr& mgr) {
  int n = 0;
  for (int i = 0; i < mgr.boxCount(); ++i)
    if (eALBox* b = mgr.boxAt(i)) n += b->colliders().count();
  return n / 2;
}

void BM_SceneSubStep(benchmark::State& state) {
  const Paths& path = paths<LEVEL>();
  eRefPtr<eScene> scene(new eScene);
  int box = 0;
  for (int r = 0; r < ROOMS; ++r) {
    auto* room = new eGroup("room", scene.get());
    for (int i = 0; i < MOVING_BOXES / ROOMS; ++i, ++box) {
      auto* actor = new Actor("mover", room);
      actor->clearFlags(ePivot::RELATIVE_CTRL);
      actor->setCtrl(new PathCtrl(path, box));
      new eALBox(actor, boxAround(path(0, box), LEVEL.boxHalf));
      new eNode("mesh", actor);
    }
    for (int i = 0; i < STATIC_LEAVES_PER_ROOM; ++i) new eNode("prop", room);
  }
  float time = 0;
  for (auto _ : state) {
    scene->update(1, time);
    time += 1;
  }
  state.counters["nodes"] = double(ROOMS * (1 + 2 * MOVING_BOXES / ROOMS + STATIC_LEAVES_PER_ROOM) + 1);
  state.counters["pairs"] = overlappingPairs(scene->collisionMgr());
}
BENCHMARK(BM_SceneSubStep);

template <const Layout& L>
void broadPhase(benchmark::State& state, bool withProps) {
  const Paths& path = paths<L>();
  eRefPtr<eScene> scene(new eScene);
  if (withProps)
    for (const ePoint3& p : props()) new eALBox(new eNode("prop", scene.get()), boxAround(p, L.boxHalf));
  std::vector<eALBox*> boxes;
  for (int b = 0; b < MOVING_BOXES; ++b)
    boxes.push_back(new eALBox(new Actor("mover", scene.get()), boxAround(path(0, b), L.boxHalf)));
  int step = 0;
  for (auto _ : state) {
    ++step;
    for (int b = 0; b < MOVING_BOXES; ++b) boxes[size_t(b)]->setCenter(path(step, b));
  }
  state.counters["pairs"] = overlappingPairs(scene->collisionMgr());
}

void countPair(void* data, dGeomID, dGeomID) { ++*static_cast<int*>(data); }

template <const Layout& L>
void odeSweepAndPrune(benchmark::State& state, bool withProps) {
  const Paths& path = paths<L>();
  dInitODE2(0);
  dSpaceID space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
  if (withProps)
    for (const ePoint3& p : props()) {
      dGeomID g = dCreateBox(space, 2 * L.boxHalf, 2 * L.boxHalf, 2 * L.boxHalf);
      dGeomSetPosition(g, p.x, p.y, p.z);
    }
  std::vector<dGeomID> geoms;
  for (int b = 0; b < MOVING_BOXES; ++b) {
    dGeomID g = dCreateBox(space, 2 * L.boxHalf, 2 * L.boxHalf, 2 * L.boxHalf);
    const ePoint3& p = path(0, b);
    dGeomSetPosition(g, p.x, p.y, p.z);
    geoms.push_back(g);
  }
  int step = 0, pairs = 0;
  for (auto _ : state) {
    ++step;
    for (int b = 0; b < MOVING_BOXES; ++b) {
      const ePoint3& p = path(step, b);
      dGeomSetPosition(geoms[size_t(b)], dReal(p.x), dReal(p.y), dReal(p.z));
    }
    pairs = 0;
    dSpaceCollide(space, &pairs, &countPair);
  }
  state.counters["pairs"] = pairs;
  dSpaceDestroy(space);
  dCloseODE();
}

void BM_BroadPhaseLevel(benchmark::State& state) { broadPhase<LEVEL>(state, false); }
void BM_OdeSweepAndPruneLevel(benchmark::State& state) { odeSweepAndPrune<LEVEL>(state, false); }
void BM_BroadPhaseProps(benchmark::State& state) { broadPhase<LEVEL>(state, true); }
void BM_OdeSweepAndPruneProps(benchmark::State& state) { odeSweepAndPrune<LEVEL>(state, true); }
void BM_BroadPhaseDense(benchmark::State& state) { broadPhase<DENSE>(state, false); }
void BM_OdeSweepAndPruneDense(benchmark::State& state) { odeSweepAndPrune<DENSE>(state, false); }
BENCHMARK(BM_BroadPhaseLevel);
BENCHMARK(BM_OdeSweepAndPruneLevel);
BENCHMARK(BM_BroadPhaseProps);
BENCHMARK(BM_OdeSweepAndPruneProps);
BENCHMARK(BM_BroadPhaseDense);
BENCHMARK(BM_OdeSweepAndPruneDense);
}  // namespace

BENCH_RATIO(BM_BroadPhaseLevel, BM_OdeSweepAndPruneLevel)
BENCH_RATIO(BM_SceneSubStep, BM_OdeSweepAndPruneLevel)
BENCH_RATIO(BM_BroadPhaseProps, BM_OdeSweepAndPruneProps)
BENCH_RATIO(BM_BroadPhaseDense, BM_OdeSweepAndPruneDense)
