// The game program on an X server of the test's own: SIGTERM and SIGINT end a game in a level and a dedicated
// server as closing the window does (exit 0 at once, the display's claim released, the desktop's gamma ramp back),
// and a game started on a torn key.ini names it, replaces it by the defaults and plays.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/GameProcess.h"
#include "port/display/InstanceLock.h"
#include "OutsideProgram.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr const char* LEVEL = "demo_garden";
// Output the tests wait for before they signal: this text for a game in a level, the next one for
// a dedicated server.
constexpr const char* LEVEL_RUNNING = "-.launch.-";
constexpr const char* SERVER_READY = "theActors.length() = ";
// Long enough for a loaded or sanitized build; a game that ignores the signal never ends at all.
constexpr auto QUIT_LIMIT = 15s;
// Entries in each ramp the tests build and set. Index 255 is the last one, hence the division by
// 255 in rampOfGamma.
constexpr int GAMMA_SIZE = 256;
// The descriptor number at which the Xvfb child finds the write end of the pipe; the same number
// goes to it as the -displayfd argument.
constexpr int DISPLAY_FD = 3;
constexpr auto SERVER_START_LIMIT = 20s;

// Polls done every 20 ms. It is asked once more after the loop, so a condition that came true
// during the last sleep still counts.
bool waitUntil(const std::function<bool()>& done, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) std::this_thread::sleep_for(20ms);
  return done();
}

// Xvfb on the first free display, for as long as the object lives; the tests' games are started on it.
class PrivateDisplay {
 public:
  // With -displayfd Xvfb picks a free display itself and writes its number and a newline to the
  // pipe; "99" read there becomes the name ":99". When a step fails m_display stays null, which
  // the fixture's SetUp checks before a test uses it.
  PrivateDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], DISPLAY_FD);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string fd = std::to_string(DISPLAY_FD);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn has
    // returned.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A pid of 0 marks that no server runs, so the read loop is skipped and the destructor signals
    // nobody.
    if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end: only then does read report the end of the pipe if
    // Xvfb dies without naming a display.
    close(fds[1]);
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    const auto end = Clock::now() + SERVER_START_LIMIT;
    char c;
    while (m_pid > 0 && Clock::now() < end && poll(&p, 1, 1000) >= 0 && read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (!number.empty()) m_name = ":" + number;
    if (!m_name.empty()) m_display = XOpenDisplay(m_name.c_str());
  }
  // The connection is closed while the server still runs, because Xlib ends the whole process by
  // default when it finds its server gone. The waitpid keeps the stopped Xvfb from staying behind
  // as a zombie.
  ~PrivateDisplay() {
    if (m_display) XCloseDisplay(m_display);
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  Display* display() const { return m_display; }
  const std::string& name() const { return m_name; }

  // The red channel of the first CRTC's ramp.
  std::vector<uint16_t> redRamp() const {
    // Stays empty if there is no CRTC or no gamma to read, so a comparison with a full ramp fails
    // instead of reading through null.
    std::vector<uint16_t> red;
    XRRScreenResources* r = XRRGetScreenResourcesCurrent(m_display, DefaultRootWindow(m_display));
    if (r && r->ncrtc > 0)
      if (XRRCrtcGamma* g = XRRGetCrtcGamma(m_display, r->crtcs[0])) {
        red.assign(g->red, g->red + g->size);
        XRRFreeGamma(g);
      }
    if (r) XRRFreeScreenResources(r);
    return red;
  }
  // Gives all three colour channels the same ramp, which must have GAMMA_SIZE entries. XSync waits
  // until the server has handled the request, so a game started afterwards finds this ramp in
  // place.
  void setRamp(const std::vector<uint16_t>& ramp) const {
    XRRScreenResources* r = XRRGetScreenResourcesCurrent(m_display, DefaultRootWindow(m_display));
    XRRCrtcGamma* g = XRRAllocGamma(GAMMA_SIZE);
    for (int i = 0; i < GAMMA_SIZE; ++i) g->red[i] = g->green[i] = g->blue[i] = ramp[size_t(i)];
    XRRSetCrtcGamma(m_display, r->crtcs[0], g);
    XSync(m_display, False);
    XRRFreeGamma(g);
    XRRFreeScreenResources(r);
  }

 private:
  pid_t m_pid = 0;
  std::string m_name;
  Display* m_display = nullptr;
};

// Entries are cut to whole numbers, not rounded, and the tests compare them exactly. For i = 51,
// which is 0.2 of the range, gamma 1 gives 13107 and gamma 2 gives 0.4472 * 65535 = 29308.
std::vector<uint16_t> rampOfGamma(double gamma) {
  std::vector<uint16_t> ramp;
  for (int i = 0; i < GAMMA_SIZE; ++i) ramp.push_back(uint16_t(std::pow(i / 255.0, 1.0 / gamma) * 65535.0));
  return ramp;
}

