/*
 * Carries messages with a size and a CRC over a byte stream, for a server with its client sockets
 * and for a single client. Sending seals a message, hands it to the system and queues what is not
 * taken, under one mutex. Receiving reads the header, then the body it announces, and checks the
 * CRC. Delivered messages wait in a one-message mailbox on each socket, which handleEvent fills
 * and the take functions empty under a second mutex. Calls with a client id or index look the
 * client up and forward to its socket.
 */
#include "net/driver/Socket.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/math/Crc32.h"
#include "core/platform/Log.h"

namespace {
struct SocketErrorName {
  int code;
  const char* name;
};

// Codes that can only come from a fault of the program or the system's set-up.
constexpr SocketErrorName FATAL_SOCKET_ERRORS[] = {
    {10009, "WSAEBADF"}, {10013, "WSAEACCES"}, {10014, "WSAEFAULT"}, {10022, "WSAEINVAL"},
    {10024, "WSAEMFILE"}, {10035, "WSAEWOULDBLOCK"}, {10036, "WSAEINPROGRESS"}, {10037, "WSAEALREADY"},
    {10039, "WSAEDESTADDRREQ"}, {10040, "WSAEMSGSIZE"}, {10041, "WSAEPROTOTYPE"}, {10042, "WSAENOPROTOOPT"},
    {10043, "WSAEPROTONOSUPPORT"}, {10044, "WSAESOCKTNOSUPPORT"}, {10045, "WSAEOPNOTSUPP"},
    {10046, "WSAEPFNOSUPPORT"}, {10047, "WSAEAFNOSUPPORT"}, {10055, "WSAENOBUFS"}, {10056, "WSAEISCONN"},
    {10059, "WSAETOOMANYREFS"}, {10062, "WSAELOOP"}, {10063, "WSAENAMETOOLONG"}, {10066, "WSAENOTEMPTY"},
    {10067, "WSAEPROCLIM"}, {10068, "WSAEUSERS"}, {10069, "WSAEDQUOT"}, {10070, "WSAESTALE"},
    {10071, "WSAEREMOTE"}, {10091, "WSASYSNOTREADY"}, {10092, "WSAVERNOTSUPPORTED"},
    {10093, "WSANOTINITIALISED"}, {10101, "WSAEDISCON"},
};

// Conditions of the network or the peer: the connection fails, the game goes on.
constexpr SocketErrorName CONNECTION_ERRORS[] = {
    {10048, "WSAEADDRINUSE"}, {10049, "WSAEADDRNOTAVAIL"}, {10050, "WSAENETDOWN"}, {10051, "WSAENETUNREACH"},
    {10052, "WSAENETRESET"}, {10053, "WSAECONNABORTED"}, {10058, "WSAESHUTDOWN"}, {10060, "WSAETIMEDOUT"},
    {10061, "WSAECONNREFUSED"},
};

// Null means the code is not in this table, which lets reportSocketError go on to the next one.
const char* findName(const SocketErrorName* table, size_t count, int code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code) return table[i].name;
  return nullptr;
}
}  // namespace

// The sum runs over header and body with the crc field counted as zero, since it cannot cover
// itself. The copy leaves the real header unchanged. size must be set and at least HEADER_SIZE,
// because the body length is derived from it.
uint32_t eClientMessageHeader::computeCrc(const void* body) const {
  eClientMessageHeader header = *this;
  header.crc = 0;
  return eCrc32::computeSplitBlock(&header, HEADER_SIZE, body, size - HEADER_SIZE);
}

// Gives the same sum while copying the body to out, which needs room for size - HEADER_SIZE bytes.
uint32_t eClientMessageHeader::computeCrcCopying(const void* body, void* out) const {
  eClientMessageHeader header = *this;
  header.crc = 0;
  return eCrc32::computeSplitBlockCopying(&header, HEADER_SIZE, body, size - HEADER_SIZE, out);
}

// The body goes first because the crc is known only after the whole body has been read; the
// finished header is then placed in front of it.
void eClientMessageHeader::sealInto(const void* body, void* out) {
  crc = computeCrcCopying(body, static_cast<uint8_t*>(out) + HEADER_SIZE);
  memcpy(out, this, HEADER_SIZE);
}

// The crc field stays zero afterwards, so a message can be checked just once: a second call would
// compare against zero.
bool eClientMessage::checkCrc() {
  const uint32_t received = crc;
  crc = 0;
  return computeCrc(body) == received;
}

