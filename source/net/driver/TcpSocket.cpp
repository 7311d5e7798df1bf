#include "net/driver/TcpSocket.h"

#include <cstdio>

#include "core/platform/Log.h"

eTcpSocket::eTcpSocket(uint16_t port, bool isServer) {
  m_isServer = isServer ? 1 : 0;
  setAddress(port);
}

eTcpSocket::~eTcpSocket() { close(); }

bool eTcpSocket::open() {
  if (m_handle == ePortNet::INVALID_HANDLE) {
    m_handle = ePortNet::openStream();
    if (m_handle == ePortNet::INVALID_HANDLE) return reportSocketError(ePortNet::lastError());
    setRecvBufferSize(eClientMessage::BUFFER_SIZE);
    if (ePortNet::setNoDelay(m_handle, true) != 0) return reportSocketError(ePortNet::lastError());
    if (m_isServer) ePortNet::setReuseAddress(m_handle, true);
  }
  m_closing = false;
  m_thread = std::make_unique<eThread>();
  m_thread->init(m_isServer ? &listenThread : &clientReceiveThread, this);
  return true;
}

bool eTcpSocket::bindAndListen() {
  if (!bind()) return false;
  if (ePortNet::listenOn(m_handle, LISTEN_BACKLOG) == 0) return true;
  return reportSocketError(ePortNet::lastError());
}

void eTcpSocket::start() {
  if (!m_thread) return;
  m_thread->start();
  if (m_isServer || !m_owner) m_thread->setPriority(eThread::PRIORITY_LOWEST);
}

bool eTcpSocket::connect(const char* dottedAddress) {
  if (!ePortNet::parseDotted(dottedAddress, m_remotePort, &m_remoteAddress)) return false;
  if (ePortNet::connectTo(m_handle, m_remoteAddress) != 0) {
    const int code = ePortNet::lastError();
    if (code != ePortNet::E_CONNREFUSED) reportSocketError(code);
    return false;
  }
  m_state = CONNECTED;  // before the thread runs, which may see the end at once
  start();
  return true;
}

bool eTcpSocket::close() {
  if (m_handle == ePortNet::INVALID_HANDLE) return true;
  const int64_t t0 = netTimerTicks();
  m_closing = true;
  if (ePortNet::setLingerOff(m_handle) != 0) reportSocketError(ePortNet::lastError());
  // The shutdown wakes the thread blocked on the handle; the handle closes once it has left.
  ePortNet::shutdownBoth(m_handle);
  if (m_thread) m_thread->join();
  m_thread.reset();
  const bool closed = ePortNet::closeHandle(m_handle) == 0;
  if (!closed) reportSocketError(ePortNet::lastError());
  m_handle = ePortNet::INVALID_HANDLE;
  printNetProf("eTcpSocket_close", netSecondsSince(t0));
  for (int i = getNumClients() - 1; i >= 0; --i) removeClientAt(i);
  return closed;
}

bool eTcpSocket::recvExact(void* buffer, int count) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const int n = ePortNet::recvBytes(m_handle, p, count);
    if (n == 0) return false;
    if (n < 0) {
      if (!m_closing) reportSocketError(ePortNet::lastError());
      return false;
    }
    p += n;
    count -= n;
  }
  return true;
}

int eTcpSocket::getNumClients() {
  if (!m_isServer) return m_clientCount;
  std::lock_guard<std::recursive_mutex> lock(m_connectionsMutex);
  return int(m_connections.size());
}

eSocket* eTcpSocket::getClientAt(int index) {
  if (!m_isServer) return this;
  std::lock_guard<std::recursive_mutex> lock(m_connectionsMutex);
  return index >= 0 && index < int(m_connections.size()) ? m_connections[size_t(index)].get() : nullptr;
}

eSocket* eTcpSocket::findClient(int32_t clientId) {
  if (!m_isServer) return this;
  std::lock_guard<std::recursive_mutex> lock(m_connectionsMutex);
  for (auto& c : m_connections)
    if (c->id() == clientId) return c.get();
  return nullptr;
}

void eTcpSocket::removeClientAt(int index) {
  std::unique_ptr<eTcpSocket> removed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_connectionsMutex);
    if (index < 0 || index >= int(m_connections.size())) return;
    removed = std::move(m_connections[size_t(index)]);
    m_connections.erase(m_connections.begin() + index);
  }
  // Closing joins the connection's thread, which may be waiting for the list.
  removed->close();
}

int eTcpSocket::receiveAny(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) {
  std::lock_guard<std::recursive_mutex> lock(m_connectionsMutex);
  return eSocket::receiveAny(outClientId, outValue, buffer, bufferSize);
}

