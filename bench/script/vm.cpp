// The script machine on a hand-assembled loop (integer arithmetic, a call and a return per iteration) beside the
// same loop in Lua 5.4.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "BenchRatio.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"

namespace {
// Both benchmarks run acc = acc + i * 3 for i from 0 to 9999, so one pass ends at 149985000, which
// fits 32 bits. VmLoop assembles the bytecode and wires up its script and actor once, then
// BM_ScriptVmLoop passes them to runCode for each pass. BM_LuaLoop compiles its source once and
// calls the resulting global. Setup stays outside both timed loops, and both report calls/s on the
// same count.
constexpr int LOOP_COUNT = 10000;
// Instructions of one iteration: 14 in the loop, 6 in the called function.
constexpr int INSTRUCTIONS_PER_ITERATION = 20;

const ScriptType* intType() { return builtinScriptType(TYPE_INT); }

// while (test) body: the test, "bf" past the loop, the body, "bk" to the test.
BytecodeWriter whileLoop(const BytecodeWriter& test, const BytecodeWriter& body) {
  for (int bfBytes = 1; bfBytes <= 2; ++bfBytes) {
    for (int bkBytes = 1; bkBytes <= 2; ++bkBytes) {
      const int back = test.size() + 1 + bfBytes + body.size() + 1 + bkBytes;
      const int over = body.size() + 1 + bkBytes;
      if (BytecodeWriter::indexSize(back) != bkBytes || BytecodeWriter::indexSize(over) != bfBytes) continue;
      BytecodeWriter code;
      code.append(test).jump(OP_BF, over).append(body).jump(OP_BK, back);
      return code;
    }
  }
  return BytecodeWriter();
}

// f(a, b) = a + b * 3, and a loop that calls it LOOP_COUNT times and keeps the sum in field 0.
struct VmLoop {
  eRefPtr<Script> script = new Script;
  eRefPtr<Fnct> loop = new Fnct("loop", builtinScriptType(TYPE_VOID));
  Actor actor;

  VmLoop() {
    eRefPtr<Fnct> f = new Fnct("f", intType());
    f->blockKind = Fnct::FIRST_FUNCTION;
    f->params.append(intType());
    f->params.append(intType());
    BytecodeWriter fw;
    // Parameters lie at negative locals, the last at -1: a is -2 and b is -1.
    fw.op(OP_LOAD).local(-2).op(OP_LOAD).local(-1).op(OP_PUSH_I).i32(3).op(OP_IMUL).op(OP_IADD).op(OP_RETURN);
    f->setCode(fw.data(), fw.size());
    script->setName("Bench");
    script->addState(script.get());
    script->functions().append(f);
    script->functionMap().append(0);
    script->addField("sum", intType(), 0, 0);

    // The bytecode stores nothing to these two locals before the first test reads them, so the
    // pass count relies on both starting at zero.
    constexpr int I = 0, ACC = 1;
    BytecodeWriter body;
    // The object goes on the stack before the two arguments, acc as a and i as b.
    body.op(OP_GET_OBJ).op(OP_LOAD).local(ACC).op(OP_LOAD).local(I);
    body.op(OP_FN_INVOKE).index(0).index(2).byte(TYPE_INT).op(OP_STORE).local(ACC);
    body.op(OP_LOAD).local(I).op(OP_PUSH_I1).op(OP_IADD).op(OP_STORE).local(I);
    BytecodeWriter test;
    test.op(OP_LOAD).local(I).op(OP_PUSH_I).i32(LOOP_COUNT).op(OP_ILT);
    BytecodeWriter code = whileLoop(test, body);
    code.op(OP_LOAD).local(ACC).op(OP_PUT_FIELD).index(0);
    loop->localCells = 2;
    loop->setCode(code.data(), code.size());
    actor.setScript(script.get());
    actor.cells.setCapacity(1);
    actor.cells.append(0);
    actor.activePath[0] = script.get();
    actor.activeDepth = 1;
  }
};

void BM_ScriptVmLoop(benchmark::State& state) {
  VmLoop vm;
  ShiftRequest request;
  for (auto _ : state) {
    runCode(request, vm.loop.get(), &vm.actor, vm.script.get(), false, 0);
    benchmark::DoNotOptimize(vm.actor.cells[0]);
  }
  // Six instructions a run stay uncounted: the last, failing test with its branch, and the load
  // and store of the sum.
  state.counters["instructions/s"] = benchmark::Counter(
      double(state.iterations()) * LOOP_COUNT * INSTRUCTIONS_PER_ITERATION, benchmark::Counter::kIsRate);
  state.counters["calls/s"] = benchmark::Counter(double(state.iterations()) * LOOP_COUNT, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptVmLoop);

const char* const LUA_LOOP =
    "local function f(a, b) return a + b * 3 end\n"
    "function loop(n)\n"
    "  local acc, i = 0, 0\n"
    "  while i < n do\n"
    "    acc = f(acc, i)\n"
    "    i = i + 1\n"
    "  end\n"
    "  return acc\n"
    "end\n";

void BM_LuaLoop(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_dostring(L, LUA_LOOP) != LUA_OK) {
    // The message belongs to the Lua state, so it is read before the state closes.
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  for (auto _ : state) {
    lua_getglobal(L, "loop");
    lua_pushinteger(L, LOOP_COUNT);
    lua_call(L, 1, 1);
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    // Popping the result keeps the stack level from pass to pass.
    lua_pop(L, 1);
  }
  state.counters["calls/s"] = benchmark::Counter(double(state.iterations()) * LOOP_COUNT, benchmark::Counter::kIsRate);
  lua_close(L);
}
BENCHMARK(BM_LuaLoop);

BENCH_RATIO(BM_ScriptVmLoop, BM_LuaLoop)
}  // namespace
