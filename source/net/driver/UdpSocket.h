#pragma once
// eBaseUDPSocket: a datagram socket carrying header-framed messages, one message per datagram; eUDPSocket: the
// datagram socket of the clock ping; eDiscoveryServer and eDiscoveryClient: the two ends of LAN discovery.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "net/driver/Socket.h"
#include "net/driver/Thread.h"

class eNetDiscoverNotify;

class eBaseUDPSocket : public eSocket {
 public:
  // A discovery message is at most this long; a longer one is dropped.
  static constexpr int MAX_DATAGRAM = 14000;

  bool open() override;
  bool close() override;
  virtual bool isNonBlocking() { return true; }
  // The next valid message and its source; RECEIVE_ENDED once the socket is closed. A datagram that is not one
  // whole message with a right size and CRC is dropped with its line.
  int receivePacket(eClientMessage& buffer, ePortNet::Address* outAddress);
  // The checks of a received datagram of n bytes: whole, and with its CRC; a failed one is reported as junk.
  bool checkPacket(eClientMessage& buffer, int n);
  int sendPacket(eClientMessage& message, const ePortNet::Address& address);
  bool setBroadcast(bool on);
  bool setReuseAddress(bool on);
  bool isClosing() const { return m_closing; }
  // Marks the socket closing and wakes the thread blocked on it; the handle stays open.
  void wake();
  // A burst of broken datagrams prints one line per this many seconds, with the count of those not printed.
  static constexpr float JUNK_REPORT_SECONDS = 1;

 protected:
  std::atomic<bool> m_closing{false};

 private:
  void reportJunk(const char* line);

  int64_t m_lastJunkReport = 0;
  int m_unreportedJunk = 0;
};

// Also carries the game connection's messages over datagrams (the connection mode): a server keeps a record per
// client address that asked to connect and welcomes it with its id; data goes without mailbox or thread.
class eUDPSocket : public eBaseUDPSocket {
 public:
  // A client waits this many times CONNECT_WAIT_MS for its welcome.
  static constexpr int CONNECT_TRIES = 100;
  static constexpr int CONNECT_WAIT_MS = 10;
  static constexpr int CLOSE_WAIT_MS = 10;

  eUDPSocket(uint16_t port, bool isServer);
  ~eUDPSocket() override;
  bool isNonBlocking() override { return m_nonBlocking != 0; }
  void setNonBlocking(bool on) { m_nonBlocking = on ? 1 : 0; }

  bool open() override;
  bool connect(const char* dottedAddress) override;
  int send(eClientMessage& message) override;
  int sendTo(int32_t clientId, eClientMessage& message) override;
  bool close() override;
  int getNumClients() override;
  eSocket* getClientAt(int index) override;
  eSocket* findClient(int32_t clientId) override;
  void removeClientAt(int index) override;
  int receiveAny(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) override;
  bool recvExact(void* buffer, int count) override;

  int findClientByAddress(const ePortNet::Address& address);
  void addClient(eUDPSocket* record);
  // The next message for the caller, its CRC checked and its sender id filled; 0 when none waits.
  int recvDataFromAny(eClientMessage& buffer);
  void setRemotePort(uint16_t port) { m_remotePort = port; }
  bool saidGoodbye() const { return m_goodbye; }

 private:
  std::vector<std::unique_ptr<eUDPSocket>> m_clients;
  int32_t m_nextClientId = 2;
  bool m_goodbye = false;
  uint8_t m_nonBlocking = 1;
  uint16_t m_remotePort = 29752;
};

class eDiscoveryServer : public eBaseUDPSocket {
 public:
  static constexpr uint16_t DISCOVERY_PORT = 29753;
  static constexpr int MAX_INFO = 256;
  static constexpr const char* REQUEST = "DISCOVER";
  static constexpr int REQUEST_SIZE = 25;

