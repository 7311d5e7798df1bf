// The benchmark programs' main: the engine binds the standard streams to a sink at start-up, so the
// report is written to stdout directly; after the run it prints the declared ratios of CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>

#include "BenchRatio.h"

std::vector<std::pair<std::string, std::string>>& benchRatios() {
  static std::vector<std::pair<std::string, std::string>> ratios;
  return ratios;
}

namespace {
class StdoutStreambuf : public std::streambuf {
 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return std::streamsize(fwrite(s, 1, size_t(n), stdout));
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return fputc(c, stdout) == EOF ? traits_type::eof() : c;
  }
  int sync() override { return fflush(stdout); }
};

// The console report, keeping each benchmark's CPU time per iteration (a busy machine stretches the real time) and
// its result, by function and arguments; the median of repetitions replaces the single runs.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  struct Record {
    double time = 0;
    bool failed = false;
    bool hasResult = false;
    double result = 0;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      Record& r = records[run.run_name.function_name][run.run_name.args];
      // A run that stopped on an error has no time to compare.
      if (run.error_occurred) r.failed = true;
      if (r.failed) continue;
      if (median) hasMedian.insert(run.run_name.function_name + "/" + run.run_name.args);
      else if (hasMedian.count(run.run_name.function_name + "/" + run.run_name.args)) continue;
      r.time = run.GetAdjustedCPUTime();
      auto it = run.counters.find(BENCH_RESULT);
      r.hasResult = it != run.counters.end();
      if (r.hasResult) r.result = it->second.value;
    }
  }
  // Arguments in order of size.
  struct BySize {
    bool operator()(const std::string& a, const std::string& b) const {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
  };
  std::map<std::string, std::map<std::string, Record, BySize>> records;
  std::set<std::string> hasMedian;
};

bool sameResult(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

int main(int argc, char** argv) {
  static StdoutStreambuf out;  // the streams outlive main
  std::cout.rdbuf(&out);
  std::cerr.rdbuf(&out);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int unprinted = 0;
  for (const auto& [measured, reference] : benchRatios()) {
    auto a = reporter.records.find(measured), b = reporter.records.find(reference);
    if (a == reporter.records.end() || b == reporter.records.end()) continue;
    for (const auto& [args, ra] : a->second) {
      auto rb = b->second.find(args);
      if (rb == b->second.end()) continue;
      const std::string size = args.empty() ? "" : "/" + args;
      if (ra.failed || rb->second.failed) {
        printf("no ratio %s%s / %s%s: %s stopped on an error\n", measured.c_str(), size.c_str(), reference.c_str(),
               size.c_str(), ra.failed ? measured.c_str() : reference.c_str());
        ++unprinted;
        continue;
      }
      if (rb->second.time <= 0) continue;
      if (ra.hasResult != rb->second.hasResult ||
          (ra.hasResult && !sameResult(ra.result, rb->second.result))) {
        printf("no ratio %s%s / %s%s: results differ (%.17g, %.17g)\n", measured.c_str(), size.c_str(),
               reference.c_str(), size.c_str(), ra.result, rb->second.result);
        ++unprinted;
        continue;
      }
      printf("ratio %s%s / %s%s = %.3f%s\n", measured.c_str(), size.c_str(), reference.c_str(), size.c_str(),
             ra.time / rb->second.time, ra.hasResult ? " (same result)" : "");
    }
  }
  benchmark::Shutdown();
  fflush(stdout);
  return unprinted ? 1 : 0;
}
