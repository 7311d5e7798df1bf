#include "net/driver/TcpNetDrv.h"

#include <algorithm>
#include <chrono>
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
constexpr int RESPONDER_IDLE_MS = 100;
constexpr int WAIT_STEP_MS = 10;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct ClockAnswer {
  int64_t sendTime;
  int64_t serverTime;
  int64_t receiveTime;
};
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
    for (int n = socket->getNumClients() - 1; n >= 0; --n) {
      const int32_t state = socket->getClientStateAt(n);
      const int32_t id = socket->getClientIdAt(n);
      if (state == eSocket::LOST) {
        socket->setClientStateAt(n, eSocket::NO_CONNECTION);
        notify->disconnection(id);
        socket->removeClientAt(n);
      } else if (state == eSocket::NEW) {
        socket->setClientStateAt(n, eSocket::REPORTED);
        notify->connection(id, socket->getClientHostNameAt(n).c_str());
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
  }
}

const char* eTcpNetDrv::protocolBreak() {
  return m_gameSocket && !m_gameSocket->protocolBreak().empty() ? m_gameSocket->protocolBreak().c_str() : nullptr;
}

void eTcpNetDrv::dropClient(int32_t clientId) {
  if (!m_gameSocket || !m_gameSocket->isServer()) return;
  std::lock_guard<std::recursive_mutex> lock(m_gameSocket->connectionsMutex());
  if (eSocket* c = m_gameSocket->findClient(clientId)) ePortNet::shutdownBoth(c->handle());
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
  int64_t offset = 0, roundTrip = 0;
  bool measured = pingServer(&offset, &roundTrip, m_gameSocket.get());
  while (!measured && retry) {
    sleepMs(RETRY_WAIT_MS);
    measured = pingServer(&offset, &roundTrip, m_gameSocket.get());
  }
  if (!measured) offset = roundTrip = 0;
  m_serverTimeOffset = offset;
  printf("pingServer result: offset = %.6f s, ping = %.3f ms\n", double(offset) / 1000000.0,
         double(roundTrip) / 1000.0);
  return measured;
}

bool eTcpNetDrv::connectSocket(const char* address) {
  printf("[NET] connecting to the server [%s] ... \n", address);
  if (m_gameSocket->connect(address)) return true;
  printf("[NET] FAILED \n");
  return false;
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
  thread_local eClientMessage message;
  message.size = uint16_t(length + eClientMessage::HEADER_SIZE);
  message.type = eClientMessage::DATA;
  message.value = value;
  message.senderId = 0;
  memcpy(message.body, data, size_t(length));
  m_gameSocket->sendTo(clientId, message);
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
  eClockDatagram d;
  ePortNet::Address source;
  for (;;) {
    const int n = socket->recvFrom(&d, int(sizeof d), &source);
    if (n < 0 && ePortNet::lastError() != ePortNet::E_WOULDBLOCK) return 0;
    if (n == 0 && socket->isClosing()) return 0;
    if (n == eClockDatagram::SIZE && !memcmp(d.magic, CLOCK_MAGIC, 4) && !memcmp(d.kind, PING, 4)) {
      memcpy(d.kind, PONG, 4);
      d.serverTime = getTimeMicroseconds();
      // The answer goes to the port the ping came from: the client's clock socket.
      if (socket->sendToAddress(&d, int(sizeof d), source) < 0 && ePortNet::lastError() != ePortNet::E_WOULDBLOCK)
        return 0;
      continue;
    }
    sleepMs(RESPONDER_IDLE_MS);
  }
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
    std::vector<ClockAnswer> answers;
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
      eClockDatagram d;
      const int n = socket->recvFrom(&d, int(sizeof d), nullptr);
      const int64_t now = getTimeMicroseconds();
      if (n == eClockDatagram::SIZE && !memcmp(d.magic, CLOCK_MAGIC, 4) && !memcmp(d.kind, PONG, 4) &&
          d.sendTime >= t0 && d.sendTime <= now) {
        answers.push_back({d.sendTime, d.serverTime, now});
        if (int(answers.size()) == PINGS_PER_ATTEMPT) break;
      }
      const int64_t before = getTimeMicroseconds();
      sleepMs(1);
      const int64_t slept = getTimeMicroseconds() - before;
      sendTimer -= slept;
      window -= slept;
    }
    if (int(answers.size()) < MIN_VALID_ANSWERS) continue;
    // The fastest and the slowest answers are dropped.
    std::sort(answers.begin(), answers.end(), [](const ClockAnswer& a, const ClockAnswer& b) {
      return a.receiveTime - a.sendTime < b.receiveTime - b.sendTime;
    });
    const size_t kept = answers.size() - 2;
    uint32_t roundTripSum = 0;
    int64_t offsetSum = 0;
    for (size_t i = 1; i + 1 < answers.size(); ++i) {
      const ClockAnswer& a = answers[i];
      roundTripSum += uint32_t(a.receiveTime - a.sendTime);
      offsetSum += (a.sendTime + a.receiveTime) / 2 - a.serverTime;
    }
    *outRoundTrip = int64_t(roundTripSum / uint32_t(kept));
    *outOffset = offsetSum / int64_t(kept);
    decided = true;
  }
  socket->close();
  return decided;
}
