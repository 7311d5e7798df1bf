#pragma once
// Demo drivers: eNetDemoRecorder wraps the real driver and keeps every received message with its scene time in
// the demo file; eNetDemoPlayer replaces the driver and hands those messages back at the same scene times.
#include <cstdio>
#include <memory>
#include <string>

#include "net/driver/NetDrv.h"

// "demos/demo01.edemo" below the writable root; the player falls back to the data root.
constexpr const char* DEMO_FOLDER = "demos/";
constexpr const char* DEMO_FILE = "demo01.edemo";
// The demo's frames come as from a server connection of this id.
constexpr int32_t DEMO_CLIENT_ID = 2;

// The scene time a demo frame is stamped with; the current scene's unless set.
inline float (*demoSceneTime)() = nullptr;

class eNetDemoRecorder : public eNetDrv {
 public:
  explicit eNetDemoRecorder(eNetDrv* wrapped) : m_wrapped(wrapped) {}
  ~eNetDemoRecorder() override;

  void init() override { m_wrapped->init(); }
  void releaseSocket() override { m_wrapped->releaseSocket(); }
  void checkConnections(eNetConnectNotify* n) override { m_wrapped->checkConnections(n); }
  void checkDiscovery(eNetDiscoverNotify* n) override { m_wrapped->checkDiscovery(n); }
  bool startServerSearch() override { return m_wrapped->startServerSearch(); }
  void stopServerSearch() override { m_wrapped->stopServerSearch(); }
  int64_t getServerTimeOffset() override { return m_wrapped->getServerTimeOffset(); }
  bool startServer() override { return m_wrapped->startServer(); }
  bool connect(const char* host, bool retry) override;
  void disconnect() override;
  void setServerInfo(const void* data, int length) override { m_wrapped->setServerInfo(data, length); }
  void send(int32_t id, uint32_t value, const void* data, int length) override { m_wrapped->send(id, value, data, length); }
  int receive(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) override;
  void waitForClient() override { m_wrapped->waitForClient(); }
  void resetStats() override { m_wrapped->resetStats(); }
  const char* protocolBreak() override { return m_wrapped->protocolBreak(); }
  void dropClient(int32_t id) override { m_wrapped->dropClient(id); }

  const std::string& path() const { return m_path; }

 private:
  void writeBytes(const void* bytes, int n);

  std::unique_ptr<eNetDrv> m_wrapped;
  FILE* m_file = nullptr;
  std::string m_path;
};

class eNetDemoPlayer : public eNetDrv {
 public:
  ~eNetDemoPlayer() override;

  void init() override {}
  void releaseSocket() override {}
  void checkConnections(eNetConnectNotify* notify) override;
  void checkDiscovery(eNetDiscoverNotify*) override {}
  bool startServerSearch() override { return false; }
  void stopServerSearch() override {}
  int64_t getServerTimeOffset() override { return 0; }
  bool startServer() override { return false; }
  // Opens the demo file; the host is not used.
  bool connect(const char* host, bool retry) override;
  void disconnect() override;
  void setServerInfo(const void*, int) override {}
  void send(int32_t, uint32_t, const void*, int) override {}
  int receive(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) override;
  void waitForClient() override {}
  void resetStats() override {}

  const std::string& path() const { return m_path; }

 private:
  void readBytes(void* buffer, int n);
  void readFrameHeader();

  FILE* m_file = nullptr;
  std::string m_path;
  bool m_announced = false;
  bool m_ended = false;
  bool m_framePending = false;
  float m_pendingTime = 0;
  int32_t m_pendingValue = 0;
};
