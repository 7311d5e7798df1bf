// The benchmark programs' main: the engine binds the standard streams to a sink at start-up, so the
// report is written to stdout directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>

namespace {
class StdoutStreambuf : public std::streambuf {
 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override { return std::streamsize(fwrite(s, 1, size_t(n), stdout)); }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return fputc(c, stdout) == EOF ? traits_type::eof() : c;
  }
  int sync() override { return fflush(stdout); }
};
}  // namespace

int main(int argc, char** argv) {
  StdoutStreambuf out;
  std::cout.rdbuf(&out);
  std::cerr.rdbuf(&out);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::cout.flush();
  return 0;
}
