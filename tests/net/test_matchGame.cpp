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
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "GameProcess.h"

namespace {
namespace fs = std::filesystem;
using namespace gameprocess;
// Long enough for a few frames of the game to see the key held.
constexpr auto HOLD = std::chrono::milliseconds(400);
// Typed characters come as the window's key events: they need no frames of their own.
constexpr auto TYPING_HOLD = std::chrono::milliseconds(60);
// A game that has just got the focus takes its input devices anew: keys before that are lost.
constexpr auto FOCUS_SETTLE = std::chrono::seconds(1);
constexpr const char* LEVEL = "mp_garden";
constexpr const char* SERVER_TITLE = "quib2mp - server";
constexpr const char* CLIENT_TITLE = "quib2mp - client";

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
    const Window w = findWindowTitled(m_display, DefaultRootWindow(m_display), title);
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
  Display* m_display;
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
