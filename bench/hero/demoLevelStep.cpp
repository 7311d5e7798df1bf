// On the start level as the game loads it, with the player's hero and 15 demo heroes spread over its walkable ground:
// one whole movement step (the walking gadget's sub-stepped move) of every hero walking at full speed, beside one
// ground probe segment trace through a hero's colliders. The "hero" counter is the time per hero.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "DemoFlow.h"
#include "DemoLevel.h"
#include "HeroLevelApplication.h"
#include "QuietStdout.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "hero/WalkingPhysics.h"
#include "main/ModuleLink.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr int HEROES = 16;
// The placement lattice over the level's ground, and the height its probes start from.
constexpr float LATTICE_REACH = 1350;
constexpr float LATTICE_STEP = 150;
constexpr float PROBE_HEIGHT = 20;
// Free room a hero needs above its ground point.
constexpr float HEADROOM = 150;
// cos 35 degrees: the steepest walkable ground.
constexpr float WALKABLE_NORMAL_Z = 0.81915f;
// One step at the walking gadget's top speed of the demo hero, under its gravity.
constexpr float WALK_SPEED = 12;
constexpr float WALK_FALL = -1.5f;
// The ground probe of the trace: from above the feet to below them, slanted forward.
constexpr ePoint3 TRACE_FROM{0, 0, 100};
constexpr ePoint3 TRACE_TO{30, 20, -200};
constexpr float TWO_PI = 6.2831853f;

// The start level with the player's hero and HEROES - 1 demo heroes beside it, loaded before the level begins as
// the player's hero is. The demo heroes wear the player's actor, as the level's own hero does, and walk on the same
// movement gadgets; the player's class carries the multiplayer power-up manager, whose network data has room for
// a few players only.
class CrowdLevelApplication : public HeroLevelApplication {
 public:
  void loadSceneFile(const char* path) override {
    HeroLevelApplication::loadSceneFile(path);
    const eString actorPath = getBuildDirectory() + "actors/" DEMO_HERO_MESH ".ar";
    for (int i = 1; i < HEROES; ++i) {
      eRefPtr<eNode> node = eScene::loadXref(actorPath.c_str());
      if (!node || !node->isKindOf<Actor>()) eFatal("%s: no hero actor.", actorPath.c_str());
      auto* actor = static_cast<Actor*>(node.get());
      actor->className = DEMO_HERO_SCRIPT;
      actor->loadScriptByName();
      actor->setName(crowdName(i).c_str());
      m_scene->attachChild(actor);
    }
  }
  static std::string crowdName(int i) { return i ? "$bench-hero-" + std::to_string(i) : "$hero"; }
};

struct Hero {
  Actor* actor;
  eWalkingPhysics* walking;
  eSRP start;
  ePoint3 motion;
};

class DemoCrowd {
 public:
  DemoCrowd() {
    useGameMedia(PAMMARO_MEDIA_DIR, false);
    QuietStdout quiet;
    eQuib2Level::start(*m_app, DEMO_START_LEVEL, "en");
    m_app->launch();
    m_app->step(eApplication::FIRST_STEP_TIME, 0);
    fault = placeHeroes();
  }
  ~DemoCrowd() {
    QuietStdout quiet;
    m_app->endLevel();
    m_app.reset();
  }
  DemoCrowd(const DemoCrowd&) = delete;
  DemoCrowd& operator=(const DemoCrowd&) = delete;

  std::vector<Hero> heroes;
  // Why the heroes could not be placed; empty when they stand.
  std::string fault;

 private:
  // Every hero on its own walkable lattice point, spread over all of them, heading its own way.
  std::string placeHeroes() {
    std::vector<Actor*> actors;
    for (int i = 0; i < HEROES; ++i) {
      eNode* node = m_app->getScene()->findChild(CrowdLevelApplication::crowdName(i).c_str());
      if (!node || !node->isKindOf<Actor>()) return "a hero is missing";
      actors.push_back(static_cast<Actor*>(node));
    }
    const std::vector<ePoint3> ground = walkableGround(*actors[0]);
    if (ground.size() < size_t(HEROES)) return "too little walkable ground";
    for (int i = 0; i < HEROES; ++i) {
      Actor* actor = actors[size_t(i)];
      auto* walking = static_cast<eWalkingPhysics*>(actor->findGadget(eWalkingPhysics::staticTypeInfo()));
      if (!walking || !walking->history || !actor->getALBox()) return "a hero has no begun walking gadget";
      const ePoint3 p = ground[size_t(i) * ground.size() / HEROES];
      placeAt(*actor, p);
      const float heading = TWO_PI * float(i) / HEROES;
      heroes.push_back(Hero{actor, walking, actor->local(),
                            ePoint3{WALK_SPEED * std::cos(heading), WALK_SPEED * std::sin(heading), WALK_FALL}});
    }
    return "";
  }

