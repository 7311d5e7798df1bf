// On a hilly level with walls (a 60 x 60 grid of quads, a wall every tenth row): one collision sub-step of 16
// heroes, one whole movement step (the sub-stepped move of the common movement) of 16 heroes walking 12 units,
// and one segment trace against the same mesh. The hero counters are the times per hero.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "engine/geometry/TriMesh.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "hero/CorboIA.h"
#include "hero/History.h"
#include "hero/Physics.h"

namespace {
// With CELL the level is 60 * 50 = 3000 units a side.
constexpr int GRID = 60;
constexpr float CELL = 50;
constexpr int HEROES = 16;
constexpr int WALL_EVERY = 10;
constexpr float WALL_HEIGHT = 150;

// Stays within 40 units of zero. Mesh corners and hero feet both use it, so the feet follow the
// surface wherever they are placed.
float heightAt(float x, float y) { return 40 * std::sin(x * 0.006f) * std::cos(y * 0.004f); }

eRefPtr<eTriMesh> levelMesh() {
  std::vector<ePoint3> points;
  for (int y = 0; y < GRID; ++y)
    for (int x = 0; x < GRID; ++x) {
      const float x0 = float(x) * CELL, y0 = float(y) * CELL, x1 = x0 + CELL, y1 = y0 + CELL;
      const ePoint3 a{x0, y0, heightAt(x0, y0)}, b{x1, y0, heightAt(x1, y0)}, c{x0, y1, heightAt(x0, y1)},
          d{x1, y1, heightAt(x1, y1)};
      // Two triangles share the diagonal from a to d, both wound counter-clockwise seen from
      // above.
      for (const ePoint3& p : {a, b, d, a, d, c}) points.push_back(p);
      // Rows 0, 10, 20, 30, 40 and 50 get a wall along their lower y edge, its foot following the
      // ground.
      if (y % WALL_EVERY == 0) {
        const ePoint3 up{0, 0, WALL_HEIGHT};
        for (const ePoint3& p : {a, b, b + up, a, b + up, a + up}) points.push_back(p);
      }
    }
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  // The vertices are not shared: every three positions in a row are one triangle.
  set->setNumVertices(int32_t(points.size()));
  for (size_t i = 0; i < points.size(); ++i) set->positions()->set(int32_t(i), {points[i].x, points[i].y, points[i].z, 1});
  // The tree comes after the positions are filled in, since it is built over them.
  set->buildAABBTree();
  eRefPtr<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(set.get());
  mesh->setCollisionMask(0);
  return mesh;
}

std::vector<ePoint3> heroFeet() {
  // The fixed seed gives every caller the same feet, so the benchmarks work at the same places
  // from run to run.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> across(100, GRID * CELL - 100);
  std::vector<ePoint3> feet;
  for (int i = 0; i < HEROES; ++i) {
    // Half of the heroes stand against a wall row.
    const float x = across(random);
    // Odd heroes stand 15 units past a wall: i = 3 gives row 30, so y = 30 * 50 + 15 = 1515 beside
    // the wall at 1500. Even ones draw a second random number instead.
    const float y = i % 2 ? float((i % 5) * WALL_EVERY) * CELL + 15 : across(random);
    feet.push_back(ePoint3{x, y, heightAt(x, y) + 2});
  }
  return feet;
}

eRefPtr<eHShape> heroShape() {
  eRefPtr<eHShape> shape = new eHShape;
  shape->markDirty();
  shape->setBase(15, 0);
  shape->setSegment(0, 30, 25);
  shape->setSegment(1, 30, 55);
  shape->setSegment(2, 0, 20);
  shape->rebuild();
  return shape;
}

void heroCollisionStep(benchmark::State& state) {
  eRefPtr<eTriMesh> mesh = levelMesh();
  eRefPtr<eHShape> shape = heroShape();
  const std::vector<ePoint3> feet = heroFeet();
  eCorboIA action;
  action.setShape(shape.get());
  action.setNearlyLevelEdgesOnly(false);
  int64_t records = 0;
  for (auto _ : state) {
    // Reset in each iteration, so the counter tells the records of one pass over the heroes, not a
    // growing total.
    records = 0;
    for (const ePoint3& p : feet) {
      // The order matters: the shape is placed and prepared, the mesh is intersected with it, and
      // only then are contacts, ground, ceiling and walls worked out in turn.
      action.setPosition(p);
      action.prepare();
      mesh->acceptIsect(action);
      action.processContacts(-1);
      action.computeGroundAdjust(p, -1, -1, 15);
      action.computeCeilingAdjust(p);
      action.resolveWalls(0, 0);
      records += action.recordCount();
    }
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = double(records);
  // The inverted rate divides the measured time by iterations * 16: an iteration of 160
  // microseconds shows as 10 per hero.
  state.counters["hero"] = benchmark::Counter(HEROES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void heroMovementStep(benchmark::State& state) {
  eRefPtr<eScene> scene = new eScene;
  eRefPtr<eTriMesh> mesh = levelMesh();
  auto* holder = new eTransform("level", scene.get());
  holder->setCollisionMask(0);
  holder->attachChild(mesh.get());
  eBox3 b = eBox3::empty();
  mesh->getBoxBound(b);
  // The level's box is its bound widened by one unit on each side.
  new eALBox(holder, eALBoxCoords{{b.min.x - 1, b.min.y - 1, b.min.z - 1, b.max.x + 1, b.max.y + 1, b.max.z + 1}});
  struct Hero {
    Actor* actor;
    eRefPtr<eHistory> history;
    eRefPtr<ePhysics> physics;
  };
  std::vector<Hero> heroes;
  for (const ePoint3& p : heroFeet()) {
    Hero h{new Actor("hero", scene.get()), new eHistory, new ePhysics};
    new eALBox(h.actor, eALBoxCoords{{p.x - 60, p.y - 60, p.z - 60, p.x + 60, p.y + 60, p.z + 160}});
    h.history->begin(h.actor, nullptr);
    // The qualified name calls the base class's begin and passes over any override in ePhysics, so
    // the history, shape and actor link are set by hand in the lines below.
    h.physics->Gadget::begin(h.actor, nullptr);
    h.physics->history = h.history.get();
    h.physics->getOrCreateHShape();
    h.physics->collisionAction.linkToActor(h.actor, true, false);
    h.physics->collisionAction.setNearlyLevelEdgesOnly(false);
    h.physics->dt = 1;
    h.physics->startSRP = eSRP{eQuat::identity(), p, 1};
    heroes.push_back(h);
  }
  for (auto _ : state) {
    for (Hero& h : heroes) {
      // Position and motion are set anew before every move, as move() works on them. Otherwise the
      // heroes would walk on from iteration to iteration and each one would time a different
      // place.
      h.physics->newSRP = h.physics->startSRP;
      h.physics->motion = ePoint3{12, 5, -2};
      h.physics->move();
    }
    benchmark::DoNotOptimize(heroes[0].physics->newSRP.pos);
  }
  state.counters["hero"] = benchmark::Counter(HEROES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void segmentTrace(benchmark::State& state) {
  eRefPtr<eTriMesh> mesh = levelMesh();
  // Hero 0 is an even one, so its spot is random in both directions. The segment runs from 100
  // units above its feet to 200 below, slanted sideways.
  const ePoint3 p = heroFeet()[0];
  eClosestDistanceTracer tracer(0);
  int64_t hits = 0;
  for (auto _ : state) {
    // A false result counts as a hit. The sum runs over all iterations and only keeps the trace's
    // result in use.
    hits += tracer.traceHitInNode(mesh.get(), p + ePoint3{0, 0, 100}, p + ePoint3{30, 20, -200}) ? 0 : 1;
    benchmark::DoNotOptimize(hits);
  }
}
}  // namespace

BENCHMARK(heroCollisionStep);
BENCHMARK(heroMovementStep);
BENCHMARK(segmentTrace);
// A hero iteration handles 16 heroes but a trace iteration a single segment; the hero counter is
// the figure to set beside one trace.
BENCH_RATIO(heroCollisionStep, segmentTrace)
BENCH_RATIO(heroMovementStep, segmentTrace)
