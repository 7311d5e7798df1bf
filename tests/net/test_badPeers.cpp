// A server on 127.0.0.1 among peers that misbehave: one that joins and stops reading, one that connects and stays
// silent, one that floods the clock port. A joining game still gets clock answers, joins and plays, and the
// server's frames keep coming to a client that reads them; the silent and the stalled peers are cut off.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "PeerProbe.h"
#include "GameProcess.h"
#include "OutsideProgram.h"

namespace {
namespace fs = std::filesystem;
using namespace gameprocess;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr const char* LEVEL = "demo_garden";
constexpr const char* LEVEL_READY = "theActors.length() = ";
constexpr int CLOCK_SERVER_OFFSET = 10;
// A peer's small receive buffer and the server's fill soon once it stops reading.
constexpr int STALLED_RECEIVE_BUFFER = 4096;
constexpr auto INPUT_INTERVAL = 16ms;
// The longest the server may go without a frame for a client that reads (a loaded machine stretches frames; a
// stalled send held them for good).
constexpr double MAX_FRAME_GAP_SECONDS = 2;

// A client of the protocol that reads every message and sends its input 60 times a second; it notes the longest
// wait between two of the server's messages once they have begun.
class ReadingClient {
 public:
  explicit ReadingClient(int port) : m_connection(port) {
    m_slot = m_connection.readJoinSlot();
    if (m_slot < 0) return;
    m_reader = std::thread([this] {
      auto m = std::make_unique<eClientMessage>();
      Clock::time_point last{};
      while (!m_stop && m_connection.read(*m)) {
        const Clock::time_point now = Clock::now();
        if (last != Clock::time_point{} && m_measuring)
          m_longestGap = std::max(m_longestGap.load(), std::chrono::duration<double>(now - last).count());
        last = now;
        ++m_messages;
      }
    });
    m_writer = std::thread([this] {
      for (uint32_t frame = 0; !m_stop && m_connection.sendInput(frame); ++frame) std::this_thread::sleep_for(INPUT_INTERVAL);
    });
  }
  ~ReadingClient() {
    m_stop = true;
    if (m_writer.joinable()) m_writer.join();
    if (m_reader.joinable()) m_reader.join();
  }
  int slot() const { return m_slot; }
  long messages() const { return m_messages; }
  void startMeasuring() { m_measuring = true; }
  double longestGap() const { return m_longestGap; }

 private:
  peerprobe::Connection m_connection;
  int m_slot = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_measuring{false};
  std::atomic<long> m_messages{0};
  std::atomic<double> m_longestGap{0};
  std::thread m_reader;
  std::thread m_writer;
};

// The server's clock answers a ping through its flood: a probe outside the program sends one and reads the pong.
bool clockAnswersAPing(int port) {
  const std::string script =
      "import socket,struct,sys\n"
      "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM);s.settimeout(0.2)\n"
      "for i in range(25):\n"
      "  s.sendto(b'velmping'+struct.pack('<qq',1000+i,0),('127.0.0.1'," + std::to_string(port) + "))\n"
      "  try:\n"
      "    d=s.recv(64)\n"
      "    if len(d)==24 and d[:8]==b'velmpong' and struct.unpack('<q',d[8:16])[0]==1000+i: sys.exit(0)\n"
      "  except socket.timeout: pass\n"
      "sys.exit(1)\n";
  const fs::path file = fs::temp_directory_path() / ("clockProbe." + std::to_string(getpid()) + ".py");
  std::ofstream(file) << script;
  const int status = std::system(("python3 '" + file.string() + "'").c_str());
  fs::remove(file);
  return status == 0;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!condition() && Clock::now() < end) std::this_thread::sleep_for(50ms);
  return condition();
}

class BadPeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() / ("badpeers_tests." + std::to_string(getpid()));
    fs::remove_all(m_root);
    m_base = freePortBase();
    ASSERT_GT(m_base, 0);
  }
  void TearDown() override { fs::remove_all(m_root); }
  fs::path home(const char* name) const { return m_root / name; }

  fs::path m_root;
  int m_base = 0;
};
}  // namespace

