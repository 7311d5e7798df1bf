// The costs that grow with the length of one child list: N nodes attached to one group, detached from it first to
// last, and torn down with it; N actors, each with a collision box, made under a scene and torn down with it.
// Each runs at four sizes so that the growth per 4x shows; the result is the number of children reached.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Every third child draws in the second pass and every fifth collides only with some kinds: the bits a group
// gathers from its children.
eNode* listChild(int i) {
  auto* node = new eNode("child", nullptr);
  if (i % 3 == 0) node->setDrawPassFlags(eNode::DRAW_PASS_D2);
  if (i % 5 == 0) node->setCollisionMask(0x00F0);
  return node;
}

std::vector<eRefPtr<eNode>> listChildren(int n) {
  std::vector<eRefPtr<eNode>> nodes;
  nodes.reserve(size_t(n));
  for (int i = 0; i < n; ++i) nodes.emplace_back(listChild(i));
  return nodes;
}

void BM_AttachChildren(benchmark::State& state) {
  const int n = int(state.range(0));
  int reached = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eRefPtr<eScene> scene(new eScene);
    eRefPtr<eGroup> group(new eGroup("list", scene.get()));
    std::vector<eRefPtr<eNode>> nodes = listChildren(n);
    state.ResumeTiming();
    for (eRefPtr<eNode>& node : nodes) group->attachChild(node.get());
    state.PauseTiming();
    reached = group->childCount();
    nodes.clear();
    group = nullptr;
    scene = nullptr;
    state.ResumeTiming();
  }
  setBenchResult(state, reached);
}

void BM_DetachChildren(benchmark::State& state) {
  const int n = int(state.range(0));
  int left = -1;
  for (auto _ : state) {
    state.PauseTiming();
    eRefPtr<eScene> scene(new eScene);
    eRefPtr<eGroup> group(new eGroup("list", scene.get()));
    std::vector<eRefPtr<eNode>> nodes = listChildren(n);
    for (eRefPtr<eNode>& node : nodes) group->attachChild(node.get());
    state.ResumeTiming();
    for (eRefPtr<eNode>& node : nodes) group->detachChild(node.get());
    state.PauseTiming();
    left = group->childCount();
    nodes.clear();
    group = nullptr;
    scene = nullptr;
    state.ResumeTiming();
  }
  setBenchResult(state, left);
}

void BM_TearDownChildren(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    eRefPtr<eScene> scene(new eScene);
    auto* group = new eGroup("list", scene.get());
    for (int i = 0; i < n; ++i) group->attachChild(listChild(i));
    state.ResumeTiming();
    scene = nullptr;
  }
  setBenchResult(state, n);
}

// Actor-sized boxes scattered over a level that grows with their number, as many to a square as at 500.
void makeActors(eScene* scene, int n) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> place(0, 400 * std::sqrt(float(n)));
  for (int i = 0; i < n; ++i) {
    auto* actor = new Actor("walker", scene);
    const float x = place(random), y = place(random);
    new eALBox(actor, eALBoxCoords{{x, y, 0, x + 100, y + 100, 100}});
    new eNode("mesh", actor);
  }
}

void BM_MakeActors(benchmark::State& state) {
  const int n = int(state.range(0));
  int made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eRefPtr<eScene> scene(new eScene);
    state.ResumeTiming();
    makeActors(scene.get(), n);
    state.PauseTiming();
    made = scene->childCount();
    scene = nullptr;
    state.ResumeTiming();
  }
  setBenchResult(state, made);
}

void BM_TearDownActors(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    eRefPtr<eScene> scene(new eScene);
    makeActors(scene.get(), n);
    state.ResumeTiming();
    scene = nullptr;
  }
  setBenchResult(state, n);
}

BENCHMARK(BM_AttachChildren)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetachChildren)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TearDownChildren)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeActors)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TearDownActors)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
}  // namespace
