/*
 * Carries messages over a TCP stream, as a listening server that owns one object for each admitted
 * connection or as a client's single connection. Received bytes collect in an inbox, are cut into
 * messages by their size field, checked by CRC and handed on as events, to the owner for a
 * server's connection and to the socket itself on a client. The connection's own thread and the
 * caller of receiveAny both read; m_readMutex admits one at a time, and code that holds the
 * connection list only tries that mutex. open() prepares the thread, start() or connect() runs it,
 * and close() joins it before the handle goes.
 */
#include "net/driver/TcpSocket.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/platform/Log.h"

eTcpSocket::eTcpSocket(uint16_t port, bool isServer) {
  m_isServer = isServer ? 1 : 0;
  setAddress(port);
}

eTcpSocket::~eTcpSocket() { close(); }

// A handle that is already open is kept; then just the closing flag, the handover time and the
// thread record are renewed.
bool eTcpSocket::open() {
  if (m_handle == ePortNet::INVALID_HANDLE) {
    resetConnection();
    m_readEnded = false;
    m_readLength = 0;
    m_handle = ePortNet::openStream();
    if (m_handle == ePortNet::INVALID_HANDLE) return reportSocketError(ePortNet::lastError());
    // Asked for before connect or listen, because TCP settles its window scale in the handshake
    // and cannot widen it afterwards.
    setRecvBufferSize(RECEIVE_BUFFER_BYTES);
    if (ePortNet::setNoDelay(m_handle, true) != 0) return reportSocketError(ePortNet::lastError());
    if (m_isServer) ePortNet::setReuseAddress(m_handle, true);
  }
  // A flag left over from an earlier close() would make the new thread leave at its first wait.
  m_closing = false;
  m_mainReadTicks = 0;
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
  // The listen thread and a client's receive thread run at the lowest priority; an accepted
  // connection, which has an owner, keeps the default.
  if (m_isServer || !m_owner) m_thread->setPriority(eThread::PRIORITY_LOWEST);
}

// Needs open() first, for the handle and the thread record. A refused connect answers false
// without a report, as it just means that nobody listens there; other errors are reported.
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

// An already closed socket answers true, so the destructor can call this after an explicit close.
bool eTcpSocket::close() {
  if (m_handle == ePortNet::INVALID_HANDLE) return true;
  const int64_t t0 = netTimerTicks();
  // Set before the shutdown, so that the accept or receive error it causes in the thread is not
  // reported as a fault.
  m_closing = true;
  if (ePortNet::setLingerOff(m_handle) != 0) reportSocketError(ePortNet::lastError());
  // The shutdown wakes the thread blocked on the handle; the handle closes once it has left.
  ePortNet::shutdownBoth(m_handle);
  // The shutdown does not reach a thread that sleeps in waitForTheThreadsTurn; without this call
  // the join could last up to the whole handover time of 100 ms.
  wakeTheThread();
  if (m_thread) m_thread->join();
  m_thread.reset();
  // After the join, since the system may give a closed handle's number to a new socket, which a
  // thread still running would then read from.
  const bool closed = ePortNet::closeHandle(m_handle) == 0;
  if (!closed) reportSocketError(ePortNet::lastError());
  m_handle = ePortNet::INVALID_HANDLE;
  printNetProf("eTcpSocket_close", netSecondsSince(t0));
  // Goes from the last to the first, so that each erase leaves the lower indices valid; the listen
  // thread is gone by now and adds nothing. On a client the list is empty and removeClientAt
  // returns at once.
  for (int i = getNumClients() - 1; i >= 0; --i) removeClientAt(i);
  return closed;
}

// A stream may deliver in pieces: 10 bytes wanted can come as 4 and then 6, so p and count move on
// by what arrived. The peer's end in between answers false, with the earlier pieces already in the
// buffer.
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

// A client answers the number the server last told it in a CLIENT_COUNT message.
int eTcpSocket::getNumClients() {
  if (!m_isServer) return m_clientCount;
  std::lock_guard<std::recursive_mutex> lock(m_connectionsMutex);
  return int(m_connections.size());
}

// The lock covers the lookup alone. The pointer stays good until that connection is removed, so a
// caller that needs it longer has to keep removals out.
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

// An index out of range is ignored. Later connections move down by one. The mutex is recursive, so
// leaving the inner block frees the list for the connection's thread just when the caller does not
// hold the lock as well.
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

