#pragma once
// Loopback helpers of the network tests: bounded waits and raw probe sockets.
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "net/driver/Socket.h"
#include "port/net/NetSocket.h"

constexpr uint32_t LOOPBACK = 0x7F000001u;
constexpr int WAIT_LIMIT_MS = 3000;

// Polls until the condition holds or the limit passes; answers the condition.
inline bool waitFor(const std::function<bool()>& condition, int limitMs = WAIT_LIMIT_MS) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A raw TCP connection to a loopback port; INVALID_HANDLE when refused.
inline ePortNet::Handle rawConnect(uint16_t port) {
  ePortNet::Handle h = ePortNet::openStream();
  if (ePortNet::connectTo(h, ePortNet::makeAddress(LOOPBACK, port)) != 0) {
    ePortNet::closeHandle(h);
    return ePortNet::INVALID_HANDLE;
  }
  ePortNet::setRecvTimeoutMs(h, WAIT_LIMIT_MS);
  return h;
}

// Sends the greeting of the game's client on a connection; false when it could not be sent whole.
inline bool sendGreeting(ePortNet::Handle h) {
  auto greeting = std::make_unique<eClientMessage>();
  memset(greeting.get(), 0, eClientMessage::HEADER_SIZE);
  greeting->size = uint16_t(eClientMessage::HEADER_SIZE + sizeof eClientMessage::GREETING);
  greeting->type = eClientMessage::DATA;
  memcpy(greeting->body, eClientMessage::GREETING, sizeof eClientMessage::GREETING);
  greeting->seal();
  return ePortNet::sendBytes(h, greeting.get(), greeting->size) == greeting->size;
}

// A connection that greets as the game's client does, so that the server tells the game of it.
inline ePortNet::Handle greetedConnect(uint16_t port) {
  const ePortNet::Handle h = rawConnect(port);
  if (h == ePortNet::INVALID_HANDLE) return h;
  if (!sendGreeting(h)) {
    ePortNet::closeHandle(h);
    return ePortNet::INVALID_HANDLE;
  }
  return h;
}

// A datagram socket on a free loopback port, receiving with a time-out.
inline ePortNet::Handle rawDatagram(int recvTimeoutMs) {
  ePortNet::Handle h = ePortNet::openDatagram();
  ePortNet::bindTo(h, ePortNet::makeAddress(LOOPBACK, 0));
  ePortNet::setRecvTimeoutMs(h, recvTimeoutMs);
  return h;
}
