// The script compiler beside Lua 5.4's: compile time per 1,000 lines of similar programs, one class of 1,000, 10,000
// and 100,000 lines and 100 classes of 1,000 lines, with the functions each side compiled as the result. Lua's
// luaL_loadbuffer parses only the source into a ready state; the measured compiles (compileMeasured, the function to
// count under callgrind) likewise find the base class Actor compiled, as every class but the first of a run does.
// Then the same
// programs run in the script machine and in Lua 5.4 (recursive fib, an integer loop, a float loop, and field reads
// and writes with a message per step beside Lua table fields and a method call).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <utility>

#include "BenchFiles.h"
#include "BenchRatio.h"
#include "EnterBlockRun.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/material/ResourceStorage.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"

namespace {

constexpr int FUNCTION_LINES = 10;
constexpr int MANY_CLASSES = 100;
constexpr int CLASS_FUNCTIONS = 100;
constexpr int FIB_ARGUMENT = 27;
constexpr int LOOP_STEPS = 10000000;
constexpr int MESSAGE_STEPS = 1000000;

// A class of functions of integer and float arithmetic and control flow, FUNCTION_LINES lines each.
std::string brulProgram(int functions, const std::string& name = "Bench") {
  std::string s = "actor " + name + " {\n";
  for (int i = 0; i < functions; ++i) {
    const std::string n = std::to_string(i);
    s += "  int f" + n + "(int a, float b) {\n";
    s += "    int k = a * " + n + " + 3\n";
    s += "    float x = b / 2.0 + 1.5\n";
    s += "    while (k > 0) {\n";
    s += "      if (k % 3 == 1) x = x * 1.25 else x = x - 0.5\n";
    s += "      k = k - 1\n";
    s += "    }\n";
    s += "    return k + a\n";
    s += "  }\n";
    s += "\n";
  }
  return s + "}\n";
}

std::string luaProgram(int functions) {
  std::string s;
  for (int i = 0; i < functions; ++i) {
    const std::string n = std::to_string(i);
    s += "function f" + n + "(a, b)\n";
    s += "  local k = a * " + n + " + 3\n";
    s += "  local x = b / 2.0 + 1.5\n";
    s += "  while k > 0 do\n";
    s += "    if k % 3 == 1 then x = x * 1.25 else x = x - 0.5 end\n";
    s += "    k = k - 1\n";
    s += "  end\n";
    s += "  return k + a\n";
    s += "end\n";
    s += "\n";
  }
  return s;
}

int lineCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The seconds of compile per 1,000 lines of source.
void perThousandLines(benchmark::State& state, int lines) {
  state.counters["lines"] = lines;
  state.counters["s/1000 lines"] = benchmark::Counter(double(state.iterations()) * lines / 1000.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BenchFiles& benchFiles() {
  static BenchFiles files("compiler_bench");
  return files;
}

// Forgets every compiled class, then compiles the base class again, outside the measured compiles.
void forgetClasses() {
  eResourceStorage::instance().clearAll();
  releaseScriptClasses();
  benchmark::DoNotOptimize(findScriptClass("scripts/Actor.def").get());
}

[[gnu::noinline]] eRefPtr<Script> compileMeasured(const char* file) { return findScriptClass(file); }

// The script functions of a class, those of its base Actor apart.
int compiledFunctions(const Script* script) {
  int n = 0;
  for (int i = 0; i < script->functions().count(); ++i)
    if (script->functions()[i]->name.startsWith("f")) ++n;
  return n;
}

// One compile before the measured ones, through the compiler's own entry, so that what a run sets up once (the
// native classes' features, the built-in types) stays out of the measured compiles and their instruction counts.
void warmUpBrul() {
  benchFiles().write("scripts/warm.def", brulProgram(1, "Warm"));
  benchmark::DoNotOptimize(compileScriptClass("scripts/warm.def").get());
  forgetClasses();
}

void BM_CompileBrul(benchmark::State& state) {
  const int functions = int(state.range(0)) / FUNCTION_LINES;
  const std::string source = brulProgram(functions);
  benchFiles().write("scripts/bench.def", source);
  warmUpBrul();
  int compiled = 0;
  for (auto _ : state) {
    eRefPtr<Script> script = compileMeasured("scripts/bench.def");
    benchmark::DoNotOptimize(script.get());
    state.PauseTiming();
    compiled = script ? compiledFunctions(script.get()) : -1;
    script = nullptr;
    forgetClasses();
    state.ResumeTiming();
  }
  perThousandLines(state, lineCount(source));
  setBenchResult(state, compiled);
}

// Each of the classes in a file of its own.
void BM_CompileBrulClasses(benchmark::State& state) {
  std::string files;
  int lines = 0;
  for (int c = 0; c < MANY_CLASSES; ++c) {
    const std::string source = brulProgram(CLASS_FUNCTIONS, "Bench" + std::to_string(c));
    lines += lineCount(source);
    benchFiles().write("scripts/bench" + std::to_string(c) + ".def", source);
  }
  warmUpBrul();
  int compiled = 0;
  for (auto _ : state) {
    compiled = 0;
    for (int c = 0; c < MANY_CLASSES; ++c) {
      eRefPtr<Script> script = compileMeasured(("scripts/bench" + std::to_string(c) + ".def").c_str());
      benchmark::DoNotOptimize(script.get());
      state.PauseTiming();
      compiled += script ? compiledFunctions(script.get()) : 0;
      state.ResumeTiming();
    }
    state.PauseTiming();
    forgetClasses();
    state.ResumeTiming();
  }
  perThousandLines(state, lines);
  setBenchResult(state, compiled);
}

// The functions that a loaded chunk defines when it runs.
int definedFunctions(lua_State* L, int functions) {
  lua_pcall(L, 0, 0, 0);
  int n = 0;
  for (int i = 0; i < functions; ++i) {
    lua_getglobal(L, ("f" + std::to_string(i)).c_str());
    n += lua_isfunction(L, -1);
    lua_pop(L, 1);
  }
  return n;
}

// Loads a chunk through lua_load, apart from the measured luaL_loadbufferx, leaving it on the stack.
void loadApart(lua_State* L, const std::string& source) {
  const char* text = source.data();
  size_t left = source.size();
  auto reader = [](lua_State*, void* data, size_t* size) -> const char* {
    auto* chunk = static_cast<std::pair<const char*, size_t*>*>(data);
    *size = *chunk->second;
    *chunk->second = 0;
    return *size ? chunk->first : nullptr;
  };
  std::pair<const char*, size_t*> chunk{text, &left};
  lua_load(L, reader, &chunk, "bench", nullptr);
}

void compileLua(benchmark::State& state, int classes, int functions) {
  const std::string source = luaProgram(functions);
  lua_State* L = luaL_newstate();
  // The warm-up compile, as the script compiler's.
  loadApart(L, luaProgram(1));
  lua_pop(L, 1);
  for (auto _ : state) {
    for (int c = 0; c < classes; ++c) {
      if (luaL_loadbuffer(L, source.data(), source.size(), "bench") != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        break;
      }
      lua_pop(L, 1);
    }
  }
  perThousandLines(state, classes * lineCount(source));
  // Loaded apart from the measured calls, so that an instruction count of luaL_loadbufferx counts only those.
  loadApart(L, source);
  setBenchResult(state, classes * definedFunctions(L, functions));
  lua_close(L);
}

void BM_CompileLua(benchmark::State& state) { compileLua(state, 1, int(state.range(0)) / FUNCTION_LINES); }
void BM_CompileLuaClasses(benchmark::State& state) { compileLua(state, MANY_CLASSES, CLASS_FUNCTIONS); }

BENCHMARK(BM_CompileBrul)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileLua)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileBrulClasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileLuaClasses)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_CompileBrul, BM_CompileLua)
BENCH_RATIO(BM_CompileBrulClasses, BM_CompileLuaClasses)

