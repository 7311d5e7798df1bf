// The game against the window system, on X servers of the tests' own: one game per user and display, the focus
// taken by another client and given back, which restores the desktop's gamma ramp and screen saver and then
// re-applies the game's ramp, the window kept above, and the desktop's ramp back after a fatal error.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"
#include "port/display/Display.h"
#include "port/display/InstanceLock.h"
#include "OutsideProgram.h"

extern "C" char** environ;

// Returns no application; the one test here that runs the main loop in process passes its own
// object to glutAppRun.
eApplication* createGameApplication() { return nullptr; }

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto SERVER_START_TIMEOUT = std::chrono::seconds(20);
constexpr auto GAME_TIMEOUT = std::chrono::seconds(60);
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(20);
constexpr int GAMMA_SIZE = 256;
constexpr const char* GAME_TITLE = "Pammaro (demo)";
// Text, because it goes onto the server's command line; spawn turns it into a number for the
// descriptor.
constexpr const char* DISPLAY_FD = "3";
constexpr int SCREEN_SAVER_TIMEOUT_S = 1;
// Well past the screen saver's timeout of one second, so a saver that is still off by then is
// being held off.
constexpr unsigned long IDLE_PAST_TIMEOUT_MS = 2000;

// Stops calling done once it has returned true, which matters for conditions with side effects
// such as reaping a child. The last call after the timeout gives a condition that came true during
// the final sleep its chance, and means that done runs at least once.
bool waitUntil(const std::function<bool()>& done, Clock::duration timeout) {
  for (const auto start = Clock::now(); Clock::now() - start < timeout;) {
    if (done()) return true;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
  return done();
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& output,
            int displayFd = -1) {
  // Copies, because the argument arrays need writable characters. The pointers are taken once the
  // vectors are complete, so no reallocation can move the strings.
  std::vector<std::string> a = args, e = env;
  std::vector<char*> argv, envp;
  for (std::string& s : a) argv.push_back(s.data());
  for (std::string& s : e) envp.push_back(s.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error joins standard output in the one file. The order matters: descriptor 1 must
  // already point to the file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (displayFd >= 0) posix_spawn_file_actions_adddup2(&actions, displayFd, atoi(DISPLAY_FD));
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno. Callers test for a pid above
  // 0.
  return error ? -1 : pid;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& replaced) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool keep = true;
    // Compares up to and including the equals sign, so replacing DISPLAY= leaves a variable such
    // as DISPLAY_X alone. Each entry must contain that sign: without it the compared length would
    // be 0 and every variable would be dropped.
    for (const std::string& r : replaced) keep = keep && strncmp(*e, r.c_str(), r.find('=') + 1) != 0;
    if (keep) env.emplace_back(*e);
  }
  env.insert(env.end(), replaced.begin(), replaced.end());
  return env;
}

std::string readFile(const fs::path& file) {
  // A file that cannot be opened gives an empty text, which is enough for the failure messages.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An X server of its own, on the first free display; it ends with the object.
class PrivateServer {
 public:
  // The server picks a free display and writes its number to the pipe. On any failure display
  // stays null, which the tests assert on before they go on.
  explicit PrivateServer(const fs::path& log) {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = spawn({"Xvfb", "-displayfd", DISPLAY_FD, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  environmentWith({}), log, fds[1]);
    // The parent's copy of the writing end has to go, or the read below would not see the end of
    // the pipe when the server dies early.
    close(fds[1]);
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    const auto start = Clock::now();
    // The number may arrive in pieces, so reading goes on until the line break that completes it.
    while (m_pid > 0 && number.find('\n') == std::string::npos && Clock::now() - start < SERVER_START_TIMEOUT &&
           poll(&p, 1, int(std::chrono::milliseconds(SERVER_START_TIMEOUT).count())) > 0) {
      char c[16];
      const ssize_t n = read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, size_t(n));
    }
    close(fds[0]);
    // A line holding 7 becomes the display name :7.
    if (number.find('\n') != std::string::npos) name = ":" + number.substr(0, number.find('\n'));
    if (!name.empty()) display = XOpenDisplay(name.c_str());
  }
  ~PrivateServer() {
    // The connection is closed while the server still lives, because Xlib treats a lost connection
    // as a fatal error of the client.
    if (display) XCloseDisplay(display);
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      // Collects the ended process, so that no zombie stays behind and the server is gone before
      // the test's folder is removed.
      waitpid(m_pid, nullptr, 0);
    }
  }
  // A copy would close the same connection and signal the same process a second time.
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  std::string name;
  Display* display = nullptr;  // the tests' own client

 private:
  pid_t m_pid = -1;
};

