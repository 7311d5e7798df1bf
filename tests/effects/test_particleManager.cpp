/*
 * Spawns particle effects through the manager's attachTo message and checks which pooled copy is
 * used and where it ends up. Begin builds a pool of copies from the stored emitter, and spawns
 * then take its slots in a ring. Two flags choose the placement: the copy becomes a child of the
 * target, sits under a holder in a group shared by the scene, or hangs in that group itself and
 * follows the target. The properties must therefore be set before begin.
 */
#include <gtest/gtest.h>

#include "FxTestUtil.h"
#include "effects/particleManager.h"
#include "effects/particles/ParticleEmiter.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"
#include "particles/ParticlesTestUtil.h"

namespace {
constexpr const char* SPARKS = "particle/fx/sparks.ar";

class ParticleManagerTest : public FxTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, since the emitter is then put into the storage for the
    // managers to load by name.
    FxTest::SetUp();
    auto* emitter = new ePointEmiter;
    emitter->setName("sparks");
    plainSet(emitter, 10, 8, 5);
    store(SPARKS, &loadParticleResource, emitter);
  }
  eParticleManager* manager(bool sceneRoot, bool follow, int size = 3) {
    auto* m = add<eParticleManager>();
    m->particleName = SPARKS;
    m->attachToSceneRoot = sceneRoot;
    m->managerUpdate = follow;
    m->maxNumParticles = size;
    m->begin(m_actor, nullptr);
    return m;
  }
  eTransform* target(const char* name, const ePoint3& p, const eQuat& q = eQuat::identity()) {
    auto* t = new eTransform(name, m_scene.get());
    t->setPosition(p);
    t->setRotation(q);
    return t;
  }
  // The result is 1 when the message was handled, which does not mean that a copy was spawned.
  static int send(eParticleManager* m, eGroup* to) {
    eRefPtr<eMsg> msg = refMessage("attachTo", to);
    return m->receiveMsg(msg.get());
  }
};
}  // namespace

TEST_F(ParticleManagerTest, SpawnsTakeTheSlotsInTurnAndTheFourthCutsOffTheFirst) {
  eParticleManager* m = manager(false, false);
  ASSERT_EQ(m->poolSize(), 3);
  EXPECT_EQ(m->poolMember(2)->name(), "sparks");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(m->poolMember(i)->hasFlags(eNode::NOT_COMMITTED)) << i;
  eTransform* targets[4] = {target("a", {0, 0, 0}), target("b", {1, 0, 0}), target("c", {2, 0, 0}),
                            target("d", {3, 0, 0})};
  for (eTransform* t : targets) EXPECT_EQ(send(m, t), 1);
  // Targets a, b and c take slots 0, 1 and 2; d wraps round to slot 0 and pulls that copy away
  // from a, so slot 1 is next.
  EXPECT_EQ(m->poolMember(0)->parent(), targets[3]);
  EXPECT_EQ(m->poolMember(1)->parent(), targets[1]);
  EXPECT_EQ(m->poolMember(2)->parent(), targets[2]);
  EXPECT_EQ(m->nextSlot(), 1);
  auto* first = static_cast<eParticleEmiter*>(m->poolMember(0));
  EXPECT_FALSE(first->isStopped());
  EXPECT_TRUE(first->hasFlags(eNode::ENABLED));
  // A second begin builds nothing more; a restart detaches every copy and keeps the slot.
  m->begin(m_actor, nullptr);
  EXPECT_EQ(m->poolSize(), 3);
  m->restart();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m->poolMember(i)->parent(), nullptr) << i;
  EXPECT_EQ(m->nextSlot(), 1);
}

TEST_F(ParticleManagerTest, FollowingWithoutTheSceneRootIsFatalAtTheFirstSpawn) {
  // Begin accepts this pair of flags, so the error first shows when a spawn is asked for.
  eParticleManager* m = manager(false, true);
  EXPECT_EQ(fatalMessageOf([&] { send(m, target("a", {0, 0, 0})); }),
            "_managerUpdate can be used only with attachToSceenRoot == true \n");
}

