#include "net/driver/TcpNetDrv.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "core/platform/Clock.h"
#include "core/platform/Log.h"

namespace {
constexpr const char CLOCK_MAGIC[4] = {'v', 'e', 'l', 'm'};
constexpr const char PING[4] = {'p', 'i', 'n', 'g'};
constexpr const char PONG[4] = {'p', 'o', 'n', 'g'};
// Room for the pings of joining clients among a burst of junk datagrams, which the responder drops one by one.
constexpr int CLOCK_RECEIVE_BUFFER = 256 * 1024;
constexpr int WAIT_STEP_MS = 10;


void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Longer than a clock datagram, so that a longer datagram is seen as one.
constexpr int CLOCK_READ_BYTES = eClockDatagram::SIZE + 8;
}  // namespace


eTcpNetDrv::eTcpNetDrv() : m_clockSocket(0, false) { netStartup(); }

eTcpNetDrv::~eTcpNetDrv() {
  disconnect();
  m_gameSocket.reset();
  netCleanup();
}

void eTcpNetDrv::init() {
  (void)m_gameSocket.release();
  (void)m_discoveryServer.release();
  (void)m_discoveryClient.release();
  m_searching = false;
  m_serverReported = false;
}

void eTcpNetDrv::releaseSocket() { m_gameSocket.reset(); }

void eTcpNetDrv::checkConnections(eNetConnectNotify* notify) {
  eTcpSocket* socket = m_gameSocket.get();
  if (!socket) return;
  if (socket->isServer()) {
    std::lock_guard<std::recursive_mutex> lock(socket->connectionsMutex());
    socket->closeSilentConnections();
    for (int n = socket->getNumClients() - 1; n >= 0; --n) {
      eTcpSocket* connection = socket->connectionAt(n);
      const int32_t state = connection->state();
      const int32_t id = connection->id();
      if (state == eSocket::LOST) {
        connection->setState(eSocket::NO_CONNECTION);
        // A connection that never spoke was never told.
        if (connection->wasReported()) notify->disconnection(id);
        socket->removeClientAt(n);
      } else if (state == eSocket::NEW) {
        connection->setState(eSocket::REPORTED);
        connection->setReported();
        printf("[NET] new connection, clientIP: %s\n", ePortNet::dotted(connection->localAddress()).c_str());
        notify->connection(id, socket->getClientHostNameAt(n).c_str());
      } else if (const float stalled = cutOffWhenStalled(*connection)) {
        printf("[NET] netID %i (%s:%i) read nothing for %.1f s: dropped.\n", int(id),
               ePortNet::dotted(connection->localAddress()).c_str(), int(ePortNet::portOf(connection->localAddress())),
               double(stalled));
      }
    }
    return;
  }
  if (!m_serverReported) {
    m_serverReported = true;
    notify->connection(eTcpSocket::SERVER_ID, "server");
  } else if (socket->state() == eSocket::LOST) {
    socket->setState(eSocket::NO_CONNECTION);
    notify->disconnection(eTcpSocket::SERVER_ID);
  } else if (const float stalled = cutOffWhenStalled(*socket)) {
    printf("[NET] the server (%s) read nothing for %.1f s: connection dropped.\n",
           ePortNet::dotted(socket->remoteAddress()).c_str(), double(stalled));
  }
}

float eTcpNetDrv::cutOffWhenStalled(eSocket& connection) {
  connection.flushSends();
  const float stalled = connection.sendStallSeconds();
  return stalled >= eSocket::SEND_STALL_SECONDS && connection.cutOff() ? stalled : 0;
}

const char* eTcpNetDrv::protocolBreak() {
  return m_gameSocket && !m_gameSocket->protocolBreak().empty() ? m_gameSocket->protocolBreak().c_str() : nullptr;
}

void eTcpNetDrv::dropClient(int32_t clientId) {
  if (!m_gameSocket || !m_gameSocket->isServer()) return;
  std::lock_guard<std::recursive_mutex> lock(m_gameSocket->connectionsMutex());
  if (eSocket* c = m_gameSocket->findClient(clientId)) c->cutOff();
}

void eTcpNetDrv::checkDiscovery(eNetDiscoverNotify* notify) {
  if (m_searching && m_discoveryClient) m_discoveryClient->poll(notify);
}

bool eTcpNetDrv::startServerSearch() {
  if (m_discoveryClient) {
    m_discoveryClient->clearServers();
  } else {
    m_discoveryServer.reset();
    m_discoveryClient = std::make_unique<eDiscoveryClient>();
    m_discoveryClient->setRequestAddress(ePortNet::makeAddress(0xFFFFFFFFu, m_ports.discovery));
    m_discoveryClient->setInfoFilter(m_infoFilter);
    m_discoveryClient->open();
    m_discoveryClient->start();
  }
  m_searching = true;
  return true;
}

