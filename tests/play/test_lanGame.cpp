// A LAN duel on 127.0.0.1 through two running programs: the client's keys walk the client's hero on both machines,
// each player's view finds the other's hero, a chat line typed on one side is drawn on the other, a dedicated
// server reads no keys of its own, a hero's state code runs on the host and on its own player's machine only,
// and the host's new match restarts the level in ready-steady-go on both.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "LanSession.h"

using namespace play;

namespace {
constexpr auto WALK = std::chrono::milliseconds(1500);
constexpr auto TURN = std::chrono::milliseconds(1500);
constexpr double MOVED = 50;
constexpr double STILL = 1;
// A hero is in view when its middle lies within this of the camera's axis, nearer than VIEW_RANGE.
constexpr double HERO_MIDDLE = 60;
constexpr double VIEW_HALF_ANGLE = 25;
constexpr double VIEW_RANGE = 3000;
constexpr auto UNSTICK = std::chrono::milliseconds(1500);
constexpr int STEERING_ROUNDS = 40;
// South of this the demo hero's script blends to the path camera on the rail.
constexpr double RAIL_LINE = -850;
// A hero that walked less than this in a step is held by something.
constexpr double STUCK = 30;

// One step of a player towards the other hero: the arrow that walks its hero most nearly at it, seen from its
// camera; a hero that did not move since the last step walks sideways round what holds it.
void steerTowards(Game& game, const Placement& view, const Placement& own, const Placement& target, bool stuck) {
  double look[3];
  lookOf(view, look);
  const double lookLength = std::hypot(look[0], look[1]);
  if (lookLength <= 0) return;
  const double forward[2] = {look[0] / lookLength, look[1] / lookLength};
  const double right[2] = {forward[1], -forward[0]};
  const double d[2] = {target.pos[0] - own.pos[0], target.pos[1] - own.pos[1]};
  const double f = d[0] * forward[0] + d[1] * forward[1], side = d[0] * right[0] + d[1] * right[1];
  KeySym key = std::fabs(f) >= std::fabs(side) ? (f > 0 ? XK_Up : XK_Down) : (side > 0 ? XK_Right : XK_Left);
  if (stuck) key = key == XK_Up || key == XK_Down ? XK_Left : XK_Up;
  game.press(key, stuck ? UNSTICK : TURN);
}

// Presses the client's up arrow stride by stride until the server sees the client's hero more than MOVED from where
// it stood: a busy machine's slow frames walk it less in each stride.
bool walkUntilTheServerSees(Game& client, Game& server, const Placement& from) {
  constexpr auto LIMIT = std::chrono::seconds(60);
  return waitUntil([&] {
    client.press(XK_Up, WALK);
    auto now = dumpPlacements(server);
    return now.count(CLIENT_HERO) && distance(from, now[CLIENT_HERO]) > MOVED;
  }, LIMIT);
}

// The yellow text on black boxes of the received chat lines, in the band where the oldest line is drawn.
size_t chatLinePixels(const Picture& p) {
  const int baseline = p.height - (p.height * 3 / 4 - 40) - 1;
  size_t black = 0, yellow = 0;
  for (int y = std::max(0, baseline - 14); y < std::min(p.height, baseline + 6); ++y)
    for (int x = 0; x < std::min(p.width, 160); ++x) {
      const uint8_t* c = p.at(x, y);
      black += c[0] < 16 && c[1] < 16 && c[2] < 16;
      yellow += c[0] > 200 && c[1] > 200 && c[2] < 80;
    }
  return yellow > 10 && black > 200 ? black + yellow : 0;
}

// The menus' yellow rows.
size_t yellowPixels(const Picture& p) {
  return p.count([](const uint8_t* c) { return c[0] > 200 && c[1] > 180 && c[2] < 80; });
}
constexpr size_t MENU_SHOWN = 1000;
}  // namespace

