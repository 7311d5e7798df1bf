// The event system: delayed actions scheduled and delivered to a node, beside the same work on a standard
// priority queue of callbacks; and delayed calls of a counted executable.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "BenchRatio.h"
#include "core/lang/Message.h"
#include "engine/scene/Scene.h"
#include "engine/script/events/EventSys.h"

namespace {
constexpr int EVENTS_PER_BATCH = 1024;
constexpr float MAX_DELAY = 30;

class CountingNode : public eNode {
 public:
  CountingNode(const char* name, eGroup* parent) : eNode(name, parent) {}
  int receiveMsg(eMsg*) override { return ++received, 1; }
  int64_t received = 0;
};

class CountingCall : public eRefCounter, public eExecable {
 public:
  void exec(eObject*, eObject*) override { ++runs; }
  // Hands out the counted side of the object, so code that has only the eExecable can hold a
  // reference.
  eRefCounter* execHolder() override { return this; }
  int64_t runs = 0;
};

// The state starts afresh at each call, so the benchmarks all get the same delays. It wraps modulo
// 2^32, and its upper 24 bits, which a float holds exactly, become a fraction below 1: the first
// new state, 87628868, gives 342300 / 2^24, about 0.0204, and so a delay of about 1.11. Delays lie
// from 0.5 to below 30.5.
std::vector<float> delays() {
  std::vector<float> d(EVENTS_PER_BATCH);
  uint32_t state = 12345;
  for (float& x : d) {
    state = state * 1664525u + 1013904223u;
    x = 0.5f + MAX_DELAY * float(state >> 8) / float(1u << 24);
  }
  return d;
}

void BM_EventSysActions(benchmark::State& st) {
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  CountingNode* target = new CountingNode("target", scene.get());
  std::vector<float> d = delays();
  std::vector<eAction> actions;
  for (float delay : d) actions.emplace_back(target, "hit", nullptr, delay, false);
  eEventSys& events = scene->eventSys();
  for (auto _ : st) {
    for (eAction& a : actions) a.fire(scene.get(), nullptr);
    while (events.pendingCount() > 0) events.update(1);
  }
  // Each batch is drained before the next, so 10 iterations must have delivered 10,240 messages.
  if (target->received != int64_t(st.iterations()) * EVENTS_PER_BATCH) st.SkipWithError("lost events");
  st.SetItemsProcessed(st.iterations() * EVENTS_PER_BATCH);
  // Cleared while the local reference still holds the scene, so that the current scene is not left
  // pointing at a destroyed one.
  eScene::setCurrent(nullptr);
}

void BM_EventSysCalls(benchmark::State& st) {
  eEventSys events;
  eRefPtr<CountingCall> call(new CountingCall);
  std::vector<float> d = delays();
  for (auto _ : st) {
    for (float delay : d) events.schedule(call.get(), nullptr, nullptr, delay);
    while (events.pendingCount() > 0) events.update(1);
  }
  if (call->runs != int64_t(st.iterations()) * EVENTS_PER_BATCH) st.SkipWithError("lost calls");
  st.SetItemsProcessed(st.iterations() * EVENTS_PER_BATCH);
}

// The same sends through std::priority_queue of (due time, callback).
void BM_StdPriorityQueue(benchmark::State& st) {
  eRefPtr<eScene> scene(new eScene);
  CountingNode* target = new CountingNode("target", scene.get());
  eString name("hit");
  std::vector<float> d = delays();
  struct Pending {
    float due;
    std::function<void()> run;
    // std::priority_queue puts the greatest element on top, so the comparison is turned round: due
    // 5 ranks below due 2, and the earliest comes out first.
    bool operator<(const Pending& o) const { return due > o.due; }
  };
  std::priority_queue<Pending> queue;
  float clock = 0;
  for (auto _ : st) {
    for (float delay : d)
      queue.push(Pending{clock + delay, [&scene, target, &name] {
                           eMsg msg(name);
                           // The message is on the stack; the reference taken here keeps its count
                           // from reaching zero when the delivery releases its own.
                           msg.ref();
                           scene->sendMsg(target, &msg);
                         }});
    while (!queue.empty()) {
      clock += 1;
      // Counted from clock 0, a delay of 1.11 runs on the second tick and the longest on the 31st.
      while (!queue.empty() && clock > queue.top().due) {
        // Runs before the pop, which destroys the callback.
        queue.top().run();
        queue.pop();
      }
    }
  }
  if (target->received != int64_t(st.iterations()) * EVENTS_PER_BATCH) st.SkipWithError("lost events");
  st.SetItemsProcessed(st.iterations() * EVENTS_PER_BATCH);
}
}  // namespace

BENCHMARK(BM_EventSysActions);
BENCHMARK(BM_EventSysCalls);
BENCHMARK(BM_StdPriorityQueue);
BENCH_RATIO(BM_EventSysActions, BM_StdPriorityQueue)
