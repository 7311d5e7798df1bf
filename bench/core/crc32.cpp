// CRC-32 block form against zlib's crc32 and a plain memcpy over the same buffer, from a message's size to 1 MiB.
// The two CRCs differ (ours runs over 32-bit words with a byte-reversed table): this compares speed only. The zlib
// is the system's shared library (Debian's zlib1g), whose version the report's label names.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "core/math/Crc32.h"

namespace {
std::vector<uint8_t> makeBuffer(size_t n) {
  std::vector<uint8_t> b(n);
  uint32_t seed = 12345;
  for (uint8_t& v : b) v = uint8_t((seed = seed * 214013 + 2531011) >> 16);
  return b;
}

void setBytes(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0)); }

void BM_crc32Block(benchmark::State& state) {
  eCrc32::initTable();
  std::vector<uint8_t> buffer = makeBuffer(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(eCrc32::computeBlock(buffer.data(), int32_t(buffer.size())));
  setBytes(state);
}

void BM_zlibCrc32(benchmark::State& state) {
  std::vector<uint8_t> buffer = makeBuffer(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, buffer.data(), uInt(buffer.size())));
  setBytes(state);
  state.SetLabel(std::string("zlib ") + zlibVersion());
}

void BM_memcpy(benchmark::State& state) {
  std::vector<uint8_t> buffer = makeBuffer(size_t(state.range(0)));
  std::vector<uint8_t> copy(buffer.size());
  for (auto _ : state) {
    memcpy(copy.data(), buffer.data(), buffer.size());
    benchmark::ClobberMemory();
  }
  setBytes(state);
}

// A message as the network driver seals it (its 16-byte header apart from its body) with the body copied on the
// way, against the CRC of the two pieces followed by a memcpy of the body; both answer the CRC XORed with the
// copy's last word. The copy lies 1 KiB past a page multiple from the body: the system's memcpy is many times
// slower where the two are a few bytes apart modulo 4 KiB.
constexpr int HEADER_BYTES = 16;

void copyingSplitBlock(benchmark::State& state, bool joined) {
  eCrc32::initTable();
  const size_t n = size_t(state.range(0));
  const size_t copyAt = (n + 4095) / 4096 * 4096 + 1024;
  std::vector<uint8_t> bytes = makeBuffer(copyAt + n), header = makeBuffer(HEADER_BYTES);
  const uint8_t* body = bytes.data();
  uint8_t* copy = bytes.data() + copyAt;
  uint32_t crc = 0;
  for (auto _ : state) {
    if (joined) {
      crc = eCrc32::computeSplitBlockCopying(header.data(), HEADER_BYTES, body, int32_t(n), copy);
    } else {
      crc = eCrc32::computeSplitBlock(header.data(), HEADER_BYTES, body, int32_t(n));
      memcpy(copy, body, n);
    }
    benchmark::DoNotOptimize(crc);
    benchmark::ClobberMemory();
  }
  uint32_t last;
  memcpy(&last, copy + n - 4, 4);
  setBytes(state);
  setBenchResult(state, double(crc ^ last));
}

void BM_crc32SplitCopying(benchmark::State& state) { copyingSplitBlock(state, true); }
void BM_crc32SplitThenMemcpy(benchmark::State& state) { copyingSplitBlock(state, false); }

// A small message, the sizes around where long streams are cut down with XORs, the largest message, 1 MiB.
void sizes(benchmark::internal::Benchmark* b) {
  for (const int n : {1024, 2048, 4096, 16400, 1 << 20}) b->Arg(n);
}
BENCHMARK(BM_crc32Block)->Apply(sizes);
BENCHMARK(BM_zlibCrc32)->Apply(sizes);
BENCHMARK(BM_memcpy)->Apply(sizes);
// The driver's bodies: a small one, 4 KiB, the largest.
BENCHMARK(BM_crc32SplitCopying)->Arg(64)->Arg(1024)->Arg(4096)->Arg(16384);
BENCHMARK(BM_crc32SplitThenMemcpy)->Arg(64)->Arg(1024)->Arg(4096)->Arg(16384);

BENCH_RATIO(BM_crc32Block, BM_zlibCrc32)
BENCH_RATIO(BM_crc32Block, BM_memcpy)
BENCH_RATIO(BM_crc32SplitCopying, BM_crc32SplitThenMemcpy)
}  // namespace
