// A round trip on loopback through the TCP driver (its receive threads, mailboxes and CRC) beside a plain TCP
// ping-pong of the same bytes on two raw sockets: what the layer adds to a message's way. The driver's side polls its
// mailboxes, yielding between looks, where the plain side blocks in its receive.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>

#include "BenchRatio.h"
#include "core/math/Crc32.h"
#include "net/driver/TcpNetDrv.h"
#include "port/net/NetSocket.h"

namespace {
constexpr int PAYLOAD = 64;
constexpr uint32_t LOOPBACK = 0x7F000001u;

struct Ignore : eNetConnectNotify {
  bool connection(int32_t, const char*) override { return true; }
  void disconnection(int32_t) override {}
};

void BM_DriverRoundTrip(benchmark::State& state) {
  eCrc32::initTable();
  eTcpNetDrv server;
  server.ports() = eNetPorts{0, 0, 0, 0};
  if (!server.startServer()) return state.SkipWithError("no server");
  eTcpNetDrv client;
  client.ports() = eNetPorts{server.gameSocket()->boundPort(), 0, server.clockPort(), 0};
  if (!client.connect("127.0.0.1", false)) return state.SkipWithError("no connection");
  Ignore notes;
  while (server.gameSocket()->getNumClients() == 0) {
  }
  server.checkConnections(&notes);
  uint8_t out[PAYLOAD] = {1, 2, 3};
  uint8_t in[eClientMessage::MAX_BODY];
  int32_t from = 0;
  uint32_t value = 0, sequence = 0;
  for (auto _ : state) {
    client.send(1, ++sequence, out, PAYLOAD);
    while (server.receive(&from, &value, in, sizeof in) == 0) std::this_thread::yield();
    server.send(from, value, in, PAYLOAD);
    while (client.receive(&from, &value, in, sizeof in) == 0) std::this_thread::yield();
  }
  client.disconnect();
  server.disconnect();
}
BENCHMARK(BM_DriverRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainTcpPingPong(benchmark::State& state) {
  const ePortNet::Handle listener = ePortNet::openStream();
  ePortNet::bindTo(listener, ePortNet::makeAddress(LOOPBACK, 0));
  ePortNet::listenOn(listener, 1);
  ePortNet::Address a;
  ePortNet::localAddressOf(listener, &a);
  const ePortNet::Handle client = ePortNet::openStream();
  ePortNet::setNoDelay(client, true);
  ePortNet::connectTo(client, a);
  const ePortNet::Handle server = ePortNet::acceptFrom(listener, nullptr);
  ePortNet::setNoDelay(server, true);
  uint8_t buffer[eClientMessage::HEADER_SIZE + PAYLOAD] = {};
  const int n = int(sizeof buffer);
  auto readAll = [&](ePortNet::Handle h) {
    for (int got = 0; got < n;) got += ePortNet::recvBytes(h, buffer + got, n - got);
  };
  for (auto _ : state) {
    ePortNet::sendBytes(client, buffer, n);
    readAll(server);
    ePortNet::sendBytes(server, buffer, n);
    readAll(client);
  }
  ePortNet::closeHandle(server);
  ePortNet::closeHandle(client);
  ePortNet::closeHandle(listener);
}
BENCHMARK(BM_PlainTcpPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCH_RATIO(BM_DriverRoundTrip, BM_PlainTcpPingPong)
}  // namespace
