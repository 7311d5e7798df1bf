// One scene sub-step over 10,000 nodes with 500 moving collision boxes; the same boxes' pair upkeep in the
// scene's broad phase alone and in ODE's sweep-and-prune space, for 500 to 32,000 moving boxes; and the boxes'
// registration beside ODE's adding them to its space and finding their pairs; and every other box leaving and coming
// back elsewhere (under the ids the leaving handed back) beside ODE's destroying and making geometries. The result
// of each is the number of overlapping pairs with a moving box, which both sides must agree on.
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
#include <map>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {
constexpr int MOVING_BOXES = 500;  // of the scene sub-step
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
  int boxes;
  std::vector<ePoint3> at;  // [step * boxes + box]
  Paths(const Layout& l, int n) : boxes(n), at(size_t(STEPS) * size_t(n)) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> place(-l.extent, l.extent), height(0, l.height), phase(0, E_TWO_PI);
    std::uniform_int_distribution<int> turns(1, 4);
    for (int b = 0; b < n; ++b) {
      ePoint3 base{place(random), place(random), height(random)};
      float w = E_TWO_PI * float(turns(random)) / STEPS, p = phase(random);
      for (int s = 0; s < STEPS; ++s) {
        float a = w * float(s) + p;
        float dx = l.radius * std::cos(a);
        at[size_t(s) * size_t(n) + size_t(b)] =
            base + ePoint3{dx, l.radius * std::sin(a), l.slope * dx + l.swing * std::sin(2 * a)};
      }
    }
  }
  const ePoint3& operator()(int step, int box) const {
    return at[size_t(step & (STEPS - 1)) * size_t(boxes) + size_t(box)];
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
const Paths& paths(int n) {
  static std::map<int, Paths> p;
  auto it = p.find(n);
  if (it == p.end()) it = p.emplace(n, Paths(L, n)).first;
  return it->second;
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

// The pairs of overlapping boxes of which one at least is active (a mover); an active box collects both kinds.
int overlappingPairs(eCollisionMgr& mgr) {
  int n = 0;
  for (int i = 0; i < mgr.boxCount(); ++i) {
    eALBox* b = mgr.boxAt(i);
    if (!b || b->kind() != eALBox::ACTIVE) continue;
    for (eNode* other : b->colliders()) {
      const eALBox* o = other->getALBox();
      n += o->kind() != eALBox::ACTIVE || o->id() > b->id();
    }
  }
  return n;
}

void BM_SceneSubStep(benchmark::State& state) {
  const Paths& path = paths<LEVEL>(MOVING_BOXES);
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

// One step of the movers, and of ODE's geometries with their pairs; on their own, so that an instruction count
// can take them alone.
[[gnu::noinline]] void moveBoxes(const std::vector<eALBox*>& boxes, const Paths& path, int step) {
  for (size_t b = 0; b < boxes.size(); ++b) boxes[b]->setCenter(path(step, int(b)));
}

[[gnu::noinline]] int moveGeoms(dSpaceID space, const std::vector<dGeomID>& geoms, const Paths& path, int step);

template <const Layout& L>
void broadPhase(benchmark::State& state, bool withProps) {
  const int n = int(state.range(0));
  const Paths& path = paths<L>(n);
  eRefPtr<eScene> scene(new eScene);
  if (withProps)
    for (const ePoint3& p : props()) new eALBox(new eNode("prop", scene.get()), boxAround(p, L.boxHalf));
  std::vector<eALBox*> boxes;
  for (int b = 0; b < n; ++b)
    boxes.push_back(new eALBox(new Actor("mover", scene.get()), boxAround(path(0, b), L.boxHalf)));
  // The boxes go into the lists when these are first read; registration has its own bench.
  scene->collisionMgr().settle();
  int step = 0;
  auto move = [&] { moveBoxes(boxes, path, ++step); };
  for (auto _ : state) move();
  // Both sides end at the same place of the paths.
  while (step % STEPS) move();
  setBenchResult(state, overlappingPairs(scene->collisionMgr()));
}

// Counts the pairs with a mover, whose geometries carry a data pointer.
void countPair(void* data, dGeomID a, dGeomID b) {
  if (dGeomGetData(a) || dGeomGetData(b)) ++*static_cast<int*>(data);
}

// ODE's pairs with a moving box.
int odePairs(dSpaceID space) {
  int pairs = 0;
  dSpaceCollide(space, &pairs, &countPair);
  return pairs;
}

// A box of ODE's side at a place; a moving one carries data, which countPair reads.
dGeomID addGeom(dSpaceID space, float half, const ePoint3& p, void* moving) {
  dGeomID g = dCreateBox(space, 2 * half, 2 * half, 2 * half);
  dGeomSetData(g, moving);
  dGeomSetPosition(g, dReal(p.x), dReal(p.y), dReal(p.z));
  return g;
}

int moveGeoms(dSpaceID space, const std::vector<dGeomID>& geoms, const Paths& path, int step) {
  for (size_t b = 0; b < geoms.size(); ++b) {
    const ePoint3& p = path(step, int(b));
    dGeomSetPosition(geoms[b], dReal(p.x), dReal(p.y), dReal(p.z));
  }
  return odePairs(space);
}

template <const Layout& L>
void odeSweepAndPrune(benchmark::State& state, bool withProps) {
  const int n = int(state.range(0));
  const Paths& path = paths<L>(n);
  dInitODE2(0);
  dSpaceID space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
  if (withProps)
    for (const ePoint3& p : props()) addGeom(space, L.boxHalf, p, nullptr);
  std::vector<dGeomID> geoms;
  for (int b = 0; b < n; ++b) geoms.push_back(addGeom(space, L.boxHalf, path(0, b), &geoms));
  // As the scene's side: the first pairs are found before the steps.
  int pairs = odePairs(space), step = 0;
  auto move = [&] { pairs = moveGeoms(space, geoms, path, ++step); };
  for (auto _ : state) move();
  while (step % STEPS) move();
  setBenchResult(state, pairs);
  dSpaceDestroy(space);
  dCloseODE();
}

// The moving boxes of the level at their first places, registered in a scene of nodes made beforehand, and their
// pairs; on their own, so that an instruction count can take them alone.
[[gnu::noinline]] int registerBoxes(eScene& scene, const std::vector<Actor*>& movers, const Paths& path) {
  for (size_t b = 0; b < movers.size(); ++b) new eALBox(movers[b], boxAround(path(0, int(b)), LEVEL.boxHalf));
  return overlappingPairs(scene.collisionMgr());
}

void BM_RegisterBoxes(benchmark::State& state) {
  const int n = int(state.range(0));
  const Paths& path = paths<LEVEL>(n);
  int pairs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eRefPtr<eScene> scene(new eScene);
    std::vector<Actor*> movers;
    for (int b = 0; b < n; ++b) movers.push_back(new Actor("mover", scene.get()));
    state.ResumeTiming();
    pairs = registerBoxes(*scene, movers, path);
    state.PauseTiming();
    scene = nullptr;
    state.ResumeTiming();
  }
  setBenchResult(state, pairs);
}

[[gnu::noinline]] int addBoxes(dSpaceID space, const Paths& path) {
  for (int b = 0; b < path.boxes; ++b) addGeom(space, LEVEL.boxHalf, path(0, b), space);
  return odePairs(space);
}

void BM_OdeAddBoxes(benchmark::State& state) {
  const int n = int(state.range(0));
  const Paths& path = paths<LEVEL>(n);
  dInitODE2(0);
  int pairs = 0;
  for (auto _ : state) {
    dSpaceID space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
    pairs = addBoxes(space, path);
    state.PauseTiming();
    dSpaceDestroy(space);
    state.ResumeTiming();
  }
  setBenchResult(state, pairs);
  dCloseODE();
}

// Where the boxes that come back stand: their places half a period on.
constexpr int RETURN_STEP = STEPS / 2;

// Every other box of the level leaves, then they come back at their later places, and their pairs; on their own,
// so that an instruction count can take them alone.
[[gnu::noinline]] int recycleBoxes(eScene& scene, const std::vector<eALBox*>& boxes, const Paths& path) {
  for (size_t b = 1; b < boxes.size(); b += 2) boxes[b]->unregister();
  for (size_t b = 1; b < boxes.size(); b += 2) {
    boxes[b]->setBox(boxAround(path(RETURN_STEP, int(b)), LEVEL.boxHalf));
    boxes[b]->registerInScene();
  }
  return overlappingPairs(scene.collisionMgr());
}

void BM_RecycleBoxes(benchmark::State& state) {
  const int n = int(state.range(0));
  const Paths& path = paths<LEVEL>(n);
  int pairs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eRefPtr<eScene> scene(new eScene);
    std::vector<eALBox*> boxes;
    for (int b = 0; b < n; ++b)
      boxes.push_back(new eALBox(new Actor("mover", scene.get()), boxAround(path(0, b), LEVEL.boxHalf)));
    overlappingPairs(scene->collisionMgr());
    state.ResumeTiming();
    pairs = recycleBoxes(*scene, boxes, path);
    state.PauseTiming();
    scene = nullptr;
    state.ResumeTiming();
  }
  setBenchResult(state, pairs);
}

[[gnu::noinline]] int recycleGeoms(dSpaceID space, std::vector<dGeomID>& geoms, const Paths& path) {
  for (size_t b = 1; b < geoms.size(); b += 2) dGeomDestroy(geoms[b]);
  for (size_t b = 1; b < geoms.size(); b += 2)
    geoms[b] = addGeom(space, LEVEL.boxHalf, path(RETURN_STEP, int(b)), space);
  return odePairs(space);
}

void BM_OdeRecycleBoxes(benchmark::State& state) {
  const int n = int(state.range(0));
  const Paths& path = paths<LEVEL>(n);
  dInitODE2(0);
  int pairs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dSpaceID space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
    std::vector<dGeomID> geoms;
    for (int b = 0; b < n; ++b) geoms.push_back(addGeom(space, LEVEL.boxHalf, path(0, b), space));
    odePairs(space);
    state.ResumeTiming();
    pairs = recycleGeoms(space, geoms, path);
    state.PauseTiming();
    dSpaceDestroy(space);
    state.ResumeTiming();
  }
  setBenchResult(state, pairs);
  dCloseODE();
}

