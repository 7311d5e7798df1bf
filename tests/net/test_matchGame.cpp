// The character selection between two game processes on 127.0.0.1 under the test display, driven through the XTest
// extension: both players ask for the same avatar, the server's player joins and the client is told to reselect;
// an avatar beyond the heroes, asked for from the chat line, is refused.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
// Long enough for a few frames of the game to see the key held.
constexpr auto HOLD = std::chrono::milliseconds(400);
// Typed characters come as the window's key events: they need no frames of their own.
constexpr auto TYPING_HOLD = std::chrono::milliseconds(60);
// A game that has just got the focus takes its input devices anew: keys before that are lost.
constexpr auto FOCUS_SETTLE = std::chrono::seconds(1);
constexpr int WINDOW_SPACING = 400;
constexpr const char* LEVEL = "mp_garden";
constexpr const char* SERVER_TITLE = "quib2mp - server";
constexpr const char* CLIENT_TITLE = "quib2mp - client";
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

// The test display's keyboard: keys go to the window of a title, which gets the focus first.
class Keyboard {
 public:
  Keyboard() : m_display(XOpenDisplay(nullptr)) {}
  ~Keyboard() {
    if (m_display) XCloseDisplay(m_display);
  }
  bool usable() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
  }
  bool press(const char* title, KeySym key) { return type(title, {key}, HOLD); }
  bool type(const char* title, const std::vector<KeySym>& keys, std::chrono::milliseconds hold = TYPING_HOLD) {
    const Window w = find(DefaultRootWindow(m_display), title);
    if (!w) return false;
    XSetInputFocus(m_display, w, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(FOCUS_SETTLE);
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    for (KeySym key : keys) {
      // A capital is its small letter's key with the Shift key held.
      const bool capital = key >= XK_A && key <= XK_Z;
      const KeyCode code = XKeysymToKeycode(m_display, capital ? key - XK_A + XK_a : key);
      if (capital) XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
      XTestFakeKeyEvent(m_display, code, True, CurrentTime);
      XSync(m_display, False);
      std::this_thread::sleep_for(hold);
      XTestFakeKeyEvent(m_display, code, False, CurrentTime);
      if (capital) XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
      XSync(m_display, False);
      std::this_thread::sleep_for(hold);
    }
    return true;
  }

 private:
  Window find(Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(m_display, w, &name) && name) {
      const bool match = strcmp(name, title) == 0;
      XFree(name);
      if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(m_display, w, &root, &parent, &children, &n))
      for (unsigned i = 0; i < n && !found; ++i) found = find(children[i], title);
    if (children) XFree(children);
    return found;
  }
  Display* m_display;
};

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

  bool start(std::vector<std::string> options) {
    options.insert(options.begin(), WINDOW_OPTIONS.begin(), WINDOW_OPTIONS.end());
    options.push_back("-x=" + std::to_string(WINDOW_SPACING * m_place));
    options.push_back("-y=0");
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
  size_t count(const std::string& text) const {
    const std::string o = output();
    size_t n = 0;
    for (size_t at = o.find(text); at != std::string::npos; at = o.find(text, at + 1)) ++n;
    return n;
  }
  // Waits until the output holds the text n times or the game ends.
  bool waitFor(const std::string& text, size_t n = 1) {
    const auto end = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (count(text) < n && running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(POLL);
    return count(text) >= n;
  }
  bool running() {
    if (m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == 0) return true;
    m_pid = 0;
    return false;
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
};

std::vector<KeySym> keysOf(const char* text) {
  std::vector<KeySym> keys;
  for (const char* p = text; *p; ++p)
    keys.push_back(*p == '/' ? XK_slash : *p == ' ' ? XK_space : *p == '\r' ? XK_Return : KeySym(*p));
  return keys;
}
}  // namespace

// The keys go to one window at a time: the other game, without the focus, must go on with its session meanwhile.
TEST(MatchGame, BothAskForTheSameAvatarAndTheClientIsToldToReselect) {
  Keyboard keyboard;
  if (!keyboard.usable()) GTEST_SKIP() << "no display with the XTest extension";
  const fs::path root = fs::temp_directory_path() / ("matchgame_tests." + std::to_string(getpid()));
  fs::remove_all(root);
  const int base = freePortBase();
  ASSERT_GT(base, 0);
  {
    Game server(root / "server", base, 0), client(root / "client", base, 1);
    ASSERT_TRUE(server.start({"-net", LEVEL}));
    ASSERT_TRUE(server.waitFor("-.launch.-")) << server.output();
    ASSERT_TRUE(client.start({"-net=127.0.0.1", LEVEL}));
    ASSERT_TRUE(client.waitFor("-.launch.-")) << client.output();
    ASSERT_TRUE(server.waitFor("[eNetMgr.connection]: netID = ")) << server.output();

    // The right Shift asks for avatar 0, on each machine.
    ASSERT_TRUE(keyboard.press(SERVER_TITLE, XK_Shift_R));
    ASSERT_TRUE(server.waitFor("join the game")) << server.output();
    ASSERT_TRUE(keyboard.press(CLIENT_TITLE, XK_Shift_R));
    EXPECT_TRUE(client.waitFor("sending to server '/setAvatar 0'. waiting for response...")) << client.output();
    EXPECT_TRUE(server.waitFor("[server]/cl=1: '/setAvatar 0'")) << server.output() << client.output();
    EXPECT_TRUE(client.waitFor("duplicate, please reselect")) << client.output() << server.output();
    EXPECT_FALSE(client.says("join the game"));

    // From the chat line, an avatar beyond the two heroes.
    ASSERT_TRUE(keyboard.type(CLIENT_TITLE, keysOf("t/setAvatar 5\r")));
    EXPECT_TRUE(server.waitFor("[server]/cl=1: '/setAvatar 5'")) << server.output();
    EXPECT_TRUE(client.waitFor("duplicate, please reselect", 2)) << client.output();
    EXPECT_FALSE(client.says("join the game"));
  }
  fs::remove_all(root);
}