TEST(LanGame, TheClientsHeroWalksOnBothMachinesAndEachViewFindsTheOtherHero) {
  LanSession session;
  ASSERT_TRUE(session.startPlaying());
  Game& server = *session.server;
  Game& client = *session.client;

  auto before = settledPlacements(server);
  ASSERT_TRUE(walkUntilTheServerSees(client, server, before[CLIENT_HERO])) << "the server sees the client's hero walk";
  auto clientView = dumpPlacements(client);
  auto serverView = dumpPlacements(server);
  EXPECT_LT(distance(before[SERVER_HERO], serverView[SERVER_HERO]), STILL) << "the client's keys walk only its hero";
  EXPECT_LT(distance(clientView[CLIENT_HERO], serverView[CLIENT_HERO]), MOVED) << "both machines put it in one place";

  bool serverSaw = false, clientSaw = false;
  Placement lastServerHero = serverView[SERVER_HERO], lastClientHero = clientView[CLIENT_HERO];
  for (int round = 0; round < STEERING_ROUNDS && !(serverSaw && clientSaw); ++round) {
    serverView = dumpPlacements(server);
    clientView = dumpPlacements(client);
    serverSaw = serverSaw ||
                sees(serverView[SERVER_VIEW], serverView[CLIENT_HERO], HERO_MIDDLE, VIEW_HALF_ANGLE, VIEW_RANGE);
    clientSaw = clientSaw ||
                sees(clientView[CLIENT_VIEW], clientView[SERVER_HERO], HERO_MIDDLE, VIEW_HALF_ANGLE, VIEW_RANGE);
    if (!serverSaw)
      steerTowards(server, serverView[SERVER_VIEW], serverView[SERVER_HERO], serverView[CLIENT_HERO],
                   round > 0 && distance(lastServerHero, serverView[SERVER_HERO]) < STUCK);
    if (!clientSaw)
      steerTowards(client, clientView[CLIENT_VIEW], clientView[CLIENT_HERO], clientView[SERVER_HERO],
                   round > 0 && distance(lastClientHero, clientView[CLIENT_HERO]) < STUCK);
    lastServerHero = serverView[SERVER_HERO];
    lastClientHero = clientView[CLIENT_HERO];
  }
  EXPECT_TRUE(serverSaw) << "the server's view shows the client's hero";
  EXPECT_TRUE(clientSaw) << "the client's view shows the server's hero";
  session.expectBothPlayOn();
}

TEST(LanGame, APathCameraOfTheServersHeroLeavesTheClientsViewAlone) {
  LanSession session;
  ASSERT_TRUE(session.startPlaying());
  Game& server = *session.server;
  Game& client = *session.client;
  // South of the rail's line the server's hero blends its camera to the path camera; the client, which runs that
  // hero's script too, has no camera of that hero to move.
  server.hold(XK_Up, true);
  const bool onRail = waitUntil([&] { return dumpPlacements(server)[SERVER_HERO].pos[1] < RAIL_LINE; },
                                std::chrono::seconds(30));
  server.hold(XK_Up, false);
  ASSERT_TRUE(onRail) << "the server's hero walks south of the rail's line";
  ASSERT_TRUE(waitUntil([&] { return dumpPlacements(client)[SERVER_HERO].pos[1] < RAIL_LINE; },
                        std::chrono::seconds(10)))
      << "the client sees it there";
  // Both play on past the blend: each draws new frames and answers a scene print.
  for (Game* game : {&server, &client}) {
    EXPECT_TRUE(game->waitForNewFrame()) << game->output();
    EXPECT_TRUE(dumpPlacements(*game).count(SERVER_HERO)) << game->output();
  }
  session.expectBothPlayOn();
}