bool eTcpNetDrv::startServer() {
  if (!m_gameSocket) {
    auto socket = std::make_unique<eTcpSocket>(m_ports.game, true);
    socket->setId(eTcpSocket::SERVER_ID);
    // Bound and listening before the answer: a taken port is a failed start, not a fault of the listen thread.
    if (!socket->open() || !socket->bindAndListen()) return false;
    socket->start();
    m_gameSocket = std::move(socket);
    startPingResponder();
    m_gameSocket->resetCounters();
  }
  m_discoveryClient.reset();
  if (m_discoveryServer) return true;
  auto discovery = std::make_unique<eDiscoveryServer>(m_ports.discovery);
  if (!discovery->open()) return false;
  discovery->start();
  m_discoveryServer = std::move(discovery);
  return true;
}

bool eTcpNetDrv::connect(const char* host, bool retry) {
  std::string address;
  if (!ePortNet::resolveHost(host, &address)) address = host;
  m_discoveryServer.reset();
  m_serverReported = false;
  m_gameSocket = std::make_unique<eTcpSocket>(m_ports.game, false);
  m_gameSocket->setRemotePort(m_ports.game);
  m_gameSocket->open();
  m_gameSocket->resetCounters();
  while (!connectSocket(address.c_str())) {
    if (!retry) return false;
    sleepMs(RETRY_WAIT_MS);
    m_gameSocket->close();
    m_gameSocket->open();
  }
  sendGreeting();
  int64_t offset = 0, roundTrip = 0;
  bool measured = pingServer(&offset, &roundTrip, m_gameSocket.get());
  for (int tries = 1; !measured && (retry || tries < CLOCK_SYNC_TRIES); ++tries) {
    printf("[NET] WARNING: the server's clock (%s port %i) did not answer; trying again.\n", address.c_str(),
           int(m_ports.clockServer));
    sleepMs(RETRY_WAIT_MS);
    measured = pingServer(&offset, &roundTrip, m_gameSocket.get());
  }
  if (!measured) offset = roundTrip = 0;
  m_serverTimeOffset = offset;
  printf("pingServer result: offset = %.6f s, ping = %.3f ms\n", double(offset) / 1000000.0,
         double(roundTrip) / 1000.0);
  if (!measured)
    printf("[NET] the server's clock did not answer %i times: the join is given up.\n", CLOCK_SYNC_TRIES);
  return measured;
}

bool eTcpNetDrv::connectSocket(const char* address) {
  printf("[NET] connecting to the server [%s] ... \n", address);
  if (m_gameSocket->connect(address)) return true;
  printf("[NET] FAILED \n");
  return false;
}

void eTcpNetDrv::sendGreeting() {
  eClientMessageHeader header;
  header.size = uint16_t(eClientMessage::HEADER_SIZE + sizeof eClientMessage::GREETING);
  header.type = eClientMessage::DATA;
  header.value = 0;
  header.senderId = 0;
  m_gameSocket->sendWithBody(header, eClientMessage::GREETING);
}

void eTcpNetDrv::disconnect() {
  if (m_gameSocket) m_gameSocket->close();
  stopPingResponder();
  m_discoveryServer.reset();
  m_discoveryClient.reset();
}

void eTcpNetDrv::setServerInfo(const void* data, int length) {
  if (m_discoveryServer) m_discoveryServer->setInfo(data, length);
}

void eTcpNetDrv::send(int32_t clientId, uint32_t value, const void* data, int length) {
  if (!m_gameSocket) return;
  if (length < 0 || length > eClientMessage::MAX_BODY)
    eFatal("[NET] message body of %i bytes (max %i).", length, eClientMessage::MAX_BODY);
  eClientMessageHeader header;
  header.size = uint16_t(length + eClientMessage::HEADER_SIZE);
  header.type = eClientMessage::DATA;
  header.value = value;
  header.senderId = 0;
  m_gameSocket->sendWithBodyTo(clientId, header, data);
}

int eTcpNetDrv::receive(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) {
  return m_gameSocket ? m_gameSocket->receiveAny(outClientId, outValue, buffer, bufferSize) : 0;
}

void eTcpNetDrv::waitForClient() {
  while (m_gameSocket && m_gameSocket->getNumClients() < 1) sleepMs(WAIT_STEP_MS);
}

void eTcpNetDrv::resetStats() {
  if (!m_gameSocket) return;
  m_gameSocket->printStats();
  m_gameSocket->resetCounters();
}

// ---- clock ping ----

void eTcpNetDrv::startPingResponder() {
  m_clockSocket.setAddress(m_ports.clockServer);
  m_clockSocket.setNonBlocking(false);
  m_clockSocket.open();
  m_clockSocket.setRecvBufferSize(CLOCK_RECEIVE_BUFFER);
  m_responder = std::make_unique<eThread>();
  m_responder->init(&pingResponder, &m_clockSocket);
  m_responder->start();
  m_responder->setPriority(eThread::PRIORITY_TIME_CRITICAL);
}

void eTcpNetDrv::stopPingResponder() {
  // The handle closes once the responder has left.
  m_clockSocket.wake();
  if (m_responder) m_responder->join();
  m_responder.reset();
  m_clockSocket.close();
}

