// Five minutes of a LAN duel on 127.0.0.1 under scripted input on both machines (walks, jumps, throws, the camera
// stick, chat lines) end with both programs running and no fatal error on either side.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <random>

#include "LanSession.h"

using namespace play;

namespace {
constexpr auto SESSION = std::chrono::minutes(5);
constexpr auto CHAT_EVERY = std::chrono::seconds(60);
constexpr unsigned SCRIPT_SEED = 45;
// The game polls its keyboard once a frame, so a tap shorter than a loaded frame is lost: chat keys are held longer,
// and a line the server did not take is typed again after a Return that closes a line left open.
constexpr auto CHAT_HOLD = std::chrono::milliseconds(150);
constexpr auto CHAT_ANSWER = std::chrono::seconds(10);
constexpr int CHAT_ATTEMPTS = 3;
// The players' keys: the walk, jump, action, left hand, strafe and the camera stick.
constexpr KeySym PLAY_KEYS[] = {XK_Up,      XK_Down,    XK_Left, XK_Right, XK_Shift_R, XK_space,
                                XK_Shift_L, XK_Alt_L,   XK_KP_8, XK_KP_4,  XK_KP_6};

bool say(Game& from, Game& server, const std::string& text) {
  for (int attempt = 0; attempt < CHAT_ATTEMPTS && from.running(); ++attempt) {
    if (attempt) from.press(XK_Return, CHAT_HOLD);
    const size_t mark = server.mark();
    from.type("t" + text + "\r", CHAT_HOLD);
    if (server.waitForAfter(mark, "'" + text + "'", CHAT_ANSWER)) return true;
  }
  return false;
}
}  // namespace

TEST(LanSession, FiveMinutesOfScriptedPlayEndWithoutAFatalError) {
  LanSession session;
  ASSERT_TRUE(session.startPlaying());
  Game& server = *session.server;
  Game& client = *session.client;

  std::mt19937 script(SCRIPT_SEED);
  std::uniform_int_distribution<size_t> key(0, std::size(PLAY_KEYS) - 1);
  std::uniform_int_distribution<int> holdMs(100, 1200);
  const auto start = Clock::now();
  auto lastChat = start;
  int lines = 0;
  while (Clock::now() - start < SESSION && server.running() && client.running()) {
    if (Clock::now() - lastChat > CHAT_EVERY) {
      EXPECT_TRUE(say(lines % 2 ? server : client, server, "line" + std::to_string(lines))) << "chat line " << lines;
      ++lines;
      lastChat = Clock::now();
    }
    client.press(PLAY_KEYS[key(script)], std::chrono::milliseconds(holdMs(script)));
    server.press(PLAY_KEYS[key(script)], std::chrono::milliseconds(holdMs(script)));
  }
  session.expectBothPlayOn();
  EXPECT_GE(lines, 4);
  for (int i = 0; i < lines; ++i)
    EXPECT_TRUE((i % 2 ? client : server).says("/cmd:" + std::string(i % 2 ? "0" : "1") + ":line" + std::to_string(i)))
        << "chat line " << i << " reached the other side";
}

TEST(LanSession, TheServersNickAndModelFromItsKeyIniReachTheClient) {
  LanSession session;
  session.serverKeyIni = "[mp]\nnick = \"Zorba\"\nmodel = 1\n";
  ASSERT_TRUE(session.start());
  EXPECT_TRUE(session.client->waitFor("player#0: Zorba, mdl=1,")) << session.client->output();
}
