// Peers of the tests that talk to a game server on 127.0.0.1 in its own protocol: a TCP connection that reads
// framed messages and sends input packets, and a sender of junk datagrams.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "core/math/Crc32.h"
#include "net/driver/Socket.h"
#include "port/net/NetSocket.h"

namespace peerprobe {
constexpr uint32_t LOOPBACK = 0x7F000001u;
constexpr int INPUT_PACKET_BYTES = 24;
constexpr int JOIN_PACKET_BYTES = 168;
constexpr int JOIN_SLOT_OFFSET = 3;

class Connection {
 public:
  enum Greeting { GREETS, SILENT };
  // A receive buffer of that many bytes (0: the system's) makes a peer that stops reading fill up soon. A peer
  // that greets sends the client's first message at once, as the game does; the server holds a silent one apart.
  Connection(int port, int receiveBuffer = 0, Greeting greeting = GREETS, int receiveTimeoutMs = RECEIVE_TIMEOUT_MS) {
    eCrc32::initTable();
    m_handle = ePortNet::openStream();
    if (receiveBuffer) ePortNet::setRecvBufferSize(m_handle, receiveBuffer);
    ePortNet::setRecvTimeoutMs(m_handle, receiveTimeoutMs);
    m_connected = ePortNet::connectTo(m_handle, ePortNet::makeAddress(LOOPBACK, uint16_t(port))) == 0;
    if (m_connected && greeting == GREETS) sendData(0, eClientMessage::GREETING, int(sizeof eClientMessage::GREETING));
  }
  ~Connection() { ePortNet::closeHandle(m_handle); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return m_connected; }
  // The next message, or false when none came within the receive time-out or the server closed the connection.
  bool read(eClientMessage& m) {
    return readExact(&m, eClientMessage::HEADER_SIZE) && m.size >= eClientMessage::HEADER_SIZE &&
           m.size <= eClientMessage::BUFFER_SIZE && readExact(m.body, m.size - eClientMessage::HEADER_SIZE);
  }
  // Reads until the server's data message (the join packet) came; its slot, or -1.
  int readJoinSlot() {
    auto m = std::make_unique<eClientMessage>();
    while (read(*m))
      if (m->type == eClientMessage::DATA && m->size == eClientMessage::HEADER_SIZE + JOIN_PACKET_BYTES)
        return m->body[JOIN_SLOT_OFFSET];
    return -1;
  }
  // A valid input packet: no frame acknowledged, no buttons, no record.
  bool sendInput(uint32_t frame) {
    uint8_t input[INPUT_PACKET_BYTES] = {};
    const int32_t noAck = -1;
    memcpy(input, &noAck, 4);
    return sendData(frame, input, INPUT_PACKET_BYTES);
  }
  // A data message with its CRC.
  bool sendData(uint32_t value, const void* body, int length) {
    auto m = std::make_unique<eClientMessage>();
    memset(m.get(), 0, eClientMessage::HEADER_SIZE);
    memcpy(m->body, body, size_t(length));
    m->size = uint16_t(eClientMessage::HEADER_SIZE + length);
    m->type = eClientMessage::DATA;
    m->value = value;
    m->seal();
    return ePortNet::sendBytes(m_handle, m.get(), m->size) == m->size;
  }
  // Whether the server closed the connection (the end of the stream, or a reset) within the time-out.
  bool seesTheEnd() {
    uint8_t byte;
    for (;;) {
      const int n = ePortNet::recvBytes(m_handle, &byte, 1);
      if (n == 0) return true;
      if (n < 0) return ePortNet::lastError() != ePortNet::E_WOULDBLOCK;
    }
  }

 private:
  static constexpr int RECEIVE_TIMEOUT_MS = 40000;

  bool readExact(void* buffer, int n) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (n > 0) {
      const int got = ePortNet::recvBytes(m_handle, p, n);
      if (got <= 0) return false;
      p += got, n -= got;
    }
    return true;
  }

  ePortNet::Handle m_handle;
  bool m_connected = false;
};

// Sends datagrams that are no clock ping to a port as fast as it can, until it is destroyed.
class DatagramFlood {
 public:
  explicit DatagramFlood(int port) : m_thread([this, port] {
    const ePortNet::Handle h = ePortNet::openDatagram();
    const ePortNet::Address to = ePortNet::makeAddress(LOOPBACK, uint16_t(port));
    uint8_t junk[24] = {'j', 'u', 'n', 'k'};
    while (!m_stop) {
      ++junk[23];
      if (ePortNet::sendToAddress(h, junk, int(sizeof junk), to) > 0) ++m_sent;
    }
    ePortNet::closeHandle(h);
  }) {}
  ~DatagramFlood() {
    m_stop = true;
    m_thread.join();
  }
  long sent() const { return m_sent; }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<long> m_sent{0};
  std::thread m_thread;
};
}  // namespace peerprobe
