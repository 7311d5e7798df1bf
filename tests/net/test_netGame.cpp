// Two and three game processes on 127.0.0.1 under the test display: serving, joining, a refused client beyond the
// session's slots, a killed client seen as a disconnection, and a recorded demo replayed with no socket opened.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "GameProcess.h"
#include "OutsideProgram.h"

namespace {
namespace fs = std::filesystem;
using namespace gameprocess;
constexpr const char* LEVEL = "demo_garden";
// The server answers joins from its first frame in the level on.
constexpr const char* LEVEL_READY = "theActors.length() = ";

// Asks the window of that title to close, as a window manager would.
bool closeWindow(const char* title) {
  // Uses a display connection of its own for the one message. The result tells whether a window of
  // that title was found, not whether it has closed, so callers wait for the process to exit
  // afterwards.
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const Window w = findWindowTitled(d, DefaultRootWindow(d), title);
  if (w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs, whatever their size on this machine: the protocol
    // atom goes first, the time second.
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    // XSendEvent merely queues the request; the flush hands it to the display server.
    XFlush(d);
  }
  XCloseDisplay(d);
  return w != 0;
}

// Gives each test a folder named after the process and a free range of ports. Every game gets a
// home below that folder, and two games given the same home see the same written files.
class NetGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() / ("netgame_tests." + std::to_string(getpid()));
    fs::remove_all(m_root);
    m_base = freePortBase();
    // A fatal failure in SetUp keeps the test body from running, so no game starts without a port
    // base.
    ASSERT_GT(m_base, 0);
  }
  void TearDown() override { fs::remove_all(m_root); }
  fs::path home(const char* name) const { return m_root / name; }

  fs::path m_root;
  int m_base = 0;
};
}  // namespace

TEST_F(NetGameTest, ServeJoinRefuseAndSeeAKilledClientGo) {
  // The games share the port base and differ in their index, 0 to 2. Each has its own home, so
  // their files stay apart.
  Game server(home("server"), m_base, 0), client(home("client"), m_base, 1), third(home("third"), m_base, 2);
  ASSERT_TRUE(server.start({"-net", LEVEL}));
  ASSERT_TRUE(server.waitFor(LEVEL_READY)) << server.output();
  ASSERT_TRUE(client.start({"-net=127.0.0.1"}));
  ASSERT_TRUE(client.waitFor("_hostInfo recv'd: level: demo")) << client.output() << server.output();
  EXPECT_TRUE(client.says("[NET] connecting to the server [127.0.0.1]"));
  EXPECT_TRUE(server.waitFor("[eNetMgr.connection]: netID = 2")) << server.output();
  // The slot is the client's once its first packet came.
  EXPECT_TRUE(server.waitFor("[NET] netID 2 joined as player 1.")) << server.output();

  // The server and the first client already fill the session, so this one has to end by itself
  // with exit code 1.
  ASSERT_TRUE(third.start({"-net=127.0.0.1"}));
  EXPECT_EQ(third.waitForExit(), 1);
  EXPECT_TRUE(third.says("Server is Full.")) << third.output();
  EXPECT_TRUE(server.says("'Server is Full': rejecting connection."));

  // The client is not asked to close, so the server must notice the loss and go on running until
  // its own window is closed.
  client.kill();
  EXPECT_TRUE(server.waitFor("[eNetMgr.disconnection]: netID = 2")) << server.output();
  EXPECT_TRUE(server.running());
  ASSERT_TRUE(closeWindow("quib2mp - server"));
  EXPECT_EQ(server.waitForExit(), 0) << server.output();
}

