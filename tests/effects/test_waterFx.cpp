/*
 * Tests two water effects: the rings and splashes that wading actors make, and the pulsing,
 * wobbling water surface. Wading gadgets share one group with five slots; a splash takes a free
 * slot, and the slot returns when its rings have died out or its gadget ends. The tests drive time
 * by hand, setting the clock and the delta before each update, so the ring counts can be worked
 * out exactly. The surface tests apply the gadget's modifier directly to a small mesh and check
 * that its values stay within their limits.
 */
#include <gtest/gtest.h>

#include "FxTestUtil.h"
#include "effects/WaterCircles.h"
#include "effects/WaterEffect.h"
#include "effects/particles/ParticleEmiter.h"
#include "engine/render/DrawContext.h"
#include "particles/ParticlesTestUtil.h"

namespace {
class WaterCirclesTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    // The ring, the splash particles and the splash model are stored under the names they are
    // loaded by, so this must happen before any gadget begins.
    eRefPtr<eGroup> drop(new eGroup("drop", nullptr));
    drop->attachChild(quadMesh("ring").get());
    store(eWaterCircles::RING_ARCHIVE, &loadObjectsResource, drop.get());
    auto* splash = new ePointEmiter;
    plainSet(splash, 10, 8, 5);
    store(eWaterCircles::SPLASH_PARTICLES, &loadParticleResource, splash);
    store("water_splash.ar", &loadObjectsResource, quadMesh("splashModel").get());
  }
  eWaterCircles* wader(const char* name, const ePoint3& at) {
    Actor* a = actorAt(name, at);
    // The transform has to carry the name given as boneName below, because begin fails with a
    // fatal message when it finds no such bone.
    new eTransform("feet", a);
    auto* g = add<eWaterCircles>();
    g->boneName = "feet";
    g->numCircles = 8;
    g->begin(a, nullptr);
    return g;
  }
  static void splash(eWaterCircles* g) {
    eMsg msg("splash");
    EXPECT_EQ(g->receiveMsg(&msg), 1);
  }
  static void step(eWaterCircles* g, float time) {
    // Time and delta are set separately: the time need not advance by the delta, as when a test
    // jumps straight to 100.
    g->owner()->anim().setOuterTime(time);
    g->owner()->anim().setLastDelta(1);
    g->update(&g->owner()->anim());
  }
};

class WaterSurfaceTest : public FxTest {
 protected:
  eDrawContext m_ctx;
};
}  // namespace

TEST_F(WaterCirclesTest, SixSplashersShareFiveSlotsAndTheSixthShowsNothing) {
  std::vector<eWaterCircles*> gadgets;
  for (int i = 0; i < 6; ++i) gadgets.push_back(wader(("wader" + std::to_string(i)).c_str(), {100.0f * i, 0, 0}));
  eNode* group = m_scene->findChild("waterCirclesGroup");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(static_cast<eGroup*>(group)->childCount(), 5);
  // A set holds one ring more than was asked for. Eight circles give 8 + 1 = 9 ripples and 2 * 8 +
  // 1 = 17 small rings.
  EXPECT_EQ(eWaterCircles::shared().slots[0].ripples->ringCount(), 9);
  EXPECT_EQ(eWaterCircles::shared().slots[0].smallRings->ringCount(), 17);
  for (eWaterCircles* g : gadgets) g->restart();
  for (eWaterCircles* g : gadgets) splash(g);
  std::vector<int> slots;
  for (int i = 0; i < 5; ++i) slots.push_back(gadgets[i]->slotIndex());
  // Which gadget gets which slot does not matter, only that the five slots are all different,
  // hence the sorting.
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4}));
  // No slot was left for the sixth splash; the message is still accepted, but the index stays at
  // -1.
  EXPECT_EQ(gadgets[5]->slotIndex(), -1);
  const eWaterCircles::Slot& taken = eWaterCircles::shared().slots[gadgets[0]->slotIndex()];
  EXPECT_TRUE(taken.group->hasFlags(eNode::ENABLED));
  EXPECT_TRUE(taken.splashHolder->hasFlags(eNode::ENABLED));
  EXPECT_EQ(taken.splashHolder->local().pos, (ePoint3{0, 0, eWaterCircles::SPLASH_RAISE}));
  EXPECT_TRUE(taken.splashPivot->hasFlags(eNode::ENABLED));
  // Big rings spread from the splash point, small ones scatter around it.
  step(gadgets[0], 100);
  EXPECT_EQ(taken.bigRings->activeCount(), 1);
  EXPECT_EQ(taken.bigRings->ring(taken.bigRings->activeRing(0))->local().pos, gadgets[0]->splashPosition());
  EXPECT_EQ(taken.smallRings->activeCount(), 1);
}

