// What the frame packets carry of the world beside the actors' placement: the rigid bodies of the physics world
// (which the client's replayed inputs also step), the thrower that holds an actor, the movement bits; and the
// developer output of the packets (the one-packet dump of the server and the network pages of the debug graph). Server and client share one process here, so each
// case puts the client's state back before the packet arrives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "IdleNetDrv.h"
#include "core/math/Crc32.h"
#include "engine/input/FrameState.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/Physicable.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ActorThrower.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/Script.h"
#include "net/InputHistory.h"
#include "net/NetFrame.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
constexpr int DUMP_KEY = 105;
constexpr int BODY_BLOCK = 2 + int(sizeof(eBodyRecord));
// The packet of a fresh session ends with one empty replication frame: its count and its two bytes.
constexpr int EMPTY_RPL_TAIL = 3;

// A driver joined to another in the same process: what one sends, the other receives.
struct LoopDriver : IdleNetDrv {
  LoopDriver* peer = nullptr;
  std::deque<std::vector<uint8_t>> inbox;
  uint32_t received = 0;
  bool startServer() override { return true; }
  bool connect(const char*, bool) override { return true; }
  void send(int32_t, uint32_t, const void* data, int length) override {
    if (peer) peer->inbox.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
  }
  int receive(int32_t* id, uint32_t* value, void* buffer, int) override {
    if (inbox.empty()) return 0;
    *id = 1;
    *value = ++received;  // the frame ids of a server that sends one packet a frame
    const std::vector<uint8_t> packet = inbox.front();
    inbox.pop_front();
    memcpy(buffer, packet.data(), packet.size());
    return int(packet.size());
  }
};

// Counts the world's calls after network state arrived.
struct SyncCounter : ePhysicable {
  int syncs = 0;
  void syncFromNetwork() override { ++syncs; }
};

// A thrower whose pool is one actor; it notes what it is asked to do.
struct PoolThrower : eActorThrower {
  const Actor* pool = nullptr;
  std::string calls;
  void throwActor(Actor*) override { calls += "take;"; }
  void returnActor(Actor*) override { calls += "release;"; }
  bool holdsActor(const Actor* actor) const override { return actor == pool; }
};

struct Bits : eActorMovementController {
  uint16_t bits = 0;
  uint16_t movementStateBits() const override { return bits; }
  void setMovementStateBits(uint16_t b) override { bits = b; }
};

// One replicated actor, a world of two bodies, and a server with a client at network index 1 joined by drivers.
class NetWorldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { eCrc32::initTable(); }

  void SetUp() override {
    script->addState(script.get());
    actor->setScript(script.get());
    theActors.append(actor.get());
    theOdeWorld.acquire(physics.get());
    for (int i = 0; i < 2; ++i) {
      bodies[i] = dBodyCreate(theOdeWorld.world());
      theOdeWorld.addBody(bodies[i], dCreateSphere(theOdeWorld.topSpace(), 1), nullptr);
    }
    serverDriver->peer = clientDriver;
    server.setDriver(serverDriver);
    client.setDriver(clientDriver);
    server.startTestSession(true, 0);
    client.startTestSession(false, 1);
    server.allocateFrames();
    client.allocateFrames();
    server.collectActors();
    client.collectActors();
  }
  void TearDown() override {
    theActorThrowerTable.clear();
    theOdeWorld.release(physics.get());
    theActors.clear();
    setKeyPressCount(DUMP_KEY, 0);
    setKeyPressCount(DEBUG_GRAPH_KEY, 0);
  }

  // The server's frame as it stands now, in the packet it sends the client.
  std::vector<uint8_t> sendFrame() {
    server.captureFrame(server.ringFrame(server.frameId()));
    server.sendPacketToClient(1);
    std::vector<uint8_t> packet = clientDriver->inbox.back();
    return packet;
  }
  bool receive(const std::vector<uint8_t>& packet) {
    return client.applyFramePacket(packet.data(), int(packet.size()), ++packetValue);
  }

  eRefPtr<Script> script{new Script};
  eRefPtr<Actor> actor{new Actor};
  eRefPtr<SyncCounter> physics{new SyncCounter};
  dBodyID bodies[2] = {};
  LoopDriver* serverDriver = new LoopDriver;
  LoopDriver* clientDriver = new LoopDriver;
  eNetMgr server, client;
  uint32_t packetValue = 0;
};

void setBody(dBodyID body, const float (&p)[3], const dQuaternion q, float vx, float wz) {
  dBodySetPosition(body, p[0], p[1], p[2]);
  dBodySetQuaternion(body, q);
  dBodySetLinearVel(body, vx, 0, 0);
  dBodySetAngularVel(body, 0, 0, wz);
}
}  // namespace

