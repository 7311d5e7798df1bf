// Compiled scripts calling gadgets in a loop of 100,000 calls: a gadget's messages and statuses, and its
// native method, beside the same loop of plain native calls on the actor.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchFiles.h"
#include "BenchRatio.h"
#include "EnterBlockRun.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Scene.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"


namespace {
// Goes into the script text as the loop bound and into the item count, so the reported rate stays
// one item per call if it changes.
constexpr int CALLS = 100000;

// The class whose enter block runs the loop with the call.
std::string loopClass(const char* declarations, const char* call) {
  // The declarations land in the class body and the call becomes one statement inside the while
  // loop, so either may be empty or a single line of script.
  return std::string("actor Bench {\n  int _sum\n") + declarations + "  enter {\n    int i = 0\n    while (i < " +
         std::to_string(CALLS) + ") {\n      " + call + "\n      i = i + 1\n    }\n  }\n}\n";
}

void runLoop(benchmark::State& state, const char* file, const std::string& source) {
  // Built on the first call and kept for the later ones, so each benchmark passes a file name of
  // its own.
  static BenchFiles files("gadgets_bench");
  files.write(file, source);
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  {
    // The inner block destroys the run before the resources and script classes it was built from
    // are released below.
    EnterBlockRun run(file);
    run.loop(state);
  }
  state.SetItemsProcessed(state.iterations() * CALLS);
  eResourceStorage::instance().clearAll();
  releaseScriptClasses();
  // Unset while the local reference still holds the scene, so the current scene is never left
  // pointing at a destroyed one.
  eScene::setCurrent(nullptr);
}

void BM_GadgetMessages(benchmark::State& state) {
  runLoop(state, "scripts/messages.def", loopClass("  gadget Float f\n", "f.inc()"));
}
BENCHMARK(BM_GadgetMessages)->Unit(benchmark::kMillisecond);

void BM_GadgetStatuses(benchmark::State& state) {
  // The addition runs only when the status holds, so this loop times a branch as well as the call.
  runLoop(state, "scripts/statuses.def", loopClass("  gadget Float f\n", "if (f.lt(1.0)) _sum = _sum + 1"));
}
BENCHMARK(BM_GadgetStatuses)->Unit(benchmark::kMillisecond);

void BM_GadgetNatives(benchmark::State& state) {
  runLoop(state, "scripts/natives.def", loopClass("  gadget eIntArray a\n", "_sum = _sum + a.get(3)"));
}
BENCHMARK(BM_GadgetNatives)->Unit(benchmark::kMillisecond);

void BM_PlainNatives(benchmark::State& state) {
  // Without a gadget declaration the call goes to the actor itself, which makes this the baseline
  // of the three ratios below.
  runLoop(state, "scripts/plain.def", loopClass("", "_sum = _sum + me.numTracks()"));
}
BENCHMARK(BM_PlainNatives)->Unit(benchmark::kMillisecond);

BENCH_RATIO(BM_GadgetMessages, BM_PlainNatives)
BENCH_RATIO(BM_GadgetStatuses, BM_PlainNatives)
BENCH_RATIO(BM_GadgetNatives, BM_PlainNatives)
}  // namespace
