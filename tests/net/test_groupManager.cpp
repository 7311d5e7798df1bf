// The enemy group manager: semaphores per group, the attack count and limit, the nearest attackers that may keep
// attacking, and the players' places on the navigation meshes with the enemies bound to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/navi/groupManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/Observer.h"
#include "engine/script/runtime/Actor.h"
#include "navi/NaviTestLevel.h"
#include "net/splitscreen/theMPGame.h"

namespace {
// Keeps the name of each message it receives, in order, so a test can compare exactly what an
// enemy was told; the arguments are not kept.
class RecordingActor : public Actor {
 public:
  RecordingActor(const char* name, const ePoint3& at) : Actor(name, nullptr) { placeAt(this, at); }
  int receiveMsg(eMsg* msg) override {
    received.push_back(msg->name().c_str());
    return 1;
  }
  std::vector<std::string> received;
};

// A controller begun on its own enemy, bound to a group.
struct Enemy {
  // The group is written after begin, so the test's value replaces whatever begin left there.
  Enemy(const char* name, const ePoint3& at, int32_t group) : actor(new RecordingActor(name, at)), ctrl(new eGroupCtrl) {
    ctrl->begin(actor.get(), nullptr);
    ctrl->group = group;
  }
  // Ends the controller while both references are still held; the members then go in reverse
  // order, the controller's reference before the actor's.
  ~Enemy() { ctrl->end(); }
  // The message lives on the stack, so it takes a reference of its own before the controller
  // handles it.
  void send(const char* message, const char* semaphore) {
    eRefMsg msg(message, new eString2(semaphore));
    msg.ref();
    ctrl->receiveMsg(&msg);
  }
  bool check(const char* semaphore) {
    eRefPtr<eString2> name(new eString2(semaphore));
    return ctrl->status("checkSemaphore", name.get());
  }
  eRefPtr<RecordingActor> actor;
  eRefPtr<eGroupCtrl> ctrl;
};

class GroupManagerTest : public testing::Test {
 protected:
  // The manager and the game are globals shared by the tests. A restart keeps semaphore names, so
  // it is end() that drops those of an earlier test; the exact name counts below rely on it.
  // Removing the players makes the next one added player 0.
  void SetUp() override {
    theGroupManager().end();
    theGroupManager().restart();
    theMPGame().removeAllPlayers();
  }
  // A test's local enemies are destroyed before this runs, so their controllers end while the
  // manager is still up.
  void TearDown() override {
    theGroupManager().end();
    theMPGame().removeAllPlayers();
  }
  eGroupManager& gm = theGroupManager();
};
}  // namespace

TEST_F(GroupManagerTest, TheAttackSemaphoreCountsAttackersUpToTheGroupsLimit) {
  Enemy e("$e1", {0, 0, 0}, 1);
  // "atak" is counted instead of switched: each T adds an attacker, each F takes one away, and the
  // check turns true once the count reaches the limit. Here the count runs 0, 1, 2, 1, 0, 0.
  e.send("defineSemaphore", "atak");
  EXPECT_FALSE(e.check("atak"));
  ASSERT_EQ(gm.attackLimits[1], 2);
  e.send("setSemaphoreT", "atak");
  EXPECT_FALSE(e.check("atak"));
  e.send("setSemaphoreT", "atak");
  EXPECT_TRUE(e.check("atak")) << "two attackers reach the limit of 2";
  e.send("setSemaphoreF", "atak");
  EXPECT_FALSE(e.check("atak"));
  e.send("setSemaphoreF", "atak");
  e.send("setSemaphoreF", "atak");
  EXPECT_EQ(gm.attackers[1], 0) << "the count stops at 0";

  // A plain semaphore takes the state; defining it again clears only group 0.
  Enemy zero("$e0", {0, 0, 0}, 0);
  // No defineSemaphore came first: setting a semaphore from within a group is enough to register
  // its name.
  e.send("setSemaphoreT", "door");
  zero.send("setSemaphoreT", "door");
  EXPECT_TRUE(e.check("door"));
  zero.send("defineSemaphore", "door");
  EXPECT_FALSE(zero.check("door"));
  EXPECT_TRUE(e.check("door"));

  gm.restart();
  EXPECT_FALSE(e.check("door")) << "a restart keeps the names and clears the states";
  // The names are "atak" and "door"; groups 0 and 1 share the one entry for "door" and differ only
  // in its state.
  EXPECT_EQ(gm.semaphores.count(), 2);
}

TEST_F(GroupManagerTest, UndefinedSemaphoresAreFatalWithAGroupAndTrueWithout) {
  Enemy e("$e1", {0, 0, 0}, 2);
  EXPECT_EQ(fatalMessageOf([&] { e.check("nope"); }),
            "Try to get semaphore nope state, but semaphore is not defined! (idx=2)");
  // Without a group the check answers true before the missing name can matter, and a set only
  // warns: it registers no name, unlike a set within a group.
  e.ctrl->group = eGroupManager::NO_GROUP;
  EXPECT_TRUE(e.check("nope"));
  testing::internal::CaptureStdout();
  e.send("setSemaphoreT", "nope");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: no leader for setSemaphore( sn='nope', state=1 )\n");
  EXPECT_EQ(gm.semaphores.count(), 0);
}