// The game on a display, for one user (the home folder); its output goes to a file.
class Game {
 public:
  Game(const std::string& display, const fs::path& home, const fs::path& output,
       const std::vector<std::string>& options = {})
      : m_output(output) {
    std::vector<std::string> args = {PAMMARO_GAME_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    m_pid = spawn(args,
                  environmentWith({"DISPLAY=" + display, "XDG_DATA_HOME=" + (home / "data").string(),
                                   "XDG_CONFIG_HOME=" + (home / "config").string()}),
                  output);
  }
  ~Game() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The exit code, or -1 while it still runs after the timeout.
  int waitForExit(Clock::duration timeout) {
    int status = 0;
    if (!waitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeout)) return -1;
    // The process has been collected and its number may be used again, so the destructor must not
    // signal it.
    m_pid = -1;
    // Death by a signal also gives -1, so a crash cannot pass for an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A result of 0 from waitpid means that the child exists and has not ended.
  bool running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
  void kill() {
    ::kill(m_pid, SIGKILL);
    // Waits until the process is really gone, and with it the file locks it held, before a test
    // starts the next game.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  std::string output() const { return readFile(m_output); }

 private:
  pid_t m_pid = -1;
  fs::path m_output;
};

std::string utf8Property(Display* d, Window w, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length 1024 counts units of 32 bits, so up to 4096 bytes are read. A missing property or
  // one of another type ends as an empty text.
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, XInternAtom(d, "UTF8_STRING", False),
                         &type, &format, &count, &after, &data) != Success || !data)
    return "";
  std::string text(reinterpret_cast<char*>(data), count);
  XFree(data);
  return text;
}

// The top-level window titled so, 0 when there is none.
Window findWindow(Display* d, const char* title) {
  Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  // Looks at the direct children of the root. That is enough on these servers, where no window
  // manager wraps windows in frames of its own.
  for (unsigned i = 0; i < count && !found; ++i)
    if (utf8Property(d, children[i], "_NET_WM_NAME") == title) found = children[i];
  if (children) XFree(children);
  return found;
}

// Whoever receives this must free the resources; the crtc is 0 when the screen has none.
struct Output {
  XRRScreenResources* resources;
  RRCrtc crtc;
};

Output firstOutput(Display* d) {
  XRRScreenResources* r = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
  return {r, r && r->ncrtc > 0 ? r->crtcs[0] : 0};
}

// One channel is enough, because setRamp writes the same values to all three. Without a crtc the
// result is empty and so equals no ramp of 256 entries.
std::vector<uint16_t> readRed(Display* d) {
  Output out = firstOutput(d);
  std::vector<uint16_t> red;
  if (XRRCrtcGamma* g = out.crtc ? XRRGetCrtcGamma(d, out.crtc) : nullptr) {
    red.assign(g->red, g->red + g->size);
    XRRFreeGamma(g);
  }
  if (out.resources) XRRFreeScreenResources(out.resources);
  return red;
}

void setRamp(Display* d, const std::vector<uint16_t>& ramp) {
  Output out = firstOutput(d);
  XRRCrtcGamma* g = XRRAllocGamma(GAMMA_SIZE);
  // The ramp passed in must have at least GAMMA_SIZE entries.
  for (int i = 0; i < GAMMA_SIZE; ++i) g->red[i] = g->green[i] = g->blue[i] = ramp[size_t(i)];
  XRRSetCrtcGamma(d, out.crtc, g);
  // Waits until the server has handled the request, so that a game started next finds this ramp as
  // the desktop's.
  XSync(d, False);
  XRRFreeGamma(g);
  XRRFreeScreenResources(out.resources);
}