// Microseconds of a clock that does not jump when the system time is set. The start point is
// arbitrary, so only differences mean anything.
int64_t netTimerTicks() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Subtracting as integers first keeps the precision: 2,500,000 ticks give 2.5 seconds.
float netSecondsSince(int64_t ticks) { return float(netTimerTicks() - ticks) * 1e-6f; }

void printNetProf(const char* label, float seconds) {
  if (seconds < NET_PROF_SECONDS) return;
  consoleColorWhite();
  printf("netProf: ");
  consoleColorLightGreen();
  printf("%s", label);
  consoleColorWhite();
  printf(": timeout: %f s", double(seconds));
  consoleColorDefault();
  printf("\n");
}

// Sockets need no library start on this system; the calls keep the driver's life cycle.
void netStartup() {}
void netCleanup() {}

const char* socketErrorName(int code) {
  return findName(FATAL_SOCKET_ERRORS, std::size(FATAL_SOCKET_ERRORS), code);
}

// Returns false for every code, so a caller can return the result as its own failure. A fatal code
// ends in eFatal, a connection code is printed, and a code in neither table passes silently.
bool reportSocketError(int code) {
  if (const char* name = socketErrorName(code)) eFatal("%s", name);
  if (const char* name = findName(CONNECTION_ERRORS, std::size(CONNECTION_ERRORS), code))
    printf("[NET] %s\n", name);
  return false;
}

std::string resolveHostName(uint32_t networkOrderIp) { return ePortNet::reverseLookup(networkOrderIp); }

eSocket::eSocket() : m_mailbox(std::make_unique<eClientMessage[]>(INBOX_MESSAGES)) {
  memset(m_mailbox.get(), 0, eClientMessage::HEADER_SIZE);
}

eSocket::~eSocket() = default;

// An unknown client gives 0, the same result as a full queue; -1 is kept for a connection that has
// failed or been cut off.
int eSocket::sendTo(int32_t clientId, eClientMessage& message) {
  eSocket* client = findClient(clientId);
  return client ? client->send(message) : 0;
}

int eSocket::send(eClientMessage& message) { return sendWithBody(message, message.body); }

int eSocket::sendWithBodyTo(int32_t clientId, eClientMessageHeader& header, const void* body) {
  eSocket* client = findClient(clientId);
  return client ? client->sendWithBody(header, body) : 0;
}

// Returns the message size once the message is sent or queued, 0 when the queue has no room and -1
// when the connection is unusable. The header is sealed on each of these paths.
int eSocket::sendWithBody(eClientMessageHeader& header, const void* body) {
  // A client stamps its own id; on a server the senderId set by the caller stands.
  if (!m_isServer) header.senderId = m_id;
  // Counts attempts, so messages refused below are included.
  ++m_packetsSent;
  std::lock_guard<std::mutex> lock(m_sendMutex);
  // Queued bytes are older than this message and must leave first, or the stream would be out of
  // order.
  if (m_cutOff || !flushSendsLocked()) {
    header.sealWith(body);
    return -1;
  }
  const int n = header.size;
  if (m_sendQueueHead == m_sendQueue.size()) {
    // Joined and sent from the empty queue, which keeps what the system does not take: a message partly sent
    // goes on whole.
    if (!m_joined) m_joined = std::make_unique<uint8_t[]>(eClientMessage::BUFFER_SIZE);
    header.sealInto(body, m_joined.get());
    const int sent = ePortNet::sendAvailable(m_handle, m_joined.get(), n);
    if (sent < 0) {
      m_sendFailed = true;
      reportSocketError(ePortNet::lastError());
      return -1;
    }
    // Of 1000 bytes with 600 taken, the last 400 are queued; with none taken, all 1000 are. Either
    // way the message counts as accepted.
    m_sendQueue.insert(m_sendQueue.end(), m_joined.get() + sent, m_joined.get() + n);
    return n;
  }
  header.sealWith(body);
  // Measures the bytes still waiting, without the sent ones before the head. A message is queued
  // whole or refused whole, because a part of one would make the receiver misread all that
  // follows.
  if (int(m_sendQueue.size() - m_sendQueueHead) + n > SEND_QUEUE_BYTES) {
    // Keeps the time of the first refusal; later ones do not move it until the queue has emptied.
    if (!m_sendFullSince) m_sendFullSince = netTimerTicks();
    return 0;
  }
  const uint8_t* head = reinterpret_cast<const uint8_t*>(&header);
  const uint8_t* rest = static_cast<const uint8_t*>(body);
  // Header and body are appended under the same lock, so no other message can come between them.
  m_sendQueue.insert(m_sendQueue.end(), head, head + eClientMessage::HEADER_SIZE);
  m_sendQueue.insert(m_sendQueue.end(), rest, rest + (n - eClientMessage::HEADER_SIZE));
  return n;
}

