// The built game driven as a player drives it: an X server of the test's own (so tests run side by side without
// sharing a keyboard focus), the game started on it with home folders of its own, keys sent through XTest, its
// output, the files it writes and the pixels of its window read back.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace play {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto WAIT_LIMIT = std::chrono::seconds(90);
// Held long enough for a few frames of the game to see the key down.
constexpr auto KEY_HOLD = std::chrono::milliseconds(300);
// Typed characters arrive as the window's key events: they need no frames of their own.
constexpr auto TYPING_HOLD = std::chrono::milliseconds(60);
// How long a press's answer may take before the key is pressed again.
constexpr auto PRESS_ANSWER = std::chrono::seconds(15);
// The options every play test's game runs with: a small window, no sound device, no ini of the demo's.
extern const std::vector<std::string> QUIET_OPTIONS;

// Polls until done() answers true or the time is up; answers done().
bool waitUntil(const std::function<bool()>& done, Clock::duration limit = WAIT_LIMIT);
// A base for the network protocol's ports (game, discovery and the two clock ports 10 and 11 above it) that is free
// on 127.0.0.1, for PAMMARO_NET_PORT_BASE; 0 when none was found.
int freePortBase();
size_t countOf(const std::string& text, const std::string& what);
std::string readFile(const fs::path& file);

// A window's pixels, rows top to bottom, 8-bit red, green, blue.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  bool empty() const { return width <= 0 || height <= 0; }
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
  // The number of distinct colours in the rectangle (the whole picture by default).
  size_t distinctColours(int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const;
  // The number of pixels from row y0 down whose colour `is` holds.
  template <class Colour>
  size_t count(Colour is, int y0 = 0) const {
    size_t n = 0;
    for (int y = y0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += is(at(x, y));
    return n;
  }
  // The mean of each channel over the rectangle.
  void mean(double out[3], int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const;
  // Written as a binary PPM, for a look at a failure.
  bool save(const fs::path& file) const;
};

// An X server of the test's own on the first free display number; it ends with the object.
class PrivateDisplay {
 public:
  explicit PrivateDisplay(const std::string& screen = "1280x1024x24");
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // Whether the server runs and has the XTest extension.
  bool usable() const;
  const std::string& name() const { return m_name; }
  Display* display() const { return m_display; }

  // The first mapped top-level window whose title holds the text (any titled window for ""), 0 for none.
  Window findWindow(const std::string& title = "") const;
  bool waitForWindow(const std::string& title = "", Clock::duration limit = WAIT_LIMIT) const;
  void focus(Window w) const;
  // Key presses through XTest: each held for `hold`, capitals with Shift. The window gets the focus first.
  void press(Window w, KeySym key, Clock::duration hold = KEY_HOLD) const;
  void hold(KeySym key, bool down) const;
  void type(Window w, const std::string& text, Clock::duration hold = TYPING_HOLD) const;
  // The pointer to a place of the window, in its pixels; a click of a button (1 left, 2 middle, 3 right) there.
  void pointTo(Window w, int x, int y) const;
  void click(Window w, int button, Clock::duration hold = KEY_HOLD) const;
  // Holds a pointer button down (or lets it go) until told otherwise.
  void holdButton(int button, bool down) const;
  Picture capture(Window w) const;

 private:
  pid_t m_pid = -1;
  std::string m_name;
  Display* m_display = nullptr;
};

// The game on a display of its own (one game per display) with home folders of its own under a temporary folder; standard output and error go
// to a file there. Killed when the object goes unless it has ended.
class Game {
 public:
  // `name` keeps two games of one test apart; `variables` are added to the environment ("NAME=value").
  Game(const PrivateDisplay& display, const std::string& name = "game", const std::vector<std::string>& variables = {});
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Starts the game with QUIET_OPTIONS and then `options`. A game started again keeps its home.
  bool start(const std::vector<std::string>& options, bool quiet = true);
  // A command the game runs under (its arguments before the program's path), e.g. "ip netns exec NAME".
  void setLauncher(const std::vector<std::string>& launcher) { m_launcher = launcher; }
  bool running();
  // The exit code once the game has ended within the limit; -1 while it still runs.
  int waitForExit(Clock::duration limit = WAIT_LIMIT);
  void signal(int number) const;
  void kill();

  std::string output() const;
  bool says(const std::string& text) const { return output().find(text) != std::string::npos; }
  size_t count(const std::string& text) const { return countOf(output(), text); }
  // Waits until the output holds the text n times, the game ends or the time is up.
  bool waitFor(const std::string& text, size_t n = 1, Clock::duration limit = WAIT_LIMIT);
  // The output after the mark: what the game said since then.
  size_t mark() const { return output().size(); }
  bool waitForAfter(size_t mark, const std::string& text, Clock::duration limit = WAIT_LIMIT);
  // Presses the key until the game says the text after the mark, waiting `each` for the answer to each press: a
  // key pressed while a page still slides in is not taken, and a busy machine slides it for longer.
  bool pressUntil(KeySym key, size_t mark, const std::string& text, Clock::duration each = PRESS_ANSWER,
                  Clock::duration limit = WAIT_LIMIT);
  // The same for a click of a mouse button: the game samples the buttons once a frame, so a slow frame can miss one.
  bool clickUntil(int button, size_t mark, const std::string& text, Clock::duration each = PRESS_ANSWER,
                  Clock::duration limit = WAIT_LIMIT);
  // The same for any act of the player's.
  bool repeatUntil(const std::function<void()>& act, size_t mark, const std::string& text,
                   Clock::duration each = PRESS_ANSWER, Clock::duration limit = WAIT_LIMIT);

  const fs::path& home() const { return m_home; }
  fs::path writableRoot() const { return m_home / "data" / "Pammaro"; }
  fs::path configFolder() const { return m_home / "config" / "Pammaro"; }
  // The game's window once it is mapped, 0 before.
  Window window() const;
  bool waitForWindow(Clock::duration limit = WAIT_LIMIT) const;
  void press(KeySym key, Clock::duration hold = KEY_HOLD) const { m_display.press(window(), key, hold); }
  // Holds a key down (or lets it go) in the game's window until told otherwise.
  void hold(KeySym key, bool down) const {
    m_display.focus(window());
    m_display.hold(key, down);
  }
  void type(const std::string& text, Clock::duration hold = TYPING_HOLD) const { m_display.type(window(), text, hold); }
  void pointTo(int x, int y) const { m_display.pointTo(window(), x, y); }
  void click(int button) const { m_display.click(window(), button); }
  void holdButton(int button, bool down) const {
    m_display.focus(window());
    m_display.holdButton(button, down);
  }
  Picture capture() const { return m_display.capture(window()); }
  // Waits until the window shows a picture other than the one it shows now: the game draws its frames.
  bool waitForNewFrame(Clock::duration limit = WAIT_LIMIT) const;

 private:

  const PrivateDisplay& m_display;
  fs::path m_home;
  std::vector<std::string> m_variables;
  std::vector<std::string> m_launcher;
  pid_t m_pid = -1;
  int m_exitCode = -1;
};

// A case that drives one game on an X server of its own.
class PlayTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.usable()) << "no X server with the XTest extension"; }

  PrivateDisplay display;
  Game game{display};
};

