// The demo level's frame beside an empty frame (clear and swap only), drawn through the draw context in a
// hidden window at several sizes; and the game's time from process start to the first drawn frame of a level.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "BenchRatio.h"
#include "DemoLevel.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "engine/app/Application.h"
#include "engine/input/FrameState.h"
#include "lights/drawSceneFrame.h"
#include "port/gl/GLUT.h"
#include "port/gl/TestContext.h"

// The demo level needs the game's classes, which the game libraries register; the program's application is not run.
eApplication* createGameApplication() { return nullptr; }

namespace {
// Window sizes from a small window through the demo data's 800 x 600 to the test display's full screen.
void windowSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"width", "height"});
  for (const auto& [width, height] : {std::pair{640, 480}, {800, 600}, {1280, 1024}}) b->Args({width, height});
}

// The hidden window at the size of the benchmark's arguments; false without a display.
bool openWindow(const benchmark::State& state) {
  static int window = 0;
  const int width = int(state.range(0)), height = int(state.range(1));
  if (!window) {
    if (!portGlTestContext()) return false;
    glutInitWindowSize(width, height);
    window = glutCreateWindow("frame_bench");
    glutDisplayFunc([] {});
    glutHideWindow();
  } else {
    glutReshapeWindow(width, height);
  }
  glutMainLoopEvent();
  glViewport(0, 0, width, height);
  viewportWidthPixels = width;
  viewportHeightPixels = height;
  return true;
}

void swapFrame() {
  glutSwapBuffers();
  glFinish();
}

void BM_emptyFrame(benchmark::State& state) {
  if (!openWindow(state)) return state.SkipWithError("no X display");
  for (auto _ : state) {
    glClearColor(0.45f, 0.6f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    swapFrame();
  }
}
BENCHMARK(BM_emptyFrame)->Apply(windowSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_demoFrame(benchmark::State& state) {
  if (!openWindow(state)) return state.SkipWithError("no X display");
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
BENCHMARK(BM_demoFrame)->Apply(windowSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A run with a fixed frame time saves a screenshot at the end of each of its first frames that the game steps: the
// first one marks the frame. The front end's map holds the game still under its menu, so the runs start levels
// of the demo list directly.
constexpr const char* FIXED_FRAME_TIME_OPTION = "-fdt=1";
constexpr const char* START_LEVELS[] = {"demo_garden", "demo_vis", "demo_gadgets"};
constexpr const char* SCREENSHOT_FOLDER = "Pammaro/Pammaro Pictures";
constexpr auto FIRST_FRAME_TIMEOUT = std::chrono::seconds(60);
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);

extern "C" char** environ;

bool hasFile(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error) && entry.file_size(error) > 0) return true;
  return false;
}

// The game with its writable root and settings in a fresh folder, so that every run starts alike.
void BM_startToFirstFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  if (!portGlTestContext()) return state.SkipWithError("no X display");
  std::string level = START_LEVELS[state.range(0)];
  state.SetLabel(level);
  const fs::path home = fs::temp_directory_path() / ("frame_bench." + std::to_string(getpid()));
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0 && std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0)
      variables.push_back(*e);
  variables.push_back("XDG_DATA_HOME=" + (home / "data").string());
  variables.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = PAMMARO_GAME_PROGRAM;
  std::string option = FIXED_FRAME_TIME_OPTION;
  char* argv[] = {program.data(), level.data(), option.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

  for (auto _ : state) {
    fs::remove_all(home);
    const fs::path shots = home / "data" / SCREENSHOT_FOLDER;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("cannot start the game");
      break;
    }
    bool drawn = false;
    int status = 0;
    while (!(drawn = hasFile(shots)) && std::chrono::steady_clock::now() - start < FIRST_FRAME_TIMEOUT &&
           waitpid(pid, &status, WNOHANG) == 0)
      std::this_thread::sleep_for(POLL_INTERVAL);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (!drawn) {
      state.SkipWithError("the game drew no frame");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&quiet);
  fs::remove_all(home);
}
BENCHMARK(BM_startToFirstFrame)
    ->DenseRange(0, int(std::size(START_LEVELS)) - 1)
    ->ArgName("level")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
}  // namespace

BENCH_RATIO(BM_demoFrame, BM_emptyFrame)
