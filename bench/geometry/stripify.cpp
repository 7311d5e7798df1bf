// The triangle stripifier against meshoptimizer's meshopt_stripify on grids of 50 x 50 to 250 x 250 quads (the
// most that 16-bit vertex indices reach), in row order and with the triangles shuffled. Counters: indices sent and
// strips drawn (meshoptimizer's strips are separated by restart indices, which are not counted as sent); the result
// is the number of triangles the strips draw, degenerate ones apart, which must be the grid's.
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
constexpr unsigned RESTART = ~0u;

int verticesOf(int grid) { return (grid + 1) * (grid + 1); }

std::vector<uint16_t> gridIndices(int grid, bool shuffled) {
  std::vector<uint16_t> indices;
  for (int y = 0; y < grid; ++y)
    for (int x = 0; x < grid; ++x) {
      int a = y * (grid + 1) + x, b = a + 1, c = a + grid + 1, d = c + 1;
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

// The triangles of a strip that are not degenerate.
template <typename Index>
int drawnTriangles(const Index* strip, size_t n) {
  int drawn = 0;
  for (size_t i = 2; i < n; ++i)
    drawn += strip[i] != strip[i - 1] && strip[i] != strip[i - 2] && strip[i - 1] != strip[i - 2];
  return drawn;
}

void stripifyOurs(benchmark::State& state, bool shuffled) {
  const int grid = int(state.range(0));
  std::vector<uint16_t> input = gridIndices(grid, shuffled);
  int32_t triangles = int32_t(input.size() / 3);
  std::vector<uint16_t> output(input.size() * 3);
  std::vector<int32_t> lengths;  // of the last run's strips, which lie one after another in output
  int32_t sent = 0;
  for (auto _ : state) {
    eTriStripifier stripifier(input.data(), triangles, verticesOf(grid));
    stripifier.run();
    sent = 0;
    lengths.clear();
    for (int i = 0; i < stripifier.stripCount(); ++i) {
      const eTriStripifier::Strip& s = stripifier.strip(i);
      s.copyVertices(output.data() + sent);
      sent += s.vertexCount;
      lengths.push_back(s.vertexCount);
    }
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["indices"] = sent;
  state.counters["strips"] = double(lengths.size());
  int drawn = 0;
  for (int32_t from = 0; const int32_t n : lengths) {
    drawn += drawnTriangles(output.data() + from, size_t(n));
    from += n;
  }
  setBenchResult(state, drawn);
}

void stripifyMeshopt(benchmark::State& state, bool shuffled) {
  const int grid = int(state.range(0));
  std::vector<uint16_t> small = gridIndices(grid, shuffled);
  std::vector<unsigned> input(small.begin(), small.end());
  std::vector<unsigned> output(meshopt_stripifyBound(input.size()));
  size_t count = 0;
  for (auto _ : state) {
    count = meshopt_stripify(output.data(), input.data(), input.size(), size_t(verticesOf(grid)), RESTART);
    benchmark::DoNotOptimize(output.data());
  }
  size_t restarts = size_t(std::count(output.begin(), output.begin() + ptrdiff_t(count), RESTART));
  state.counters["indices"] = double(count - restarts);
  state.counters["strips"] = double(restarts + 1);
  int drawn = 0;
  for (size_t from = 0, i = 0; i <= count; ++i)
    if (i == count || output[i] == RESTART) {
      drawn += drawnTriangles(output.data() + from, i - from);
      from = i + 1;
    }
  setBenchResult(state, drawn);
}

void BM_stripifyGrid(benchmark::State& state) { stripifyOurs(state, false); }
void BM_meshoptStripifyGrid(benchmark::State& state) { stripifyMeshopt(state, false); }
void BM_stripifyShuffled(benchmark::State& state) { stripifyOurs(state, true); }
void BM_meshoptStripifyShuffled(benchmark::State& state) { stripifyMeshopt(state, true); }
BENCHMARK(BM_stripifyGrid)->Arg(50)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_meshoptStripifyGrid)->Arg(50)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stripifyShuffled)->Arg(50)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_meshoptStripifyShuffled)->Arg(50)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_stripifyGrid, BM_meshoptStripifyGrid)
BENCH_RATIO(BM_stripifyShuffled, BM_meshoptStripifyShuffled)
}  // namespace