TEST_F(NetWorldTest, TheBodiesOfTheServersWorldTakeTheirStateOnTheClient) {
  const dQuaternion turned = {std::sqrt(0.5), 0, 0, std::sqrt(0.5)};
  const dQuaternion level = {1, 0, 0, 0};
  setBody(bodies[0], {10, 20, 30}, turned, 5, 0.5f);
  setBody(bodies[1], {-4, 0, 8}, level, 0, 0);
  const std::vector<uint8_t> packet = sendFrame();
  setBody(bodies[0], {0, 0, 0}, level, 0, 0);  // the client's own state before the packet
  setBody(bodies[1], {1, 1, 1}, level, 1, 1);

  ASSERT_TRUE(receive(packet)) << client.packetError();
  const dReal* p = dBodyGetPosition(bodies[0]);
  EXPECT_FLOAT_EQ(float(p[0]), 10);
  EXPECT_FLOAT_EQ(float(p[2]), 30);
  EXPECT_NEAR(dBodyGetQuaternion(bodies[0])[3], std::sqrt(0.5), 1e-6);
  EXPECT_FLOAT_EQ(float(dBodyGetLinearVel(bodies[0])[0]), 5);
  EXPECT_FLOAT_EQ(float(dBodyGetAngularVel(bodies[0])[2]), 0.5f);
  EXPECT_FLOAT_EQ(float(dBodyGetPosition(bodies[1])[0]), -4);
  EXPECT_FLOAT_EQ(float(dBodyGetLinearVel(bodies[1])[0]), 0);
  EXPECT_EQ(physics->syncs, 1) << "the world's users re-read their bodies once per packet";
}

TEST_F(NetWorldTest, ABodyStateTheWorldCannotTakeIsAProtocolBreak) {
  const std::vector<uint8_t> good = sendFrame();
  const size_t firstBody = good.size() - EMPTY_RPL_TAIL - 2 * BODY_BLOCK;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int field;  // float index in the record: position 0-2, quaternion 3-6, velocities 7-12
    float value;
  } cases[] = {{"position", 1, nan}, {"far away", 0, 1e9f}, {"speed", 8, std::numeric_limits<float>::infinity()}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    memcpy(&bad[firstBody + 2 + size_t(c.field) * 4], &c.value, 4);
    eNetMgr fresh;
    fresh.startTestSession(false, 1);
    fresh.allocateFrames();
    fresh.collectActors();
    EXPECT_FALSE(fresh.applyFramePacket(bad.data(), int(bad.size()), 0)) << c.what;
    EXPECT_STREQ(fresh.packetError(), "cl: body state out of range.") << c.what;
  }
  std::vector<uint8_t> noRotation = good;
  memset(&noRotation[firstBody + 2 + 3 * 4], 0, 16);
  EXPECT_FALSE(receive(noRotation));
  EXPECT_STREQ(client.packetError(), "cl: body state out of range.");
}