// Runs the enter block of a compiled class on an actor, once per iteration.
void runBrul(benchmark::State& state, const char* file, const std::string& source, bool floatResult = false) {
  benchFiles().write(file, source);
  EnterBlockRun run(file);
  run.loop(state);
  const ScriptCell cell = run.result();
  setBenchResult(state, floatResult ? double(cellToFloat(cell)) : double(cellToInt(cell)));
}

// An integer answer is compared as the script machine's 32-bit int, which wraps where Lua's 64-bit one does not.
double luaResult(lua_State* L) {
  if (!lua_isinteger(L, -1)) return lua_tonumber(L, -1);
  return double(int32_t(uint32_t(uint64_t(lua_tointeger(L, -1)))));
}

void runLua(benchmark::State& state, const char* source) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_dostring(L, source) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  for (auto _ : state) {
    lua_getglobal(L, "run");
    lua_call(L, 0, 1);
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  lua_getglobal(L, "run");
  lua_call(L, 0, 1);
  setBenchResult(state, luaResult(L));
  lua_close(L);
}

const std::string BRUL_FIB = "actor Fib {\n  int _r\n  int fib(int n) {\n    if (n < 2) return n\n"
                             "    return fib(n - 1) + fib(n - 2)\n  }\n  enter {\n    _r = fib(" +
                             std::to_string(FIB_ARGUMENT) + ")\n  }\n}\n";
