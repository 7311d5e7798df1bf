#pragma once
// Declares a pair of benchmarks whose time ratio the benchmark main prints after the run.
#include <string>
#include <utility>
#include <vector>

std::vector<std::pair<std::string, std::string>>& benchRatios();

struct BenchRatio {
  BenchRatio(const char* measured, const char* reference) { benchRatios().emplace_back(measured, reference); }
};

#define BENCH_RATIO(measured, reference) \
  static BenchRatio s_benchRatio_##measured##_##reference(#measured, #reference);
