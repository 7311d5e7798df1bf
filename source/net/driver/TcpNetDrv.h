#pragma once
// eTcpNetDrv: the network driver over one TCP connection per client, with LAN discovery while hosting or joining
// and the clock ping that measures the server's clock when a client connects.
#include <memory>
#include <vector>

#include "net/driver/NetDrv.h"
#include "net/driver/TcpSocket.h"
#include "net/driver/UdpSocket.h"

// The 24-byte datagram of the clock ping, little-endian.
struct eClockDatagram {
  static constexpr int SIZE = 24;
  char magic[4];
  char kind[4];
  int64_t sendTime;
  int64_t serverTime;
};
static_assert(sizeof(eClockDatagram) == eClockDatagram::SIZE);

// One answer of the clock ping as the client keeps it, microseconds.
struct eClockAnswer {
  int64_t sendTime;
  int64_t serverTime;
  int64_t receiveTime;
};
// Turns a ping of n bytes into its answer, in place; false for any other datagram.
bool answerClockPing(uint8_t* datagram, int n, int64_t serverTime);
// A valid answer of an attempt begun at t0, received now: a pong of exactly 24 bytes whose echoed send time lies
// within [t0, now] and whose server clock is within reach of the client's.
bool readClockAnswer(const uint8_t* datagram, int n, int64_t t0, int64_t now, eClockAnswer* out);
// The offset (client clock minus server clock) and the round trip over the answers but the fastest and the
// slowest; at least three answers.
void measureClock(std::vector<eClockAnswer>& answers, int64_t* outOffset, int64_t* outRoundTrip);

// The ports of the protocol; tests move them to free ports.
struct eNetPorts {
  uint16_t game = eTcpSocket::GAME_PORT;
  uint16_t discovery = eDiscoveryServer::DISCOVERY_PORT;
  uint16_t clockServer = 29762;
  uint16_t clockClient = 29763;
};

class eTcpNetDrv : public eNetDrv {
 public:
  static constexpr int PINGS_PER_ATTEMPT = 5;
  static constexpr int PING_ATTEMPTS = 3;
  static constexpr int MIN_VALID_ANSWERS = 3;
  static constexpr int64_t PING_SPACING_US = 50000;
  static constexpr int64_t PING_WINDOW_US = 200000;
  static constexpr int RETRY_WAIT_MS = 1000;
  // A join without retries measures the server's clock this many times before it gives up.
  static constexpr int CLOCK_SYNC_TRIES = 3;

  eTcpNetDrv();
  ~eTcpNetDrv() override;

  void init() override;
  void releaseSocket() override;
  void checkConnections(eNetConnectNotify* notify) override;
  void checkDiscovery(eNetDiscoverNotify* notify) override;
  bool startServerSearch() override;
  void stopServerSearch() override { m_searching = false; }
  int64_t getServerTimeOffset() override { return m_serverTimeOffset; }
  bool startServer() override;
  bool connect(const char* host, bool retry) override;
  void disconnect() override;
  void setServerInfo(const void* data, int length) override;
  void send(int32_t clientId, uint32_t value, const void* data, int length) override;
  int receive(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) override;
  void waitForClient() override;
  void resetStats() override;
  const char* protocolBreak() override;
  void dropClient(int32_t clientId) override;
  virtual bool connectSocket(const char* address);

  // Answers the measured offset (client clock minus server clock) and round trip, microseconds.
  bool pingServer(int64_t* outOffset, int64_t* outRoundTrip, eSocket* gameSocket);
  static int pingResponder(void* clockSocket);

  eNetPorts& ports() { return m_ports; }
  // Which discovery replies are listed; every one unless set.
  void setServerInfoFilter(bool (*filter)(const uint8_t* info, int length)) { m_infoFilter = filter; }
  eTcpSocket* gameSocket() const { return m_gameSocket.get(); }
  eDiscoveryServer* discoveryServer() const { return m_discoveryServer.get(); }
  eDiscoveryClient* discoveryClient() const { return m_discoveryClient.get(); }
  bool isResponderRunning() const { return m_responder != nullptr; }
  uint16_t clockPort() const { return m_clockSocket.boundPort(); }

 private:
  // A connection speaks at once, so that the server tells it from the silent ones it closes.
  void sendGreeting();
  void startPingResponder();
  void stopPingResponder();
  // Passes the connection's queued bytes on; cuts it off when its queue has refused messages for
  // SEND_STALL_SECONDS, answering those seconds (0 otherwise).
  static float cutOffWhenStalled(eSocket& connection);

  std::unique_ptr<eTcpSocket> m_gameSocket;
  eUDPSocket m_clockSocket;
  std::unique_ptr<eThread> m_responder;
  std::unique_ptr<eDiscoveryServer> m_discoveryServer;
  std::unique_ptr<eDiscoveryClient> m_discoveryClient;
  bool m_searching = false;
  bool m_serverReported = false;
  int64_t m_serverTimeOffset = 0;
  eNetPorts m_ports;
  bool (*m_infoFilter)(const uint8_t* info, int length) = nullptr;
};
