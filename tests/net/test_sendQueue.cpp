// A server's sends to a peer that stops reading: they never wait, the messages that do not fit are dropped whole,
// and the peer is cut off once its queue has refused messages for SEND_STALL_SECONDS; the peer finds the messages
// that did go whole, in order, with their CRCs, up to where the cut ends its stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/math/Crc32.h"
#include "net/NetTestUtil.h"
#include "net/driver/TcpNetDrv.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int BODY = 4000;
// Far more than the system's buffers and the queue hold together.
constexpr int MESSAGES = 3000;
constexpr double MAX_SEND_SECONDS = 1;

struct Notes : eNetConnectNotify {
  std::vector<int> connected, lost;
  bool connection(int32_t id, const char*) override {
    connected.push_back(id);
    return true;
  }
  void disconnection(int32_t id) override { lost.push_back(id); }
};
}  // namespace

TEST(SendQueue, APeerThatStopsReadingNeitherStallsTheSenderNorGetsBrokenMessages) {
  eCrc32::initTable();
  eTcpNetDrv server;
  server.ports() = eNetPorts{0, 0, 0, 0};
  ASSERT_TRUE(server.startServer());
  const ePortNet::Handle peer = ePortNet::openStream();
  ePortNet::setRecvBufferSize(peer, 4096);
  ePortNet::setRecvTimeoutMs(peer, 20000);
  ASSERT_EQ(ePortNet::connectTo(peer, ePortNet::makeAddress(0x7F000001u, server.gameSocket()->boundPort())), 0);
  // The peer greets as the game's client does, and the server tells of it.
  ASSERT_TRUE(sendGreeting(peer));
  Notes notes;
  const Clock::time_point greeted = Clock::now();
  while (notes.connected.empty() && Clock::now() - greeted < std::chrono::seconds(20)) server.checkConnections(&notes);
  ASSERT_FALSE(notes.connected.empty());

  std::vector<uint8_t> body(BODY, 0x5A);
  const Clock::time_point t0 = Clock::now();
  for (int i = 0; i < MESSAGES; ++i) server.send(notes.connected[0], uint32_t(i + 1), body.data(), BODY);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), MAX_SEND_SECONDS);
  server.checkConnections(&notes);
  EXPECT_TRUE(notes.lost.empty());

  // Still refused after the limit: the peer is cut off, and its loss reported.
  std::this_thread::sleep_for(std::chrono::duration<float>(eSocket::SEND_STALL_SECONDS + 0.5f));
  server.send(notes.connected[0], uint32_t(MESSAGES + 1), body.data(), BODY);
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(5);
  while (notes.lost.empty() && Clock::now() < giveUp) server.checkConnections(&notes);
  EXPECT_EQ(notes.lost, std::vector<int>{notes.connected[0]});

  // What the peer finds: the welcome, then whole data messages with rising values, fewer than were sent.
  auto m = std::make_unique<eClientMessage>();
  uint32_t last = 0;
  int data = 0;
  for (;;) {
    int got = 0;
    while (got < eClientMessage::HEADER_SIZE) {
      const int n = ePortNet::recvBytes(peer, reinterpret_cast<uint8_t*>(m.get()) + got, eClientMessage::HEADER_SIZE - got);
      if (n <= 0) break;
      got += n;
    }
    if (got < eClientMessage::HEADER_SIZE) break;
    ASSERT_GE(m->size, eClientMessage::HEADER_SIZE);
    ASSERT_LE(m->size, eClientMessage::BUFFER_SIZE);
    while (got < m->size) {
      const int n = ePortNet::recvBytes(peer, reinterpret_cast<uint8_t*>(m.get()) + got, m->size - got);
      if (n <= 0) break;
      got += n;
    }
    if (got < m->size) break;  // the reset that cut the peer off ends the stream anywhere
    ASSERT_TRUE(m->checkCrc());
    if (m->type != eClientMessage::DATA) continue;
    EXPECT_EQ(m->size, eClientMessage::HEADER_SIZE + BODY);
    EXPECT_GT(m->value, last);
    last = m->value;
    ++data;
  }
  EXPECT_GT(data, 0);
  EXPECT_LT(data, MESSAGES);
  ePortNet::closeHandle(peer);
  server.disconnect();
}
