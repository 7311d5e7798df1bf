/*
 * Tests two gadgets that move things through the air: one throws the transforms of an actor apart,
 * the other flies particle sets from an enemy to the hero. Both are started with begin(), driven
 * by messages and moved on by postUpdate(). Time does not run by itself; setLastDelta() fixes how
 * much of it each postUpdate() sees. The fixtures build on FxTest, which supplies the scene, the
 * owner actor and the hero.
 */
#include <gtest/gtest.h>

#include "FxTestUtil.h"
#include "effects/Lisajoux.h"
#include "effects/particles/ParticleEmiter.h"
#include "effects/transformsExplosion.h"
#include "engine/scene/Pivot.h"
#include "particles/ParticlesTestUtil.h"

namespace {
class ExplosionTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    m_body = new eGroup("body", m_actor);
    m_a = new eTransform("T1", m_body);
    m_b = new eTransform("T2", m_body);
    // "direct" has no group between itself and the actor, and the pivot is not a plain transform.
    // Neither may become a piece, which leaves T1 and T2.
    new eTransform("direct", m_actor);
    new ePivot("pivot", m_body);
    // With the hero far down the y axis, "away from the hero" can be tested as a positive y
    // velocity.
    m_hero->setPosition({0, -1000, 0});
  }
  eTransformExplosion* explosion() {
    auto* g = add<eTransformExplosion>();
    g->begin(m_actor, nullptr);
    return g;
  }
  static void send(eTransformExplosion* g, const char* name, eRefCounter* value = nullptr) {
    eRefPtr<eMsg> msg = refMessage(name, value);
    EXPECT_EQ(g->receiveMsg(msg.get()), 1);
  }
  eGroup* m_body = nullptr;
  eTransform* m_a = nullptr;
  eTransform* m_b = nullptr;
};
}  // namespace

TEST_F(ExplosionTest, PlainTransformsBelowAGroupArePiecesAndActivateThrowsThemAwayFromTheHero) {
  eTransformExplosion* g = explosion();
  ASSERT_EQ(g->pieceCount(), 2);
  EXPECT_EQ(g->piece(0)->node, m_a);
  EXPECT_EQ(g->piece(1)->node, m_b);
  EXPECT_EQ(g->piece(0)->homeParent, m_body);
  EXPECT_EQ(g->detachXform()->name(), "_detachXformForActorowner");
  EXPECT_EQ(g->detachXform()->parent()->name(), "_detachedGroupEnv");
  EXPECT_FALSE(g->detachXform()->hasFlags(eNode::ENABLED));
  send(g, "activate");
  EXPECT_TRUE(g->detachXform()->hasFlags(eNode::ENABLED));
  for (int i = 0; i < 2; ++i) {
    const ePhysicInfo* p = g->piece(i);
    EXPECT_TRUE(p->flying && p->exploded);
    EXPECT_EQ(p->node->parent(), g->detachXform());
    EXPECT_NEAR(p->velocity.length(), 35, 1e-3f);
    EXPECT_GT(p->velocity.y, 0) << "away from the hero";
    // The climb angle follows from the upward share of the speed: at 35, an upward velocity of
    // 17.5 means 30 degrees.
    const float climb = std::asin(p->velocity.z / 35) * 180 / float(M_PI);
    EXPECT_GT(climb, 26);
    EXPECT_LT(climb, 36);
  }
  // A thrown piece is not thrown again.
  const ePoint3 v = g->piece(0)->velocity;
  // m_a is already flying, so asking for it by name must not give it a new velocity.
  send(g, "detachXform", m_a);
  EXPECT_EQ(g->piece(0)->velocity, v);
}

TEST_F(ExplosionTest, UntouchedPiecesFallUntilTheFallLimitAndThenVanish) {
  eTransformExplosion* g = explosion();
  send(g, "activate");
  m_scene->anim().setLastDelta(1);
  int steps = 0;
  // The gadget disables the detach transform itself once the pieces are gone. The limit of 100
  // steps keeps a failure from looping forever, and the check after the loop tells the two endings
  // apart.
  while (g->detachXform()->hasFlags(eNode::ENABLED) && steps < 100) {
    g->postUpdate();
    ++steps;
    // A piece stays fully visible until it falls faster than 150.
    if (g->piece(0)->velocity.z >= -150) EXPECT_FLOAT_EQ(g->piece(0)->node->alpha(), 1);
  }
  EXPECT_LT(steps, 100);
  EXPECT_FLOAT_EQ(g->piece(0)->node->alpha(), 0);
  EXPECT_FALSE(g->piece(0)->flying);
}

