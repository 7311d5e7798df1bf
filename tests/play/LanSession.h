// A LAN duel on 127.0.0.1 as two players start it: a server and a client process, each on an X server of its own,
// both in mp_garden with the placements dump on; each player chooses an avatar (the server's player avatar 0, the
// client's player avatar 1).
#pragma once

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PlayGame.h"
#include "SceneDump.h"

namespace play {
constexpr const char* DUEL_LEVEL = "mp_garden";
constexpr const char* SERVER_HERO = "$hero";
constexpr const char* CLIENT_HERO = "$hero-2";
constexpr const char* SERVER_VIEW = "$observer";
constexpr const char* CLIENT_VIEW = "$observer-2";
constexpr int AVATAR_ATTEMPTS = 15;
constexpr auto AVATAR_ANSWER = std::chrono::seconds(3);

struct LanSession {
  PrivateDisplay serverDisplay, clientDisplay;
  std::unique_ptr<Game> server, client;
  // When not empty, the server's key.ini before it starts.
  std::string serverKeyIni;

  // Starts both games and waits until they play; false (with the test's failure) when one does not.
  bool start(const std::vector<std::string>& serverOptions = {}, const std::vector<std::string>& clientOptions = {}) {
    if (!serverDisplay.usable() || !clientDisplay.usable()) {
      ADD_FAILURE() << "no X server with the XTest extension";
      return false;
    }
    const int base = freePortBase();
    if (!base) {
      ADD_FAILURE() << "no free ports on 127.0.0.1";
      return false;
    }
    const std::string ports = "PAMMARO_NET_PORT_BASE=" + std::to_string(base);
    server = std::make_unique<Game>(serverDisplay, "server", std::vector<std::string>{ports});
    client = std::make_unique<Game>(clientDisplay, "client", std::vector<std::string>{ports});
    std::vector<std::string> s = {"-edx", "-netlog"}, c = {"-edx", "-netlog"};
    s.insert(s.end(), serverOptions.begin(), serverOptions.end());
    c.insert(c.end(), clientOptions.begin(), clientOptions.end());
    s.insert(s.end(), {"-net", DUEL_LEVEL});
    c.insert(c.end(), {"-net=127.0.0.1", DUEL_LEVEL});
    if (!serverKeyIni.empty()) {
      fs::create_directories(server->writableRoot());
      std::ofstream(server->writableRoot() / "key.ini") << serverKeyIni;
    }
    if (!server->start(s) || !server->waitForWindow()) return fail(*server, "the server did not open its window");
    server->press(XK_Control_L, TYPING_HOLD);
    if (!server->waitFor("Starter: ready")) return fail(*server, "the server did not start its level");
    if (!client->start(c) || !client->waitForWindow()) return fail(*client, "the client did not open its window");
    client->press(XK_Control_L, TYPING_HOLD);
    if (!client->waitFor("Starter: ready")) return fail(*client, "the client did not start the level");
    return true;
  }

  // Each player asks for an avatar on the chat line (the avatar buttons are also the jump and the punch, which would
  // move the heroes); a request before the selection opens goes unanswered, so each asks again until answered.
  bool chooseAvatars(bool serverPlays = true) {
    if (!choose(*client, 1)) return fail(*client, "the client got no avatar");
    if (serverPlays && !choose(*server, 0)) return fail(*server, "the server's player got no avatar");
    return true;
  }

  // Starts both games with their default options and gives each player its avatar.
  bool startPlaying() { return start() && chooseAvatars(); }

  // Neither game has printed an error, and both still run.
  void expectBothPlayOn() {
    for (Game* game : {server.get(), client.get()}) {
      EXPECT_FALSE(game->says("Error[")) << game->output();
      EXPECT_TRUE(game->running()) << game->output();
    }
  }

  static bool choose(Game& game, int avatar) {
    for (int attempt = 0; attempt < AVATAR_ATTEMPTS && game.running(); ++attempt) {
      game.type("t/setAvatar " + std::to_string(avatar) + "\r");
      if (game.waitFor("join the game", 1, AVATAR_ANSWER)) return true;
    }
    return false;
  }

  static bool fail(Game& game, const std::string& what) {
    ADD_FAILURE() << what << "\n" << game.output();
    return false;
  }
};
}  // namespace play