  static void placeAt(Actor& actor, const ePoint3& p) {
    actor.setPosition(p);
    actor.getALBox()->setCenter(p);
    actor.invalidateBound();
  }

  // The lattice points where the game's own ground probe finds walkable ground with headroom, on the ground.
  static std::vector<ePoint3> walkableGround(Actor& prober) {
    eHistory* history = static_cast<eHistory*>(prober.findGadget(eHistory::staticTypeInfo()));
    std::vector<ePoint3> found;
    if (!history) return found;
    for (float y = -LATTICE_REACH; y <= LATTICE_REACH; y += LATTICE_STEP)
      for (float x = -LATTICE_REACH; x <= LATTICE_REACH; x += LATTICE_STEP) {
        const ePoint3 origin{x, y, PROBE_HEIGHT};
        placeAt(prober, origin);
        int32_t ceilType, groundType;
        ePoint3 ceilPoint, ceilNormal, groundPoint, groundNormal;
        history->traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, groundNormal, origin,
                                       nullptr);
        if (groundType == eHistory::NO_GROUND || groundNormal.z < WALKABLE_NORMAL_Z) continue;
        if (ceilType != eHistory::NO_GROUND && ceilPoint.z - groundPoint.z < HEADROOM) continue;
        found.push_back(groundPoint);
      }
    return found;
  }

  std::unique_ptr<CrowdLevelApplication> m_app = std::make_unique<CrowdLevelApplication>();
};

std::unique_ptr<DemoCrowd> s_crowd;

void loadCrowd(const benchmark::State&) { s_crowd = std::make_unique<DemoCrowd>(); }
void endCrowd(const benchmark::State&) { s_crowd.reset(); }

void demoHeroMovementStep(benchmark::State& state) {
  if (!s_crowd->fault.empty()) {
    state.SkipWithError(s_crowd->fault.c_str());
    return;
  }
  for (auto _ : state) {
    for (Hero& h : s_crowd->heroes) {
      h.walking->startSRP = h.walking->newSRP = h.start;
      h.walking->motion = h.motion;
      h.walking->move();
    }
    benchmark::DoNotOptimize(s_crowd->heroes[0].walking->newSRP.pos);
  }
  float walked = 0;
  for (const Hero& h : s_crowd->heroes) walked += (h.walking->newSRP.pos - h.start.pos).length();
  state.counters["walked"] = walked / HEROES;
  state.counters["hero"] = benchmark::Counter(HEROES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void demoSegmentTrace(benchmark::State& state) {
  if (!s_crowd->fault.empty()) {
    state.SkipWithError(s_crowd->fault.c_str());
    return;
  }
  eClosestDistanceTracer tracer(0);
  size_t next = 0;
  int64_t misses = 0;
  for (auto _ : state) {
    const Hero& h = s_crowd->heroes[next];
    next = (next + 1) % s_crowd->heroes.size();
    const ePoint3 feet = h.start.pos;
    misses += tracer.traceHit(eColliderList(*h.actor->getALBox()), feet + TRACE_FROM, feet + TRACE_TO) ? 1 : 0;
    benchmark::DoNotOptimize(misses);
  }
  state.counters["hits"] = benchmark::Counter(double(state.iterations() - misses), benchmark::Counter::kAvgIterations);
}
}  // namespace

BENCHMARK(demoHeroMovementStep)->Setup(loadCrowd)->Teardown(endCrowd);
BENCHMARK(demoSegmentTrace)->Setup(loadCrowd)->Teardown(endCrowd);
BENCH_RATIO(demoHeroMovementStep, demoSegmentTrace)
