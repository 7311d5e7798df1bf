// Feeds arbitrary bytes to the readers of what peers send: the first byte chooses the frame packet (client side),
// the input packet (server side), each with its dump, replication frames, a discovery reply, a framed message or a
// demo file. Every fault must be refused (or end in an engine exception), never crash. The level has one replicated
// actor, which a thrower holds, and two rigid bodies.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/Paths.h"
#include "core/math/Crc32.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/Physicable.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ActorThrower.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/Script.h"
#include "net/NetDemo.h"
#include "net/NetDump.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"
#include "net/driver/Socket.h"

// The target starts no application; the game's libraries want the factory.
eApplication* createGameApplication() { return nullptr; }

namespace {
enum Reader : uint8_t { READ_FRAME, READ_INPUT, READ_RPL, READ_DISCOVERY, READ_MESSAGE, READ_DEMO, READER_COUNT };

constexpr int BODIES = 2;

std::string s_folder;
FILE* s_null = nullptr;

// Takes and lets go of the level's actor.
struct PoolThrower : eActorThrower {
  const Actor* pool = nullptr;
  bool holdsActor(const Actor* actor) const override { return actor == pool; }
};

void buildLevel() {
  static eRefPtr<Script> script(new Script);
  script->addState(script.get());
  static eRefPtr<Actor> actor(new Actor);
  actor->setScript(script.get());
  theActors.append(actor.get());
  static eRefPtr<PoolThrower> thrower(new PoolThrower);
  thrower->pool = actor.get();
  theActorThrowerTable.add(thrower.get());
  static eRefPtr<ePhysicable> physics(new ePhysicable);
  theOdeWorld.acquire(physics.get());
  for (int i = 0; i < BODIES; ++i)
    theOdeWorld.addBody(dBodyCreate(theOdeWorld.world()), dCreateSphere(theOdeWorld.topSpace(), 1), nullptr);
}

template <typename F>
void guarded(F f) {
  try {
    f();
  } catch (const eException&) {
  }
}

void playDemo(const uint8_t* data, size_t size) {
  const std::string folder = s_folder + DEMO_FOLDER;
  FILE* f = fopen((folder + DEMO_FILE).c_str(), "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
  eNetDemoPlayer player;
  guarded([&] {
    player.connect("", false);
    int32_t id;
    uint32_t value;
    static uint8_t buffer[eNetMgr::PACKET_BUFFER];
    while (player.receive(&id, &value, buffer, sizeof buffer) > 0) {
    }
  });
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eCrc32::initTable();
  eLogf_SetNoMessageBox();
  char pattern[] = "/tmp/fuzz_netPackets.XXXXXX";
  if (!mkdtemp(pattern)) abort();
  s_folder = std::string(pattern) + "/";
  mkdir((s_folder + DEMO_FOLDER).c_str(), 0755);
  setGameDirectory(eString(s_folder.c_str()));
  demoSceneTime = [] { return 1e30f; };
  s_null = fopen("/dev/null", "w");
  buildLevel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Reader reader = Reader(data[0] % READER_COUNT);
  ++data, --size;
  if (size > eNetMgr::PACKET_BUFFER) return 0;
  switch (reader) {
    case READ_FRAME:
    case READ_INPUT: {
      static eNetMgr manager;
      manager.endSession();
      manager.startTestSession(reader == READ_INPUT, reader == READ_INPUT ? 0 : 1);
      manager.allocateFrames();
      manager.collectActors();
      if (reader == READ_FRAME)
        printServerPacket(s_null, data, int(size), 1);
      else
        printClientPacket(s_null, data, int(size), 1);
      guarded([&] {
        if (reader == READ_FRAME)
          manager.applyFramePacket(data, int(size), 1);
        else
          manager.applyInputPacket(1, data, int(size), 1);
      });
      break;
    }
    case READ_RPL:
      if (size >= 1) {
        eRplReader check(data + 1, int(size - 1));
        if (check.checkFrames(data[0])) {
          eRplReader apply(data + 1, int(size - 1));
          guarded([&] { apply.applyFrames(0, data[0], nullptr); });
        }
      }
      break;
    case READ_DISCOVERY:
      isListableServerInfo(data, int(size));
      break;
    case READ_MESSAGE: {
      static eClientMessage message;
      if (size < size_t(eClientMessage::HEADER_SIZE) || size > size_t(eClientMessage::BUFFER_SIZE) - 3) break;
      memcpy(&message, data, size);
      if (message.size == size) message.checkCrc();
      break;
    }
    case READ_DEMO:
      playDemo(data, size);
      break;
    default:
      break;
  }
  return 0;
}
