#pragma once
// eTcpSocket: the stream socket of the game connection: a server's listening socket with its accepted connections
// and their threads, or a client's connection to the server with its receive thread. A connection's thread waits
// for its bytes and files each whole message in the mailbox; the main thread, when it looks into the mailboxes,
// first reads what is waiting itself unless the thread is at it, so that a message need not wait for the thread
// to be woken. While the main thread keeps looking, the thread stays off the socket, so that arriving bytes wake
// no one; it takes over once the main thread has not looked for MAIN_READ_HANDOVER_US.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "net/driver/Socket.h"
#include "net/driver/Thread.h"

class eTcpSocket : public eSocket {
 public:
  static constexpr uint16_t GAME_PORT = 29752;
  // A server accepts no connection while this many that have spoken (sent a valid data message) are open.
  static constexpr int MAX_CONNECTIONS = 10;
  // Connections that have not spoken yet are held apart, this many from one address and in all: one more closes
  // the one of them that waited longest. One that stays silent for PENDING_CONNECTION_SECONDS is closed.
  static constexpr int MAX_PENDING_PER_ADDRESS = 16;
  static constexpr int MAX_PENDING_CONNECTIONS = 48;
  static constexpr float PENDING_CONNECTION_SECONDS = 3;
  // Connections closed before they spoke or refused are logged once in this interval per address, with a count.
  static constexpr float REFUSAL_LOG_SECONDS = 10;
  static constexpr int REFUSAL_LOG_ADDRESSES = 16;
  // Room for a burst of connections to wait for the listen thread.
  static constexpr int LISTEN_BACKLOG = 64;
  static constexpr int FIRST_CLIENT_ID = 2;
  static constexpr int SERVER_ID = 1;

  eTcpSocket(uint16_t port, bool isServer);
  ~eTcpSocket() override;

  bool open() override;
  void start() override;
  bool connect(const char* dottedAddress) override;
  bool close() override;
  bool recvExact(void* buffer, int count) override;
  int getNumClients() override;
  eSocket* getClientAt(int index) override;
  eSocket* findClient(int32_t clientId) override;
  void removeClientAt(int index) override;
  int receiveAny(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) override;

  // Binds the server's address and listens, on the calling thread; false when either fails.
  bool bindAndListen();
  // The port the connect goes to (the game port unless set).
  void setRemotePort(uint16_t port) { m_remotePort = port; }

  static int listenThread(void* socket);
  static int connectionThread(void* socket);
  static int clientReceiveThread(void* socket);

  // The receive buffer asked of the system: it counts its own bookkeeping in it and opens the window to the peer
  // by a part of it, so this much lets a whole message arrive without waiting for the reader.
  static constexpr int RECEIVE_BUFFER_BYTES = 8 * eClientMessage::BUFFER_SIZE;
  // A connection's thread waits for bytes only once the main thread has not looked into it for this long (a few
  // frames), and so keeps a peer's sends flowing while the main thread is busy.
  static constexpr int64_t MAIN_READ_HANDOVER_US = 100000;

  // A server's connection at index, or null.
  eTcpSocket* connectionAt(int index);
  // The connection has sent a valid data message, which announces it to the game (its state turns NEW then).
  bool hasSpoken() const { return m_spoke; }
  // The game was told of the connection; its loss is then told too.
  bool wasReported() const { return m_reported; }
  void setReported() { m_reported = true; }
  // A server's walk of the main thread: closes the connections that stayed silent too long and writes the
  // refusal counts whose interval is over.
  void closeSilentConnections();

  // Serialises the main thread's walks of the connection list with the listen thread's appends.
  std::recursive_mutex& connectionsMutex() { return m_connectionsMutex; }

 private:
  eTcpSocket* acceptClient();
  // The connection's thread: waits for bytes and reads them until the connection ends.
  void readUntilTheEnd();
  // A caller's buffer that a message may go straight into instead of through the mailbox.
  struct DirectRead {
    uint32_t* outValue;
    void* buffer;
    int bufferSize;
    int length = 0;
    bool delivered = false;
  };
  // Reads what the system holds, without waiting, and files every whole message; false once the connection
  // ended or broke the protocol (it is then cut off). Called with the read lock held. With a direct read and
  // nothing pending, a lone whole data message that fits the buffer goes there as filing and taking it would
  // have put it; the rest of the buffer may be overwritten.
  bool readAvailable(DirectRead* direct = nullptr);
  // One receive into the inbox: answers the bytes received, and delivers the lone message they are, copied to the
  // direct read's buffer as its CRC is checked; the bytes stay in the inbox.
  int receiveDirect(DirectRead& direct);
  // The main thread's share: reads unless the connection's thread is at it, straight into the caller's buffer
  // while the mailbox is empty; answers the body length delivered so.
  int readIfFree(DirectRead* direct = nullptr);
  // The thread's wait while the main thread reads for itself; false once the connection closes or ended.
  bool waitForTheThreadsTurn();
  // Ends that wait at once.
  void wakeTheThread();
  // Files one message by the rules of the connection's side; false when it ends the connection.
  bool fileMessage(eClientMessage& message);

  // Under the connections lock: makes room among the connections that have not spoken for one more from that
  // address, closing the longest waiting; false when all the spoken ones' slots are taken.
  bool makeRoomFor(uint32_t ip);
  // A last read of a connection about to be closed unheard; true when it has spoken meanwhile or is being read.
  bool speaksAtLast();
  void refuse(eTcpSocket& connection);
  // Counts a refusal of that address and writes the count once its interval is over (or at the first).
  void noteRefusal(uint32_t ip);
  struct RefusalCount {
    uint32_t ip = 0;
    int count = 0;
    int64_t loggedAt = 0;
  };
  void writeRefusal(RefusalCount& entry);
  // Writes the counts whose interval is over.
  void writeRefusals();

  std::vector<std::unique_ptr<eTcpSocket>> m_connections;
  RefusalCount m_refusals[REFUSAL_LOG_ADDRESSES];
  // A connection's: when it was accepted, whether it spoke, was closed unheard, and was told to the game.
  int64_t m_acceptedAt = 0;
  std::atomic<bool> m_spoke{false};
  std::atomic<bool> m_refused{false};
  std::atomic<bool> m_reported{false};
  std::recursive_mutex m_connectionsMutex;
  std::unique_ptr<eThread> m_thread;
  std::atomic<bool> m_closing{false};
  uint16_t m_remotePort = GAME_PORT;
  int32_t m_nextId = FIRST_CLIENT_ID;
  std::mutex m_readMutex;
  // The bytes read into the inbox and not yet filed.
  int m_readLength = 0;
  // Where a message that shares the inbox with other bytes is checked and filed from.
  std::unique_ptr<eClientMessage> m_readMessage;
  std::atomic<bool> m_readEnded{false};
  // When the main thread last looked (netTimerTicks), 0 before it ever did.
  std::atomic<int64_t> m_mainReadTicks{0};
  std::mutex m_turnMutex;
  std::condition_variable m_turnWake;
};
