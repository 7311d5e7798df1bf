// The triangle stripifier against meshoptimizer's meshopt_stripify on a grid of 100 x 100 quads, in row order
// and with the triangles shuffled. Counters: indices sent and strips drawn (meshoptimizer's strips are
// separated by restart indices, which are not counted as sent).
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "engine/geometry/TriStripifier.h"

namespace {
constexpr int GRID = 100;
constexpr int VERTICES = (GRID + 1) * (GRID + 1);
constexpr unsigned RESTART = ~0u;

std::vector<uint16_t> gridIndices(bool shuffled) {
  std::vector<uint16_t> indices;
  for (int y = 0; y < GRID; ++y)
    for (int x = 0; x < GRID; ++x) {
      int a = y * (GRID + 1) + x, b = a + 1, c = a + GRID + 1, d = c + 1;
      for (int v : {c, a, d, d, a, b}) indices.push_back(uint16_t(v));
    }
  if (shuffled) {
    std::vector<std::array<uint16_t, 3>> triangles;
    for (size_t i = 0; i < indices.size(); i += 3) triangles.push_back({indices[i], indices[i + 1], indices[i + 2]});
    std::shuffle(triangles.begin(), triangles.end(), std::mt19937(1));
    indices.clear();
    for (const auto& t : triangles) indices.insert(indices.end(), t.begin(), t.end());
  }
  return indices;
}

void stripifyOurs(benchmark::State& state, bool shuffled) {
  std::vector<uint16_t> input = gridIndices(shuffled);
  int32_t triangles = int32_t(input.size() / 3);
  std::vector<uint16_t> output(input.size() * 3);
  int32_t sent = 0;
  int strips = 0;
  for (auto _ : state) {
    eTriStripifier stripifier(input.data(), triangles, VERTICES);
    stripifier.run();
    sent = 0;
    for (int i = 0; i < stripifier.stripCount(); ++i) {
      const eTriStripifier::Strip& s = stripifier.strip(i);
      s.copyVertices(output.data() + sent);
      sent += s.vertexCount;
    }
    strips = stripifier.stripCount();
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["indices"] = sent;
  state.counters["strips"] = strips;
}

void stripifyMeshopt(benchmark::State& state, bool shuffled) {
  std::vector<uint16_t> small = gridIndices(shuffled);
  std::vector<unsigned> input(small.begin(), small.end());
  std::vector<unsigned> output(meshopt_stripifyBound(input.size()));
  size_t count = 0;
  for (auto _ : state) {
    count = meshopt_stripify(output.data(), input.data(), input.size(), VERTICES, RESTART);
    benchmark::DoNotOptimize(output.data());
  }
  size_t restarts = size_t(std::count(output.begin(), output.begin() + ptrdiff_t(count), RESTART));
  state.counters["indices"] = double(count - restarts);
  state.counters["strips"] = double(restarts + 1);
}

void BM_stripifyGrid(benchmark::State& state) { stripifyOurs(state, false); }
void BM_meshoptStripifyGrid(benchmark::State& state) { stripifyMeshopt(state, false); }
void BM_stripifyShuffled(benchmark::State& state) { stripifyOurs(state, true); }
void BM_meshoptStripifyShuffled(benchmark::State& state) { stripifyMeshopt(state, true); }
BENCHMARK(BM_stripifyGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_meshoptStripifyGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stripifyShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_meshoptStripifyShuffled)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_stripifyGrid, BM_meshoptStripifyGrid)
BENCH_RATIO(BM_stripifyShuffled, BM_meshoptStripifyShuffled)
}  // namespace