std::vector<uint16_t> rampOfGamma(double gamma) {
  std::vector<uint16_t> ramp;
  // For gamma 2, entry 64 is the root of 64 / 255 times 65535, cut to 32831; for gamma 1 it is
  // about 16448. The tests compare whole ramps exactly, so the rounding here has to match the
  // game's.
  for (int i = 0; i < GAMMA_SIZE; ++i) ramp.push_back(uint16_t(std::pow(i / 255.0, 1.0 / gamma) * 65535.0));
  return ramp;
}

XScreenSaverInfo screenSaver(Display* d) {
  // Cleared first, so a failed query reads as an idle time of 0 and a wait for idleness goes on.
  XScreenSaverInfo info = {};
  XScreenSaverQueryInfo(d, DefaultRootWindow(d), &info);
  return info;
}

class WindowSystem : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_OUTSIDE_PROGRAM("Xvfb");
    // Clears what an earlier process with the same number may have left, since an old lock file or
    // configuration would affect the games.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }
  fs::path folder() const { return m_folder; }

 private:
  fs::path m_folder = fs::temp_directory_path() / ("glut_tests." + std::to_string(getpid()));
};
}  // namespace

TEST_F(WindowSystem, ASecondGameOnTheSameDisplayEndsWithExitCode1) {
  PrivateServer server(folder() / "server.log"), otherServer(folder() / "other-server.log");
  ASSERT_NE(server.display, nullptr) << readFile(folder() / "server.log");
  ASSERT_NE(otherServer.display, nullptr) << readFile(folder() / "other-server.log");
  const fs::path home = folder() / "home";

  // A claim that another process holds: what it wrote is what the second game names, up to a control character.
  const fs::path writable = home / "data" / "Pammaro";
  fs::create_directories(writable);
  // The lock file's name depends on the display, so this claim stands in the way of games on this
  // server alone.
  const int claim = open((writable / portInstanceLockName(server.name.c_str())).c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(claim, 0);
  // The line break ends the part that may be repeated. The escape sequence after it would clear a
  // terminal, and the expected message has the closing quote right after the bracket.
  const std::string title = "Sorvanne (d\xc3\xa9mo)\n\x1b[2J";
  ASSERT_EQ(write(claim, title.data(), title.size()), ssize_t(title.size()));
  // The lock belongs to this open file, so a game that opens the file anew is refused although the
  // content was written by the test.
  ASSERT_EQ(flock(claim, LOCK_EX), 0);
  Game refused(server.name, home, folder() / "refused.out");
  EXPECT_EQ(refused.waitForExit(GAME_TIMEOUT), 1);
  EXPECT_NE(refused.output().find("INFO: 'Sorvanne (d\xc3\xa9mo)' is already running.\n"), std::string::npos)
      << refused.output();
  // The refused game inherited this descriptor, and a flock lasts until every copy is closed. With
  // that game ended, closing the last copy frees the display for the next one.
  close(claim);

  Game first(server.name, home, folder() / "first.out");
  // The second game may start only after this window exists; otherwise either of the two could get
  // the claim.
  ASSERT_TRUE(waitUntil([&] { return findWindow(server.display, GAME_TITLE) != 0; }, GAME_TIMEOUT))
      << first.output();
  Game second(server.name, home, folder() / "second.out");
  EXPECT_EQ(second.waitForExit(GAME_TIMEOUT), 1);
  EXPECT_NE(second.output().find("INFO: 'Pammaro (demo)' is already running.\n"), std::string::npos)
      << second.output();
  EXPECT_TRUE(first.running());

  // Same user, other display: the claim must cover the pair and not the user alone.
  Game elsewhere(otherServer.name, home, folder() / "elsewhere.out");
  EXPECT_TRUE(waitUntil([&] { return findWindow(otherServer.display, GAME_TITLE) != 0; }, GAME_TIMEOUT))
      << "another display has a game of its own\n"
      << elsewhere.output();

  // Killed outright, so the game has no chance to tidy up; a leftover lock file must not block the
  // third one.
  first.kill();
  Game third(server.name, home, folder() / "third.out");
  EXPECT_TRUE(waitUntil([&] { return findWindow(server.display, GAME_TITLE) != 0; }, GAME_TIMEOUT))
      << "a game that ended leaves the display free\n"
      << third.output();
  EXPECT_TRUE(third.running());
}

TEST_F(WindowSystem, AnotherClientTakingTheFocusRestoresTheDesktopRampUntilTheFocusReturns) {
  PrivateServer server(folder() / "server.log");
  ASSERT_NE(server.display, nullptr) << readFile(folder() / "server.log");
  Display* d = server.display;
  // Two different ramps, so that reading one back tells who set it last.
  const std::vector<uint16_t> desktop = rampOfGamma(1), game = rampOfGamma(2);
  setRamp(d, desktop);
  ASSERT_EQ(readRed(d), desktop) << "the server keeps a ramp of 256 entries";
  XSetScreenSaver(d, SCREEN_SAVER_TIMEOUT_S, 0, DontPreferBlanking, AllowExposures);

  Game running(server.name, folder() / "home", folder() / "game.out", {"-gamma=2"});
  ASSERT_TRUE(waitUntil([&] { return readRed(d) == game; }, GAME_TIMEOUT)) << running.output();
  const Window gameWindow = findWindow(d, GAME_TITLE);
  ASSERT_NE(gameWindow, 0u);
  // Waits for real idle time first, because a saver that is off before its timeout would prove
  // nothing.
  ASSERT_TRUE(waitUntil([&] { return screenSaver(d).idle >= IDLE_PAST_TIMEOUT_MS; }, GAME_TIMEOUT));
  EXPECT_EQ(screenSaver(d).state, ScreenSaverOff) << "held off while the game has the focus";

  const Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
  XMapRaised(d, other);
  // The window must be mapped before it gets the focus, as X answers a focus request for a window
  // that is not viewable with an error.
  XSync(d, False);
  XSetInputFocus(d, other, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  EXPECT_TRUE(waitUntil([&] { return readRed(d) == desktop; }, GAME_TIMEOUT)) << "losing the focus";
  // The test gives no input, so the saver comes on by itself once the game no longer holds it off.
  EXPECT_TRUE(waitUntil([&] { return screenSaver(d).state == ScreenSaverOn; }, GAME_TIMEOUT));

  XSetInputFocus(d, gameWindow, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  EXPECT_TRUE(waitUntil([&] { return readRed(d) == game; }, GAME_TIMEOUT)) << "regaining the focus";

  XSetInputFocus(d, other, RevertToPointerRoot, CurrentTime);
  // Destroying the focused window makes the server apply RevertToPointerRoot, so the focus goes to
  // the pointer root and to no other client's window.
  XDestroyWindow(d, other);
  XSync(d, False);
  EXPECT_TRUE(waitUntil([&] { return readRed(d) == game; }, GAME_TIMEOUT))
      << "the focus reverting to the pointer leaves the game active";
  EXPECT_TRUE(running.running()) << running.output();
}

// The test is the window manager of its server: it maps and places what the game asks for and hears its requests.
TEST_F(WindowSystem, AlwaysOnTopAsksTheWindowManagerToKeepTheWindowAboveAtItsPlace) {
  PrivateServer server(folder() / "server.log");
  ASSERT_NE(server.display, nullptr) << readFile(folder() / "server.log");
  Display* d = server.display;
  const Window root = DefaultRootWindow(d);
  // With this mask the server passes map and configure requests to the test instead of carrying
  // them out. It has to be selected before the game starts, or its first requests would be missed.
  XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(d, False);
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False), above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);

  Game running(server.name, folder() / "home", folder() / "game.out", {"-aot", "-x=20", "-y=30"});
  Window asked = 0;
  XConfigureRequestEvent placed = {};
  waitUntil(
      [&] {
        while (XPending(d)) {
          XEvent e;
          XNextEvent(d, &e);
          // The request was redirected, so the window stays unmapped unless the test maps it.
          if (e.type == MapRequest) XMapWindow(d, e.xmaprequest.window);
          if (e.type == ConfigureRequest) {
            placed = e.xconfigurerequest;
            XWindowChanges c = {placed.x, placed.y, placed.width, placed.height, 0, 0, 0};
            // The mask is cut down to position and size, because the remaining fields of the
            // structure are plain zeros and must not be applied as border, sibling or stacking.
            XConfigureWindow(d, placed.window, unsigned(placed.value_mask & (CWX | CWY | CWWidth | CWHeight)), &c);
          }
          // In the window manager protocol a first value of 1 means adding a state, and the second
          // value names the state.
          if (e.type == ClientMessage && e.xclient.message_type == state && e.xclient.data.l[0] == 1 &&
              Atom(e.xclient.data.l[1]) == above)
            asked = e.xclient.window;
        }
        // The two requests may come in either order, so the wait ends when the last placed window
        // is also the one to be kept above.
        return asked != 0 && placed.window == asked;
      },
      GAME_TIMEOUT);
  ASSERT_NE(asked, 0u) << running.output();
  EXPECT_EQ(utf8Property(d, asked, "_NET_WM_NAME"), GAME_TITLE);
  EXPECT_EQ(placed.window, asked);
  EXPECT_EQ(placed.x, 20);
  EXPECT_EQ(placed.y, 30);
  EXPECT_EQ(placed.width, 800) << "the size of the demo's gantrell2.ini";
  EXPECT_EQ(placed.height, 600);
}

namespace {
// It breaks on its third frame with a fatal error that ends the process.
class BreakingApplication : public eApplication {
 public:
  static constexpr int BREAKING_FRAME = 3;
  bool start() override {
    createObserver();
    return true;
  }
  void afterTick() override {
    if (++m_frames < BREAKING_FRAME) return;
    portGammaRamp ramp;
    // Checked before the error is raised: the ramp found after the exit means something only if
    // the game had changed it.
    if (portGetGammaRamp(ramp) && std::vector<uint16_t>(ramp[0], ramp[0] + GAMMA_SIZE) == rampOfGamma(2))
      printf("the game's ramp is on\n");
    // Neither an exception nor a message box may step in, so that the fatal error ends the process
    // with its exit code.
    eLogf_SetThrowExceptions(false);
    eLogf_SetNoMessageBox();
    eFatal("the level broke");
  }

 private:
  int m_frames = 0;
};

// Runs in the child process of the death test, so the changed environment, folder and descriptors
// do not reach the other tests.
[[noreturn]] void runBreakingGame(const std::string& display, const fs::path& folder) {
  // The death test matches its pattern against standard error alone, so what printf writes has to
  // go there as well.
  dup2(2, 1);
  // Must be set before glutAppInit, so that the game connects to the private server and not to the
  // user's display.
  setenv("DISPLAY", display.c_str(), 1);
  fs::current_path(folder);
  // Named strings give writable storage for argv. They stay valid throughout, because this
  // function ends in exit.
  std::string program = "game", w = "-w=160", h = "-h=120", gamma = "-gamma=2";
  char* argv[] = {program.data(), w.data(), h.data(), gamma.data(), nullptr};
  int argc = 4;
  glutAppInit(argc, argv);
  BreakingApplication app;
  app.start();
  glutAppRun(&app);
  // A main loop that returns normally ends with 0 and so fails the test, which expects 1.
  exit(0);
}
}  // namespace

TEST_F(WindowSystem, AFatalErrorInAFrameStillGivesTheDesktopItsRampBack) {
  PrivateServer server(folder() / "server.log");
  ASSERT_NE(server.display, nullptr) << readFile(folder() / "server.log");
  const std::vector<uint16_t> desktop = rampOfGamma(1);
  setRamp(server.display, desktop);
  EXPECT_EXIT(runBreakingGame(server.name, folder()), testing::ExitedWithCode(1),
              "the game's ramp is on\n(.|\n)*the level broke");
  // Read by the parent after the child has ended. The server keeps a gamma ramp when the client
  // that set it disconnects, so the desktop's values can be back only if the dying game restored
  // them.
  EXPECT_EQ(readRed(server.display), desktop);
}
