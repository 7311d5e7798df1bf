/*
 * Sends and receives messages as single datagrams, for two uses: the game link, in which a server
 * keeps a record for each client address, and the discovery of servers in the local network. As a
 * datagram is a whole message, nothing is reassembled; one with a wrong size or CRC is dropped.
 * The game link is polled by its caller, while the discovery sockets each have a thread that loops
 * in receivePacket and shares data with the caller under a mutex. Their close() wakes that thread,
 * joins it and only then closes the handle.
 */
#include "net/driver/UdpSocket.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/platform/Log.h"
#include "net/driver/NetDrv.h"

namespace {
constexpr uint32_t LOOPBACK_IP = 0x7F000001u;
}  // namespace

// ---- eBaseUDPSocket ----

bool eBaseUDPSocket::open() {
  m_closing = false;
  m_handle = ePortNet::openDatagram();
  if (m_handle == ePortNet::INVALID_HANDLE) return reportSocketError(ePortNet::lastError());
  if (isNonBlocking() && ePortNet::setNonBlocking(m_handle, true) != 0)
    eFatal("Failed to setup nonblocking IO for socket...");
  setRecvBufferSize(eClientMessage::BUFFER_SIZE);
  // Has to come before bind, which is where the system checks whether the address is taken.
  setReuseAddress(true);
  return bind();
}

bool eBaseUDPSocket::close() {
  if (m_handle == ePortNet::INVALID_HANDLE) return false;
  const int64_t t0 = netTimerTicks();
  m_closing = true;
  const bool closed = shutdownAndClose();
  printNetProf("eBaseUDPSocket_closeSocket", netSecondsSince(t0));
  return closed;
}

void eBaseUDPSocket::wake() {
  // Set before the shutdown, so that receivePacket finds it when its receive returns. The handle
  // stays open here, because the thread may still be using it.
  m_closing = true;
  if (m_handle != ePortNet::INVALID_HANDLE) ePortNet::shutdownBoth(m_handle);
}

// Answers only with a packet that passed checkPacket; a broken one is reported and the wait goes
// on.
int eBaseUDPSocket::receivePacket(eClientMessage& buffer, ePortNet::Address* outAddress) {
  for (;;) {
    const int n = recvFrom(&buffer, MAX_DATAGRAM, outAddress);
    // Tested before the result, since a receive ended by the shutdown may return an error or
    // nothing.
    if (m_closing) return RECEIVE_ENDED;
    if (n < 0) {
      const int code = ePortNet::lastError();
      // On a datagram socket a reset only says that an earlier send found no receiver; later
      // datagrams still arrive.
      if (code == ePortNet::E_WOULDBLOCK || code == ePortNet::E_CONNRESET) continue;
      return RECEIVE_ENDED;
    }
    if (checkPacket(buffer, n)) return n;
  }
}

bool eBaseUDPSocket::checkPacket(eClientMessage& buffer, int n) {
  if (n < eClientMessage::HEADER_SIZE || buffer.size != n) {
    char line[96];
    // The size field is the first two bytes, so it is printed only if they arrived; a datagram of
    // one byte prints 1.
    snprintf(line, sizeof line, "packet has been fragmented (packetSize = %i, bufferSize = %i)",
             n >= 2 ? int(buffer.size) : n, MAX_DATAGRAM);
    reportJunk(line);
    return false;
  }
  if (!buffer.checkCrc()) {
    reportJunk("[NET] wrong CRC !");
    return false;
  }
  return true;
}

// Prints at most one line per interval. If one broken datagram is printed and 7 follow within
// JUNK_REPORT_SECONDS, the first one after that prints its line with "and 7 more".
void eBaseUDPSocket::reportJunk(const char* line) {
  const int64_t now = netTimerTicks();
  if (m_lastJunkReport && now - m_lastJunkReport < int64_t(JUNK_REPORT_SECONDS * 1e6f)) {
    ++m_unreportedJunk;
    return;
  }
  if (m_unreportedJunk)
    printf("%s (and %i more broken datagrams)\n", line, m_unreportedJunk);
  else
    printf("%s\n", line);
  m_lastJunkReport = now;
  m_unreportedJunk = 0;
}