eTcpSocket* eTcpSocket::acceptClient() {
  ePortNet::Address peer;
  const ePortNet::Handle h = ePortNet::acceptFrom(m_handle, &peer);
  // The wait for a peer is not the accept's own time.
  const int64_t t0 = netTimerTicks();
  if (h == ePortNet::INVALID_HANDLE) {
    if (!m_closing) reportSocketError(ePortNet::lastError());
    return nullptr;
  }
  if (ePortNet::setNoDelay(h, true) != 0) {
    if (!m_closing) reportSocketError(ePortNet::lastError());
    ePortNet::closeHandle(h);
    return nullptr;
  }
  eTcpSocket* connection = new eTcpSocket(0, false);
  connection->setHandle(h);
  connection->setLocalAddress(peer);
  connection->setOwner(this);
  connection->m_thread = std::make_unique<eThread>();
  connection->m_thread->init(&connectionThread, connection);
  printNetProf("eTcpSocket_acceptClient", netSecondsSince(t0));
  return connection;
}

int eTcpSocket::listenThread(void* parameter) {
  eTcpSocket* server = static_cast<eTcpSocket*>(parameter);
  server->m_nextId = FIRST_CLIENT_ID;
  for (;;) {
    std::unique_ptr<eTcpSocket> connection(server->acceptClient());
    if (!connection) break;
    const int64_t t0 = netTimerTicks();
    eTcpSocket* admitted = connection.get();
    {
      std::lock_guard<std::recursive_mutex> lock(server->m_connectionsMutex);
      if (int(server->m_connections.size()) >= MAX_CONNECTIONS) {
        printf("[NET] connection refused: %i connections already (MAX_CONNECTIONS)\n", MAX_CONNECTIONS);
        continue;  // the connection closes as it goes
      }
      admitted->setId(server->m_nextId++);
      server->m_connections.push_back(std::move(connection));
    }
    admitted->setState(NEW);  // before its thread runs, which may see the end at once
    admitted->start();
    eClientMessage event;
    event.size = eClientMessage::HEADER_SIZE;
    event.type = eClientMessage::WELCOME;
    event.senderId = admitted->id();
    {
      // The main thread may report the connection lost meanwhile; it is not removed while the welcome goes.
      std::lock_guard<std::recursive_mutex> lock(server->m_connectionsMutex);
      server->handleEvent(EVENT_NEW, event);
    }
    printNetProf("eTcpSocket_serverThread_acceptClient", netSecondsSince(t0));
  }
  return 0;
}

int eTcpSocket::connectionThread(void* parameter) {
  eTcpSocket* connection = static_cast<eTcpSocket*>(parameter);
  eSocket* server = connection->owner();
  auto message = std::make_unique<eClientMessage>();
  while (connection->receiveMessage(*message) != RECEIVE_ENDED) {
    // Clients send nothing but data.
    if (message->type != eClientMessage::DATA) {
      char text[64];
      snprintf(text, sizeof text, "[NET] unknown message ! [%i]", int(message->type));
      connection->noteProtocolBreak(text);
      break;
    }
    const int64_t t0 = netTimerTicks();
    message->senderId = connection->id();
    server->handleEvent(EVENT_MESSAGE, *message);
    printNetProf("eTcpSocket_clientHandleThread_recieveMessage", netSecondsSince(t0));
  }
  // A peer that broke the protocol is cut off at once; the handle closes when the loss is reported.
  if (!connection->protocolBreak().empty()) connection->cutOff();
  message->senderId = connection->id();
  server->handleEvent(EVENT_LOST, *message);
  return 0;
}

int eTcpSocket::clientReceiveThread(void* parameter) {
  eTcpSocket* client = static_cast<eTcpSocket*>(parameter);
  auto message = std::make_unique<eClientMessage>();
  bool running = true;
  while (running && client->receiveMessage(*message) != RECEIVE_ENDED) {
    switch (message->type) {
      case eClientMessage::GOODBYE:
        running = false;
        break;
      case eClientMessage::WELCOME:
        client->setId(message->senderId);
        client->setState(CONNECTED);
        break;
      case eClientMessage::CLIENT_COUNT:
        client->setClientCount(message->size > eClientMessage::HEADER_SIZE ? message->body[0] : 0);
        client->setState(NEW);
        break;
      case eClientMessage::DATA:
        client->handleEvent(EVENT_MESSAGE, *message);
        break;
      default: {
        char text[64];
        snprintf(text, sizeof text, "[NET] unknown message ! [%i]", int(message->type));
        client->noteProtocolBreak(text);
        running = false;
      }
    }
  }
  client->setState(LOST);
  return 0;
}
