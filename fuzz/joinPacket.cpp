// The join packet a client receives first from the server it joins, through the manager's own join: a driver
// that connects at once hands the input over as the server's first message. Every fault must end the session with
// its fatal error, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "net/NetMgr.h"

// The target starts no application; the game's libraries want the factory.
eApplication* createGameApplication() { return nullptr; }

namespace {
const uint8_t* s_data = nullptr;
size_t s_size = 0;

// A server that answers the connect with the input and then says nothing.
struct OneMessageDriver : eNetDrv {
  bool reported = false;
  bool delivered = false;
  void init() override {}
  void releaseSocket() override {}
  void checkConnections(eNetConnectNotify* notify) override {
    if (!reported) notify->connection(1, "server");
    reported = true;
  }
  void checkDiscovery(eNetDiscoverNotify*) override {}
  bool startServerSearch() override { return false; }
  void stopServerSearch() override {}
  int64_t getServerTimeOffset() override { return 0; }
  bool startServer() override { return false; }
  bool connect(const char*, bool) override { return true; }
  void disconnect() override {}
  void setServerInfo(const void*, int) override {}
  void send(int32_t, uint32_t, const void*, int) override {}
  int receive(int32_t* from, uint32_t* value, void* buffer, int bufferSize) override {
    if (delivered) return 0;
    delivered = true;
    const int n = int(s_size) < bufferSize ? int(s_size) : bufferSize;
    memcpy(buffer, s_data, size_t(n));
    *from = 1;
    *value = 0xFFFFFFFFu;
    return n;
  }
  void waitForClient() override {}
  void resetStats() override {}
};

eNetDrv* createDriver() { return new OneMessageDriver; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The join waits for a message that is not empty.
  if (size == 0) return 0;
  s_data = data;
  s_size = size;
  static eNetMgr manager;
  manager.setDriverFactory(&createDriver);
  manager.requestSession(eString("127.0.0.1"));
  try {
    manager.beginSession(false);
  } catch (const eException&) {
  }
  manager.endSession();
  return 0;
}
