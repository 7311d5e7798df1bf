// A game process of the tests that run several on 127.0.0.1 under the test display: its own writable and
// configuration folders, its own window place and its output in a file.
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "port/net/NetSocket.h"

extern "C" char** environ;

namespace gameprocess {
namespace fs = std::filesystem;
constexpr auto WAIT_LIMIT = std::chrono::seconds(60);
constexpr auto POLL = std::chrono::milliseconds(50);
constexpr int WINDOW_SPACING = 400;
inline const std::vector<std::string> WINDOW_OPTIONS = {"-nopcf", "-w=320", "-h=240", "-nosound", "-nomusic"};

// A free base for the protocol's ports (game, discovery, and the two clock ports 10 and 11 above it).
inline int freePortBase() {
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

// The window of that title at or below w, or 0.
inline Window findWindowTitled(Display* d, Window w, const char* title) {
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
    for (unsigned i = 0; i < n && !found; ++i) found = findWindowTitled(d, children[i], title);
  if (children) XFree(children);
  return found;
}

class Game {
 public:
  // Each window at a place of its own, two to a row: a covered window gets no frames.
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
  void signal(int number) {
    if (m_pid > 0) ::kill(m_pid, number);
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
}  // namespace gameprocess
