#pragma once
// eNetDrv: the interface through which the network manager reaches the network (the TCP driver or a demo driver),
// and the two interfaces through which a driver reports back on the main thread.
#include <cstdint>

class eNetConnectNotify {
 public:
  virtual ~eNetConnectNotify() = default;
  virtual bool connection(int32_t clientId, const char* hostName) = 0;
  virtual void disconnection(int32_t clientId) = 0;
};

class eNetDiscoverNotify {
 public:
  virtual ~eNetDiscoverNotify() = default;
  virtual void serverFound(const uint8_t* info, int infoLength, const char* hostName, float replySeconds) = 0;
};

class eNetDrv {
 public:
  virtual ~eNetDrv() = default;
  virtual void init() = 0;
  virtual void releaseSocket() = 0;
  virtual void checkConnections(eNetConnectNotify* notify) = 0;
  virtual void checkDiscovery(eNetDiscoverNotify* notify) = 0;
  virtual bool queryFlag() { return false; }
  virtual bool startServerSearch() = 0;
  virtual void stopServerSearch() = 0;
  virtual int64_t getServerTimeOffset() = 0;
  virtual bool startServer() = 0;
  virtual bool connect(const char* host, bool retry) = 0;
  virtual void disconnect() = 0;
  virtual void setServerInfo(const void* data, int length) = 0;
  virtual int queryValue(int, int) { return 0; }
  virtual void send(int32_t clientId, uint32_t value, const void* data, int length) = 0;
  virtual int receive(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) = 0;
  virtual void waitForClient() = 0;
  virtual void resetStats() = 0;
  // Cuts a client off after it broke the protocol; its loss is reported as any other.
  virtual void dropClient(int32_t) {}
  // The text of a protocol break that ended the connection to the server; null when none.
  virtual const char* protocolBreak() { return nullptr; }
};