// A dedicated server has two slots: the stalled peer takes one and a reading client the other; once the stalled
// peer is cut off, a silent connection and then the game are offered its slot, and the game takes it.
TEST_F(BadPeersTest, AStalledASilentAndAFloodingPeerStopNobodyElse) {
  REQUIRE_OUTSIDE_PROGRAM("python3");
  Game server(home("server"), m_base, 0), client(home("client"), m_base, 1);
  ASSERT_TRUE(server.start({"-net", "-dedicated", LEVEL}));
  ASSERT_TRUE(server.waitFor(LEVEL_READY)) << server.output();
  peerprobe::DatagramFlood flood(m_base + CLOCK_SERVER_OFFSET);

  peerprobe::Connection stalled(m_base, STALLED_RECEIVE_BUFFER);
  ASSERT_EQ(stalled.readJoinSlot(), 0);
  // It joins and sends its input as a game does, but reads nothing more.
  std::atomic<bool> stopSending{false};
  std::thread sender([&] {
    for (uint32_t frame = 0; !stopSending && stalled.sendInput(frame); ++frame) std::this_thread::sleep_for(INPUT_INTERVAL);
  });
  struct StopSending {
    std::atomic<bool>& stop;
    std::thread& sender;
    ~StopSending() {
      stop = true;
      sender.join();
    }
  } stopAtTheEnd{stopSending, sender};
  ReadingClient reader(m_base);
  ASSERT_EQ(reader.slot(), 1) << server.output();
  ASSERT_TRUE(waitUntil([&] { return reader.messages() > 10; }, 20s)) << server.output();
  reader.startMeasuring();

  // The stalled peer goes once its queue has refused frames long enough.
  EXPECT_TRUE(server.waitFor("[NET] netID 2 (127.0.0.1:")) << server.output();
  EXPECT_TRUE(server.says(") read nothing for 5.")) << server.output();
  EXPECT_TRUE(stalled.seesTheEnd());
  ASSERT_TRUE(server.waitFor("[eNetMgr.disconnection]: netID = 2")) << server.output();

  peerprobe::Connection silent(m_base);
  ASSERT_EQ(silent.readJoinSlot(), 0);
  EXPECT_TRUE(clockAnswersAPing(m_base + CLOCK_SERVER_OFFSET));
  ASSERT_TRUE(client.start({"-net=127.0.0.1", "-nocharactersel"}));
  ASSERT_TRUE(client.waitFor("pingServer result: ")) << client.output();
  EXPECT_FALSE(client.says("did not answer")) << client.output();
  EXPECT_FALSE(client.says("ping = 0.000 ms")) << client.output();
  ASSERT_TRUE(client.waitFor("-.launch.-")) << client.output() << server.output();
  EXPECT_TRUE(server.waitFor("joined as player 0.")) << server.output();
  EXPECT_TRUE(silent.seesTheEnd());
  EXPECT_TRUE(server.says("its slot was taken: closed.")) << server.output();
  EXPECT_GT(flood.sent(), 1000);

  const long before = reader.messages();
  std::this_thread::sleep_for(2s);
  EXPECT_GT(reader.messages(), before + 10);
  EXPECT_LT(reader.longestGap(), MAX_FRAME_GAP_SECONDS) << server.output();
  EXPECT_TRUE(client.running());
  EXPECT_FALSE(client.says("connection to the server lost")) << client.output();
  EXPECT_FALSE(server.says("netProf: ")) << server.output();
  EXPECT_TRUE(server.running());
}

// A silent connection that waits for a slot is closed when its wait is over.
TEST_F(BadPeersTest, ASilentConnectionIsClosedAfterItsWait) {
  Game server(home("server"), m_base, 0);
  ASSERT_TRUE(server.start({"-net", LEVEL}));
  ASSERT_TRUE(server.waitFor(LEVEL_READY)) << server.output();
  peerprobe::Connection silent(m_base);
  ASSERT_EQ(silent.readJoinSlot(), 1);
  const Clock::time_point since = Clock::now();
  EXPECT_TRUE(silent.seesTheEnd());
  const double waited = std::chrono::duration<double>(Clock::now() - since).count();
  EXPECT_GT(waited, 14);
  EXPECT_LT(waited, 20);
  EXPECT_TRUE(server.says("): nothing valid came in time: closed.")) << server.output();
}

TEST_F(BadPeersTest, TwoSilentConnectionsLeaveTheOnlySlotToAClientThatJoins) {
  Game server(home("server"), m_base, 0), client(home("client"), m_base, 1);
  ASSERT_TRUE(server.start({"-net", LEVEL}));
  ASSERT_TRUE(server.waitFor(LEVEL_READY)) << server.output();
  peerprobe::Connection first(m_base), second(m_base);
  EXPECT_EQ(first.readJoinSlot(), 1);
  EXPECT_EQ(second.readJoinSlot(), 1);

  ASSERT_TRUE(client.start({"-net=127.0.0.1", "-nocharactersel"}));
  ASSERT_TRUE(client.waitFor("-.launch.-")) << client.output() << server.output();
  EXPECT_FALSE(client.says("Server is Full.")) << client.output();
  EXPECT_TRUE(server.waitFor("joined as player 1.")) << server.output();
  EXPECT_TRUE(first.seesTheEnd());
  EXPECT_TRUE(second.seesTheEnd());
  EXPECT_EQ(server.count("its slot was taken: closed."), 2u) << server.output();
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(client.says("connection to the server lost")) << client.output();
}
