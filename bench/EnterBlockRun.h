#pragma once
// A compiled class's enter block run on an actor of its own, once per iteration of a benchmark loop.
#include <benchmark/benchmark.h>

#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"

class EnterBlockRun {
 public:
  explicit EnterBlockRun(const char* file) : m_script(findScriptClass(file)), m_actor(new Actor) {
    m_actor->setScript(m_script.get());
    m_actor->begin();
    m_actor->startScript();
    m_enter = m_script->routine(State::BLOCK_ENTER);
  }
  ~EnterBlockRun() { m_actor->end(); }

  void loop(benchmark::State& state) {
    ShiftRequest request;
    for (auto _ : state) {
      runCode(request, m_enter, m_actor.get(), m_script.get(), false, 0);
      benchmark::DoNotOptimize(m_actor->cells[0]);
    }
  }
  ScriptCell result() const { return m_actor->cells[0]; }

 private:
  eRefPtr<Script> m_script;
  eRefPtr<Actor> m_actor;
  Fnct* m_enter = nullptr;
};
