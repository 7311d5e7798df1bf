// Loading a demo level through its packed stream with the game application's level start, beside reading the
// stream's bytes raw: the engine's demo level without heroes (0), and the garden (1) with the game's modules,
// overlay and heroes, as the game starts it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "DemoLevel.h"
#include "HeroLevelApplication.h"
#include "QuietStdout.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "engine/app/theLang.h"
#include "engine/sound/Sample.h"
#include "engine/app/Application.h"
#include "engine/scene/Scene.h"
#include "framework/LevelStart.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr const char* GARDEN_LEVEL = "demo_garden";
constexpr const char* STREAMS[] = {DEMO_STREAM_PATH, "demo_garden.PAK"};

// Set once the garden has started: its menu files stay loaded, and their interface gadget wants an overlay that the
// engine's demo level lacks.
bool s_menusLoaded = false;

class LevelApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};

void BM_LevelStartThroughStream(benchmark::State& state) {
  if (s_menusLoaded) return state.SkipWithError("runs only before the garden's start, which loads the menus");
  setGameDirectory(PAMMARO_MEDIA_DIR);
  eFS::enableStreams();
  // As the game's start does: the demo's scripts reach the engine's static gadgets, the music manager loads the
  // tracks the level names. The menus' module is left out: this level has no overlay for it.
  linkEngineModule();
  linkGameplayModule();
  linkGameModule();
  linkTitleModule();
  LevelApplication app;
  for (auto _ : state) {
    QuietStdout quiet;
    eQuib2Level::start(app, DEMO_LEVEL_NAME, "en");
    benchmark::DoNotOptimize(app.getScene());
    eQuib2Level::end(app.sceneReference());
    eQuib2Level::releaseLevelClasses();
  }
}
BENCHMARK(BM_LevelStartThroughStream)->Arg(0)->Unit(benchmark::kMillisecond);

// Each start as the stream's packer made it, from the files the menu loaded on; the level's waves are released
// after each end, so that every start reads them from the stream.
void BM_GardenStartThroughStream(benchmark::State& state) {
  useGameMedia(PAMMARO_MEDIA_DIR, true);
  theLang.setLanguage("en");
  theLang.load();
  HeroLevelApplication app;
  app.levelName = GARDEN_LEVEL;
  s_menusLoaded = true;
  for (auto _ : state) {
    QuietStdout quiet;
    eQuib2Level::start(app, GARDEN_LEVEL, "en", false, "", eQuib2Level::menuFileSteps(false));
    benchmark::DoNotOptimize(app.getScene());
    app.endLevel();
    eQuib2Level::releaseLevelClasses();
    releaseAllSamples();
  }
}
BENCHMARK(BM_GardenStartThroughStream)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadStreamBytesRaw(benchmark::State& state) {
  const std::string path = std::string(PAMMARO_MEDIA_DIR) + "/" + STREAMS[state.range(0)];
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
BENCHMARK(BM_ReadStreamBytesRaw)->DenseRange(0, int(std::size(STREAMS)) - 1)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_LevelStartThroughStream, BM_ReadStreamBytesRaw)
BENCH_RATIO(BM_GardenStartThroughStream, BM_ReadStreamBytesRaw)
}  // namespace
