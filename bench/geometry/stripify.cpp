// The triangle stripifier against meshoptimizer's meshopt_stripify on grids of 50 x 50 to 500 x 500 quads, in row
// order and with the triangles shuffled. A vertex set holds at most 65,536 vertices (16-bit indices), so a grid
// wider than 255 quads is stripified in square pieces of its own vertex numbering, as a level holds such a surface
// in several meshes: 500 x 500 as four pieces of 250 x 250. Counters: indices sent and strips drawn over the pieces
// (meshoptimizer's strips are separated by restart indices, which are not counted as sent); the result is the
// number of triangles the strips draw, degenerate ones apart, which must be the grid's. meshoptimizer gets the
// shuffled grids in the order of its vertex-cache optimizer, as its stripifier asks, made before the timing.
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

// The widest square piece of quads whose vertices 16-bit indices number.
constexpr int MAX_PIECE = 255;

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

// A square piece of a grid: its triangles and its vertex count.
struct Piece {
  std::vector<uint16_t> indices;
  int vertices;
};

// The grid in equal square pieces of at most MAX_PIECE quads a side (the grid's size must divide evenly).
std::vector<Piece> gridPieces(int grid, bool shuffled) {
  const int perSide = (grid + MAX_PIECE - 1) / MAX_PIECE;
  const int side = grid / perSide;
  std::vector<Piece> pieces;
  for (int i = 0; i < perSide * perSide; ++i) pieces.push_back(Piece{gridIndices(side, shuffled), verticesOf(side)});
  return pieces;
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
  const std::vector<Piece> pieces = gridPieces(int(state.range(0)), shuffled);
  std::vector<std::vector<uint16_t>> outputs;
  for (const Piece& p : pieces) outputs.emplace_back(p.indices.size() * 3);
  std::vector<std::vector<int32_t>> lengths(pieces.size());  // of the last run's strips, one after another
  int32_t sent = 0;
  for (auto _ : state) {
    sent = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
      const Piece& p = pieces[k];
      eTriStripifier stripifier(p.indices.data(), int32_t(p.indices.size() / 3), p.vertices);
      stripifier.run();
      int32_t at = 0;
      lengths[k].clear();
      for (int i = 0; i < stripifier.stripCount(); ++i) {
        const eTriStripifier::Strip& s = stripifier.strip(i);
        s.copyVertices(outputs[k].data() + at);
        at += s.vertexCount;
        lengths[k].push_back(s.vertexCount);
      }
      sent += at;
      benchmark::DoNotOptimize(outputs[k].data());
    }
  }
  state.counters["indices"] = sent;
  int drawn = 0, strips = 0;
  for (size_t k = 0; k < pieces.size(); ++k) {
    strips += int(lengths[k].size());
    for (int32_t from = 0; const int32_t n : lengths[k]) {
      drawn += drawnTriangles(outputs[k].data() + from, size_t(n));
      from += n;
    }
  }
  state.counters["strips"] = strips;
  setBenchResult(state, drawn);
}

void stripifyMeshopt(benchmark::State& state, bool shuffled) {
  std::vector<std::vector<unsigned>> inputs, outputs;
  std::vector<int> vertices;
  for (const Piece& p : gridPieces(int(state.range(0)), shuffled)) {
    inputs.emplace_back(p.indices.begin(), p.indices.end());
    // meshoptimizer's own order for its stripifier: the triangles sorted for the vertex cache first.
    if (shuffled)
      meshopt_optimizeVertexCache(inputs.back().data(), inputs.back().data(), inputs.back().size(), size_t(p.vertices));
    outputs.emplace_back(meshopt_stripifyBound(p.indices.size()));
    vertices.push_back(p.vertices);
  }
  std::vector<size_t> counts(inputs.size());
  for (auto _ : state)
    for (size_t k = 0; k < inputs.size(); ++k) {
      counts[k] = meshopt_stripify(outputs[k].data(), inputs[k].data(), inputs[k].size(), size_t(vertices[k]), RESTART);
      benchmark::DoNotOptimize(outputs[k].data());
    }
  size_t sent = 0, strips = 0;
  int drawn = 0;
  for (size_t k = 0; k < inputs.size(); ++k) {
    const std::vector<unsigned>& output = outputs[k];
    const size_t count = counts[k];
    const size_t restarts = size_t(std::count(output.begin(), output.begin() + ptrdiff_t(count), RESTART));
    sent += count - restarts;
    strips += restarts + 1;
    for (size_t from = 0, i = 0; i <= count; ++i)
      if (i == count || output[i] == RESTART) {
        drawn += drawnTriangles(output.data() + from, i - from);
        from = i + 1;
      }
  }
  state.counters["indices"] = double(sent);
  state.counters["strips"] = double(strips);
  setBenchResult(state, drawn);
}

void BM_stripifyGrid(benchmark::State& state) { stripifyOurs(state, false); }
void BM_meshoptStripifyGrid(benchmark::State& state) { stripifyMeshopt(state, false); }
void BM_stripifyShuffled(benchmark::State& state) { stripifyOurs(state, true); }
void BM_meshoptStripifyShuffled(benchmark::State& state) { stripifyMeshopt(state, true); }
BENCHMARK(BM_stripifyGrid)->Arg(50)->Arg(100)->Arg(150)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_meshoptStripifyGrid)->Arg(50)->Arg(100)->Arg(150)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stripifyShuffled)->Arg(50)->Arg(100)->Arg(150)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_meshoptStripifyShuffled)->Arg(50)->Arg(100)->Arg(150)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_stripifyGrid, BM_meshoptStripifyGrid)
BENCH_RATIO(BM_stripifyShuffled, BM_meshoptStripifyShuffled)
}  // namespace
