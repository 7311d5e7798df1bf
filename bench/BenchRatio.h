#pragma once
// Declares a pair of benchmarks whose time ratio the benchmark main prints after the run, for each size (the
// benchmarks' arguments) that both ran. A benchmark that sets the counter BENCH_RESULT to what its work produced
// gets a ratio only when its reference produced the same; otherwise the main names the difference and fails.
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

constexpr const char* BENCH_RESULT = "result";

std::vector<std::pair<std::string, std::string>>& benchRatios();

struct BenchRatio {
  BenchRatio(const char* measured, const char* reference) { benchRatios().emplace_back(measured, reference); }
};

inline void setBenchResult(benchmark::State& state, double result) { state.counters[BENCH_RESULT] = result; }

#define BENCH_RATIO(measured, reference) \
  static BenchRatio s_benchRatio_##measured##_##reference(#measured, #reference);
