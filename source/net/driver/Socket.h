#pragma once
// eSocket: one socket of the network layer with its one-message mailbox and the uniform view of its clients (a
// server's connections, or a client's one connection to the server); eClientMessage is the 16-byte header with
// its CRC-32 that frames every message.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "port/net/NetSocket.h"

// The header of a message on the wire, little-endian.
struct eClientMessageHeader {
  static constexpr int HEADER_SIZE = 16;

  uint16_t size;
  uint16_t type;
  uint32_t value;
  int32_t senderId;
  uint32_t crc;

  // The CRC over this header with its CRC field 0 and the size − HEADER_SIZE bytes of the body, which follows the
  // header or lies apart from it; reads no byte past the size.
  uint32_t computeCrc(const void* body) const;
  // computeCrc that also copies the body to out as it reads it, at about the cost of the CRC alone.
  uint32_t computeCrcCopying(const void* body, void* out) const;
  // Writes the CRC field.
  void sealWith(const void* body) { crc = computeCrc(body); }
  // Writes the CRC field, then the whole message (this header, the body after it) to out.
  void sealInto(const void* body, void* out);
};
static_assert(sizeof(eClientMessageHeader) == eClientMessageHeader::HEADER_SIZE);

// The message on the wire: header and body.
struct eClientMessage : eClientMessageHeader {
  static constexpr int MAX_BODY = 16384;
  static constexpr int BUFFER_SIZE = HEADER_SIZE + MAX_BODY;

  enum Type : uint16_t { GOODBYE = 0, WELCOME = 1, CLIENT_COUNT = 2, DATA = 3, CONNECT_REQUEST = 4 };
  // The body of a client's first data message, which it sends as it connects: the server's connection takes it
  // as a sign of a game and passes it on to no one.
  static constexpr char GREETING[4] = {'h', 'e', 'l', 'o'};

  uint8_t body[MAX_BODY];

  void seal() { sealWith(body); }
  // Checks and leaves the CRC field 0.
  bool checkCrc();
};
static_assert(sizeof(eClientMessage) == eClientMessage::BUFFER_SIZE);

// Labels of the timing lines an operation prints when it takes NET_PROF_SECONDS or more.
constexpr float NET_PROF_SECONDS = 0.2f;
void printNetProf(const char* label, float seconds);
// Seconds since a steady-clock microsecond stamp.
int64_t netTimerTicks();
float netSecondsSince(int64_t ticks);

void netStartup();
void netCleanup();
// A code of a programming fault is fatal with its name; connection-level conditions (time-out, reset, abort,
// refusal, network down or unreachable, address in use, shutdown) and unknown codes are answered false and the
// caller treats the connection as failed.
bool reportSocketError(int code);
// The name of a fatal code, or null.
const char* socketErrorName(int code);
std::string resolveHostName(uint32_t networkOrderIp);

class eSocket {
 public:
  enum State : int32_t { NO_CONNECTION = -1, CONNECTED = 0, REPORTED = 1, NEW = 2, LOST = -2 };
  enum Event : int { EVENT_NEW = 0, EVENT_LOST = 1, EVENT_MESSAGE = 2 };
  static constexpr int RECEIVE_ENDED = -2;
  // What a connection holds back for a peer that does not read; a message that does not fit is dropped whole.
  static constexpr int SEND_QUEUE_BYTES = 16 * eClientMessage::BUFFER_SIZE;
  // A peer whose queue refuses messages this long is cut off.
  static constexpr float SEND_STALL_SECONDS = 5;

  eSocket();
  eSocket(const eSocket&) = delete;
  eSocket& operator=(const eSocket&) = delete;
  virtual ~eSocket();

  virtual int sendTo(int32_t clientId, eClientMessage& message);
  // Never waits for the peer: what the system does not take at once waits in the send queue, and a message the
  // full queue cannot take is dropped (answer 0).
  virtual int send(eClientMessage& message);
  // The stream form of send for a body that lies apart from its header: both go out as one run, the body joined
  // to its header as its CRC is taken (a gathered send costs the system more than that copy).
  int sendWithBody(eClientMessageHeader& header, const void* body);
  int sendWithBodyTo(int32_t clientId, eClientMessageHeader& header, const void* body);
  // One whole message into a BUFFER_SIZE buffer; RECEIVE_ENDED when the connection ended or broke the protocol
  // (a size outside the header's limits or a wrong CRC, named in protocolBreak()).
  virtual int receiveMessage(eClientMessage& buffer);
  virtual bool bind();
  virtual bool connect(const char* dottedAddress);
  virtual bool open() { return false; }
  virtual void start() {}
  virtual bool close() { return false; }
  virtual void setClientState(int32_t clientId, int32_t state);
  virtual int32_t getClientState(int32_t clientId);
  virtual void setClientStateAt(int index, int32_t state);
  virtual int32_t getClientStateAt(int index);
  virtual int getNumClients() { return m_clientCount; }
  virtual int32_t getClientIdAt(int index);
  virtual void setClientAddress(int32_t clientId, const ePortNet::Address& address);
  virtual const ePortNet::Address* getClientAddress(int32_t clientId);
  virtual std::string getClientHostName(int32_t clientId);
  virtual std::string getClientHostNameAt(int index);
  virtual void handleEvent(int event, eClientMessage& message);
  virtual void putMessage(const eClientMessage& message);
  virtual void deliverMessage(int32_t clientId, const eClientMessage& message);
  virtual int takeMessage(uint32_t* outValue, void* buffer, int bufferSize);
  virtual int takeMessageFrom(int32_t clientId, uint32_t* outValue, void* buffer, int bufferSize);
  virtual void removeClientAt(int) {}
  virtual int receiveAny(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize);
  virtual eSocket* getClientAt(int) { return nullptr; }
  virtual eSocket* findClient(int32_t) { return nullptr; }
  virtual bool recvExact(void*, int) { return false; }