// Answers one message's body length. Fresh bytes may go straight into the caller's buffer; failing
// that, the base class answers from what has been filed.
int eTcpSocket::receiveAny(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) {
  std::lock_guard<std::recursive_mutex> lock(m_connectionsMutex);
  DirectRead direct{outValue, buffer, bufferSize};
  if (!m_isServer) {
    if (readIfFree(&direct) > 0) {
      *outClientId = m_id;
      return direct.length;
    }
    return eSocket::receiveAny(outClientId, outValue, buffer, bufferSize);
  }
  // The lowest connection with a message answers: one reads into the buffer only while none before it waits.
  bool waiting = false;
  for (auto& c : m_connections) {
    // A lost connection is not read any more, but a message still in its mailbox keeps its turn
    // through the test below.
    if (c->state() != NO_CONNECTION && c->state() != LOST) {
      // If the first connection's mailbox is full, the second is read without the caller's buffer,
      // so its message is filed and does not overtake. The walk also goes on after a delivery,
      // because each look that gets the read lock keeps that connection's thread off the socket.
      if (waiting || direct.delivered) {
        c->readIfFree();
      } else if (c->readIfFree(&direct) > 0) {
        *outClientId = c->id();
        continue;
      }
    }
    waiting = waiting || (!direct.delivered && c->mailboxFull());
  }
  return direct.delivered ? direct.length : eSocket::receiveAny(outClientId, outValue, buffer, bufferSize);
}

// The caller owns the result. Its thread is prepared but not started, as the connection has
// neither an id nor a place in the list yet.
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
  // The peer's address is kept in the local address field; the limits per address and the refusal
  // log read it from there.
  connection->setLocalAddress(peer);
  connection->setOwner(this);
  // open() is not called for an accepted connection, so its thread record is made here, with
  // connectionThread as the routine.
  connection->m_thread = std::make_unique<eThread>();
  connection->m_thread->init(&connectionThread, connection);
  printNetProf("eTcpSocket_acceptClient", netSecondsSince(t0));
  return connection;
}

int eTcpSocket::listenThread(void* parameter) {
  eTcpSocket* server = static_cast<eTcpSocket*>(parameter);
  server->m_nextId = FIRST_CLIENT_ID;
  for (;;) {
    // The pointer owns the connection until the list takes it, so leaving the loop body early
    // destroys it.
    std::unique_ptr<eTcpSocket> connection(server->acceptClient());
    if (!connection) break;
    const int64_t t0 = netTimerTicks();
    eTcpSocket* admitted = connection.get();
    {
      std::lock_guard<std::recursive_mutex> lock(server->m_connectionsMutex);
      const uint32_t ip = ePortNet::ipOf(admitted->localAddress());
      // A refused connection's thread was never started, so its destructor has nothing to join.
      if (!server->makeRoomFor(ip)) {
        server->noteRefusal(ip);
        continue;  // the connection closes as it goes
      }
      // Id, time and state are set before start(), because the thread stamps the id on messages
      // and reports the loss under it.
      admitted->setId(server->m_nextId++);
      admitted->m_acceptedAt = t0;
      // The game hears of it once it has spoken.
      admitted->setState(CONNECTED);
      server->m_connections.push_back(std::move(connection));
      // Started while the list is locked, so that nobody can remove the connection between the
      // append and the start.
      admitted->start();
    }
    eClientMessage welcome;
    welcome.size = eClientMessage::HEADER_SIZE;
    welcome.type = eClientMessage::WELCOME;
    welcome.value = 0;
    welcome.senderId = admitted->id();
    {
      // The main thread may report the connection lost meanwhile; it is not removed while the welcome goes.
      std::lock_guard<std::recursive_mutex> lock(server->m_connectionsMutex);
      server->sendTo(welcome.senderId, welcome);
    }
    printNetProf("eTcpSocket_serverThread_acceptClient", netSecondsSince(t0));
  }
  return 0;
}