TEST_F(WaterCirclesTest, EndingOneGadgetMidSplashKeepsTheSlotsOfTheOthers) {
  eWaterCircles* a = wader("a", {0, 0, 0});
  eWaterCircles* b = wader("b", {500, 0, 0});
  a->restart();
  b->restart();
  splash(a);
  splash(b);
  a->end();
  // The group is shared, so it must outlive a while b still uses it.
  ASSERT_NE(m_scene->findChild("waterCirclesGroup"), nullptr);
  for (int t = 1; t < 200; ++t) step(b, float(t));
  // b's rings have died out and given its slot back; a splash of b takes one again.
  EXPECT_EQ(b->slotIndex(), -1);
  // All five are free, which shows that the slot a held in mid-splash came back as well.
  EXPECT_EQ(eWaterCircles::shared().freeSlots.count(), 5);
  splash(b);
  EXPECT_NE(b->slotIndex(), -1);
  b->end();
  // With the last gadget gone, the group leaves the scene and the shared pointer is cleared.
  EXPECT_EQ(m_scene->findChild("waterCirclesGroup"), nullptr);
  EXPECT_EQ(eWaterCircles::shared().group, nullptr);
}

TEST_F(WaterCirclesTest, StillWadersRippleEveryFourTicksMovingOnesEveryTick) {
  for (bool moving : {false, true}) {
    eWaterCircles* g = wader(moving ? "moving" : "still", {0, 0, 0});
    g->restart();
    splash(g);
    eMsg on("on");
    g->receiveMsg(&on);
    const eWaterCircle* ripples = eWaterCircles::shared().slots[g->slotIndex()].ripples.get();
    eTransform* feet = static_cast<eTransform*>(g->boneNode());
    for (int t = 1; t <= 12; ++t) {
      if (moving) feet->setPosition({10.0f * t, 0, 0});
      step(g, float(t));
    }
    // Spawns need more than the interval since the last one: 5, 10 when still; 2, 4, .. 12 when moving.
    EXPECT_EQ(ripples->activeCount(), moving ? 6 : 2) << moving;
    const ePoint3 p = ripples->ring(ripples->activeRing(0))->local().pos;
    // The first active ring of the moving wader was made at tick 2, when the feet were at x = 10 *
    // 2 = 20. Rings scatter up to 16 units around that point on each axis.
    const float sourceX = moving ? 20 : 0;
    EXPECT_LE(std::abs(p.x - sourceX), 16.0f);
    EXPECT_LE(std::abs(p.y), 16.0f);
    // Ending the only gadget takes the shared group down, so the second pass counts its own rings
    // alone. The ripples pointer must not be used after this.
    g->end();
  }
}

TEST_F(WaterCirclesTest, TheNullCasesAreQuiet) {
  eWaterCircles* g = wader("a", {0, 0, 0});
  g->restart();
  splash(g);
  // With no hero the update must not crash and makes no big ring, while the same kind of step made
  // one in the first test.
  m_host.hero = nullptr;
  step(g, 50);
  EXPECT_EQ(eWaterCircles::shared().slots[g->slotIndex()].bigRings->activeCount(), 0);
  g->splashAtBoneOnly = true;
  eMsg msg("splash");
  // The message is sent by hand here because the splash helper expects 1, and with
  // splashAtBoneOnly set this one answers -1.
  EXPECT_EQ(g->receiveMsg(&msg), -1);
  auto* lost = add<eWaterCircles>();
  lost->boneName = "nowhere";
  EXPECT_EQ(gadgetErrorText(fatalMessageOf([&] { lost->begin(actorAt("lost", {0, 0, 0}), nullptr); })),
            "Cannot find bone nowhere.");
}

TEST_F(WaterCirclesTest, TheSplashSoundFadesWithTheDistanceToTheListener) {
  // The points cover both ends and the slope between them: the volume is still full at 1000, has
  // dropped to half at 5500, and far away stays at 0.2 instead of reaching zero.
  EXPECT_FLOAT_EQ(eWaterCircles::distanceVolume(0), 1);
  EXPECT_FLOAT_EQ(eWaterCircles::distanceVolume(1000), 1);
  EXPECT_FLOAT_EQ(eWaterCircles::distanceVolume(5500), 0.5f);
  EXPECT_FLOAT_EQ(eWaterCircles::distanceVolume(50000), 0.2f);
}

