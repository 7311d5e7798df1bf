// The server's datagram ports against floods: the clock responder answers pings among junk at once, and the
// discovery server answers a source at most once per interval and all sources at most so often a second; a client
// whose server's clock stays silent says so and tries again before it gives the join up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/math/Crc32.h"
#include "net/NetTestUtil.h"
#include "net/driver/TcpNetDrv.h"

TEST(DatagramFloods, TheClockAnswersPingsAmongJunk) {
  eCrc32::initTable();
  eTcpNetDrv server;
  server.ports() = eNetPorts{0, 0, 0, 0};
  ASSERT_TRUE(server.startServer());
  const ePortNet::Address clock = ePortNet::makeAddress(LOOPBACK, server.clockPort());
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    const ePortNet::Handle h = ePortNet::openDatagram();
    const uint8_t junk[24] = {'v', 'e', 'l', 'm', 'j', 'u', 'n', 'k'};
    while (!stop) ePortNet::sendToAddress(h, junk, int(sizeof junk), clock);
    ePortNet::closeHandle(h);
  });
  const ePortNet::Handle probe = rawDatagram(200);
  int answered = 0;
  for (int i = 0; i < 20; ++i) {
    eClockDatagram ping{};
    memcpy(ping.magic, "velm", 4);
    memcpy(ping.kind, "ping", 4);
    ping.sendTime = 1000 + i;
    ePortNet::sendToAddress(probe, &ping, int(sizeof ping), clock);
    eClockDatagram pong{};
    while (ePortNet::recvFromAddress(probe, &pong, int(sizeof pong), nullptr) == int(sizeof pong))
      if (!memcmp(pong.kind, "pong", 4) && pong.sendTime == 1000 + i) {
        ++answered;
        break;
      }
  }
  stop = true;
  flood.join();
  ePortNet::closeHandle(probe);
  server.disconnect();
  // A ping may be lost among the junk now and then, never the most of them.
  EXPECT_GE(answered, 15);
}

TEST(DatagramFloods, DiscoveryAnswersEachSourceAtMostOncePerIntervalAndAllOfThemAtALimitedRate) {
  eDiscoveryServer server(0);
  const int64_t t0 = 1000000000;
  EXPECT_TRUE(server.admitReply(1, t0));
  EXPECT_FALSE(server.admitReply(1, t0 + 1000)) << "the same source within the interval";
  EXPECT_TRUE(server.admitReply(2, t0 + 1000));
  EXPECT_TRUE(server.admitReply(1, t0 + eDiscoveryServer::REPLY_INTERVAL_MS * 1000));
  // A burst of forged sources: the budget of a second, then nothing until it refills.
  int burst = 0;
  for (uint32_t ip = 100; ip < 200; ++ip) burst += server.admitReply(ip, t0 + 200000);
  EXPECT_EQ(burst, eDiscoveryServer::REPLIES_PER_SECOND);
  EXPECT_FALSE(server.admitReply(250, t0 + 210000));
  EXPECT_TRUE(server.admitReply(300, t0 + 1200000));
}

TEST(DatagramFloods, AJoinWhoseClockIsSilentSaysSoAndTriesAgain) {
  eCrc32::initTable();
  eTcpNetDrv server;
  server.ports() = eNetPorts{0, 0, 0, 0};
  ASSERT_TRUE(server.startServer());
  // A port where nothing answers stands for the server's clock.
  const ePortNet::Handle silent = rawDatagram(0);
  ePortNet::Address quiet;
  ePortNet::localAddressOf(silent, &quiet);
  eTcpNetDrv client;
  client.ports() = eNetPorts{server.gameSocket()->boundPort(), 0, ePortNet::portOf(quiet), 0};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(client.connect("127.0.0.1", false));
  const std::string out = testing::internal::GetCapturedStdout();
  size_t warnings = 0;
  for (size_t at = out.find("did not answer; trying again."); at != std::string::npos;
       at = out.find("did not answer; trying again.", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, size_t(eTcpNetDrv::CLOCK_SYNC_TRIES - 1)) << out;
  EXPECT_NE(out.find("the join is given up."), std::string::npos) << out;
  ePortNet::closeHandle(silent);
  client.disconnect();
  server.disconnect();
}