TEST_F(NetWorldTest, ReplayedInputsStepTheWorldsBodies) {
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  client.setLocalHero(actor.get());
  theInputHistory().clear();
  for (int i = 0; i < 3; ++i) theInputHistory().record(eNetInput{}, 10.0f + float(i), 1);
  dBodySetPosition(bodies[0], 0, 0, 0);
  eActorState state{};
  state.scale = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(client.applyActorState(state, nullptr, 0, nullptr, 9.5f), 2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_LT(dBodyGetPosition(bodies[0])[2], 0) << "the replayed moves fell under gravity";
  EXPECT_EQ(out.find("no memory"), std::string::npos) << out;
  theInputHistory().clear();
  eScene::setCurrent(nullptr);
}

TEST_F(NetWorldTest, ANewThrowerIdGoesThroughTheThrowerTable) {
  // Records are diffed against a zeroed base frame here, so thrower 0 is not the one under test.
  eRefPtr<PoolThrower> first(new PoolThrower), holder(new PoolThrower), stranger(new PoolThrower);
  holder->pool = actor.get();
  theActorThrowerTable.add(first.get());
  theActorThrowerTable.add(holder.get());
  theActorThrowerTable.add(stranger.get());
  const int16_t held = int16_t(holder->throwerSlot), other = int16_t(stranger->throwerSlot);
  struct Case {
    int16_t server, clientBefore;
    const char* holderCalls;
  } cases[] = {
      {held, Actor::NO_THROWER, "take;"},
      {Actor::RETURNED_TO_FACTORY, held, "release;"},
      {Actor::RETURNED_TO_FACTORY, Actor::NO_THROWER, ""},  // nobody held it
      {other, Actor::NO_THROWER, ""},                       // a thrower whose pool it is not in
  };
  for (const Case& c : cases) {
    holder->calls.clear();
    actor->setThrowerIndex(c.server);
    const std::vector<uint8_t> packet = sendFrame();
    actor->setThrowerIndex(c.clientBefore);
    ASSERT_TRUE(receive(packet)) << client.packetError();
    EXPECT_EQ(holder->calls, c.holderCalls) << c.server << " after " << c.clientBefore;
    EXPECT_EQ(stranger->calls, "");
    EXPECT_EQ(actor->throwerIndex(), c.server);
  }

  actor->setThrowerIndex(ActorThrowerTable::MAX_THROWERS);
  const std::vector<uint8_t> beyond = sendFrame();
  actor->setThrowerIndex(Actor::NO_THROWER);
  EXPECT_FALSE(receive(beyond));
  EXPECT_STREQ(client.packetError(), "cl: thrower index out of range.");
}

TEST_F(NetWorldTest, TheMovementBitsReachTheActorsMovementController) {
  const uint32_t without = server.checkNodeRefs();
  Bits bits;
  actor->setMovementController(&bits);
  EXPECT_NE(server.checkNodeRefs(), without) << "having a movement controller is part of the replicated structure";
  bits.bits = 0x0244;
  const std::vector<uint8_t> packet = sendFrame();
  bits.bits = 0;
  ASSERT_TRUE(receive(packet)) << client.packetError();
  EXPECT_EQ(bits.bits, 0x0244);
  actor->setMovementController(nullptr);
}

TEST_F(NetWorldTest, OnePressOfTheDumpKeyDumpsOneFramePacketAsItIsWritten) {
  eSRP moved = actor->local();
  moved.pos.x = 7;
  actor->setSRP(moved);
  setKeyPressCount(DUMP_KEY, 1);
  testing::internal::CaptureStdout();
  sendFrame();
  sendFrame();
  const std::string out = testing::internal::GetCapturedStdout();
  size_t at = 0;
  for (const char* line : {"// svFrameID: 0, clFrameAck = -1\n", "1. ", "P=(7.00, ",
                           "dumpSvToClEndActorsBlock: 1 dirty actors, ", "sending rpl frame #0, size = 2B.\n"}) {
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "'" << line << "' missing or out of order in:\n" << out;
    at = found;
  }
  EXPECT_EQ(out.find("svFrameID", out.find("svFrameID") + 1), std::string::npos) << "only one packet:\n" << out;
  EXPECT_EQ(getKeyPressCount(DUMP_KEY), 0);
}

TEST_F(NetWorldTest, TheNetworkGraphPagesCountBytesAndPackets) {
  for (int c = 0; c < STATISTICS_PROBE_VALUES; ++c) statisticsProbeValues[c] = 0;
  sendFrame();
  ASSERT_EQ(clientDriver->inbox.size(), 1u);
  client.recvPacketFromServer(0);
  EXPECT_EQ(statisticsProbeValues[6], 0) << "published on the network pages only";

  for (int page : {11, 12}) {
    for (int c = 0; c < STATISTICS_PROBE_VALUES; ++c) statisticsProbeValues[c] = 0;
    setKeyPressCount(DEBUG_GRAPH_KEY, page);
    const std::vector<uint8_t> first = sendFrame();
    const std::vector<uint8_t> second = sendFrame();
    client.recvPacketFromServer(0);
    ASSERT_TRUE(client.isSessionOn());
    EXPECT_STREQ(statisticsProbeLabels[6], "dataSize / 4");
    EXPECT_FLOAT_EQ(statisticsProbeValues[6], float(second.size()) / 4);
    EXPECT_STREQ(statisticsProbeLabels[3], " cl: nbytes recv");
    EXPECT_FLOAT_EQ(statisticsProbeValues[3], float(first.size() + second.size()));
    EXPECT_STREQ(statisticsProbeLabels[4], " cl: numPackets");
    EXPECT_FLOAT_EQ(statisticsProbeValues[4], 2);
  }
}

// The server's level restart reaches the client a little later: the client has acknowledged frames of the new
// level before its own restart, and still gets the check it needs after it.
TEST_F(NetWorldTest, AClientThatRestartsAfterTheServerIsSynchronisedAgain) {
  clientDriver->peer = serverDriver;
  theMPGame().setViewPlayer(1);
  uint32_t clientFrame = 0;
  const auto exchange = [&] {
    client.sendPacketToServer();
    const std::vector<uint8_t> input = serverDriver->inbox.back();
    serverDriver->inbox.clear();
    server.preUpdate(0);
    ASSERT_TRUE(server.applyInputPacket(1, input.data(), int(input.size()), ++clientFrame));
    server.postUpdate(0);
    server.sendPacketToClient(1);
    const std::vector<uint8_t> frame = clientDriver->inbox.back();
    clientDriver->inbox.clear();
    ASSERT_TRUE(client.applyFramePacket(frame.data(), int(frame.size()), uint32_t(server.frameId())))
        << client.packetError();
  };
  for (int i = 0; i < 3; ++i) exchange();
  ASSERT_FALSE(client.isWaitingForSync());

  server.collectActors();
  for (int i = 0; i < 3; ++i) exchange();
  client.collectActors();
  ASSERT_TRUE(client.isWaitingForSync());
  for (int i = 0; i < 3; ++i) exchange();
  EXPECT_FALSE(client.isWaitingForSync()) << "the client stays on its wait screen";
  theMPGame().setAllPlayerViews();
}
