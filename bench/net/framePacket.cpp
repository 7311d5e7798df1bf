// One frame packet of a full level: 450 replicated actors that all move and 32 rigid bodies, captured, diffed
// against the acknowledged frame, written and sealed with its CRC as the socket sends it.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/math/Crc32.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/Physicable.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "net/NetFrame.h"
#include "net/driver/Socket.h"

namespace {
// Fills a server session to its limits of actors and bodies, then in each pass moves everything,
// captures the frame, builds its packet and seals it. The moves are inside the timed loop and
// count towards the result. The size of the last packet is reported as a counter.
constexpr int ACTORS = eNetMgr::MAX_ACTORS;
constexpr int BODIES = eNetMgr::MAX_BODIES;

void BM_FramePacket450Actors32Bodies(benchmark::State& state) {
  // Done before the loop, as seal() needs the CRC table.
  eCrc32::initTable();
  eRefPtr<ePhysicable> physics(new ePhysicable);
  // The world is acquired before bodies are created in it and released at the end.
  theOdeWorld.acquire(physics.get());
  for (int i = 0; i < BODIES; ++i)
    theOdeWorld.addBody(dBodyCreate(theOdeWorld.world()), dCreateSphere(theOdeWorld.topSpace(), 1), nullptr);
  eRefPtr<Script> script(new Script);
  // Holds the references that keep the actors alive while theActors lists them.
  std::vector<eRefPtr<Actor>> actors;
  for (int i = 0; i < ACTORS; ++i) {
    actors.emplace_back(new Actor);
    actors.back()->setScript(script.get());
    theActors.append(actors.back().get());
  }
  eNetMgr server;
  server.startTestSession(true, 0);
  server.allocateFrames();
  // Follows the appends, so that the session finds the actors in the list.
  server.collectActors();
  auto message = std::make_unique<eClientMessage>();
  float step = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    // A growing step gives every actor and body a new position in each pass.
    step += 1;
    for (int i = 0; i < ACTORS; ++i) {
      eSRP srp = actors[size_t(i)]->local();
      srp.pos.x = step + float(i);
      actors[size_t(i)]->setSRP(srp);
    }
    for (int i = 0; i < BODIES; ++i) dBodySetPosition(theOdeWorld.body(i).body, step, float(i), 0);
    eNetFrame& frame = server.ringFrame(server.frameId());
    server.captureFrame(frame);
    const int n = server.buildFramePacket(1, message->body, eClientMessage::MAX_BODY);
    // The size covers header and body and is set before sealing.
    message->size = uint16_t(n + eClientMessage::HEADER_SIZE);
    message->seal();
    bytes = size_t(n);
    benchmark::DoNotOptimize(message->crc);
  }
  state.counters["packetBytes"] = double(bytes);
  theActors.clear();
  theOdeWorld.release(physics.get());
}
BENCHMARK(BM_FramePacket450Actors32Bodies)->Unit(benchmark::kMicrosecond);
}  // namespace