// Bytes left from an old connection must not lead the new stream, and a set m_sendFailed would
// refuse every send. The handle, the state and the mailbox are not touched.
void eSocket::resetConnection() {
  std::lock_guard<std::mutex> lock(m_sendMutex);
  m_sendQueue.clear();
  m_sendQueueHead = 0;
  m_sendFullSince = 0;
  m_sendFailed = false;
  m_cutOff = false;
  m_protocolBreak.clear();
}

// The exchange lets one caller through, so the shutdown runs once until resetConnection clears the
// flag. The flag is set even without a handle, and sends then give -1. The handle itself stays
// open until shutdownAndClose.
bool eSocket::cutOff() {
  if (m_cutOff.exchange(true) || m_handle == ePortNet::INVALID_HANDLE) return false;
  ePortNet::shutdownBoth(m_handle);
  return true;
}

bool eSocket::flushSends() {
  std::lock_guard<std::mutex> lock(m_sendMutex);
  return flushSendsLocked();
}

// The caller must hold m_sendMutex. False means a failed connection; bytes still waiting count as
// success.
bool eSocket::flushSendsLocked() {
  // A failure lasts until resetConnection, so its error is reported once and not on every later
  // send.
  if (m_sendFailed) return false;
  while (m_sendQueueHead < m_sendQueue.size()) {
    const int sent = ePortNet::sendAvailable(m_handle, m_sendQueue.data() + m_sendQueueHead,
                                             int(m_sendQueue.size() - m_sendQueueHead));
    if (sent < 0) {
      m_sendFailed = true;
      reportSocketError(ePortNet::lastError());
      return false;
    }
    // The system takes nothing more for now; the rest waits for the next flush or send.
    if (sent == 0) break;
    m_sendQueueHead += size_t(sent);
  }
  if (m_sendQueueHead == m_sendQueue.size()) {
    m_sendQueue.clear();
    m_sendQueueHead = 0;
    m_sendFullSince = 0;
  } else if (m_sendQueueHead >= m_sendQueue.size() / 2) {
    // Sent bytes are removed once they make up half the queue, which bounds the waste without
    // moving data on each call. With 600 of 1000 sent, 400 move to the front; with 400 sent,
    // nothing moves. The stall time stays, as the queue is not empty.
    m_sendQueue.erase(m_sendQueue.begin(), m_sendQueue.begin() + std::ptrdiff_t(m_sendQueueHead));
    m_sendQueueHead = 0;
  }
  return true;
}

// Time since the first refused message, as long as the queue has not emptied since; 0 when none
// was refused.
float eSocket::sendStallSeconds() {
  std::lock_guard<std::mutex> lock(m_sendMutex);
  return m_sendFullSince ? netSecondsSince(m_sendFullSince) : 0;
}

void eSocket::noteProtocolBreak(const std::string& message) {
  printf("%s\n", message.c_str());
  m_protocolBreak = message;
}

// Every failure ends receiving, because after a bad message the start of the next one in the
// stream cannot be relied on. A failed recvExact notes no protocol break, which tells a lost
// connection from a broken protocol.
int eSocket::receiveMessage(eClientMessage& buffer) {
  if (!recvExact(&buffer, eClientMessage::HEADER_SIZE)) return RECEIVE_ENDED;
  char text[128];
  // Both size tests must come before the body is read: a smaller size would make the body length
  // negative, a larger one would write past the buffer.
  if (buffer.size < eClientMessage::HEADER_SIZE) {
    snprintf(text, sizeof text, "Wrong 'size' field in eClientMessage header. (size = %i).", int(buffer.size));
    noteProtocolBreak(text);
    return RECEIVE_ENDED;
  }
  if (buffer.size > eClientMessage::BUFFER_SIZE) {
    snprintf(text, sizeof text, "Wrong 'size' field in eClientMessage header. (size = %i).", int(buffer.size));
    noteProtocolBreak(text);
    return RECEIVE_ENDED;
  }
  if (!recvExact(buffer.body, buffer.size - eClientMessage::HEADER_SIZE)) return RECEIVE_ENDED;
  if (!buffer.checkCrc()) {
    noteProtocolBreak("[NET] wrong CRC");
    return RECEIVE_ENDED;
  }
  // Includes the header, so a message without a body still gives a positive result.
  return buffer.size;
}

