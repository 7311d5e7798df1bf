// A network driver for tests that does nothing: no sockets, no connections, nothing received. Test drivers derive
// from it and replace what they script.
#pragma once

#include "net/driver/NetDrv.h"

struct IdleNetDrv : eNetDrv {
  void init() override {}
  void releaseSocket() override {}
  void checkConnections(eNetConnectNotify*) override {}
  void checkDiscovery(eNetDiscoverNotify*) override {}
  bool startServerSearch() override { return false; }
  void stopServerSearch() override {}
  int64_t getServerTimeOffset() override { return 0; }
  bool startServer() override { return false; }
  bool connect(const char*, bool) override { return false; }
  void disconnect() override {}
  void setServerInfo(const void*, int) override {}
  void send(int32_t, uint32_t, const void*, int) override {}
  int receive(int32_t*, uint32_t*, void*, int) override { return 0; }
  void waitForClient() override {}
  void resetStats() override {}
};