TEST_F(ExplosionTest, RestartHierarchyPutsPiecesBackLastInTheirHomeParents) {
  eTransformExplosion* g = explosion();
  send(g, "activate");
  m_scene->anim().setLastDelta(1);
  g->postUpdate();
  send(g, "restartHierarchy");
  EXPECT_EQ(m_a->parent(), m_body);
  // Pieces are appended in order rather than put at their old index, so T1, T2, pivot becomes
  // pivot, T1, T2.
  EXPECT_EQ(m_body->child(m_body->childCount() - 1), m_b);
  EXPECT_FALSE(g->piece(0)->exploded);
  EXPECT_FALSE(g->detachXform()->hasFlags(eNode::ENABLED));
  // The postUpdate() above moved the piece, so this shows that its home position is restored as
  // well as its parent.
  EXPECT_EQ(m_a->local().pos, (ePoint3{0, 0, 0}));
  EXPECT_FLOAT_EQ(m_a->alpha(), 1);
}

TEST_F(ExplosionTest, AutoTransformsWrapEveryPartMeshOnceAtItsOldIndex) {
  auto* parts = new eGroup("parts", m_actor);
  new eTransform("keep", parts);
  parts->attachChild(quadMesh("skin_body").get());
  parts->attachChild(quadMesh("part_leg").get());
  auto* g = add<eTransformExplosion>();
  // These properties must be set before begin(), which sorts the meshes by prefix and builds the
  // wrappers.
  g->autoBuildXforms = true;
  g->partsPrefix = "part_";
  g->skinName = "skin_";
  g->begin(m_actor, nullptr);
  ASSERT_EQ(g->partNodes().count(), 1);
  ASSERT_EQ(g->skinNodes().count(), 1);
  // Only the wrapper counts here: T1, T2 and "keep", plain transforms below groups, are not taken
  // as pieces in this mode.
  ASSERT_EQ(g->pieceCount(), 1);
  // "keep" and the skin mesh hold indices 0 and 1, so the wrapper takes index 2 from the part it
  // encloses.
  eNode* wrapper = parts->child(2);
  EXPECT_EQ(wrapper->name(), "#auto");
  EXPECT_EQ(g->piece(0)->node, wrapper);
  EXPECT_EQ(g->partNodes()[0]->parent(), wrapper);
  // Parts and skin take turns: restart() hides the parts, and "activate" shows them and hides the
  // skin.
  g->restart();
  EXPECT_FALSE(g->partNodes()[0]->hasFlags(eNode::ENABLED));
  send(g, "activate");
  EXPECT_TRUE(g->partNodes()[0]->hasFlags(eNode::ENABLED));
  EXPECT_FALSE(g->skinNodes()[0]->hasFlags(eNode::ENABLED));
}

TEST_F(ExplosionTest, PiecesOnACircleLeaveEvenlyAndWithoutAHeroFlyFromTheOwner) {
  auto* g = add<eTransformExplosion>();
  g->explodeOnCircle = true;
  g->begin(m_actor, nullptr);
  send(g, "activate");
  for (int i = 0; i < 2; ++i) {
    // The bounds are 3 and 3.5 times 35, the speed of a normal throw.
    EXPECT_GE(g->piece(i)->velocity.z, 105 - 1e-3f);
    EXPECT_LE(g->piece(i)->velocity.z, 122.5f + 1e-3f);
  }
  m_host.hero = nullptr;
  Actor* crate = actorAt("crate", {0, 0, 0});
  new eTransform("lid", new eGroup("box", crate));
  auto* lonely = add<eTransformExplosion>();
  lonely->begin(crate, nullptr);
  ASSERT_EQ(lonely->pieceCount(), 1);
  send(lonely, "activate");
  EXPECT_TRUE(lonely->piece(0)->exploded);
  EXPECT_NEAR(lonely->piece(0)->velocity.length(), 35, 1e-3f);
  auto* missing = add<eTransformExplosion>();
  missing->hierarchyRoot = "nowhere";
  EXPECT_EQ(fatalMessageOf([&] { missing->begin(m_actor, nullptr); }), "Cannot find nowhere node in actor owner");
}

