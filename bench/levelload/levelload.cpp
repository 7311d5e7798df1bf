// Loading the demo level through its packed stream with the game application's level start, beside reading
// the stream's bytes raw.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "DemoLevel.h"
#include "QuietStdout.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "engine/app/Application.h"
#include "engine/scene/Scene.h"
#include "framework/LevelStart.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
class LevelApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};

void BM_LevelStartThroughStream(benchmark::State& state) {
  setGameDirectory(PAMMARO_MEDIA_DIR);
  eFS::enableStreams();
  LevelApplication app;
  for (auto _ : state) {
    QuietStdout quiet;
    eQuib2Level::start(app, DEMO_LEVEL_NAME, "en");
    benchmark::DoNotOptimize(app.getScene());
    eQuib2Level::end(app.sceneReference());
    eQuib2Level::releaseLevelClasses();
  }
}
BENCHMARK(BM_LevelStartThroughStream)->Unit(benchmark::kMillisecond);

void BM_ReadStreamBytesRaw(benchmark::State& state) {
  const std::string path = std::string(PAMMARO_MEDIA_DIR) + "/" + DEMO_STREAM_PATH;
  std::vector<char> bytes;
  for (auto _ : state) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("no demo stream");
      return;
    }
    fseek(f, 0, SEEK_END);
    bytes.resize(size_t(ftell(f)));
    fseek(f, 0, SEEK_SET);
    const size_t got = fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    benchmark::DoNotOptimize(got);
  }
}
BENCHMARK(BM_ReadStreamBytesRaw)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_LevelStartThroughStream, BM_ReadStreamBytesRaw)
}  // namespace