// Closes at most one connection per pass and counts again. With 16 silent ones from this address,
// the oldest of them is refused, the next pass counts 15 and answers true. With 48 in all but 3
// from this address, the oldest of all goes instead.
bool eTcpSocket::makeRoomFor(uint32_t ip) {
  for (;;) {
    int spoken = 0, pending = 0, fromAddress = 0;
    eTcpSocket* oldest = nullptr;
    eTcpSocket* oldestFromAddress = nullptr;
    for (auto& c : m_connections) {
      // Refused and ended connections stay in the list until they are removed, but take no slot.
      if (c->m_refused || c->m_readEnded || c->state() == LOST || c->state() == NO_CONNECTION) continue;
      if (c->m_spoke) {
        ++spoken;
        continue;
      }
      ++pending;
      if (!oldest || c->m_acceptedAt < oldest->m_acceptedAt) oldest = c.get();
      if (ePortNet::ipOf(c->localAddress()) != ip) continue;
      ++fromAddress;
      if (!oldestFromAddress || c->m_acceptedAt < oldestFromAddress->m_acceptedAt) oldestFromAddress = c.get();
    }
    if (spoken >= MAX_CONNECTIONS) return false;
    eTcpSocket* closed = fromAddress >= MAX_PENDING_PER_ADDRESS ? oldestFromAddress
                         : pending >= MAX_PENDING_CONNECTIONS   ? oldest
                                                                : nullptr;
    if (!closed) return true;
    // One that has spoken meanwhile stays, and the count is taken again.
    if (!closed->speaksAtLast()) refuse(*closed);
  }
}

bool eTcpSocket::speaksAtLast() {
  // Tried, not waited for: the caller holds the list, and the thread that is reading may be
  // waiting for it. A busy connection counts as speaking, and makeRoomFor looks again.
  if (!m_readMutex.try_lock()) return true;
  readAvailable();
  m_readMutex.unlock();
  return m_spoke;
}

// The connection stays in the list. m_refused takes it out of the counts, and the cut-off lets its
// thread leave and report the loss.
void eTcpSocket::refuse(eTcpSocket& connection) {
  connection.m_refused = true;
  connection.cutOff();
  noteRefusal(ePortNet::ipOf(connection.localAddress()));
}

void eTcpSocket::closeSilentConnections() {
  // This lock also guards m_refusals, which the listen thread changes under it. Ticks are
  // microseconds: accepted at 1000000 and looked at from 4000000 on, a silent connection has
  // reached the 3 seconds.
  std::lock_guard<std::recursive_mutex> lock(m_connectionsMutex);
  const int64_t now = netTimerTicks();
  for (auto& c : m_connections)
    if (!c->m_spoke && !c->m_refused && float(now - c->m_acceptedAt) * 1e-6f >= PENDING_CONNECTION_SECONDS)
      refuse(*c);
  writeRefusals();
}

// A first refusal is written at once. Five more within the interval just raise the count to 5,
// which writeRefusals writes when the 10 seconds are over.
void eTcpSocket::noteRefusal(uint32_t ip) {
  RefusalCount* entry = nullptr;
  for (RefusalCount& r : m_refusals)
    if (r.ip == ip && r.loggedAt) entry = &r;
  if (!entry) {
    // A new address takes the entry written longest ago, whose count is written first.
    entry = &m_refusals[0];
    // Unused entries have loggedAt 0 and so are taken before one that has been written.
    for (RefusalCount& r : m_refusals)
      if (r.loggedAt < entry->loggedAt) entry = &r;
    if (entry->count) writeRefusal(*entry);
    *entry = RefusalCount{ip, 0, 0};
  }
  ++entry->count;
  if (!entry->loggedAt) writeRefusal(*entry);
}

void eTcpSocket::writeRefusal(RefusalCount& r) {
  const int64_t now = netTimerTicks();
  const std::string address = ePortNet::dottedIp(r.ip);
  if (r.loggedAt)
    printf("[NET] %s: %i more connections refused or closed unheard in %.0f s.\n", address.c_str(), r.count,
           double(float(now - r.loggedAt) * 1e-6f));
  else
    printf("[NET] %s: a connection refused or closed unheard (the next are counted for %.0f s).\n", address.c_str(),
           double(REFUSAL_LOG_SECONDS));
  fflush(stdout);
  r.count = 0;
  r.loggedAt = now;
}

// An address that was quiet for long keeps its entry; its next refusal is counted and then written
// by the next walk.
void eTcpSocket::writeRefusals() {
  const int64_t now = netTimerTicks();
  for (RefusalCount& r : m_refusals)
    if (r.count && float(now - r.loggedAt) * 1e-6f >= REFUSAL_LOG_SECONDS) writeRefusal(r);
}

// Unlike getClientAt, this answers null on a client, whose list is empty.
eTcpSocket* eTcpSocket::connectionAt(int index) {
  std::lock_guard<std::recursive_mutex> lock(m_connectionsMutex);
  return index >= 0 && index < int(m_connections.size()) ? m_connections[size_t(index)].get() : nullptr;
}

