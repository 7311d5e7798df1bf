// CRC-32 block form against zlib's crc32 and a plain memcpy over the same 1 MiB buffer.
// The two CRCs differ (ours runs over 32-bit words with a byte-reversed table): this compares speed only.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "BenchRatio.h"
#include "core/math/Crc32.h"

namespace {
constexpr size_t BUFFER_SIZE = 1 << 20;

std::vector<uint8_t> makeBuffer() {
  std::vector<uint8_t> b(BUFFER_SIZE);
  uint32_t seed = 12345;
  for (uint8_t& v : b) v = uint8_t((seed = seed * 214013 + 2531011) >> 16);
  return b;
}

void setBytes(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BUFFER_SIZE)); }

void BM_crc32Block(benchmark::State& state) {
  eCrc32::initTable();
  std::vector<uint8_t> buffer = makeBuffer();
  for (auto _ : state) benchmark::DoNotOptimize(eCrc32::computeBlock(buffer.data(), int32_t(buffer.size())));
  setBytes(state);
}
BENCHMARK(BM_crc32Block);

void BM_zlibCrc32(benchmark::State& state) {
  std::vector<uint8_t> buffer = makeBuffer();
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, buffer.data(), uInt(buffer.size())));
  setBytes(state);
}
BENCHMARK(BM_zlibCrc32);

void BM_memcpy(benchmark::State& state) {
  std::vector<uint8_t> buffer = makeBuffer();
  std::vector<uint8_t> copy(buffer.size());
  for (auto _ : state) {
    memcpy(copy.data(), buffer.data(), buffer.size());
    benchmark::ClobberMemory();
  }
  setBytes(state);
}
BENCHMARK(BM_memcpy);

BENCH_RATIO(BM_crc32Block, BM_zlibCrc32)
BENCH_RATIO(BM_crc32Block, BM_memcpy)
}  // namespace