int eBaseUDPSocket::sendPacket(eClientMessage& message, const ePortNet::Address& address) {
  // Sealed last, when the caller has filled in every field including the sender id, since a later
  // change would not match the seal.
  message.seal();
  const int sent = sendToAddress(&message, message.size, address);
  // A datagram the system has no room for is lost, as the network may lose it.
  if (sent < 0 && ePortNet::lastError() != ePortNet::E_WOULDBLOCK) reportSocketError(ePortNet::lastError());
  return sent;
}

bool eBaseUDPSocket::setBroadcast(bool on) {
  return ePortNet::setBroadcast(m_handle, on) == 0 || reportSocketError(ePortNet::lastError());
}

bool eBaseUDPSocket::setReuseAddress(bool on) {
  return ePortNet::setReuseAddress(m_handle, on) == 0 || reportSocketError(ePortNet::lastError());
}

// ---- eUDPSocket ----

eUDPSocket::eUDPSocket(uint16_t port, bool isServer) {
  m_isServer = isServer ? 1 : 0;
  // A client passes port 0, which lets the system choose a free one; the server learns it from the
  // source of the request.
  setAddress(isServer ? port : 0);
}

// Closes the handle and no more. The goodbyes and the wait are in close(), which has to be called
// first if the peers are to be told.
eUDPSocket::~eUDPSocket() { shutdownAndClose(); }

bool eUDPSocket::open() {
  m_goodbye = false;
  return eBaseUDPSocket::open();
}

bool eUDPSocket::connect(const char* dottedAddress) {
  if (!ePortNet::parseDotted(dottedAddress, m_remotePort, &m_remoteAddress)) return false;
  // On a datagram socket this sends nothing: it fixes the peer, so that the system passes on only
  // what comes from there.
  if (ePortNet::connectTo(m_handle, m_remoteAddress) != 0) {
    const int code = ePortNet::lastError();
    if (code != ePortNet::E_CONNREFUSED) reportSocketError(code);
    return false;
  }
  m_state = CONNECTED;
  eClientMessage request;
  // Clearing the header is enough, as the size set below sends no body.
  memset(&request, 0, eClientMessage::HEADER_SIZE);
  request.size = eClientMessage::HEADER_SIZE;
  request.type = eClientMessage::CONNECT_REQUEST;
  send(request);
  m_state = NEW;
  auto reply = std::make_unique<eClientMessage>();
  // Each try sleeps first and then empties the socket. If no welcome comes, the call blocks for
  // CONNECT_TRIES times CONNECT_WAIT_MS and answers false.
  for (int i = 0; i < CONNECT_TRIES; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(CONNECT_WAIT_MS));
    while (recvDataFromAny(*reply) > 0) {
      // Whatever else arrives before the welcome is dropped.
      if (reply->type != eClientMessage::WELCOME) continue;
      consoleColorLightGreen();
      printf("got ClientID = %u", uint32_t(reply->senderId));
      consoleColorDefault();
      printf("\n");
      m_id = reply->senderId;
      m_state = NEW;
      return true;
    }
  }
  return false;
}

// The sender id has two meanings: on a server it names the client the message goes to, on a client
// it is overwritten with the client's own id.
int eUDPSocket::send(eClientMessage& message) {
  ePortNet::Address destination = m_remoteAddress;
  if (m_isServer) {
    const ePortNet::Address* client = getClientAddress(message.senderId);
    if (!client) return -1;  // no client has that id
    destination = *client;
  } else {
    message.senderId = m_id;
  }
  ++m_packetsSent;
  return sendPacket(message, destination);
}

int eUDPSocket::sendTo(int32_t clientId, eClientMessage& message) {
  message.senderId = clientId;
  return send(message);
}