bool eSocket::bind() {
  if (ePortNet::bindTo(m_handle, m_localAddress) == 0) return true;
  reportSocketError(ePortNet::lastError());
  return false;
}

bool eSocket::connect(const char*) { return true; }

void eSocket::setClientState(int32_t clientId, int32_t state) {
  if (eSocket* c = findClient(clientId)) c->m_state = state;
}

// An unknown client reads as NO_CONNECTION, so a caller need not test for its existence first.
int32_t eSocket::getClientState(int32_t clientId) {
  eSocket* c = findClient(clientId);
  return c ? c->m_state.load() : int32_t(NO_CONNECTION);
}

void eSocket::setClientStateAt(int index, int32_t state) {
  if (eSocket* c = getClientAt(index)) c->m_state = state;
}

int32_t eSocket::getClientStateAt(int index) {
  eSocket* c = getClientAt(index);
  return c ? c->m_state.load() : int32_t(NO_CONNECTION);
}

int32_t eSocket::getClientIdAt(int index) {
  eSocket* c = getClientAt(index);
  return c ? c->m_id.load() : -1;
}

// On a client's socket m_localAddress holds the peer's address, which the host name lookups read;
// bind() uses the same field for the address to bind.
void eSocket::setClientAddress(int32_t clientId, const ePortNet::Address& address) {
  if (eSocket* c = findClient(clientId)) c->m_localAddress = address;
}

// Points into the client's socket, so it is valid no longer than that socket.
const ePortNet::Address* eSocket::getClientAddress(int32_t clientId) {
  eSocket* c = findClient(clientId);
  return c ? &c->m_localAddress : nullptr;
}

std::string eSocket::getClientHostName(int32_t clientId) {
  eSocket* c = findClient(clientId);
  return c ? resolveHostName(ePortNet::ipOf(c->m_localAddress)) : std::string();
}

std::string eSocket::getClientHostNameAt(int index) {
  eSocket* c = getClientAt(index);
  return c ? resolveHostName(ePortNet::ipOf(c->m_localAddress)) : std::string();
}

// message.senderId names the client concerned in each event. A new client is answered with a bare
// header that carries its id; a lost one is only marked LOST here and not removed.
void eSocket::handleEvent(int event, eClientMessage& message) {
  ++m_packetsReceived;
  switch (event) {
    case EVENT_NEW: {
      const ePortNet::Address* address = getClientAddress(message.senderId);
      printf("[NET] new connection, clientIP: %s\n", address ? ePortNet::dotted(*address).c_str() : "");
      eClientMessage welcome;
      welcome.size = eClientMessage::HEADER_SIZE;
      welcome.type = eClientMessage::WELCOME;
      welcome.value = 0;
      welcome.senderId = message.senderId;
      sendTo(message.senderId, welcome);
      return;
    }
    case EVENT_LOST:
      setClientState(message.senderId, LOST);
      return;
    case EVENT_MESSAGE:
      deliverMessage(message.senderId, message);
      return;
    default:
      eFatal("[NET] unknown event ! [%i]", event);
  }
}

// Keeps the message with the highest value until it is taken. With 7 waiting, 6 and 7 are dropped
// and 8 replaces it; 0xFFFFFFFF gets in whatever is waiting. An empty mailbox accepts any value.
void eSocket::putMessage(const eClientMessage& message) {
  std::lock_guard<std::mutex> lock(m_mailboxMutex);
  if (m_mailboxFull && message.value != 0xFFFFFFFFu && message.value <= m_mailbox[0].value) return;
  // A message already in this socket's inbox changes places with the mailbox instead of being
  // copied. The caller's reference then points into the mailbox, so it must not be written through
  // afterwards.
  if (&message == m_inbox.get())
    m_mailbox.swap(m_inbox);
  else
    memcpy(m_mailbox.get(), &message, message.size);
  m_mailboxFull.store(1, std::memory_order_release);
}

void eSocket::deliverMessage(int32_t clientId, const eClientMessage& message) {
  if (eSocket* c = findClient(clientId)) c->putMessage(message);
}