  void setAddress(uint16_t port);
  bool setRecvBufferSize(int bytes);
  int getSendBufferSize();
  int getRecvBufferSize();
  bool shutdownAndClose();
  int recvFrom(void* buffer, int size, ePortNet::Address* outAddress);
  int sendToAddress(const void* data, int length, const ePortNet::Address& address);
  void printStats();
  int takeMessageAt(int index, uint32_t* outValue, void* buffer, int bufferSize);
  int takeMessageAt(int index, uint32_t* outValue, void* buffer, int bufferSize, int32_t* outClientId);

  int32_t id() const { return m_id; }
  void setId(int32_t id) { m_id = id; }
  int32_t state() const { return m_state; }
  void setState(int32_t state) { m_state = state; }
  bool isServer() const { return m_isServer != 0; }
  ePortNet::Handle handle() const { return m_handle; }
  void setHandle(ePortNet::Handle h) { m_handle = h; }
  const ePortNet::Address& localAddress() const { return m_localAddress; }
  void setLocalAddress(const ePortNet::Address& a) { m_localAddress = a; }
  const ePortNet::Address& remoteAddress() const { return m_remoteAddress; }
  void setRemoteAddress(const ePortNet::Address& a) { m_remoteAddress = a; }
  // The port the handle is bound to (after binding port 0, the one the system chose).
  uint16_t boundPort() const;
  int packetsSent() const { return m_packetsSent; }
  int packetsReceived() const { return m_packetsReceived; }
  void resetCounters() {
    m_packetsSent = 0;
    m_packetsReceived = 0;
  }
  void setClientCount(int n) { m_clientCount = n; }
  // Counts an event handled without handleEvent.
  void countEvent() { ++m_packetsReceived; }
  eSocket* owner() const { return m_owner; }
  void setOwner(eSocket* owner) { m_owner = owner; }
  // The message of the last protocol break seen on this connection; empty when none.
  const std::string& protocolBreak() const { return m_protocolBreak; }
  void noteProtocolBreak(const std::string& message);
  // Without the mailbox's lock: exact for the connection's reader, which alone fills the mailbox.
  bool mailboxFull() const { return m_mailboxFull.load(std::memory_order_acquire) != 0; }
  // Shuts the connection down once, so that its thread sees the end; answers whether this call did it.
  bool cutOff();
  // Passes queued bytes on as far as the system takes them; false once a send failed.
  bool flushSends();
  // Seconds since the send queue first refused a message without having emptied since; 0 while it takes them.
  float sendStallSeconds();

 protected:
  // State, id, client count and counters are written by the socket's thread and read by the main thread.
  eSocket* m_owner = nullptr;
  std::atomic<int32_t> m_clientCount{0};
  std::atomic<int32_t> m_state{NO_CONNECTION};
  uint8_t m_isServer = 0;
  ePortNet::Handle m_handle = ePortNet::INVALID_HANDLE;
  std::atomic<int32_t> m_id{-1};
  ePortNet::Address m_localAddress;
  ePortNet::Address m_remoteAddress;
  // The mailbox's message is the first of its buffer.
  std::unique_ptr<eClientMessage[]> m_mailbox;
  // The buffer a stream connection reads into; a whole message alone at its start goes into the mailbox by
  // exchanging the two buffers, any other message by a copy.
  std::unique_ptr<eClientMessage[]> m_inbox;
  std::mutex m_mailboxMutex;
  // Written under the mailbox's lock; read without it to see whether there is anything to take.
  std::atomic<uint8_t> m_mailboxFull{0};
  std::atomic<int> m_packetsSent{0};
  std::atomic<int> m_packetsReceived{0};
  std::string m_protocolBreak;

  // The messages of the mailbox's buffer and of an inbox: two, so that a read of one whole message leaves room,
  // which tells the reader that the system held no more.
  static constexpr int INBOX_MESSAGES = 2;
  static constexpr int INBOX_BYTES = INBOX_MESSAGES * eClientMessage::BUFFER_SIZE;

  // A new handle starts with an empty send queue and may be cut off again.
  void resetConnection();

 private:
  bool flushSendsLocked();

  std::mutex m_sendMutex;
  // Where a message sent from the empty queue is joined; one message long.
  std::unique_ptr<uint8_t[]> m_joined;
  std::vector<uint8_t> m_sendQueue;
  size_t m_sendQueueHead = 0;
  int64_t m_sendFullSince = 0;
  bool m_sendFailed = false;
  std::atomic<bool> m_cutOff{false};
};