bool eUDPSocket::close() {
  if (m_handle == ePortNet::INVALID_HANDLE) return true;
  const int64_t t0 = netTimerTicks();
  eClientMessage goodbye;
  memset(&goodbye, 0, eClientMessage::HEADER_SIZE);
  goodbye.size = eClientMessage::HEADER_SIZE;
  goodbye.type = eClientMessage::GOODBYE;
  if (m_isServer) {
    // The goodbye goes out before the removal, because send() looks the address up in the client's
    // record. Going down from the last index keeps the remaining ones valid.
    for (int i = int(m_clients.size()) - 1; i >= 0; --i) {
      goodbye.senderId = m_clients[size_t(i)]->id();
      send(goodbye);
      removeClientAt(i);
    }
  } else if (!m_goodbye && m_state != NO_CONNECTION) {
    send(goodbye);
  }
  // Leaves the goodbyes some time before the handle closes. A client that never connected has sent
  // none and does not wait.
  if (m_isServer || m_state != NO_CONNECTION) std::this_thread::sleep_for(std::chrono::milliseconds(CLOSE_WAIT_MS));
  m_closing = true;
  const bool closed = shutdownAndClose();
  printNetProf("eUDPSocket_close", netSecondsSince(t0));
  return closed;
}

int eUDPSocket::getNumClients() { return m_isServer ? int(m_clients.size()) : m_clientCount.load(); }

eSocket* eUDPSocket::getClientAt(int index) {
  if (!m_isServer) return this;
  return index >= 0 && index < int(m_clients.size()) ? m_clients[size_t(index)].get() : nullptr;
}

eSocket* eUDPSocket::findClient(int32_t clientId) {
  if (!m_isServer) return this;
  for (auto& c : m_clients)
    if (c->id() == clientId) return c.get();
  return nullptr;
}

void eUDPSocket::removeClientAt(int index) {
  if (index >= 0 && index < int(m_clients.size())) m_clients.erase(m_clients.begin() + index);
}

// Answers the index of the first record whose first 8 address bytes are the same, or -1. A server
// knows its clients by this and not by the id a message carries.
int eUDPSocket::findClientByAddress(const ePortNet::Address& address) {
  for (size_t i = 0; i < m_clients.size(); ++i)
    if (!memcmp(m_clients[i]->localAddress().bytes, address.bytes, 8)) return int(i);
  return -1;
}

// Takes ownership of the record.
void eUDPSocket::addClient(eUDPSocket* record) { m_clients.emplace_back(record); }

bool eUDPSocket::recvExact(void*, int) { eFatal("< NOT implemented!!! >"); }

// Answers the size of the next message that passed the checks, or 0 when none is waiting or the
// receive failed. Connect requests and goodbyes are dealt with inside and never reach the caller.
int eUDPSocket::recvDataFromAny(eClientMessage& buffer) {
  for (;;) {
    ePortNet::Address source;
    // After a datagram shorter than the header, the fields it did not fill are 0 and not those of
    // the message before.
    memset(&buffer, 0, eClientMessage::HEADER_SIZE);
    const int n = recvFrom(&buffer, eClientMessage::BUFFER_SIZE, &source);
    if (n == 0) return 0;
    if (n < 0) {
      const int code = ePortNet::lastError();
      if (code != ePortNet::E_WOULDBLOCK) printf("recvDataFromAny: result = %i: %s\n", code, ePortNet::lastErrorText());
      return 0;
    }
    if (n >= eClientMessage::HEADER_SIZE && buffer.type == eClientMessage::CONNECT_REQUEST) {
      // Raised for a repeated request too, so the ids rise but may have gaps.
      ++m_nextClientId;
      // A client that asks again from the same address keeps its record and id, and no second
      // EVENT_NEW is raised.
      if (m_isServer && findClientByAddress(source) < 0) {
        eUDPSocket* record = new eUDPSocket(0, false);
        record->setId(m_nextClientId);
        record->setLocalAddress(source);
        record->setState(NEW);
        addClient(record);
        eClientMessage event;
        memset(&event, 0, eClientMessage::HEADER_SIZE);
        event.senderId = m_nextClientId;
        handleEvent(EVENT_NEW, event);
      }
      continue;
    }
    if (n >= eClientMessage::HEADER_SIZE && buffer.type == eClientMessage::GOODBYE) {
      if (!m_isServer) {
        m_goodbye = true;
      } else if (const int i = findClientByAddress(source); i >= 0) {
        eClientMessage event;
        memset(&event, 0, eClientMessage::HEADER_SIZE);
        // Only the loss is reported here; the record stays in the list until removeClientAt is
        // called.
        event.senderId = m_clients[size_t(i)]->id();
        handleEvent(EVENT_LOST, event);
      }
      continue;
    }
    if (buffer.size != n) {
      printf("[udp]: msg.size (%i) != returned size (%i)...\n", int(buffer.size), n);
      continue;
    }
    if (buffer.size < eClientMessage::HEADER_SIZE) {
      printf("[udp]: msg.size (%i) - header broken...\n", int(buffer.size));
      continue;
    }
    if (!buffer.checkCrc()) {
      printf("[udp]: wrong crc...\n");
      continue;
    }
    // A server drops messages from addresses that have no record, and replaces the sender id with
    // the record's own.
    if (m_isServer) {
      const int i = findClientByAddress(source);
      if (i < 0) continue;
      buffer.senderId = m_clients[size_t(i)]->id();
    }
    return n;
  }
}