TEST_F(ExplosionTest, ListenersLeaveTheSceneAtEnd) {
  eTransformExplosion* g = explosion();
  // explosion() has already begun the gadget. After this second begin() a single end() must still
  // take the listener out of the scene.
  g->begin(m_actor, nullptr);
  EXPECT_EQ(g->updates().scene(), m_scene.get());
  g->end();
  EXPECT_EQ(g->updates().scene(), nullptr);
  // A listener left behind would be called here after its gadget has ended.
  m_scene->update(1, 1);
}

namespace {
class LisajouxTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    auto* sparks = new ePointEmiter;
    plainSet(sparks, 10, 8, 5);
    // The emitter is stored under the name that curves() sets as particleName, so it must be there
    // before begin().
    store("particle/fx/stars.ar", &loadParticleResource, sparks);
  }
  eLisajoux* curves() {
    auto* g = add<eLisajoux>();
    g->particleName = "particle/fx/stars.ar";
    g->begin(m_actor, nullptr);
    g->restart();
    return g;
  }
};
}  // namespace

TEST_F(LisajouxTest, SetsTakeTurnsFlyToTheHeroAndHideAfterArriving) {
  eLisajoux* g = curves();
  ASSERT_EQ(g->instanceCount(), 3);
  // Three sets of two transforms each.
  EXPECT_EQ(g->group()->childCount(), 6);
  Actor* enemy = actorAt("enemy", {300, 0, 0});
  m_hero->setPosition({0, 0, 0});
  // Four requests for three sets use 0, 1, 2 and then 0 again, which leaves 1 as the next.
  for (int i = 0; i < 4; ++i) {
    eRefPtr<eMsg> msg = refMessage("attachTo", enemy);
    EXPECT_EQ(g->receiveMsg(msg.get()), -1);
  }
  EXPECT_EQ(g->nextInstance(), 1);
  eLisajouxInstace* set = g->instance(0);
  EXPECT_EQ(set->active, 1);
  EXPECT_TRUE(set->transforms[0]->hasFlags(eNode::ENABLED));
  m_scene->anim().setLastDelta(6.25f);
  g->postUpdate();
  // f = 0.5 with the square time base: a quarter of the way to the target raised by 30.
  ePoint3 c;
  g->curvePoint(c, 25, 0, set->phase);
  const ePoint3 onCurve = ePoint3{300, 0, 32} + ePoint3{48 * c.x, 48 * c.y, 48 * c.z};
  // Half of the time squared is 0.25, so the position is three quarters curve point and one
  // quarter target. The curve is centred 32 above the enemy and scaled by 48; the target is 30
  // above the hero.
  const ePoint3 expected = onCurve * 0.75f + ePoint3{0, 0, 30} * 0.25f;
  EXPECT_NEAR(set->transforms[0]->local().pos.x, expected.x, 1e-3f);
  EXPECT_NEAR(set->transforms[0]->local().pos.z, expected.z, 1e-3f);
  for (int i = 0; i < 2; ++i) g->postUpdate();
  EXPECT_TRUE(set->arrived);
  EXPECT_NEAR(set->transforms[1]->local().pos.z, 30, 1e-3f);
  // After arriving, the set stays active for a while and is switched off only by later updates.
  for (int i = 0; i < 6; ++i) g->postUpdate();
  EXPECT_EQ(set->active, 0);
  EXPECT_FALSE(set->transforms[0]->hasFlags(eNode::ENABLED));
}

TEST_F(LisajouxTest, TransformsOfASetMoveInCounterPhaseAndEndReleasesTheSets) {
  eLisajoux* g = curves();
  ePoint3 a, b;
  g->curvePoint(a, 10, 0, 0.3f);
  g->curvePoint(b, 10, 1, 0.3f);
  EXPECT_NEAR(a.x, -b.x, 1e-5f);
  g->end();
  EXPECT_EQ(g->instanceCount(), 0);
  eRefPtr<eMsg> msg = refMessage("attachTo", m_actor);
  // With all sets released, the message must still be answered without picking one.
  EXPECT_EQ(g->receiveMsg(msg.get()), -1);
}
