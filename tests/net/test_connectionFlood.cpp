// A dedicated server on 127.0.0.1 under two peers that join with one packet and then only read, and twenty threads
// that reopen silent connections as soon as the server closes them: the squatters are dropped, real games join
// and play one after another, and the server's log stays small.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameProcess.h"
#include "PeerProbe.h"

namespace {
namespace fs = std::filesystem;
using namespace gameprocess;
using namespace std::chrono_literals;
constexpr const char* LEVEL = "demo_garden";
constexpr const char* LEVEL_READY = "theActors.length() = ";
constexpr int CHURNING_THREADS = 20;
constexpr int TRIES = 15;
constexpr int JOINS_NEEDED = 14;
constexpr size_t MAX_LOG_BYTES = 1 << 20;
// A churning connection waits this long at most for the server to close it.
constexpr int CHURN_WAIT_MS = 10000;
const std::string DISCONNECTION = "[eNetMgr.disconnection]: netID = ";

// A peer that joins with one input packet and then only reads until the server closes it.
class Squatter {
 public:
  explicit Squatter(int port) : m_connection(port) {
    m_slot = m_connection.readJoinSlot();
    if (m_slot < 0 || !m_connection.sendInput(0)) return;
    m_reader = std::thread([this] {
      auto m = std::make_unique<eClientMessage>();
      while (m_connection.read(*m)) {
      }
      m_closed = true;
    });
  }
  ~Squatter() {
    if (m_reader.joinable()) m_reader.join();
  }
  int slot() const { return m_slot; }
  bool closed() const { return m_closed; }

 private:
  peerprobe::Connection m_connection;
  int m_slot = -1;
  std::atomic<bool> m_closed{false};
  std::thread m_reader;
};

// Threads that each open a silent connection, wait until the server closes it and open the next at once.
class ConnectionChurn {
 public:
  explicit ConnectionChurn(int port) {
    for (int t = 0; t < CHURNING_THREADS; ++t)
      m_threads.emplace_back([this, port] {
        while (!m_stop) {
          peerprobe::Connection c(port, 0, peerprobe::Connection::SILENT, CHURN_WAIT_MS);
          if (c.connected() && c.seesTheEnd()) ++m_closed;
        }
      });
  }
  ~ConnectionChurn() {
    m_stop = true;
    for (std::thread& t : m_threads) t.join();
  }
  long closed() const { return m_closed; }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<long> m_closed{0};
  std::vector<std::thread> m_threads;
};
}  // namespace

TEST(ConnectionFloodTest, SquattersAreDroppedAndRealClientsJoinThroughAFlood) {
  const fs::path root = fs::temp_directory_path() / ("connectionflood_tests." + std::to_string(getpid()));
  fs::remove_all(root);
  const int base = freePortBase();
  ASSERT_GT(base, 0);
  {
    Game server(root / "server", base, 0);
    ASSERT_TRUE(server.start({"-net", "-dedicated", LEVEL}));
    ASSERT_TRUE(server.waitFor(LEVEL_READY)) << server.output();
    Squatter first(base), second(base);
    ASSERT_EQ(first.slot(), 0) << server.output();
    ASSERT_EQ(second.slot(), 1) << server.output();
    ASSERT_TRUE(server.waitFor("joined as player 1.")) << server.output();
    {
      ConnectionChurn churn(base);
      ASSERT_TRUE(server.waitFor(") sent nothing for ", 2)) << server.output();
      ASSERT_TRUE(server.waitFor(DISCONNECTION, 2)) << server.output();
      int joins = 0;
      for (int t = 0; t < TRIES; ++t) {
        Game client(root / "client", base, 1);
        const size_t joined = server.count("joined as player "), left = server.count(DISCONNECTION);
        ASSERT_TRUE(client.start({"-net=127.0.0.1", "-nocharactersel"}));
        const bool launched = client.waitFor("-.launch.-") && server.waitFor("joined as player ", joined + 1);
        if (launched && client.running())
          ++joins;
        else
          std::printf("try %i did not join:\n%s\n", t, client.output().c_str());
        client.signal(SIGTERM);
        client.waitForExit();
        if (launched) ASSERT_TRUE(server.waitFor(DISCONNECTION, left + 1)) << server.output();
      }
      std::printf("%i of %i games joined; %ld silent connections closed\n", joins, TRIES, churn.closed());
      EXPECT_GE(joins, JOINS_NEEDED) << server.output();
      EXPECT_GT(churn.closed(), 1000);
    }
    EXPECT_TRUE(first.closed());
    EXPECT_TRUE(second.closed());
    EXPECT_TRUE(server.says(" connections refused or closed unheard in ")) << server.output();
    EXPECT_LT(server.output().size(), MAX_LOG_BYTES);
    EXPECT_TRUE(server.running());
  }
  fs::remove_all(root);
}