// Takes at most one data message per call and leaves later ones with the system. Other types that
// come before it are read and dropped.
int eUDPSocket::receiveAny(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) {
  auto message = std::make_unique<eClientMessage>();
  for (;;) {
    if (recvDataFromAny(*message) == 0) return 0;
    if (message->type != eClientMessage::DATA) continue;
    int length = message->size - eClientMessage::HEADER_SIZE;
    if (length > bufferSize) length = bufferSize;  // the rest of a longer body is lost
    memcpy(buffer, message->body, size_t(length));
    *outClientId = message->senderId;
    *outValue = message->value;
    return length;
  }
}

// ---- eDiscoveryServer ----

eDiscoveryServer::eDiscoveryServer(uint16_t port) {
  m_isServer = 1;
  setAddress(port);
}

eDiscoveryServer::~eDiscoveryServer() { close(); }

bool eDiscoveryServer::open() {
  const bool opened = eBaseUDPSocket::open();
  // The name found for the loopback address stands for this machine; answerRequest compares the
  // sender's name with it.
  m_ownHostName = resolveHostName(ePortNet::ipOf(ePortNet::makeAddress(LOOPBACK_IP, 0)));
  m_thread = std::make_unique<eThread>();
  m_thread->init(&answerThread, this);
  return opened;
}

void eDiscoveryServer::start() {
  if (!m_thread) return;
  m_thread->start();
  m_thread->setPriority(eThread::PRIORITY_LOWEST);
}

// The thread has to be out of its receive before the base class closes the handle, hence wake,
// join and close in this order.
bool eDiscoveryServer::close() {
  if (m_handle == ePortNet::INVALID_HANDLE) return false;
  wake();
  if (m_thread) m_thread->join();
  m_thread.reset();
  return eBaseUDPSocket::close();
}

// Null data sets the length to -1, which stops the answers; a length of 0 still answers, with an
// empty body. Longer data is cut to MAX_INFO. The lock keeps the answer thread from copying a
// half-written info.
void eDiscoveryServer::setInfo(const void* data, int length) {
  std::lock_guard<std::mutex> lock(m_infoMutex);
  if (!data) {
    m_infoLength = -1;
    return;
  }
  m_infoLength = length < 0 ? 0 : length > MAX_INFO ? MAX_INFO : length;
  memcpy(m_info, data, size_t(m_infoLength));
}

int eDiscoveryServer::answerThread(void* parameter) {
  eDiscoveryServer* server = static_cast<eDiscoveryServer*>(parameter);
  auto message = std::make_unique<eClientMessage>();
  auto reply = std::make_unique<eClientMessage>();
  ePortNet::Address source;
  while (server->receivePacket(*message, &source) != RECEIVE_ENDED) {
    const int64_t t0 = netTimerTicks();
    if (server->answerRequest(*message, ePortNet::ipOf(source), t0, *reply)) server->sendPacket(*reply, source);
    printNetProf("eDiscoveryServer_handler_sendServerInfo", netSecondsSince(t0));
  }
  return 0;
}