TEST(LanGame, AChatLineTypedOnOneSideIsDrawnOnTheOther) {
  LanSession session;
  ASSERT_TRUE(session.startPlaying());
  Game& server = *session.server;
  Game& client = *session.client;
  ASSERT_EQ(chatLinePixels(server.capture()), 0u) << "no chat line before one is typed";

  const size_t mark = server.mark();
  client.type("thello\r");
  ASSERT_TRUE(server.waitForAfter(mark, "/cmd:1:hello")) << server.output();
  EXPECT_TRUE(waitUntil([&] { return chatLinePixels(server.capture()) > 0; }, std::chrono::seconds(3)))
      << "the server draws the client's line";
  EXPECT_TRUE(waitUntil([&] { return chatLinePixels(client.capture()) > 0; }, std::chrono::seconds(3)))
      << "the client draws its own line as the server relays it";
  // Each line goes after 4 seconds.
  EXPECT_TRUE(waitUntil([&] { return chatLinePixels(server.capture()) == 0; }, std::chrono::seconds(8)));
}

TEST(LanGame, ADedicatedServerReadsNoKeysOfItsOwn) {
  LanSession session;
  ASSERT_TRUE(session.start({"-dedicated"}));
  ASSERT_TRUE(session.chooseAvatars(false));
  Game& server = *session.server;
  Game& client = *session.client;

  auto before = settledPlacements(server);
  server.press(XK_Up, WALK);
  server.press(XK_Left, WALK);
  auto after = dumpPlacements(server);
  EXPECT_LT(distance(before[SERVER_HERO], after[SERVER_HERO]), STILL) << "the server's own keys move no hero";
  EXPECT_LT(distance(before[CLIENT_HERO], after[CLIENT_HERO]), STILL);

  EXPECT_TRUE(walkUntilTheServerSees(client, server, after[CLIENT_HERO]))
      << "the joined client's hero walks on the dedicated server";
  session.expectBothPlayOn();
}

TEST(LanGame, EachHerosStateCodeRunsOnTheHostAndOnTheMachineOfItsOwnPlayerOnly) {
  LanSession session;
  ASSERT_TRUE(session.startPlaying());
  Game& server = *session.server;
  Game& client = *session.client;
  const std::string serverHero = std::string(SERVER_HERO) + ": walking\n";
  const std::string clientHero = std::string(CLIENT_HERO) + ": walking\n";
  ASSERT_TRUE(server.waitFor(serverHero) && server.waitFor(clientHero))
      << "the host runs both heroes' state code\n" << server.output();
  ASSERT_TRUE(client.waitFor(clientHero)) << client.output();

  auto before = settledPlacements(server);
  ASSERT_TRUE(walkUntilTheServerSees(client, server, before[CLIENT_HERO])) << "the client's hero walks on the host";
  EXPECT_FALSE(client.says(serverHero)) << "the host's hero is a copy on the client\n" << client.output();
}

TEST(LanGame, TheHostsNewMatchRestartsTheLevelInReadySteadyGoOnBothMachines) {
  LanSession session;
  ASSERT_TRUE(session.startPlaying());
  Game& server = *session.server;
  Game& client = *session.client;
  const size_t serverMark = server.mark(), clientMark = client.mark();
  // The host's menu opens on the multiplayer page, its first row "mp_new_match".
  const size_t playing = yellowPixels(server.capture());
  server.press(XK_Escape);
  ASSERT_TRUE(waitUntil([&] { return yellowPixels(server.capture()) > playing + MENU_SHOWN; }, std::chrono::seconds(10)))
      << "the host's menu opens";
  server.press(XK_Return);
  ASSERT_TRUE(server.waitForAfter(serverMark, "[server]/cl=0: '/startMatch'")) << server.output().substr(serverMark);
  EXPECT_TRUE(client.waitForAfter(clientMark, "[client]/cl=-1: '/startMatch'")) << client.output().substr(clientMark);
  EXPECT_TRUE(server.waitForAfter(serverMark, "setReadySteadyGoMode")) << server.output().substr(serverMark);
  EXPECT_TRUE(client.waitForAfter(clientMark, "setReadySteadyGoMode")) << client.output().substr(clientMark);
  session.expectBothPlayOn();
}
