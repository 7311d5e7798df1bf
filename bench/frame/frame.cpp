// The demo level's frame beside an empty frame (clear and swap only), drawn through the draw context in a
// hidden window of the game's default size.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchRatio.h"
#include "DemoLevel.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "engine/app/AppFrame.h"
#include "lights/drawSceneFrame.h"
#include "port/gl/GLUT.h"
#include "port/gl/TestContext.h"

namespace {
// The window of the demo data's configuration file.
constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 600;

bool openWindow() {
  static int window = 0;
  if (window) return true;
  if (!portGlTestContext()) return false;
  glutInitWindowSize(WINDOW_WIDTH, WINDOW_HEIGHT);
  window = glutCreateWindow("frame_bench");
  glutDisplayFunc([] {});
  glutHideWindow();
  glutMainLoopEvent();
  glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
  viewportWidthPixels = WINDOW_WIDTH;
  viewportHeightPixels = WINDOW_HEIGHT;
  return true;
}

void swapFrame() {
  glutSwapBuffers();
  glFinish();
}

void BM_emptyFrame(benchmark::State& state) {
  if (!openWindow()) return state.SkipWithError("no X display");
  for (auto _ : state) {
    glClearColor(0.45f, 0.6f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    swapFrame();
  }
}
BENCHMARK(BM_emptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_demoFrame(benchmark::State& state) {
  if (!openWindow()) return state.SkipWithError("no X display");
  setGameDirectory(PAMMARO_MEDIA_DIR);
  eObject* root =
      loadArchive(Archive::Source::file(DEMO_LEVEL_PATH), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  eRefPtr<eScene> scene(root && root->isKindOf<eScene>() ? static_cast<eScene*>(root) : nullptr);
  if (!scene) return state.SkipWithError("the demo level is no scene");
  eNode* observer = scene->findChild(DEMO_OBSERVER_NAME);
  if (!observer || !observer->isKindOf<eObserver>()) return state.SkipWithError("the demo level has no observer");
  eScene::setCurrent(scene.get());
  scene->update(1, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  // The first frame uploads the textures.
  drawSceneFrame(*ctx, scene.get(), static_cast<eObserver*>(observer));
  for (auto _ : state) {
    drawSceneFrame(*ctx, scene.get(), static_cast<eObserver*>(observer));
    swapFrame();
  }
  ctx->resetCounters();
  drawSceneFrame(*ctx, scene.get(), static_cast<eObserver*>(observer));
  state.counters["triangles"] = double(ctx->stats.opaqueTriangles + ctx->stats.blendedTriangles);
  eScene::setCurrent(nullptr);
}
BENCHMARK(BM_demoFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCH_RATIO(BM_demoFrame, BM_emptyFrame)