// Whether another process holds the game's claim on the display.
bool claimHeld(const fs::path& writableRoot, const std::string& display) {
  // The lock file is opened without O_CREAT, so a missing file means that nobody holds the claim
  // and none is made by asking.
  const int fd = open((writableRoot / portInstanceLockName(display.c_str())).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // LOCK_NB makes flock fail at once if the lock is taken. If it succeeds, the lock is ours only
  // until the close below.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

// m_x is a member, so each test gets an X server of its own, started before SetUp. DISPLAY names
// that server during the test, and TearDown sets it back.
class QuitSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_OUTSIDE_PROGRAM("Xvfb");
    ASSERT_NE(m_x.display(), nullptr);
    m_oldDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("DISPLAY", m_x.name().c_str(), 1);
    fs::remove_all(m_root);
    m_base = gameprocess::freePortBase();
  }
  void TearDown() override {
    setenv("DISPLAY", m_oldDisplay.c_str(), 1);
    fs::remove_all(m_root);
  }

  // Signals the running game; answers the seconds it took to end, with its exit code in *code.
  static double endBy(gameprocess::Game& game, int signal, int* code) {
    // The clock starts before the signal is sent, so the result covers the whole way from the
    // signal to the exit.
    const auto start = Clock::now();
    game.signal(signal);
    *code = game.waitForExit();
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  PrivateDisplay m_x;
  std::string m_oldDisplay;
  // The process id keeps test programs that run side by side out of each other's folders.
  fs::path m_root = fs::temp_directory_path() / ("quitsignals_tests." + std::to_string(getpid()));
  int m_base = 0;
};
}  // namespace

TEST_F(QuitSignals, EndAGameInALevelAsClosingItsWindowDoes) {
  // The two ramps differ, so reading one back tells whether the desktop's or the game's setting is
  // in force; the second matches the -gamma=2 passed below.
  const std::vector<uint16_t> desktop = rampOfGamma(1), game = rampOfGamma(2);
  for (const int signal : {SIGTERM, SIGINT}) {
    m_x.setRamp(desktop);
    gameprocess::Game g(m_root / std::to_string(signal), m_base, 0);
    ASSERT_TRUE(g.start({"-gamma=2", LEVEL}));
    ASSERT_TRUE(g.waitFor(LEVEL_RUNNING)) << g.output();
    // The game's ramp must be seen first; otherwise finding the desktop's ramp after the exit
    // would not show that it was put back.
    ASSERT_TRUE(waitUntil([&] { return m_x.redRamp() == game; }, 20s)) << g.output();
    EXPECT_TRUE(claimHeld(g.writableRoot(), m_x.name()));
    // Starts at a value that the check for 0 rejects.
    int code = -1;
    EXPECT_LT(endBy(g, signal, &code), std::chrono::duration<double>(QUIT_LIMIT).count()) << g.output();
    EXPECT_EQ(code, 0) << g.output();
    EXPECT_TRUE(g.says("Signal " + std::to_string(signal) + ": quitting.")) << g.output();
    EXPECT_TRUE(g.says("the End.")) << g.output();
    EXPECT_EQ(m_x.redRamp(), desktop) << signal;
    EXPECT_FALSE(claimHeld(g.writableRoot(), m_x.name())) << signal;
  }
}

// A dedicated server claims the display too, so the claim is checked before and after the signal;
// no gamma is set or compared here.
TEST_F(QuitSignals, EndADedicatedServer) {
  gameprocess::Game server(m_root / "server", m_base, 0);
  ASSERT_TRUE(server.start({"-net", "-dedicated", LEVEL}));
  ASSERT_TRUE(server.waitFor(SERVER_READY)) << server.output();
  EXPECT_TRUE(claimHeld(server.writableRoot(), m_x.name()));
  int code = -1;
  EXPECT_LT(endBy(server, SIGTERM, &code), std::chrono::duration<double>(QUIT_LIMIT).count()) << server.output();
  EXPECT_EQ(code, 0) << server.output();
  EXPECT_FALSE(claimHeld(server.writableRoot(), m_x.name()));
}

TEST_F(QuitSignals, AGameOnATornKeyIniNamesItReplacesItAndPlays) {
  gameprocess::Game g(m_root / "torn", m_base, 0);
  const fs::path keyIni = g.writableRoot() / "key.ini";
  fs::create_directories(keyIni.parent_path());
  // The text breaks off inside the quoted nick, without closing quote or newline. It holds neither
  // the default nick nor an autoSwitch key, so finding both later shows that the file was written
  // anew.
  std::ofstream(keyIni) << "[qwerty]\nKF_JUMP_key   = 54\n[mp]\nnick = \"Zo";
  ASSERT_TRUE(g.start({LEVEL}));
  ASSERT_TRUE(g.waitFor(LEVEL_RUNNING)) << g.output();
  EXPECT_TRUE(g.says("WARNING: ./key.ini cannot be read (")) << g.output();
  EXPECT_TRUE(g.says("): replaced by the defaults.")) << g.output();
  int code = -1;
  endBy(g, SIGTERM, &code);
  EXPECT_EQ(code, 0) << g.output();
  // Read only after the game has ended, so nothing is writing to the file any more.
  std::ifstream in(keyIni);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("nick = \"player\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("autoSwitch = 1\n"), std::string::npos) << text;
}