void BM_BroadPhaseLevel(benchmark::State& state) { broadPhase<LEVEL>(state, false); }
void BM_OdeSweepAndPruneLevel(benchmark::State& state) { odeSweepAndPrune<LEVEL>(state, false); }
void BM_BroadPhaseProps(benchmark::State& state) { broadPhase<LEVEL>(state, true); }
void BM_OdeSweepAndPruneProps(benchmark::State& state) { odeSweepAndPrune<LEVEL>(state, true); }
void BM_BroadPhaseDense(benchmark::State& state) { broadPhase<DENSE>(state, false); }
void BM_OdeSweepAndPruneDense(benchmark::State& state) { odeSweepAndPrune<DENSE>(state, false); }
BENCHMARK(BM_BroadPhaseLevel)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000);
BENCHMARK(BM_OdeSweepAndPruneLevel)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000);
BENCHMARK(BM_BroadPhaseProps)->Arg(500)->Arg(8000);
BENCHMARK(BM_OdeSweepAndPruneProps)->Arg(500)->Arg(8000);
BENCHMARK(BM_BroadPhaseDense)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000);
BENCHMARK(BM_OdeSweepAndPruneDense)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000);
BENCHMARK(BM_RegisterBoxes)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdeAddBoxes)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecycleBoxes)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdeRecycleBoxes)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCH_RATIO(BM_BroadPhaseLevel, BM_OdeSweepAndPruneLevel)
BENCH_RATIO(BM_BroadPhaseProps, BM_OdeSweepAndPruneProps)
BENCH_RATIO(BM_BroadPhaseDense, BM_OdeSweepAndPruneDense)
BENCH_RATIO(BM_RegisterBoxes, BM_OdeAddBoxes)
BENCH_RATIO(BM_RecycleBoxes, BM_OdeRecycleBoxes)