TEST_F(GroupManagerTest, OnlyTheNearestAttackersWithinTheLimitKeepAttacking) {
  eRefPtr<Actor> player(new Actor("$hero", nullptr));
  theMPGame().addPlayer(player.get(), new eObserver(ePoint3{0, 0, 0}, 0, 0));
  Enemy near("$near", {100, 0, 0}, 0), middle("$middle", {200, 0, 0}, 0), far("$far", {300, 0, 0}, 0);
  // There is no navigation mesh here, so the members are entered by hand. The player stays at the
  // origin, which puts the enemies 100, 200 and 300 away; with a limit of 2 only the last is told
  // to stop.
  for (Enemy* e : {&near, &middle, &far}) {
    e->ctrl->attacking = 1;
    gm.players[0].members.append(e->ctrl.get());
  }
  gm.setMaxAttackers(0, 2);
  gm.limitAttackers(0);
  EXPECT_TRUE(near.actor->received.empty());
  EXPECT_TRUE(middle.actor->received.empty());
  EXPECT_EQ(far.actor->received, std::vector<std::string>{eGroupCtrl::ATTACK_LIMIT_EVENT});
  gm.setMaxAttackers(0, -5);
  EXPECT_EQ(gm.attackLimits[0], 1) << "a negative limit gives 1";

  far.ctrl->die();
  EXPECT_EQ(far.ctrl->group, eGroupManager::NO_GROUP);
  EXPECT_EQ(gm.players[0].members.count(), 2);
}

TEST_F(GroupManagerTest, EnemiesJoinThePlayerOnTheirMeshAndLoseItWhenThePlayerLeaves) {
  NaviTestLevel level;
  level.addGrid("naviMesh_here", 1, 1000);
  level.addGrid("naviMesh_there", 1, 1000, {}, 0, 5000);
  level.generate();
  // The meshes are indexed below, so the test stops here if either is missing.
  ASSERT_EQ(theNaviWorld().getNumMeshes(), 2);
  eRefPtr<Actor> player(new Actor("$hero", nullptr));
  placeAt(player.get(), {500, 500, 0});
  player->setFlags(eNode::ENABLED);
  theMPGame().addPlayer(player.get(), new eObserver(ePoint3{0, 0, 0}, 0, 0));
  // Starts without a group, so the 0 expected below can only come from the update, which gives the
  // enemy its player's index.
  Enemy e("$enemy", {300, 300, 0}, eGroupManager::NO_GROUP);

  gm.updatePlayersNaviPosition();
  EXPECT_EQ(gm.players[0].key, theNaviWorld().meshes[0]);
  EXPECT_EQ(e.ctrl->group, 0);
  EXPECT_EQ(gm.players[0].members.count(), 1);

  // Only the height changes, so it alone moves the player to the other mesh, while the enemy stays
  // on the first.
  placeAt(player.get(), {500, 500, 5000});
  gm.updatePlayersNaviPosition();
  EXPECT_EQ(gm.players[0].key, theNaviWorld().meshes[1]);
  EXPECT_EQ(gm.players[0].members.count(), 0) << "a player on another mesh loses its enemies";
  EXPECT_EQ(e.ctrl->group, eGroupManager::NO_GROUP);

  // A player that is not enabled counts as being on no mesh, even though it has not moved.
  player->clearFlags(eNode::ENABLED);
  gm.updatePlayersNaviPosition();
  EXPECT_EQ(gm.players[0].key, nullptr);
  EXPECT_EQ(gm.players[0].tri, -1);
}

TEST_F(GroupManagerTest, AZonesTurnedBoxHoldsThePointsInsideItAndAnEnemysZoneIsItsCreator) {
  eRefPtr<Actor> zone(new Actor("zone", nullptr));
  eSRP srp = zone->local();
  srp.pos = ePoint3{1000, 0, 0};
  srp.rot.setAxisAngleVec(ePoint3{0, 0, 1}, float(M_PI) / 2);  // its width runs along the world's y
  zone->setSRP(srp);
  zone->computeWorldSRP();
  zone->setExtent(ePoint3{400, 100, 200});
  // The half sizes are 200, 50 and 100. The second and third points lie 190 from the centre along
  // y and x, so a test that ignored the turn would get both wrong.
  struct Case {
    ePoint3 point;
    bool held;
  } cases[] = {
      {{1000, 0, 0}, true},     // the centre
      {{1000, 190, 90}, true},  // within half the width (turned onto y) and half the height
      {{1190, 0, 0}, false},    // past half the depth, which the turn laid along x
      {{1000, 0, 110}, false},  // above the box
  };
  for (const Case& c : cases)
    EXPECT_EQ(eGroupManager::zoneHolds(zone.get(), c.point), c.held) << c.point.x << " " << c.point.y << " " << c.point.z;
  // A width of 0 or a negative depth is enough to make the zone unbounded.
  for (const ePoint3& flat : {ePoint3{0, 100, 200}, ePoint3{400, -1, 200}}) {
    zone->setExtent(flat);
    EXPECT_TRUE(eGroupManager::zoneHolds(zone.get(), ePoint3{50000, 0, 0})) << "no box: every point";
  }
  EXPECT_TRUE(eGroupManager::zoneHolds(nullptr, ePoint3{0, 0, 0}));

  // An enemy without an owner has a null zone, which by the check above holds every point.
  Enemy enemy("thrown", {0, 0, 0}, 0);
  EXPECT_EQ(eGroupManager::zoneOf(enemy.ctrl.get()), nullptr);
  enemy.actor->setOwner(zone.get());
  EXPECT_EQ(eGroupManager::zoneOf(enemy.ctrl.get()), zone.get());
}
