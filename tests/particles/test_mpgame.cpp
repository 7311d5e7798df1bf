/*
 * Checks the split-screen game object: which player a name refers to, how players and actors are
 * counted, how views are laid out and what the multiplayer statuses answer. A fixture owns one
 * game per test and adds players that have an observer but no actor. The layout also shows in the
 * global splitScreenAspectScale, so state can reach beyond the game object.
 */
#include <gtest/gtest.h>

#include "core/FatalMessage.h"
#include "engine/scene/Observer.h"
#include "engine/script/runtime/Actor.h"
#include "net/splitscreen/theMPGame.h"

namespace {
class MPGameTest : public testing::Test {
 protected:
  // Runs after a failed assertion too, so players and the view choice do not outlast the test.
  void TearDown() override {
    game.removeAllPlayers();
    game.setAllPlayerViews();
  }
  void addPlayers(int n) {
    for (int i = 0; i < n; ++i) game.addPlayer(nullptr, new eObserver(ePoint3{0, 0, 0}, 0, 0));
  }
  eMPGame game;
};
}  // namespace

// The bare name is player 0 and a suffix N is index N - 1, after a dash or an underscore. N must
// be from 2 up to the player count, with nothing after it; anything else gives -1.
TEST_F(MPGameTest, ThePlayerANameCarries) {
  struct Case {
    const char* name;
    int players, index;
  } cases[] = {{"$hero", 1, 0},   {"$hero-2", 2, 1}, {"$hero-2", 1, -1}, {"$h3ro-2", 2, -1}, {"$hero_4", 4, 3},
               {"$hero_5", 4, -1}, {"$hero-1", 4, -1}, {"$hero-", 2, -1},  {"hero", 1, -1},    {"$hero-2x", 2, -1},
               {"$her", 1, -1}};
  for (const Case& c : cases) {
    game.removeAllPlayers();
    addPlayers(c.players);
    EXPECT_EQ(game.getPlayerIndexFromName(c.name), c.index) << c.name << " with " << c.players;
  }
}

TEST_F(MPGameTest, PlayersAndTheirViewGrid) {
  eRefPtr<Actor> hero = new Actor;
  game.addPlayer(nullptr, new eObserver(ePoint3{0, 0, 0}, 0, 0));
  game.addPlayer(hero.get(), new eObserver(ePoint3{0, 0, 0}, 0, 0));
  EXPECT_EQ(game.localPlayerCount(), 2);
  EXPECT_EQ(game.actorCount(), 1) << "a player without an actor takes an entry only";
  // The hero sits in entry 1, but with one actor only entry 0 is searched.
  EXPECT_EQ(game.findPlayerByActor(hero.get()), -1) << "only the first actor-count entries are searched";
  // Two players share the screen as two views, each twice as wide for its height as the full
  // screen. Three already use the 2 by 2 grid, where the proportions are the screen's again.
  EXPECT_FLOAT_EQ(game.getViewAspectScale(), 2);
  EXPECT_FLOAT_EQ(splitScreenAspectScale, 2);
  addPlayers(1);
  EXPECT_EQ(game.getNumViewRows(), 2);
  EXPECT_EQ(game.getNumViewColumns(), 2);
  EXPECT_FLOAT_EQ(game.getViewAspectScale(), 1);
  addPlayers(1);
  // Held by the test because the call that would add it ends in a fatal message.
  eRefPtr<eObserver> fifth(new eObserver(ePoint3{0, 0, 0}, 0, 0));
  EXPECT_EQ(fatalMessageOf([&] { game.addPlayer(nullptr, fifth.get()); }), "Too many players. (max 4)");
  game.setViewPlayer(1);
  EXPECT_FLOAT_EQ(game.getViewAspectScale(), 1);
}

TEST_F(MPGameTest, StatusesFollowTheViewPlayerAndIsSPAnswersLikeIsMP) {
  struct Case {
    int32_t viewPlayer;
    // With the view player at -1 or -2 the client and server statuses are false, even when the
    // server flag is set; at 0 that flag picks which of the two is true.
    bool server, client, serverStatus, mp;
  } cases[] = {{-1, false, false, false, false}, {0, false, true, false, true}, {0, true, false, true, true},
               {-2, true, false, false, false}};
  for (const Case& c : cases) {
    game.setViewPlayer(c.viewPlayer);
    game.setServer(c.server);
    EXPECT_EQ(game.status("isMPClient", nullptr), c.client) << c.viewPlayer;
    EXPECT_EQ(game.status("isMPServer", nullptr), c.serverStatus) << c.viewPlayer;
    EXPECT_EQ(game.status("isMP", nullptr), c.mp) << c.viewPlayer;
    EXPECT_EQ(game.status("isSP", nullptr), c.mp) << c.viewPlayer;
  }
  game.setServer(false);
  EXPECT_NE(fatalMessageOf([&] { game.status("isHot", nullptr); }).find("Undefined status isHot"), std::string::npos);
}