int eTcpNetDrv::pingResponder(void* parameter) {
  eUDPSocket* socket = static_cast<eUDPSocket*>(parameter);
  uint8_t datagram[CLOCK_READ_BYTES];
  ePortNet::Address source;
  for (;;) {
    const int n = socket->recvFrom(datagram, int(sizeof datagram), &source);
    if (n < 0 && ePortNet::lastError() != ePortNet::E_WOULDBLOCK) return 0;
    if (n == 0 && socket->isClosing()) return 0;
    // Anything but a ping is dropped at once; the answer goes to the port the ping came from.
    if (answerClockPing(datagram, n, getTimeMicroseconds()) &&
        socket->sendToAddress(datagram, eClockDatagram::SIZE, source) < 0 &&
        ePortNet::lastError() != ePortNet::E_WOULDBLOCK)
      return 0;
  }
}

bool answerClockPing(uint8_t* datagram, int n, int64_t serverTime) {
  if (n != eClockDatagram::SIZE) return false;
  eClockDatagram d;
  memcpy(&d, datagram, sizeof d);
  if (memcmp(d.magic, CLOCK_MAGIC, 4) || memcmp(d.kind, PING, 4)) return false;
  memcpy(d.kind, PONG, 4);
  d.serverTime = serverTime;
  memcpy(datagram, &d, sizeof d);
  return true;
}

bool readClockAnswer(const uint8_t* datagram, int n, int64_t t0, int64_t now, eClockAnswer* out) {
  if (n != eClockDatagram::SIZE) return false;
  eClockDatagram d;
  memcpy(&d, datagram, sizeof d);
  if (memcmp(d.magic, CLOCK_MAGIC, 4) || memcmp(d.kind, PONG, 4) || d.sendTime < t0 || d.sendTime > now) return false;
  // A server clock that far from the client's is no clock.
  const __int128 offset = (__int128(d.sendTime) + now) / 2 - d.serverTime;
  if (offset > INT64_MAX || offset < INT64_MIN) return false;
  *out = eClockAnswer{d.sendTime, d.serverTime, now};
  return true;
}

void measureClock(std::vector<eClockAnswer>& answers, int64_t* outOffset, int64_t* outRoundTrip) {
  const auto roundTrip = [](const eClockAnswer& a) { return __int128(a.receiveTime) - a.sendTime; };
  // The fastest and the slowest answers are dropped.
  std::sort(answers.begin(), answers.end(),
            [&](const eClockAnswer& a, const eClockAnswer& b) { return roundTrip(a) < roundTrip(b); });
  const size_t kept = answers.size() - 2;
  uint32_t roundTripSum = 0;
  __int128 offsetSum = 0;
  for (size_t i = 1; i + 1 < answers.size(); ++i) {
    const eClockAnswer& a = answers[i];
    roundTripSum += uint32_t(roundTrip(a));
    offsetSum += (__int128(a.sendTime) + a.receiveTime) / 2 - a.serverTime;
  }
  *outRoundTrip = int64_t(roundTripSum / uint32_t(kept));
  *outOffset = int64_t(offsetSum / __int128(kept));
}

bool eTcpNetDrv::pingServer(int64_t* outOffset, int64_t* outRoundTrip, eSocket* gameSocket) {
  auto socket = std::make_unique<eUDPSocket>(0, false);
  socket->setAddress(m_ports.clockClient);
  socket->setNonBlocking(true);
  if (!socket->open()) return false;
  ePortNet::Address server = gameSocket->remoteAddress();
  ePortNet::setPort(server, m_ports.clockServer);
  bool decided = false;
  for (int attempt = 0; attempt < PING_ATTEMPTS && !decided; ++attempt) {
    const int64_t t0 = getTimeMicroseconds();
    int pingsLeft = PINGS_PER_ATTEMPT;
    int64_t sendTimer = 0;
    int64_t window = PING_WINDOW_US;
    std::vector<eClockAnswer> answers;
    for (;;) {
      if (pingsLeft > 0 && sendTimer < 1) {
        eClockDatagram ping{};
        memcpy(ping.magic, CLOCK_MAGIC, 4);
        memcpy(ping.kind, PING, 4);
        ping.sendTime = getTimeMicroseconds();
        socket->sendToAddress(&ping, int(sizeof ping), server);
        --pingsLeft;
        sendTimer = PING_SPACING_US;
      } else if (pingsLeft == 0 && window < 1) {
        break;
      }
      uint8_t datagram[CLOCK_READ_BYTES];
      eClockAnswer answer;
      const int n = socket->recvFrom(datagram, int(sizeof datagram), nullptr);
      if (readClockAnswer(datagram, n, t0, getTimeMicroseconds(), &answer)) {
        answers.push_back(answer);
        if (int(answers.size()) == PINGS_PER_ATTEMPT) break;
      }
      const int64_t before = getTimeMicroseconds();
      sleepMs(1);
      const int64_t slept = getTimeMicroseconds() - before;
      sendTimer -= slept;
      window -= slept;
    }
    if (int(answers.size()) < MIN_VALID_ANSWERS) continue;
    measureClock(answers, outOffset, outRoundTrip);
    decided = true;
  }
  socket->close();
  return decided;
}
