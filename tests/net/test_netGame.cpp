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
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "port/net/NetSocket.h"

extern "C" char** environ;

namespace {
namespace fs = std::filesystem;
constexpr auto WAIT_LIMIT = std::chrono::seconds(60);
constexpr auto POLL = std::chrono::milliseconds(50);
constexpr int WINDOW_SPACING = 400;
constexpr const char* LEVEL = "demo_garden";
// The server answers joins from its first frame in the level on.
constexpr const char* LEVEL_READY = "theActors.length() = ";
const std::vector<std::string> WINDOW_OPTIONS = {"-nopcf", "-w=320", "-h=240", "-nosound", "-nomusic"};

// A free base for the protocol's ports (game, discovery, and the two clock ports 10 and 11 above it).
int freePortBase() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const ePortNet::Handle h = ePortNet::openStream();
    ePortNet::bindTo(h, ePortNet::makeAddress(0x7F000001u, 0));
    ePortNet::Address a;
    ePortNet::localAddressOf(h, &a);
    const int base = ePortNet::portOf(a);
    ePortNet::closeHandle(h);
    if (base + 11 >= 65000) continue;
    bool free = true;
    for (int offset : {1, 10, 11}) {
      const ePortNet::Handle u = ePortNet::openDatagram();
      free &= ePortNet::bindTo(u, ePortNet::makeAddress(0, uint16_t(base + offset))) == 0;
      ePortNet::closeHandle(u);
    }
    if (free) return base;
  }
  return 0;
}

// Asks the window of that title to close, as a window manager would.
bool closeWindow(const char* title) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  std::function<Window(Window)> find = [&](Window w) -> Window {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      const bool match = strcmp(name, title) == 0;
      XFree(name);
      if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n))
      for (unsigned i = 0; i < n && !found; ++i) found = find(children[i]);
    if (children) XFree(children);
    return found;
  };
  const Window w = find(DefaultRootWindow(d));
  if (w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
  }
  XCloseDisplay(d);
  return w != 0;
}

class Game {
 public:
  // Each window at a place of its own: a covered window gets no frames.
  Game(const fs::path& home, int portBase, int place) : m_home(home), m_place(place) {
    fs::create_directories(m_home / "config");
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "XDG_", 4) != 0 && strncmp(*e, "PAMMARO_NET_PORT_BASE=", 22) != 0) m_variables.push_back(*e);
    m_variables.push_back("XDG_DATA_HOME=" + (m_home / "data").string());
    m_variables.push_back("XDG_CONFIG_HOME=" + (m_home / "config").string());
    m_variables.push_back("PAMMARO_NET_PORT_BASE=" + std::to_string(portBase));
    m_variables.push_back("SDL_AUDIODRIVER=dummy");
  }
  ~Game() { kill(); }

  fs::path writableRoot() const { return m_home / "data" / "Pammaro"; }

  bool start(std::vector<std::string> options) {
    options.insert(options.begin(), WINDOW_OPTIONS.begin(), WINDOW_OPTIONS.end());
    options.push_back("-x=" + std::to_string(WINDOW_SPACING * (m_place % 2)));
    options.push_back("-y=" + std::to_string(WINDOW_SPACING * (m_place / 2)));
    std::vector<char*> envp;
    for (std::string& v : m_variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = PAMMARO_GAME_PROGRAM;
    m_options = std::move(options);
    std::vector<char*> argv = {program.data()};
    for (std::string& o : m_options) argv.push_back(o.data());
    argv.push_back(nullptr);
    const std::string output = (m_home / "stdout.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const bool started = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started;
  }
  std::string output() const {
    std::ifstream in(m_home / "stdout.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool says(const std::string& text) const { return output().find(text) != std::string::npos; }
  // Waits until the output holds the text or the game ends.
  bool waitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (!says(text) && running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(POLL);
    return says(text);
  }
  bool running() {
    if (m_pid <= 0) return false;
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return true;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_pid = 0;
    return false;
  }
  // The exit code once the game has ended by itself within the limit; -1 otherwise.
  int waitForExit() {
    const auto end = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(POLL);
    return running() ? -1 : m_exitCode;
  }
  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
  }

 private:
  fs::path m_home;
  int m_place;
  std::vector<std::string> m_variables;
  std::vector<std::string> m_options;
  pid_t m_pid = 0;
  int m_exitCode = -1;
};

class NetGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() / ("netgame_tests." + std::to_string(getpid()));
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

TEST_F(NetGameTest, ServeJoinRefuseAndSeeAKilledClientGo) {
  Game server(home("server"), m_base, 0), client(home("client"), m_base, 1), third(home("third"), m_base, 2);
  ASSERT_TRUE(server.start({"-net", LEVEL}));
  ASSERT_TRUE(server.waitFor(LEVEL_READY)) << server.output();
  ASSERT_TRUE(client.start({"-net=127.0.0.1"}));
  ASSERT_TRUE(client.waitFor("_hostInfo recv'd: level: demo")) << client.output() << server.output();
  EXPECT_TRUE(client.says("[NET] connecting to the server [127.0.0.1]"));
  EXPECT_TRUE(server.waitFor("[eNetMgr.connection]: netID = 2")) << server.output();

  ASSERT_TRUE(third.start({"-net=127.0.0.1"}));
  EXPECT_EQ(third.waitForExit(), 1);
  EXPECT_TRUE(third.says("Server is Full.")) << third.output();
  EXPECT_TRUE(server.says("'Server is Full': rejecting connection."));

  client.kill();
  EXPECT_TRUE(server.waitFor("[eNetMgr.disconnection]: netID = 2")) << server.output();
  EXPECT_TRUE(server.running());
  ASSERT_TRUE(closeWindow("quib2mp - server"));
  EXPECT_EQ(server.waitForExit(), 0) << server.output();
}

TEST_F(NetGameTest, ARecordedDemoPlaysBackWithoutTheNetwork) {
  Game server(home("server"), m_base, 0), client(home("client"), m_base, 1);
  ASSERT_TRUE(server.start({"-net", LEVEL}));
  ASSERT_TRUE(server.waitFor(LEVEL_READY)) << server.output();
  ASSERT_TRUE(client.start({"-net=127.0.0.1", "-record", LEVEL}));
  ASSERT_TRUE(client.waitFor("eNetDemoRecorder: file ./demos/demo01.edemo created.")) << client.output();
  ASSERT_TRUE(client.waitFor("-.launch.-"));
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
    ASSERT_EQ(bytes.substr(bytes.size() - 4), "end!");
  }

  Game player(home("client"), m_base, 1);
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
  const std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                            "-of default=noprint_wrappers=1:nokey=1 '" + movies[0].string() + "' > '" +
                            (m_root / "frames.txt").string() + "'";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  std::ifstream frames(m_root / "frames.txt");
  int count = 0;
  frames >> count;
  EXPECT_GT(count, 10);

  fs::resize_file(demo, fs::file_size(demo) - 4);
  Game truncated(home("client"), m_base, 1);
  ASSERT_TRUE(truncated.start({"-net=nowhere", "-play", LEVEL}));
  EXPECT_EQ(truncated.waitForExit(), 1);
  EXPECT_TRUE(truncated.says("eNetDemoPlayer.readBytes(): unable to read 4 bytes.")) << truncated.output();
}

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