bool eDiscoveryServer::answerRequest(const eClientMessage& request, uint32_t sourceIp, int64_t nowTicks,
                                     eClientMessage& reply) {
  const int bodyLength = request.size - eClientMessage::HEADER_SIZE;
  // The length is tested first, so that bytes which did not arrive are not compared. Just the
  // beginning has to match; whatever follows the request text is ignored.
  if (bodyLength < int(strlen(REQUEST)) || memcmp(request.body, REQUEST, strlen(REQUEST)) != 0) return false;
  // Comes before the name lookup, which may be slow, so that many requests cannot cause a lookup
  // each. A request from the own host therefore uses up budget as well.
  if (!admitReply(sourceIp, nowTicks)) return false;
  if (m_ignoreOwnHost && resolveHostName(sourceIp) == m_ownHostName) return false;
  std::lock_guard<std::mutex> lock(m_infoMutex);
  if (m_infoLength < 0) return false;
  memset(&reply, 0, eClientMessage::HEADER_SIZE);
  reply.size = uint16_t(m_infoLength + eClientMessage::HEADER_SIZE);
  memcpy(reply.body, m_info, size_t(m_infoLength));
  return true;
}

// Two limits apply: a budget for all senders together, which refills with time, and a pause for
// each sender. After half a second without replies, half of REPLIES_PER_SECOND has come back.
bool eDiscoveryServer::admitReply(uint32_t sourceIp, int64_t now) {
  constexpr int64_t TICKS_PER_SECOND = 1000000;
  if (m_budgetTicks)
    m_replyBudget += float(now - m_budgetTicks) * float(REPLIES_PER_SECOND) / float(TICKS_PER_SECOND);
  m_budgetTicks = now;
  // The cap keeps a long quiet time from saving up a larger burst than one second's worth.
  if (m_replyBudget > REPLIES_PER_SECOND) m_replyBudget = REPLIES_PER_SECOND;
  // A sender answered less than REPLY_INTERVAL_MS ago is turned away before any budget is spent;
  // an entry with ticks 0 is unused.
  for (const RecentSource& r : m_recent)
    if (r.ticks && r.ip == sourceIp && now - r.ticks < int64_t(REPLY_INTERVAL_MS) * 1000) return false;
  if (m_replyBudget < 1) return false;
  m_replyBudget -= 1;
  // The table is a ring, so the oldest entry is overwritten. A sender is forgotten early if
  // RECENT_SOURCES replies follow its own within the interval.
  m_recent[m_nextRecent] = RecentSource{sourceIp, now};
  m_nextRecent = (m_nextRecent + 1) % RECENT_SOURCES;
  return true;
}

// ---- eDiscoveryClient ----

eDiscoveryClient::eDiscoveryClient() {
  setAddress(0);
  // The address with all bits set reaches every host of the local network without its mask being
  // known; routers do not pass it on.
  m_requestAddress = ePortNet::makeAddress(0xFFFFFFFFu, eDiscoveryServer::DISCOVERY_PORT);
}

eDiscoveryClient::~eDiscoveryClient() { close(); }

bool eDiscoveryClient::open() {
  const bool opened = eBaseUDPSocket::open();
  m_thread = std::make_unique<eThread>();
  m_thread->init(&collectThread, this);
  // Filled before start(), so the collecting thread can read the list without a lock.
  m_localAddresses = ePortNet::localAddresses();
  return opened;
}

void eDiscoveryClient::start() {
  m_pollCounter = 0;
  if (!m_thread) return;
  m_thread->start();
  m_thread->setPriority(eThread::PRIORITY_LOWEST);
}

bool eDiscoveryClient::close() {
  if (m_handle == ePortNet::INVALID_HANDLE) return false;
  wake();
  if (m_thread) m_thread->join();
  m_thread.reset();
  const bool closed = eBaseUDPSocket::close();
  // Cleared after the thread has ended, which could otherwise add a server again.
  clearServers();
  return closed;
}