// Whichever thread met the end of the stream, the loss is reported from here: a main thread's read
// just sets m_readEnded and wakes this one.
int eTcpSocket::connectionThread(void* parameter) {
  eTcpSocket* connection = static_cast<eTcpSocket*>(parameter);
  connection->readUntilTheEnd();
  eClientMessage event;
  event.size = eClientMessage::HEADER_SIZE;
  event.senderId = connection->id();
  connection->owner()->handleEvent(EVENT_LOST, event);
  return 0;
}

int eTcpSocket::clientReceiveThread(void* parameter) {
  eTcpSocket* client = static_cast<eTcpSocket*>(parameter);
  client->readUntilTheEnd();
  client->setState(LOST);
  return 0;
}

void eTcpSocket::readUntilTheEnd() {
  for (;;) {
    // Both waits happen without the read lock, so the main thread can read meanwhile. If it took
    // the bytes first, readAvailable finds nothing and the loop goes on.
    if (!waitForTheThreadsTurn() || !ePortNet::waitReadable(m_handle)) return;
    std::lock_guard<std::mutex> lock(m_readMutex);
    if (!readAvailable()) return;
  }
}

bool eTcpSocket::waitForTheThreadsTurn() {
  std::unique_lock<std::mutex> lock(m_turnMutex);
  for (;;) {
    if (m_closing || m_readEnded) return false;
    // If the main thread looked at 5000000 and it is now 5030000, 70000 microseconds remain. After
    // any wake the time is worked out anew, since the main thread may have looked again.
    const int64_t wait = m_mainReadTicks + MAIN_READ_HANDOVER_US - netTimerTicks();
    if (m_mainReadTicks == 0 || wait <= 0) return true;
    m_turnWake.wait_for(lock, std::chrono::microseconds(wait));
  }
}

void eTcpSocket::wakeTheThread() {
  // With the mutex held, the notification cannot fall between the thread's test of the flags and
  // its sleep, where it would be lost.
  std::lock_guard<std::mutex> lock(m_turnMutex);
  m_turnWake.notify_all();
}

int eTcpSocket::readIfFree(DirectRead* direct) {
  if (m_readEnded || !m_readMutex.try_lock()) return 0;
  // Set even when nothing has arrived: the looking itself keeps the thread away.
  m_mainReadTicks = netTimerTicks();
  // Only this connection's reader fills its mailbox, and that is now this thread. A server's connection files
  // its first message, which tells whether it has spoken.
  if (direct && (mailboxFull() || (m_owner && !m_spoke))) direct = nullptr;
  const bool open = readAvailable(direct);
  m_readMutex.unlock();
  // The thread may be asleep for the rest of the handover, and the loss is reported only once it
  // has left its loop.
  if (!open) wakeTheThread();
  return direct && direct->delivered ? direct->length : 0;
}

int eTcpSocket::receiveDirect(DirectRead& direct) {
  constexpr int HEAD = eClientMessage::HEADER_SIZE;
  uint8_t* const inbox = reinterpret_cast<uint8_t*>(m_inbox.get());
  // One plain receive: one into pieces around the caller's buffer costs the system more than the copy.
  const int n = ePortNet::recvAvailable(m_handle, inbox, INBOX_BYTES);
  // Errors, the end and incomplete headers leave here, and so does a message without a body: its
  // length of 0 would read as nothing delivered.
  if (n <= HEAD) return n;
  const int room = std::min(direct.bufferSize, eClientMessage::MAX_BODY);
  eClientMessageHeader header;
  memcpy(&header, inbox, HEAD);
  // The size must equal the bytes received, so that nothing follows the message and nothing is
  // missing. In every other case the bytes remain in the inbox and readAvailable handles them in
  // the ordinary way.
  if (n == header.size && n - HEAD <= room && header.type == eClientMessage::DATA &&
      header.computeCrcCopying(inbox + HEAD, direct.buffer) == header.crc) {
    // Filed, it would have been an event of the socket that handles this connection's, found alone in the
    // mailbox and taken whole; with no mailbox to wait for, there is no delivery to time.
    (m_owner ? m_owner : this)->countEvent();
    *direct.outValue = header.value;
    direct.length = n - HEAD;
    direct.delivered = true;
  }
  return n;
}

