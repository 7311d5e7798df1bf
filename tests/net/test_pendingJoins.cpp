// A server's slots against connections that have not sent a valid packet yet: each is offered a slot in its join
// packet, takes it with its first valid packet, and is closed when another took the slot, when it breaks the
// protocol first, or when too many wait behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "core/math/Crc32.h"
#include "net/IdleNetDrv.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
constexpr int INPUT_BYTES = 24;

// A driver that keeps what the manager sends and drops, and hands it the packets a test queues.
struct ScriptedDriver : IdleNetDrv {
  struct Packet {
    int32_t from;
    std::vector<uint8_t> bytes;
  };
  std::vector<std::pair<int32_t, eJoinPkt>> joins;
  std::vector<int32_t> dropped;
  std::deque<Packet> incoming;
  void send(int32_t to, uint32_t, const void* data, int length) override {
    if (length != int(sizeof(eJoinPkt))) return;
    eJoinPkt p;
    memcpy(&p, data, sizeof p);
    joins.emplace_back(to, p);
  }
  int receive(int32_t* from, uint32_t* value, void* buffer, int bufferSize) override {
    if (incoming.empty()) return 0;
    const Packet p = incoming.front();
    incoming.pop_front();
    *from = p.from;
    *value = 0;
    const int n = int(p.bytes.size()) < bufferSize ? int(p.bytes.size()) : bufferSize;
    memcpy(buffer, p.bytes.data(), size_t(n));
    return n;
  }
  void dropClient(int32_t id) override { dropped.push_back(id); }
  uint8_t slotSentTo(int32_t id) const {
    for (const auto& [to, p] : joins)
      if (to == id) return p.slot;
    return 0xEE;
  }
};

// A valid first packet: no frame acknowledged, no record.
std::vector<uint8_t> inputPacket() {
  std::vector<uint8_t> bytes(INPUT_BYTES, 0);
  const int32_t noAck = -1;
  memcpy(bytes.data(), &noAck, 4);
  return bytes;
}

struct Server {
  eNetMgr manager;
  ScriptedDriver* driver = new ScriptedDriver;
  explicit Server(int players) {
    theMPGame().setPlayersInGame(players);
    manager.setDriver(driver);
    manager.startTestSession(true, 0);
  }
  ~Server() { theMPGame().setPlayersInGame(1); }
  void packet(int32_t from, std::vector<uint8_t> bytes) {
    driver->incoming.push_back({from, std::move(bytes)});
    manager.recvPacketsFromClients();
  }
};
}  // namespace

TEST(PendingJoins, TwoConnectionsOfferedTheOnlySlotGoToTheFirstThatSends) {
  eCrc32::initTable();
  Server s(2);
  EXPECT_TRUE(s.manager.connection(2, "silent"));
  EXPECT_TRUE(s.manager.connection(3, "player"));
  EXPECT_EQ(s.driver->slotSentTo(2), 1);
  EXPECT_EQ(s.driver->slotSentTo(3), 1);
  EXPECT_EQ(s.manager.hostInfo().playerCount, 1) << "a connection counts once it joined";
  EXPECT_EQ(s.manager.hostInfo().playersMask, 1);

  s.packet(3, inputPacket());
  EXPECT_EQ(s.manager.hostInfo().playerCount, 2);
  EXPECT_EQ(s.manager.hostInfo().playersMask, 3);
  EXPECT_EQ(s.driver->dropped, std::vector<int32_t>{2});

  // The session is full now.
  EXPECT_FALSE(s.manager.connection(4, "late"));
  EXPECT_EQ(s.driver->slotSentTo(4), eJoinPkt::SLOT_FULL);
  s.packet(4, inputPacket());
  EXPECT_EQ(s.driver->dropped, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(s.manager.hostInfo().playerCount, 2);

  // The slot comes free when its player goes, and is offered again.
  s.manager.disconnection(3);
  EXPECT_TRUE(s.manager.connection(5, "next"));
  EXPECT_EQ(s.driver->slotSentTo(5), 1);
}

TEST(PendingJoins, ABrokenFirstPacketTakesNoSlotAndFreeSlotsAreOfferedApart) {
  eCrc32::initTable();
  Server s(4);
  for (int32_t id : {2, 3, 4}) EXPECT_TRUE(s.manager.connection(id, "peer"));
  EXPECT_EQ(s.driver->slotSentTo(2), 1);
  EXPECT_EQ(s.driver->slotSentTo(3), 2);
  EXPECT_EQ(s.driver->slotSentTo(4), 3);
  std::vector<uint8_t> broken = inputPacket();
  broken[11] = 200;  // a weapon out of range
  s.packet(2, broken);
  EXPECT_EQ(s.driver->dropped, std::vector<int32_t>{2});
  EXPECT_EQ(s.manager.hostInfo().playerCount, 1);
  s.packet(4, inputPacket());
  EXPECT_EQ(s.manager.hostInfo().playersMask, 1 | 1 << 3);
  EXPECT_EQ(s.driver->dropped, std::vector<int32_t>{2}) << "another slot's wait goes on";
}

TEST(PendingJoins, OneConnectionTooManyWaitingClosesTheOneThatWaitedLongest) {
  eCrc32::initTable();
  Server s(2);
  for (int32_t id = 2; id < 2 + eNetMgr::MAX_PENDING_JOINS; ++id) s.manager.connection(id, "silent");
  EXPECT_TRUE(s.driver->dropped.empty());
  s.manager.connection(100, "player");
  EXPECT_EQ(s.driver->dropped, std::vector<int32_t>{2});
  s.packet(100, inputPacket());
  EXPECT_EQ(s.manager.hostInfo().playerCount, 2);
  EXPECT_EQ(s.driver->dropped.size(), size_t(eNetMgr::MAX_PENDING_JOINS)) << "the others waited for its slot";
}