// The two lists run in parallel, one reported flag for each server, and so have to change together
// under the lock.
void eDiscoveryClient::clearServers() {
  std::lock_guard<std::mutex> lock(m_listMutex);
  m_servers.clear();
  m_reported.clear();
}

int eDiscoveryClient::serverCount() {
  std::lock_guard<std::mutex> lock(m_listMutex);
  return int(m_servers.size());
}

void eDiscoveryClient::makeRequest(eClientMessage& request) {
  // Clears the whole request and not just the header, because the bytes behind the text are sent
  // too.
  memset(&request, 0, eDiscoveryServer::REQUEST_SIZE);
  request.size = eDiscoveryServer::REQUEST_SIZE;
  memcpy(request.body, eDiscoveryServer::REQUEST, strlen(eDiscoveryServer::REQUEST) + 1);
}

void eDiscoveryClient::broadcastDiscover() {
  // The system refuses to send to a broadcast address unless the socket has this option; it is on
  // only for this one send.
  setBroadcast(true);
  // Taken before the send, so that a reply's time covers the whole way there and back.
  m_lastBroadcast = netTimerTicks();
  eClientMessage request;
  makeRequest(request);
  if (sendPacket(request, m_requestAddress) < 0) printf("cannot send data\n");
  setBroadcast(false);
}

// Calls the notify with the list locked. The mutex is not recursive, so serverFound must not call
// serverCount, clearServers or poll.
void eDiscoveryClient::poll(eNetDiscoverNotify* notify) {
  std::lock_guard<std::mutex> lock(m_listMutex);
  // Counted up before the test, so after start() the first broadcast goes out at poll number
  // POLLS_PER_BROADCAST and not at the first.
  if (++m_pollCounter % POLLS_PER_BROADCAST == 0) broadcastDiscover();
  for (size_t i = 0; i < m_servers.size(); ++i) {
    if (m_reported[i]) continue;
    // Marked with or without a notify, so a server found during a poll with null is not reported
    // later.
    m_reported[i] = 1;
    const ServerRecord& s = m_servers[i];
    if (notify) notify->serverFound(s.info, s.infoLength, s.hostName, s.replySeconds);
  }
}

// Keeps one record per IP address, whatever the port. Hosts answer each broadcast again; the first
// record stays, with its reply time, and false is answered.
bool eDiscoveryClient::addServer(const ServerRecord& record) {
  std::lock_guard<std::mutex> lock(m_listMutex);
  for (const ServerRecord& s : m_servers)
    if (ePortNet::ipOf(s.address) == ePortNet::ipOf(record.address)) return false;
  m_servers.push_back(record);
  m_reported.push_back(0);
  return true;
}

bool eDiscoveryClient::isOwnAddress(const ePortNet::Address& a) const {
  for (uint32_t ip : m_localAddresses)
    if (ip == ePortNet::ipOf(a)) return true;
  return false;
}

int eDiscoveryClient::collectThread(void* parameter) {
  eDiscoveryClient* client = static_cast<eDiscoveryClient*>(parameter);
  auto message = std::make_unique<eClientMessage>();
  ePortNet::Address source;
  while (client->receivePacket(*message, &source) != RECEIVE_ENDED) {
    if (client->m_ignoreOwnAddresses && client->isOwnAddress(source)) continue;
    const int length = message->size - eClientMessage::HEADER_SIZE;
    if (client->m_infoFilter && !client->m_infoFilter(message->body, length)) continue;
    ServerRecord record{};
    record.address = source;
    // A longer body is cut to MAX_INFO, the room in the record.
    record.infoLength = length < eDiscoveryServer::MAX_INFO ? length : eDiscoveryServer::MAX_INFO;
    memcpy(record.info, message->body, size_t(record.infoLength));
    // Measured before the host name is looked up, so the lookup does not count. A late reply to an
    // earlier broadcast is measured from the latest one and appears shorter.
    record.replySeconds = netSecondsSince(client->m_lastBroadcast);
    // A name too long for the field is cut and still ends with a zero.
    snprintf(record.hostName, sizeof record.hostName, "%s", resolveHostName(ePortNet::ipOf(source)).c_str());
    client->addServer(record);
  }
  return 0;
}
