// The benchmark programs' main: the engine binds the standard streams to a sink at start-up, so the
// report is written to stdout directly; after the run it prints the declared time ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>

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

// The console report, keeping each benchmark's real time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};
}  // namespace

int main(int argc, char** argv) {
  static StdoutStreambuf out;  // the streams outlive main
  std::cout.rdbuf(&out);
  std::cerr.rdbuf(&out);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [measured, reference] : benchRatios()) {
    auto a = reporter.times.find(measured), b = reporter.times.find(reference);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
    printf("ratio %s / %s = %.3f\n", measured.c_str(), reference.c_str(), a->second / b->second);
  }
  benchmark::Shutdown();
  fflush(stdout);
  return 0;
}