// A size of the game's window, with the options that give it.
struct WindowSize {
  int width, height;
  // "-w=" and "-h=" for the size, then `more`.
  std::vector<std::string> options(std::initializer_list<std::string> more = {}) const {
    std::vector<std::string> all = {"-w=" + std::to_string(width), "-h=" + std::to_string(height)};
    all.insert(all.end(), more);
    return all;
  }
};
// The sizes every page and HUD item is checked at: the smallest, the README's and the test display's.
constexpr WindowSize WINDOW_SIZES[] = {{640, 480}, {800, 600}, {1280, 1024}};
// A case run at each of the window sizes.
class SizedPlayTest : public PlayTest, public testing::WithParamInterface<WindowSize> {};

// Starts the game with the options, then waits for its window and for the line the level says once it is ready.
testing::AssertionResult startReady(Game& game, const std::vector<std::string>& options, const std::string& ready);
// The two players' duel on one machine, its scene print with the transforms: started, its window given the focus
// (the window with the focus runs its frames) and the second player's hero in.
testing::AssertionResult startDuel(Game& game);
// Keys held down until the object goes.
class HeldKeys {
 public:
  HeldKeys(const PrivateDisplay& display, Window window, std::initializer_list<KeySym> keys)
      : m_display(display), m_keys(keys) {
    m_display.focus(window);
    for (KeySym k : m_keys) m_display.hold(k, true);
  }
  ~HeldKeys() {
    for (KeySym k : m_keys) m_display.hold(k, false);
  }

 private:
  const PrivateDisplay& m_display;
  std::vector<KeySym> m_keys;
};

}  // namespace play