TEST_F(NetGameTest, ARecordedDemoPlaysBackWithoutTheNetwork) {
  // The movie written during playback is checked with this program, so the test depends on it
  // being installed.
  REQUIRE_OUTSIDE_PROGRAM("ffprobe");
  Game server(home("server"), m_base, 0), client(home("client"), m_base, 1);
  ASSERT_TRUE(server.start({"-net", LEVEL}));
  ASSERT_TRUE(server.waitFor(LEVEL_READY)) << server.output();
  ASSERT_TRUE(client.start({"-net=127.0.0.1", "-record", LEVEL}));
  ASSERT_TRUE(client.waitFor("eNetDemoRecorder: file ./demos/demo01.edemo created.")) << client.output();
  ASSERT_TRUE(client.waitFor("-.launch.-"));
  // Lets the session run for a while, so that the demo holds more than its join and the movie
  // later has frames to count.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  // The server goes first: the client's session ends at the disconnection, which closes the demo.
  ASSERT_TRUE(closeWindow("quib2mp - server"));
  ASSERT_EQ(server.waitForExit(), 0) << server.output();
  ASSERT_TRUE(client.waitFor("[NET] connection to the server lost.")) << client.output();
  ASSERT_TRUE(closeWindow("quib2mp - client"));
  ASSERT_EQ(client.waitForExit(), 0) << client.output();
  const fs::path demo = client.writableRoot() / "demos" / "demo01.edemo";
  ASSERT_TRUE(fs::exists(demo));
  ASSERT_GT(fs::file_size(demo), 168u + 16u);
  {
    std::ifstream in(demo, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The end marker shows that the recorder closed the file properly; playback needs it to end in
    // a disconnection instead of a read error.
    ASSERT_EQ(bytes.substr(bytes.size() - 4), "end!");
  }

  // The client's home again, because the demo it recorded lies there under the relative path that
  // the player opens.
  Game player(home("client"), m_base, 1);
  // The address names no real server: a playback that tried the network would show it in the two
  // messages excluded below.
  ASSERT_TRUE(player.start({"-net=nowhere", "-play", "-write", LEVEL}));
  ASSERT_TRUE(player.waitFor(std::string("_hostInfo recv'd: level: ") + LEVEL)) << player.output();
  EXPECT_TRUE(player.says("eNetDemoPlayer: file ./demos/demo01.edemo opened."));
  EXPECT_FALSE(player.says("[NET] connecting"));
  EXPECT_FALSE(player.says("pingServer"));
  ASSERT_TRUE(player.waitFor("[NET] connection to the server lost.")) << player.output() << client.output();
  ASSERT_TRUE(closeWindow("quib2mp - client"));
  EXPECT_EQ(player.waitForExit(), 0) << player.output();
  std::vector<fs::path> movies;
  for (const auto& e : fs::directory_iterator(player.writableRoot() / "screens"))
    if (e.path().extension() == ".avi") movies.push_back(e.path());
  ASSERT_EQ(movies.size(), 1u);
  // Prints bare values, one to a line: the codec's name, then the number of frames counted by
  // decoding the video stream. The file goes below the test's folder, so TearDown removes it too.
  const std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=codec_name,nb_read_frames -of default=noprint_wrappers=1:nokey=1 '" +
                            movies[0].string() + "' > '" + (m_root / "frames.txt").string() + "'";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  std::ifstream frames(m_root / "frames.txt");
  std::string codec;
  int count = 0;
  frames >> codec >> count;
  EXPECT_EQ(codec, "ffv1");
  EXPECT_GT(count, 10);

  // Cuts off the four bytes of "end!", so the next playback runs out of data where it expects
  // another tag and exits with code 1.
  fs::resize_file(demo, fs::file_size(demo) - 4);
  Game truncated(home("client"), m_base, 1);
  ASSERT_TRUE(truncated.start({"-net=nowhere", "-play", LEVEL}));
  EXPECT_EQ(truncated.waitForExit(), 1);
  EXPECT_TRUE(truncated.says("eNetDemoPlayer.readBytes(): unable to read 4 bytes.")) << truncated.output();
}

// The client is given no level, so it has to wait for the server's answer and load that level
// first, without passing through the menu or the intro.
TEST_F(NetGameTest, AClientWithoutALevelNamePlaysTheServersLevel) {
  Game server(home("server"), m_base, 0), client(home("client"), m_base, 1);
  ASSERT_TRUE(server.start({"-net", LEVEL}));
  ASSERT_TRUE(server.waitFor(LEVEL_READY)) << server.output();
  ASSERT_TRUE(client.start({"-net=127.0.0.1"}));
  ASSERT_TRUE(client.waitFor(std::string("* loading 'levels/psp/") + LEVEL + ".ar'")) << client.output();
  EXPECT_TRUE(client.waitFor("-.launch.-")) << client.output();
  EXPECT_FALSE(client.says("levels/psp/demo_menu.ar")) << "the front end is not loaded first";
  EXPECT_FALSE(client.says("gameIntro")) << "no intro before the server's level";
}