const std::string LUA_FIB = "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
                            "function run() return fib(" + std::to_string(FIB_ARGUMENT) + ") end\n";

const std::string BRUL_INT_LOOP = "actor IntLoop {\n  int _r\n  enter {\n    int acc = 0\n    int i = 0\n"
                                  "    while (i < " + std::to_string(LOOP_STEPS) + ") {\n      acc = acc + (i ^ 5)\n"
                                  "      i = i + 1\n    }\n    _r = acc\n  }\n}\n";
const std::string LUA_INT_LOOP = "function run()\n  local acc, i = 0, 0\n  while i < " + std::to_string(LOOP_STEPS) +
                                 " do\n    acc = acc + (i ~ 5)\n    i = i + 1\n  end\n  return acc\n"
                                 "end\n";

const std::string BRUL_FLOAT_LOOP = "actor FloatLoop {\n  float _r\n  enter {\n    float x = 0.0\n    int i = 0\n"
                                    "    while (i < " + std::to_string(LOOP_STEPS) + ") {\n"
                                    "      x = x * 0.5 + 1.25\n      i = i + 1\n    }\n    _r = x\n  }\n}\n";
const std::string LUA_FLOAT_LOOP = "function run()\n  local x, i = 0.0, 0\n  while i < " + std::to_string(LOOP_STEPS) +
                                   " do\n    x = x * 0.5 + 1.25\n    i = i + 1\n  end\n  return x\nend\n";

const std::string BRUL_MESSAGE_LOOP = "actor MessageLoop {\n  int _r\n  int _a\n  float _f\n  int _pings\n"
                                      "  when me.ping() {\n    _pings = _pings + 1\n  }\n  enter {\n"
                                      "    _a = 0\n    _f = 0.0\n    _pings = 0\n    int i = 0\n"
                                      "    while (i < " + std::to_string(MESSAGE_STEPS) + ") {\n"
                                      "      _a = _a + i\n      _f = _f * 0.5 + 1.0\n      me.ping()\n      i = i + 1\n"
                                      "    }\n    _r = _a + _pings\n  }\n}\n";
const std::string LUA_MESSAGE_LOOP = "local o = {a = 0, f = 0.0, pings = 0}\n"
                                     "function o:ping() self.pings = self.pings + 1 end\n"
                                     "function run()\n  o.a, o.f, o.pings = 0, 0.0, 0\n  local i = 0\n"
                                     "  while i < " + std::to_string(MESSAGE_STEPS) + " do\n"
                                     "    o.a = o.a + i\n    o.f = o.f * 0.5 + 1.0\n    o:ping()\n    i = i + 1\n"
                                     "  end\n  return o.a + o.pings\nend\n";

void BM_BrulFib(benchmark::State& state) { runBrul(state, "scripts/fib.def", BRUL_FIB); }
void BM_LuaFib(benchmark::State& state) { runLua(state, LUA_FIB.c_str()); }
void BM_BrulIntLoop(benchmark::State& state) { runBrul(state, "scripts/intloop.def", BRUL_INT_LOOP); }
void BM_LuaIntLoop(benchmark::State& state) { runLua(state, LUA_INT_LOOP.c_str()); }
void BM_BrulFloatLoop(benchmark::State& state) { runBrul(state, "scripts/floatloop.def", BRUL_FLOAT_LOOP, true); }
void BM_LuaFloatLoop(benchmark::State& state) { runLua(state, LUA_FLOAT_LOOP.c_str()); }
void BM_BrulMessageLoop(benchmark::State& state) { runBrul(state, "scripts/messageloop.def", BRUL_MESSAGE_LOOP); }
void BM_LuaMessageLoop(benchmark::State& state) { runLua(state, LUA_MESSAGE_LOOP.c_str()); }
BENCHMARK(BM_BrulFib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaFib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrulIntLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaIntLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrulFloatLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaFloatLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrulMessageLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaMessageLoop)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_BrulFib, BM_LuaFib)
BENCH_RATIO(BM_BrulIntLoop, BM_LuaIntLoop)
BENCH_RATIO(BM_BrulFloatLoop, BM_LuaFloatLoop)
BENCH_RATIO(BM_BrulMessageLoop, BM_LuaMessageLoop)
}  // namespace
