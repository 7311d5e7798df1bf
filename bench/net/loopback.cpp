// A round trip on loopback through the TCP driver (its receive threads, mailboxes, send queues and CRC) beside a
// plain TCP ping-pong of the same bytes on two raw sockets: what the layer adds to a message's way, at several
// message sizes. The driver's side polls its mailboxes, yielding between looks, where the plain side blocks in its
// receive; both check every echo against what they sent, and their result is the sum of the bytes echoed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "core/math/Crc32.h"
#include "net/driver/TcpNetDrv.h"
#include "port/net/NetSocket.h"

namespace {
constexpr uint32_t LOOPBACK = 0x7F000001u;

struct Ignore : eNetConnectNotify {
  bool connection(int32_t, const char*) override { return true; }
  void disconnection(int32_t) override {}
};

std::vector<uint8_t> pattern(int n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) bytes[size_t(i)] = uint8_t(i * 7 + 3);
  return bytes;
}

double byteSum(const uint8_t* bytes, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += bytes[i];
  return sum;
}

void BM_DriverRoundTrip(benchmark::State& state) {
  const int payload = int(state.range(0));
  eCrc32::initTable();
  eTcpNetDrv server;
  server.ports() = eNetPorts{0, 0, 0, 0};
  if (!server.startServer()) return state.SkipWithError("no server");
  eTcpNetDrv client;
  client.ports() = eNetPorts{server.gameSocket()->boundPort(), 0, server.clockPort(), 0};
  if (!client.connect("127.0.0.1", false)) return state.SkipWithError("no connection");
  Ignore notes;
  while (server.gameSocket()->getNumClients() == 0) std::this_thread::yield();
  server.checkConnections(&notes);
  const std::vector<uint8_t> out = pattern(payload);
  std::vector<uint8_t> in(eClientMessage::MAX_BODY), echo(eClientMessage::MAX_BODY);
  int32_t from = 0;
  uint32_t value = 0, sequence = 0;
  for (auto _ : state) {
    client.send(1, ++sequence, out.data(), payload);
    int n;
    while ((n = server.receive(&from, &value, in.data(), int(in.size()))) == 0) std::this_thread::yield();
    server.send(from, value, in.data(), n);
    while ((n = client.receive(&from, &value, echo.data(), int(echo.size()))) == 0) std::this_thread::yield();
    if (n != payload || value != sequence || memcmp(echo.data(), out.data(), size_t(payload)) != 0)
      return state.SkipWithError("the echo differs");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * payload);
  setBenchResult(state, byteSum(echo.data(), payload));
  client.disconnect();
  server.disconnect();
}

void BM_PlainTcpPingPong(benchmark::State& state) {
  const int payload = int(state.range(0));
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
  const int n = eClientMessage::HEADER_SIZE + payload;
  // A header's worth of bytes, then the driver's body.
  std::vector<uint8_t> out(eClientMessage::HEADER_SIZE), in(static_cast<size_t>(n)), echo(static_cast<size_t>(n));
  const std::vector<uint8_t> body = pattern(payload);
  out.insert(out.end(), body.begin(), body.end());
  auto readAll = [n](ePortNet::Handle h, uint8_t* buffer) {
    for (int got = 0; got < n;) got += ePortNet::recvBytes(h, buffer + got, n - got);
  };
  for (auto _ : state) {
    ePortNet::sendBytes(client, out.data(), n);
    readAll(server, in.data());
    ePortNet::sendBytes(server, in.data(), n);
    readAll(client, echo.data());
    if (memcmp(echo.data(), out.data(), size_t(n)) != 0) return state.SkipWithError("the echo differs");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * payload);
  setBenchResult(state, byteSum(echo.data() + eClientMessage::HEADER_SIZE, payload));
  ePortNet::closeHandle(server);
  ePortNet::closeHandle(client);
  ePortNet::closeHandle(listener);
}

// Message bodies from a small input packet to the largest frame packet.
void payloads(benchmark::internal::Benchmark* b) {
  for (const int payload : {64, 1024, 4096, eClientMessage::MAX_BODY}) b->Arg(payload);
}
BENCHMARK(BM_DriverRoundTrip)->Apply(payloads)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainTcpPingPong)->Apply(payloads)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCH_RATIO(BM_DriverRoundTrip, BM_PlainTcpPingPong)
}  // namespace