// A body longer than bufferSize is cut, and the rest is lost with the message. A message without a
// body is taken as well and also gives 0.
int eSocket::takeMessage(uint32_t* outValue, void* buffer, int bufferSize) {
  // The first test spares the lock while polling an empty mailbox. The one under the lock decides,
  // since another caller may have taken the message in between.
  if (!mailboxFull()) return 0;
  std::lock_guard<std::mutex> lock(m_mailboxMutex);
  if (!m_mailboxFull) return 0;
  m_mailboxFull.store(0, std::memory_order_relaxed);
  // Must come before the subtraction, which would otherwise give a negative length.
  if (m_mailbox[0].size < eClientMessage::HEADER_SIZE) eFatal("[Net] Wrong data size.");
  int length = m_mailbox[0].size - eClientMessage::HEADER_SIZE;
  if (length > bufferSize) {
    printf("[Net] WARNING: Truncating data in packet (%i extra bytes).\n", length - bufferSize);
    length = bufferSize;
  }
  memcpy(buffer, m_mailbox[0].body, size_t(length));
  *outValue = m_mailbox[0].value;
  return length;
}

int eSocket::takeMessageFrom(int32_t clientId, uint32_t* outValue, void* buffer, int bufferSize) {
  eSocket* c = findClient(clientId);
  return c ? c->takeMessage(outValue, buffer, bufferSize) : 0;
}

int eSocket::takeMessageAt(int index, uint32_t* outValue, void* buffer, int bufferSize) {
  eSocket* c = getClientAt(index);
  return c ? c->takeMessage(outValue, buffer, bufferSize) : 0;
}

int eSocket::takeMessageAt(int index, uint32_t* outValue, void* buffer, int bufferSize, int32_t* outClientId) {
  eSocket* c = getClientAt(index);
  if (!c) return 0;
  const int n = c->takeMessage(outValue, buffer, bufferSize);
  // Set only when bytes were taken; otherwise the caller's variable keeps its value.
  if (n > 0) *outClientId = c->m_id;
  return n;
}

// A client reads its own mailbox. A server scans from index 0 on each call and returns the first
// message with data, so one call yields at most one and lower indices come first.
int eSocket::receiveAny(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) {
  if (!m_isServer) {
    *outClientId = m_id;
    return takeMessage(outValue, buffer, bufferSize);
  }
  for (int i = 0; i < getNumClients(); ++i) {
    const int n = takeMessageAt(i, outValue, buffer, bufferSize, outClientId);
    if (n > 0) return n;
  }
  return 0;
}

// Address 0 stands for any local interface. This has to be set before bind(), which uses it.
void eSocket::setAddress(uint16_t port) { m_localAddress = ePortNet::makeAddress(0, port); }

bool eSocket::setRecvBufferSize(int bytes) {
  if (ePortNet::setRecvBufferSize(m_handle, bytes) == 0) return true;
  return reportSocketError(ePortNet::lastError());
}

int eSocket::getSendBufferSize() {
  int bytes = 0;
  if (ePortNet::getSendBufferSize(m_handle, &bytes) != 0) reportSocketError(ePortNet::lastError());
  return bytes;
}

int eSocket::getRecvBufferSize() {
  int bytes = 0;
  if (ePortNet::getRecvBufferSize(m_handle, &bytes) != 0) reportSocketError(ePortNet::lastError());
  return bytes;
}

// The handle is forgotten even when closing fails, so it is not closed twice; a second call
// returns true.
bool eSocket::shutdownAndClose() {
  if (m_handle == ePortNet::INVALID_HANDLE) return true;
  ePortNet::shutdownBoth(m_handle);
  const bool closed = ePortNet::closeHandle(m_handle) == 0;
  if (!closed) reportSocketError(ePortNet::lastError());
  m_handle = ePortNet::INVALID_HANDLE;
  return closed;
}

int eSocket::recvFrom(void* buffer, int size, ePortNet::Address* outAddress) {
  return ePortNet::recvFromAddress(m_handle, buffer, size, outAddress);
}

// Sends to an address directly, without the queue, the CRC or the packet counters.
int eSocket::sendToAddress(const void* data, int length, const ePortNet::Address& address) {
  return ePortNet::sendToAddress(m_handle, data, length, address);
}

// The received count rises with each handled event, so new and lost connections are in it too.
void eSocket::printStats() {
  printf("numPcksSent: %i\nnumPcksRcv:  %i\n", m_packetsSent.load(), m_packetsReceived.load());
}

// Asks the system and not m_localAddress, so binding to port 0 still yields the port actually
// assigned. No handle or a failed query gives 0.
uint16_t eSocket::boundPort() const {
  ePortNet::Address a;
  return m_handle != ePortNet::INVALID_HANDLE && ePortNet::localAddressOf(m_handle, &a) ? ePortNet::portOf(a) : 0;
}