bool eTcpSocket::readAvailable(DirectRead* direct) {
  if (m_readEnded) return false;
  // Made at the first read, so a socket that never reads, like the listening one, holds no
  // buffers.
  if (!m_inbox) {
    m_inbox = std::make_unique<eClientMessage[]>(INBOX_MESSAGES);
    m_readMessage = std::make_unique<eClientMessage>();
  }
  bool open = true;
  for (;;) {
    const int space = INBOX_BYTES - m_readLength;
    uint8_t* const into = reinterpret_cast<uint8_t*>(m_inbox.get()) + m_readLength;
    // With part of a message already in the inbox, new bytes are its continuation and have to be
    // put behind it.
    const int n = direct && m_readLength == 0 ? receiveDirect(*direct) : ePortNet::recvAvailable(m_handle, into, space);
    if (direct && direct->delivered) return true;
    direct = nullptr;
    if (n == 0) {
      open = false;
    } else if (n < 0) {
      const int code = ePortNet::lastError();
      // Nothing more is waiting; the connection stays open and a partial message stays in the
      // inbox.
      if (code == ePortNet::E_WOULDBLOCK) break;
      if (!m_closing) reportSocketError(code);
      open = false;
    } else {
      m_readLength += n;
    }
    int at = 0;
    while (open && m_readLength - at >= eClientMessage::HEADER_SIZE) {
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_inbox.get());
      uint16_t size;
      memcpy(&size, bytes + at, 2);
      // A size of 0 would never advance the loop, and one too large would overrun m_readMessage.
      // Without a valid size the start of the next message cannot be found either, so the
      // connection ends.
      if (size < eClientMessage::HEADER_SIZE || size > eClientMessage::BUFFER_SIZE) {
        char text[128];
        snprintf(text, sizeof text, "Wrong 'size' field in eClientMessage header. (size = %i).", int(size));
        noteProtocolBreak(text);
        open = false;
        break;
      }
      if (m_readLength - at < size) break;
      // A message alone in the inbox is checked where it lies, and filing it may hand the inbox to the mailbox.
      eClientMessage* message = m_inbox.get();
      if (at > 0 || size < m_readLength) {
        message = m_readMessage.get();
        memcpy(message, bytes + at, size);
      }
      at += size;
      if (!message->checkCrc()) {
        noteProtocolBreak("[NET] wrong CRC");
        open = false;
      } else {
        open = fileMessage(*message);
      }
    }
    // Fetched anew, as filing may have handed the inbox over; then nothing is left to move.
    // Otherwise the rest goes to the front: of 250 bytes with two messages of 100, the last 50
    // wait there for their continuation.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(m_inbox.get());
    memmove(bytes, bytes + at, size_t(m_readLength - at));
    m_readLength -= at;
    // A read that did not fill the inbox took all the system held.
    if (!open || n < space) break;
  }
  if (open) return true;
  // The end, a break or a goodbye: the thread's wait returns, and the handle closes when the loss is reported.
  m_readEnded = true;
  cutOff();
  return false;
}

bool eTcpSocket::fileMessage(eClientMessage& message) {
  char text[64];
  if (m_owner) {
    // Clients send nothing but data.
    if (message.type != eClientMessage::DATA) {
      snprintf(text, sizeof text, "[NET] unknown message ! [%i]", int(message.type));
      noteProtocolBreak(text);
      return false;
    }
    const int64_t t0 = netTimerTicks();
    // Overwrites whatever id the client wrote, so a message counts for the connection it came
    // through.
    message.senderId = m_id;
    // The exchange lets just the first data message in here. The state turns NEW only from
    // CONNECTED, so a loss noted meanwhile is not undone.
    if (!m_spoke.exchange(true)) {
      int32_t waiting = CONNECTED;
      m_state.compare_exchange_strong(waiting, NEW);
      // A greeting announces the connection and is used up by that; a first message with other
      // content goes on to the game.
      if (message.size == eClientMessage::HEADER_SIZE + sizeof eClientMessage::GREETING &&
          memcmp(message.body, eClientMessage::GREETING, sizeof eClientMessage::GREETING) == 0)
        return true;
    }
    m_owner->handleEvent(EVENT_MESSAGE, message);
    printNetProf("eTcpSocket_clientHandleThread_recieveMessage", netSecondsSince(t0));
    return true;
  }
  switch (message.type) {
    case eClientMessage::GOODBYE:
      return false;
    case eClientMessage::WELCOME:
      setId(message.senderId);
      setState(CONNECTED);
      return true;
    case eClientMessage::CLIENT_COUNT:
      // Just the first body byte is the count; a message without a body means 0.
      setClientCount(message.size > eClientMessage::HEADER_SIZE ? message.body[0] : 0);
      setState(NEW);
      return true;
    case eClientMessage::DATA:
      handleEvent(EVENT_MESSAGE, message);
      return true;
    default:
      snprintf(text, sizeof text, "[NET] unknown message ! [%i]", int(message.type));
      noteProtocolBreak(text);
      return false;
  }
}