TEST_F(ParticleManagerTest, ManagersShareOneSceneGroupAndPlaceHoldersAtTheTargetOnce) {
  eParticleManager* a = manager(true, false);
  eParticleManager* b = manager(true, false, 2);
  eGroup* group = a->transformsGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group, b->transformsGroup());
  EXPECT_EQ(group->parent(), m_scene.get());
  EXPECT_EQ(group->name(), "ParticleManagerTransforms");
  // The pools of 3 and 2 give 3 + 2 = 5 holders in the one group.
  ASSERT_EQ(group->childCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(group->child(i)->name(), "$pmt") << i;

  eQuat quarter;
  quarter.setAxisAngle(0, 0, 1, float(M_PI) / 2);
  a->offset = {10, 0, 0};
  a->scale = 2;
  eTransform* t = target("t", {100, 0, 0}, quarter);
  send(a, t);
  eTransform* holder = a->holder(0);
  // The quarter turn about z swings the offset from the x axis onto the y axis, so the holder
  // lands 10 beside the target. The scale of 2 applies to the holder but does not stretch the
  // offset.
  const ePoint3 expected = ePoint3{100, 0, 0} + quarter.rotateVector({10, 0, 0});
  EXPECT_NEAR(holder->local().pos.x, expected.x, 1e-4f);
  EXPECT_NEAR(holder->local().pos.y, expected.y, 1e-4f);
  EXPECT_EQ(holder->local().rot, quarter);
  EXPECT_FLOAT_EQ(holder->local().scale, 2);
  EXPECT_EQ(a->poolMember(0)->parent(), holder);
  // The effect stays where it was spawned.
  t->setPosition({500, 0, 0});
  EXPECT_NEAR(holder->local().pos.x, expected.x, 1e-4f);

  a->ignoreRotation = true;
  // The second spawn takes the next holder and reads the target's new position, 400 further along
  // x than the first time.
  send(a, t);
  EXPECT_EQ(a->holder(1)->local().rot, eQuat::identity());
  // The offset still turns with the target.
  EXPECT_NEAR(a->holder(1)->local().pos.x, 500 + expected.x - 100, 1e-4f);
  EXPECT_NEAR(a->holder(1)->local().pos.y, expected.y, 1e-4f);
  a->restart();
  // Holders stay in the group over a restart, so the effect is switched off by disabling its
  // holder.
  EXPECT_FALSE(a->holder(0)->hasFlags(eNode::ENABLED));
}

TEST_F(ParticleManagerTest, FollowingCopiesHangInTheGroupAndAttachToTheirTarget) {
  eParticleManager* m = manager(true, true);
  eGroup* group = m->transformsGroup();
  ASSERT_EQ(group->childCount(), 3);
  EXPECT_EQ(group->child(0), m->poolMember(0));
  // A following copy is a direct child of the group and needs no holder.
  EXPECT_EQ(m->holderCount(), 0);
  eTransform* t = target("t", {0, 0, 0});
  send(m, t);
  // Unlike a plain spawn, the copy keeps the group as its parent after attaching to the target.
  EXPECT_EQ(m->poolMember(0)->parent(), group);
  m->restart();
  EXPECT_FALSE(m->poolMember(0)->hasFlags(eNode::ENABLED));
  EXPECT_EQ(m->poolMember(0)->parent(), group);
}

TEST_F(ParticleManagerTest, APoolBelowOneHoldsTheLoadedObjectAndStillPlacesIt) {
  for (int size : {1, 0, -4}) {
    eParticleManager* m = manager(true, false, size);
    ASSERT_EQ(m->poolSize(), 1) << size;
    ASSERT_EQ(m->holderCount(), 1) << size;
    send(m, target("a", {1, 2, 3}));
    // With a single slot the index wraps from 0 to 0 again, so the second spawn moves the same
    // holder to the new target.
    send(m, target("b", {4, 5, 6}));
    EXPECT_EQ(m->holder(0)->local().pos, (ePoint3{4, 5, 6})) << size;
    EXPECT_EQ(m->nextSlot(), 0);
  }
}

TEST_F(ParticleManagerTest, TheLocalHeroSpawnsOnlyWhenReplicationReplaysIt) {
  eParticleManager* m = manager(false, false);
  theNetMgr().setLocalHero(m_actor);
  eTransform* t = target("t", {0, 0, 0});
  // The message counts as handled, yet no copy is attached, because the actor is the local hero
  // and its spawn is left to the replayed message.
  EXPECT_EQ(send(m, t), 1);
  EXPECT_EQ(m->poolMember(0)->parent(), nullptr);
  // The flag is global, so it covers just this one send and is cleared before the checks.
  isReplayingNetMessages = true;
  send(m, t);
  isReplayingNetMessages = false;
  theNetMgr().setLocalHero(nullptr);
  EXPECT_EQ(m->poolMember(0)->parent(), t);
  // Before begin there is no pool: a spawn does nothing.
  auto* idle = add<eParticleManager>();
  EXPECT_EQ(send(idle, t), 1);
}