TEST_F(WaterCirclesTest, RingsGrowTurnAndFadeInTheSecondHalfOfTheirLife) {
  eRefPtr<eGroup> group(new eGroup("g", nullptr));
  eRefPtr<eWaterCircle> set(new eWaterCircle);
  set->build(eWaterCircles::RING_ARCHIVE, 2, group.get());
  // A ring starts at scale 0.1 and grows by 1.3 over a life of 40 ticks.
  set->setParameters(0.1f, 1.3f, 40, 0.5f);
  set->reset();
  EXPECT_EQ(group->childCount(), 3);
  set->step(1, 0, {5, 6, 7}, eQuat::identity(), true);
  ASSERT_EQ(set->activeCount(), 1);
  const int k = set->activeRing(0);
  EXPECT_FLOAT_EQ(set->ring(k)->local().scale, 0.1f);
  for (int i = 0; i < 30; ++i) set->step(1, 1, {}, eQuat::identity(), false);
  // At age 30 of 40 the scale is 0.75 * 1.3 + 0.1 = 1.075. The ring is a quarter of its life past
  // the half, so its alpha is 1 - 0.25 * 2 = 0.5.
  EXPECT_FLOAT_EQ(set->ring(k)->local().scale, 30 / 40.0f * 1.3f + 0.1f);
  EXPECT_FLOAT_EQ(set->ring(k)->child(0)->alpha(), 1 - (0.75f - 0.5f) * 2);
  // Eleven more ticks bring the age to 41, just past the life of 40.
  for (int i = 0; i < 11; ++i) set->step(1, 1, {}, eQuat::identity(), false);
  EXPECT_EQ(set->activeCount(), 0);
  EXPECT_FALSE(set->ring(k)->hasFlags(eNode::ENABLED));
  // A full set keeps its spawn clock running.
  for (int t = 2; t < 12; ++t) set->step(float(t), 0, {}, eQuat::identity(), true);
  EXPECT_EQ(set->activeCount(), 3);
  EXPECT_FLOAT_EQ(set->lastSpawnTime(), 11);
}

TEST_F(WaterSurfaceTest, TheAlphaPulsesBetweenItsLimitsAndTheWobbleStaysOnItsBase) {
  eRefPtr<eTriMesh> mesh = quadMesh("water");
  m_actor->attachChild(mesh.get());
  auto* g = add<eWaterEffect>();
  g->begin(m_actor, nullptr);
  g->restart();
  ASSERT_EQ(mesh->modifier(), g->modifier());
  eGeoSet* set = mesh->geoSet();
  // Several frames are needed to show that each wobble is added to the base position: offsets that
  // piled up could leave the range of 64 units.
  for (int frame = 0; frame < 3; ++frame) {
    m_scene->anim().setLastDelta(5);
    g->modifier()->apply(set, m_ctx);
    for (int v = 0; v < 4; ++v) {
      // The alpha runs between 0.2 * 0.5 = 0.1 and 0.8 * 0.5 = 0.4.
      const float a = (*set->colours())[v].w;
      EXPECT_GE(a, 0.2f * 0.5f - 1e-6f);
      EXPECT_LE(a, 0.8f * 0.5f + 1e-6f);
      EXPECT_LE(std::abs((*set->positions())[v].x - (v % 2) * 180), 64.001f);
    }
  }
  // Vertices 180 apart in x pulse in opposite phase.
  const float a0 = (*set->colours())[0].w, a1 = (*set->colours())[1].w;
  // Opposite phases cancel around the middle of 0.25, so the two alphas always add up to 0.5.
  EXPECT_NEAR(a0 + a1, (0.2f + 0.8f) * 0.5f, 1e-5f);

  Actor* other = actorAt("pool", {0, 0, 0});
  eRefPtr<eTriMesh> still = quadMesh("still");
  other->attachChild(still.get());
  auto* byTexture = add<eWaterEffect>();
  byTexture->deformUsingTextCoords = true;
  byTexture->begin(other, nullptr);
  byTexture->restart();
  for (int frame = 0; frame < 3; ++frame) byTexture->modifier()->apply(still->geoSet(), m_ctx);
  // When texture coordinates are deformed the positions keep their exact values, and the
  // coordinates move by at most 0.064, a thousandth of the 64 units above.
  EXPECT_EQ((*still->geoSet()->positions())[3], (ePoint4{180, 90, 0, 1}));
  EXPECT_LE(std::abs((*still->geoSet()->texCoords(0))[3].x - 1), 0.064f + 1e-6f);
}

TEST_F(WaterSurfaceTest, OnlyDirectMeshChildrenWithColoursAreAnimated) {
  auto* nested = new eGroup("nested", m_actor);
  nested->attachChild(quadMesh("deep").get());
  auto* g = add<eWaterEffect>();
  // The only mesh lies one level too deep, inside the nested group, so the search among the
  // actor's own children finds none.
  EXPECT_EQ(fatalMessageOf([&] { g->begin(m_actor, nullptr); }), "eWaterEffect in actor owner cannot found any trimesh !");
  eRefPtr<eTriMesh> plain(new eTriMesh("plain", nullptr, nullptr, eBox3::empty()));
  eRefPtr<eGeoSet> set(new eGeoSet);
  // This mesh is a direct child but has positions only, so begin gets past the search and stops at
  // the colour check.
  set->setFlags(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(3);
  plain->setGeoSet(set.get());
  m_actor->attachChild(plain.get());
  EXPECT_EQ(fatalMessageOf([&] { g->begin(m_actor, nullptr); }), " Trimesg plain has no collor array !");
}
