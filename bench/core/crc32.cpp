// CRC-32 block form against zlib's crc32 and a plain memcpy over the same 1 MiB buffer.
// The two CRCs differ (ours runs over 32-bit words with a byte-reversed table): this compares speed only.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <vector>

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

// All three in turn on each iteration; the counters are the time ratios (below 1: ours is faster).
void BM_crc32Ratios(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  eCrc32::initTable();
  std::vector<uint8_t> buffer = makeBuffer();
  std::vector<uint8_t> copy(buffer.size());
  Clock::duration ours{}, zlib{}, plain{};
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(eCrc32::computeBlock(buffer.data(), int32_t(buffer.size())));
    Clock::time_point t1 = Clock::now();
    benchmark::DoNotOptimize(crc32(0, buffer.data(), uInt(buffer.size())));
    Clock::time_point t2 = Clock::now();
    memcpy(copy.data(), buffer.data(), buffer.size());
    benchmark::ClobberMemory();
    Clock::time_point t3 = Clock::now();
    ours += t1 - t0, zlib += t2 - t1, plain += t3 - t2;
  }
  state.counters["ours/zlib"] = double(ours.count()) / double(zlib.count());
  state.counters["ours/memcpy"] = double(ours.count()) / double(plain.count());
}
BENCHMARK(BM_crc32Ratios);
}  // namespace
