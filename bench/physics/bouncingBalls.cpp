// 30, 100 and 1,000 balls dropped onto a ground plane and stepped for 5 s of game time (two sub-steps of 1/60 s a
// frame of 1/30 s), once through the engine's world with its scratch memory and contact handling, once through
// plain ODE calls with the same world parameters and contacts, in a simple space tested pair by pair and in
// ODE's sweep-and-prune space. The result is the balls' mean final height: resting balls end one radius above the
// ground.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/Physicable.h"
#include "engine/physics/invokeOdeWorldStep.h"

namespace {
constexpr int FRAMES = 150;
constexpr int SUB_STEPS = 2;
constexpr float SUB_STEP = 1.0f / 60;
constexpr dReal BALL_RADIUS = 10;
constexpr dReal BALL_MASS = 1;

void dropBalls(dWorldID world, dSpaceID space, std::vector<dBodyID>& bodies) {
  for (size_t i = 0; i < bodies.size(); ++i) {
    bodies[i] = dBodyCreate(world);
    dMass mass;
    dMassSetSphereTotal(&mass, BALL_MASS, BALL_RADIUS);
    dBodySetMass(bodies[i], &mass);
    dBodySetPosition(bodies[i], dReal(i % 10) * 30, dReal(i / 10) * 30, 50 + dReal(i % 7) * 20);
    dGeomSetBody(dCreateSphere(space, BALL_RADIUS), bodies[i]);
  }
}

double meanHeight(const std::vector<dBodyID>& bodies) {
  double sum = 0;
  for (dBodyID body : bodies) sum += dBodyGetPosition(body)[2];
  return sum / double(bodies.size());
}

void BM_EngineWorld(benchmark::State& state) {
  double height = 0;
  for (auto _ : state) {
    ePhysicable user;
    theOdeWorld.acquire(&user);
    dCreatePlane(theOdeWorld.staticSpace(), 0, 0, 1, 0);
    std::vector<dBodyID> bodies(size_t(state.range(0)));
    dropBalls(theOdeWorld.world(), theOdeWorld.topSpace(), bodies);
    for (int f = 0; f < FRAMES; ++f) {
      odeScratchBegin();
      for (int s = 0; s < SUB_STEPS; ++s) invokeOdeWorldStep(SUB_STEP);
      odeScratchEnd();
    }
    height = meanHeight(bodies);
    theOdeWorld.release(&user);
  }
  setBenchResult(state, height);
}

struct Plain {
  dWorldID world;
  dJointGroupID contacts;
};

void plainNear(void* data, dGeomID o1, dGeomID o2) {
  auto* plain = static_cast<Plain*>(data);
  dContact contacts[MAX_PAIR_CONTACTS];
  const int n = dCollide(o1, o2, MAX_PAIR_CONTACTS, &contacts[0].geom, sizeof(dContact));
  for (int i = 0; i < n; ++i) {
    contacts[i].surface = dSurfaceParameters{};
    contacts[i].surface.mode = dContactApprox1;
    contacts[i].surface.mu = ODE_CONTACT_FRICTION;
    dJointAttach(dJointCreateContact(plain->world, plain->contacts, &contacts[i]), dGeomGetBody(o1),
                 dGeomGetBody(o2));
  }
}

void plainOde(benchmark::State& state, dSpaceID (*createSpace)()) {
  double height = 0;
  for (auto _ : state) {
    dInitODE2(0);
    Plain plain{dWorldCreate(), dJointGroupCreate(0)};
    dSpaceID space = createSpace();
    dWorldSetGravity(plain.world, 0, 0, dReal(-981.00006f));
    dWorldSetERP(plain.world, dReal(0.986f));
    dWorldSetCFM(plain.world, dReal(0.000103f));
    dCreatePlane(space, 0, 0, 1, 0);
    std::vector<dBodyID> bodies(size_t(state.range(0)));
    dropBalls(plain.world, space, bodies);
    for (int f = 0; f < FRAMES * SUB_STEPS; ++f) {
      dSpaceCollide(space, &plain, &plainNear);
      dWorldStep(plain.world, SUB_STEP);
      dJointGroupEmpty(plain.contacts);
    }
    height = meanHeight(bodies);
    dJointGroupDestroy(plain.contacts);
    dSpaceDestroy(space);
    dWorldDestroy(plain.world);
    dCloseODE();
  }
  setBenchResult(state, height);
}

dSpaceID simpleSpace() { return dSimpleSpaceCreate(nullptr); }
// ODE's fastest space for many moving bodies.
dSpaceID sweepAndPruneSpace() { return dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ); }

void BM_PlainOde(benchmark::State& state) { plainOde(state, &simpleSpace); }
void BM_PlainOdeSweepAndPrune(benchmark::State& state) { plainOde(state, &sweepAndPruneSpace); }
}  // namespace

BENCHMARK(BM_EngineWorld)->Arg(30)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainOde)->Arg(30)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainOdeSweepAndPrune)->Arg(30)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_EngineWorld, BM_PlainOde)
BENCH_RATIO(BM_EngineWorld, BM_PlainOdeSweepAndPrune)