  explicit eDiscoveryServer(uint16_t port);
  ~eDiscoveryServer() override;
  bool open() override;
  void start() override;
  bool close() override;
  bool isNonBlocking() override { return false; }

  // The block that requests are answered with; null: no answers.
  void setInfo(const void* data, int length);
  // A server ignores requests from its own host; off only where both ends share one machine.
  void setIgnoreOwnHost(bool on) { m_ignoreOwnHost = on; }

  static int answerThread(void* socket);

  // A source gets at most one answer per REPLY_INTERVAL_MS and all sources together REPLIES_PER_SECOND, so that
  // forged requests cannot make the server flood another host with replies much larger than they are.
  static constexpr int REPLY_INTERVAL_MS = 100;
  static constexpr int REPLIES_PER_SECOND = 32;
  static constexpr int RECENT_SOURCES = 16;
  // Whether a request from this network-order IPv4 address is answered now; counts the answer.
  bool admitReply(uint32_t sourceIp, int64_t nowTicks);
  // The reply to one checked request from that network-order source now, written to reply; false when it gets
  // none (no request, a source answered too recently, the own host, no info set).
  bool answerRequest(const eClientMessage& request, uint32_t sourceIp, int64_t nowTicks, eClientMessage& reply);

 private:
  struct RecentSource {
    uint32_t ip;
    int64_t ticks;
  };

  std::unique_ptr<eThread> m_thread;
  RecentSource m_recent[RECENT_SOURCES] = {};
  int m_nextRecent = 0;
  float m_replyBudget = REPLIES_PER_SECOND;
  int64_t m_budgetTicks = 0;
  std::mutex m_infoMutex;
  int32_t m_infoLength = -1;
  uint8_t m_info[MAX_INFO] = {};
  std::string m_ownHostName;
  bool m_ignoreOwnHost = true;
};

class eDiscoveryClient : public eBaseUDPSocket {
 public:
  // A request leaves on every POLLS_PER_BROADCAST-th poll.
  static constexpr int POLLS_PER_BROADCAST = 15;
  static constexpr int MAX_HOST_NAME = 64;

  struct ServerRecord {
    ePortNet::Address address;
    char hostName[MAX_HOST_NAME];
    int32_t infoLength;
    float replySeconds;
    uint8_t info[eDiscoveryServer::MAX_INFO];
  };

  eDiscoveryClient();
  ~eDiscoveryClient() override;
  bool open() override;
  void start() override;
  bool close() override;
  bool isNonBlocking() override { return false; }

  void clearServers();
  void poll(eNetDiscoverNotify* notify);
  void broadcastDiscover();
  // The request a broadcast sends, before its CRC.
  static void makeRequest(eClientMessage& request);
  // Keeps the first reply of each host; answers whether the record was added.
  bool addServer(const ServerRecord& record);
  // Where requests go (the broadcast address and the discovery port unless set).
  void setRequestAddress(const ePortNet::Address& a) { m_requestAddress = a; }
  // A client ignores replies from its own addresses; off only where both ends share one machine.
  void setIgnoreOwnAddresses(bool on) { m_ignoreOwnAddresses = on; }
  // Which reply bodies are listed; every one unless set.
  void setInfoFilter(bool (*filter)(const uint8_t* info, int length)) { m_infoFilter = filter; }
  int serverCount();

  static int collectThread(void* socket);

 private:
  bool isOwnAddress(const ePortNet::Address& a) const;

  int32_t m_pollCounter = 0;
  std::vector<uint32_t> m_localAddresses;
  std::unique_ptr<eThread> m_thread;
  std::atomic<int64_t> m_lastBroadcast{0};  // read by the collector thread
  std::mutex m_listMutex;
  std::vector<ServerRecord> m_servers;
  std::vector<uint8_t> m_reported;
  ePortNet::Address m_requestAddress;
  bool m_ignoreOwnAddresses = true;
  bool (*m_infoFilter)(const uint8_t* info, int length) = nullptr;
};
