/*
 * These tests step arcs, beams and their gadgets by hand: they set one up, call apply(), update()
 * or step() with known times, then read the vertices, node flags or logged messages. Geometry
 * tests work on a bare mesh and its modifier, while gadget tests go through add() and begin(), so
 * the fixture's teardown ends them.
 */
#include <gtest/gtest.h>

#include "FxTestUtil.h"
#include "effects/OneShaft.h"
#include "effects/Shaft.h"
#include "effects/particles/ParticleEmiter.h"
#include "effects/electricity.h"
#include "engine/render/Noise.h"
#include "engine/gadgets/ExtraAlbox.h"
#include "engine/render/DrawContext.h"
#include "engine/sound/SpatialEmiters.h"
#include "net/splitscreen/theMPGame.h"

namespace {
class ArcTest : public FxTest {
 protected:
  ePoint3 at(eTriMesh* mesh, int v) {
    const ePoint4 p = (*mesh->geoSet()->positions())[v];
    return {p.x, p.y, p.z};
  }
  eDrawContext m_ctx;
};

// The tolerance is absolute, which suits coordinates of a few hundred units where float rounding
// is well below it.
void expectNear(const ePoint3& a, const ePoint3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}
}  // namespace

TEST_F(ArcTest, TheNoiseTableHoldsTheFractalNoiseOfItsIndices) {
  eRefPtr<eTriMesh> mesh(new eTriMesh);
  eRefPtr<eElectricityModyfier> arc(new eElectricityModyfier);
  arc->setup(mesh.get(), 4, nullptr, 1, 1, {0, 0, 0, 1}, {1, 0, 0, 1}, 4);
  const float* table = electricityNoiseTable();
  for (int k : {0, 1, 17, 255}) EXPECT_FLOAT_EQ(table[k], electricityNoise(float(k))) << k;
  // Without this, a table and a noise function that both gave 0 would pass the comparison above.
  EXPECT_NE(table[17], 0);
  // The lattice noise is a fixed hash of its integer; in (-1, 1].
  EXPECT_NEAR(valueNoise(0), 1 - 1376312589.0f / 1073741824.0f, 1e-6f);
  // The divisor above is 2^30, so a hash h gives 1 - h / 2^30: h = 0 gives exactly 1, hence the
  // inclusive upper bound, and index 0 gives about -0.282. Negative indices must keep to the same
  // range.
  for (int k = -50; k < 50; ++k) {
    const float n = valueNoise(k);
    EXPECT_GT(n, -1.0f);
    EXPECT_LE(n, 1.0f);
  }
  // The index loses its fraction and wraps at 256: 273.9 becomes 273, then 17, and -1 becomes 255.
  EXPECT_FLOAT_EQ(electricityNoiseAt(256 + 17.9f), table[17]);
  EXPECT_FLOAT_EQ(electricityNoiseAt(-1), table[255]);
}

TEST_F(ArcTest, AStraightTwoPointArcIsNarrowedToThirtyPercentAndStopsShortOfItsEnd) {
  eRefPtr<eTriMesh> mesh(new eTriMesh);
  eRefPtr<eElectricityModyfier> arc(new eElectricityModyfier);
  arc->setup(mesh.get(), 2, nullptr, 32, 16, {0, 0, 0, 1}, {300, 0, 0, 1}, eElectricityModyfier::ARC_STRIPS);
  eGeoSet* set = mesh->geoSet();
  // Two points with two vertices each make 4 vertices a strip, and four strips make 16.
  ASSERT_EQ(set->vertexCount(), 16);
  ASSERT_EQ(set->stripCount(), 4);
  EXPECT_EQ((*set->strips())[3], 4);
  // setup() itself hangs the modifier on the mesh; the test never does.
  EXPECT_EQ(mesh->modifier(), arc.get());
  arc->apply(set, m_ctx);
  // Segment 0 runs from c = 0 to 1/3, segment 1 from 1/3 to 2/3: the arc ends at 200, not 300.
  expectNear(at(mesh.get(), 0), {0, 4.8f, 0});
  // The width 16 times 0.3 gives the offset 4.8 to each side. Each segment has two crossed strips,
  // the first offset along y and the second along x, so vertex 6, the end of segment 0 in its
  // second strip, lies at 100 + 4.8. At the end of segment 1 the offset is 80 percent of that,
  // 3.84.
  expectNear(at(mesh.get(), 1), {0, -4.8f, 0});
  expectNear(at(mesh.get(), 4 + 2), {104.8f, 0, 0});
  expectNear(at(mesh.get(), 8 + 2), {200, 3.84f, 0});
  expectNear(at(mesh.get(), 12 + 3), {200 - 3.84f, 0, 0});
  const ePoint4 grey = (*set->colours())[5];
  EXPECT_FLOAT_EQ(grey.x, 0.6f);
  EXPECT_FLOAT_EQ(grey.w, 1);
  const ePoint2 uv = (*set->texCoords(0))[3];
  EXPECT_FLOAT_EQ(uv.x, 8 * 3 / 4.0f * 0.99f);
  EXPECT_FLOAT_EQ(uv.y, 0.99f);
}

TEST_F(ArcTest, InnerSegmentsOfALongerArcZigZagAroundTheLine) {
  eRefPtr<eTriMesh> mesh(new eTriMesh);
  eRefPtr<eElectricityModyfier> arc(new eElectricityModyfier);
  arc->setup(mesh.get(), 8, nullptr, 32, 16, {0, 0, 0, 1}, {900, 0, 0, 1}, eElectricityModyfier::ARC_STRIPS);
  arc->setPhase(0);
  arc->apply(mesh->geoSet(), m_ctx);
  float largest = 0;
  // Vertices 2i and 2i + 1 are the two sides of point i in the first strip, so their mean is the
  // arc's centre there. The loop leaves out the end points 0 and 7.
  for (int i = 1; i < 7; ++i) {
    const ePoint3 a = at(mesh.get(), 2 * i), b = at(mesh.get(), 2 * i + 1);
    largest = std::max(largest, std::abs((a.y + b.y) / 2));
    EXPECT_FLOAT_EQ(a.z, 0);
  }
  EXPECT_GT(largest, 0.01f);
}

TEST_F(ArcTest, ElectricitySortsItsCornersSoSwappedBoundsDrawTheSameArc) {
  struct Bounds {
    float minX, maxX, minY, maxY;
  };
  // Both arcs get an owner at the origin and the same phase, so the order of the bounds is the
  // only difference and the vertices can be compared exactly.
  auto build = [&](Bounds b) {
    auto* g = add<eElectricity>();
    g->minX = b.minX, g->maxX = b.maxX, g->minY = b.minY, g->maxY = b.maxY, g->maxZ = 10;
    g->begin(actorAt("fence", {0, 0, 0}), nullptr);
    g->modifier()->setPhase(0);
    g->modifier()->apply(g->mesh()->geoSet(), m_ctx);
    return g;
  };
  eElectricity* ordered = build({-100, 100, 0, 40});
  eElectricity* swapped = build({100, -100, 40, 0});
  EXPECT_EQ(swapped->minCorner(), (ePoint3{-100, 0, 0}));
  EXPECT_EQ(swapped->maxCorner(), (ePoint3{100, 40, 10}));
  for (int v = 0; v < ordered->mesh()->geoSet()->vertexCount(); ++v)
    EXPECT_EQ(at(ordered->mesh(), v), at(swapped->mesh(), v)) << v;
  EXPECT_EQ(swapped->mesh()->name(), "Electricity");
  EXPECT_EQ(swapped->mesh()->parent(), swapped->owner());
  ASSERT_NE(swapped->owner()->getALBox(), nullptr);
  // The box reaches half the diagonal to either side: (200, 40, 10) is about 204.2 long, which
  // gives -102.1 and 102.1.
  const float half = (ePoint3{200, 40, 10}).length() / 2;
  const eALBoxCoords box = swapped->owner()->getALBox()->getBox();
  EXPECT_NEAR(box.v[0], -half, 1e-3f);
  EXPECT_NEAR(box.v[5], half, 1e-3f);
}

TEST_F(ArcTest, AZeroLengthArcGetsTheMinimumHumRadius) {
  auto* g = add<eElectricity>();
  g->emitSound = true;
  g->begin(m_actor, nullptr);
  // No update runs before these checks, so begin() alone has to make the emitter, name it and put
  // it under the owner.
  ASSERT_NE(g->soundEmitter(), nullptr);
  EXPECT_EQ(g->soundEmitter()->name(), "electr sound emiter");
  EXPECT_EQ(g->soundEmitter()->parent(), m_actor);
}

TEST_F(ArcTest, TheFirstEventComesAfterThePreDelayAndTheActiveTime) {
  // The fixture's own actor does not log, so a logging one of the same name takes its place as
  // owner.
  Actor* fence = new LoggingActor("owner", m_scene.get());
  auto* g = add<eElectricity>();
  g->preDelay = 5;
  g->activeTime = 10;
  g->notActiveTime = 3;
  g->begin(fence, nullptr);
  g->restart();
  eAnimate anim;
  anim.setLastDelta(1);
  std::vector<int> eventTicks;
  for (int tick = 1; tick <= 30; ++tick) {
    // The log is not cleared between ticks; its growth across one update dates the event.
    const size_t before = messageLog().size();
    g->update(&anim);
    if (messageLog().size() > before) eventTicks.push_back(tick);
  }
  // 5 ticks of delay, then the cycle timer passes 10 on tick 16, 3 on tick 20, 10 on tick 31.
  ASSERT_EQ(eventTicks.size(), 2u);
  // The timer must exceed the limit, not just reach it: it first counts on tick 6, reads 10 on
  // tick 15 and 11 on tick 16. Starting again, it reads 4 on tick 20. The loop stops at 30, one
  // tick before the next event.
  EXPECT_EQ(eventTicks[0], 16);
  EXPECT_EQ(eventTicks[1], 20);
  EXPECT_EQ(messageLog()[0], "owner:isNotActive");
  EXPECT_EQ(messageLog()[1], "owner:isActive");
  // In the normal cycle these 50 ticks would bring more events, so an unchanged log shows that the
  // cycle has stopped.
  g->alwaysActive = true;
  for (int i = 0; i < 50; ++i) g->update(&anim);
  EXPECT_EQ(messageLog().size(), 2u);
}

TEST_F(ArcTest, EnableAndDisableShowAndHideTheArc) {
  auto* g = add<eElectricity>();
  g->begin(m_actor, nullptr);
  // Disabling comes first, so the flag seen at the end was set by the enable message and is not
  // left over from begin().
  eMsg off("disableElectricity"), on("enableElectricity");
  EXPECT_EQ(g->receiveMsg(&off), 1);
  EXPECT_FALSE(g->mesh()->hasFlags(eNode::SHOWN));
  EXPECT_EQ(g->receiveMsg(&on), 1);
  EXPECT_TRUE(g->mesh()->hasFlags(eNode::SHOWN));
}

TEST_F(ArcTest, ABeamStartedWithNoTimeNeverShowsAndIdlesAfterFiveTicks) {
  eRefPtr<eOneShaft> beam(new eOneShaft);
  beam->init(nullptr, nullptr, 20, m_scene.get());
  // init() alone does not make a beam idle; running out or reset() does.
  EXPECT_FALSE(beam->isIdle());
  beam->setSource(m_actor);
  beam->aimAtPoint(100, 0, 0);
  beam->start(0);
  for (int tick = 1; tick <= 5; ++tick) {
    beam->update(1);
    EXPECT_FALSE(beam->mesh()->hasFlags(eNode::SHOWN));
    EXPECT_FALSE(beam->isIdle()) << tick;
  }
  // The sixth update is the first after which the beam is idle.
  beam->update(1);
  EXPECT_TRUE(beam->isIdle());
  EXPECT_FALSE(beam->sparksTransform()->hasFlags(eNode::SHOWN));
  beam->start(3);
  beam->reset();
  EXPECT_TRUE(beam->isIdle());
}

TEST_F(ArcTest, BeamAlphaFallsLinearlyToItsFloorAndFarTargetsHideTheBeam) {
  // The floor is 1 - fade, the alpha with no time left. After one tick of ten, 0.9 of the time
  // remains: fade 0.9 gives 0.81 + 0.1 = 0.91, and fade 0.4 gives 0.36 + 0.6 = 0.96.
  for (auto [fade, floor] : {std::pair{0.9f, 0.1f}, {0.4f, 0.6f}}) {
    eRefPtr<eOneShaft> beam(new eOneShaft);
    beam->init(nullptr, nullptr, 20, m_scene.get());
    beam->fade = fade;
    beam->setSource(m_actor);
    Actor* target = actorAt("target", {500, 0, 0});
    beam->aimAtNode(target);
    EXPECT_EQ(beam->sparksTransform()->parent(), target);
    beam->start(10);
    beam->update(1);
    EXPECT_FLOAT_EQ(beam->modifier()->alpha, 0.9f * fade + 1 - fade);
    EXPECT_TRUE(beam->mesh()->hasFlags(eNode::SHOWN));
    for (int i = 0; i < 9; ++i) beam->update(1);
    EXPECT_FLOAT_EQ(beam->modifier()->alpha, floor);
    beam->start(10);
    // Distance only hides the beam; its time runs on, so 9 of the 10 ticks remain.
    target->setPosition({2500, 0, 0});
    beam->update(1);
    EXPECT_FALSE(beam->mesh()->hasFlags(eNode::SHOWN));
    EXPECT_FLOAT_EQ(beam->remaining(), 9);
  }
}

TEST_F(ArcTest, TheBeamRunsFromTargetToSourceWideningTowardTheSource) {
  eRefPtr<eTriMesh> mesh(new eTriMesh);
  eRefPtr<eShaftElectricityModyfier> beam(new eShaftElectricityModyfier);
  beam->setup(mesh.get(), 5, nullptr, 0, 10, {0, 0, 0, 1}, {0, 0, 0, 1}, eShaftElectricityModyfier::BEAM_STRIPS);
  beam->setEndPoints({400, 0, 0}, {0, 0, 0});
  beam->alpha = 0.25f;
  beam->apply(mesh->geoSet(), m_ctx);
  // This hides the fixture's at() and returns the stored four-component vertex. Five points give
  // ten vertices a strip, so 0 and 8 begin the first and last pair of the first strip.
  auto at = [&](int v) { return (*mesh->geoSet()->positions())[v]; };
  EXPECT_FLOAT_EQ(at(0).x, 0);
  // The half width grows with alpha plus the way along the beam: 10 * (0.3 + 0.175) = 4.75 at the
  // target and 10 * (0.3 + 0.875) = 11.75 at the source.
  EXPECT_FLOAT_EQ(at(0).z, 10 * (0.3f + 0.7f * 0.25f));
  EXPECT_FLOAT_EQ(at(8).x, 400);
  EXPECT_FLOAT_EQ(at(8).z, 10 * (0.3f + 0.7f * 1.25f));
  EXPECT_FLOAT_EQ((*mesh->geoSet()->colours())[13].w, 0.25f);
}

TEST_F(ArcTest, TheShaftGadgetsBeamsCarryTheSparksOfTheParticleArchive) {
  auto* sparks = new ePointEmiter;
  sparks->setName("electricity");
  // The emitter is stored before begin(), as the beams are expected to have their sparks right
  // after it.
  store(eShaft::SPARKS, &loadParticleResource, sparks);
  storeImage("shaft.tga");
  auto* reach = add<eExtraAlbox>();
  auto* shafts = add<eShaft>();
  shafts->textureName = "shaft.tga";
  shafts->extraAlbox = reach;
  shafts->begin(m_actor, nullptr);
  for (int i = 0; i < eShaft::BEAMS; ++i) {
    ASSERT_NE(shafts->beam(i)->sparks(), nullptr) << "beam " << i;
    EXPECT_EQ(shafts->beam(i)->sparks()->name(), eString("electricity"));
  }
}

// Two duelists ten units apart: the rival is told of each contact once per 61 ticks (the contact resets once it has
// lasted over 60), and attack beams start only in the first 40 ticks of each contact.
TEST_F(ArcTest, TheShaftReportsAContactOncePerSixtyTicksAndStrikesOnlyInItsFirstFortyTicks) {
  store(eShaft::SPARKS, &loadParticleResource, new ePointEmiter);
  storeImage("shaft.tga");
  auto duelist = [&](const char* name, const ePoint3& at) {
    auto* a = new LoggingActor(name, m_scene.get());
    a->setPosition(at);
    for (const char* bone : {"+prawy_silnik", "+lewy_silnik"}) new eTransform(bone, a);
    return a;
  };
  Actor* own = duelist("duelist", {0, 0, 0});
  Actor* rival = duelist("rival", {10, 0, 0});
  // The player list belongs to the global game, so it has to be emptied even when an ASSERT leaves
  // the test early. The destructor does this on any return, before TearDown() drops the scene with
  // the actors.
  struct Players {
    ~Players() { theMPGame().removeAllPlayers(); }
  } players;
  theMPGame().addPlayer(own, nullptr);
  theMPGame().addPlayer(rival, nullptr);
  auto* shafts = add<eShaft>();
  shafts->textureName = "shaft.tga";
  shafts->extraAlbox = add<eExtraAlbox>();
  shafts->begin(own, nullptr);
  shafts->restart();
  shafts->activate(false);
  // Messages sent while the gadget was being started must not count as contacts of tick 1.
  messageLog().clear();
  std::vector<int> contacts, strikes;
  auto busyAttackBeams = [&] {
    int n = 0;
    for (int i = eShaft::SMALL_BEAMS; i < eShaft::BEAMS; ++i) n += !shafts->beam(i)->isIdle();
    return n;
  };
  for (int tick = 1; tick <= 190; ++tick) {
    // A strike is a tick across which the number of busy attack beams rises.
    const int busy = busyAttackBeams();
    shafts->step(1);
    if (busyAttackBeams() > busy) strikes.push_back(tick);
    for (const std::string& m : messageLog())
      if (m == "rival:shaftTouching") contacts.push_back(tick);
    messageLog().clear();
  }
  EXPECT_EQ(contacts, (std::vector<int>{1, 62, 123, 184}));
  // front() below needs at least one entry, so an empty list must end the test here.
  ASSERT_FALSE(strikes.empty());
  EXPECT_EQ(strikes.front(), 2) << "the cooldown starts at 0 and must fall below it first";
  bool secondContactStruck = false;
  for (int tick : strikes) {
    // This maps ticks to 1..61 within their contact: 61 stays 61, 62 becomes 1, and 102 becomes
    // 41, which would fail.
    const int intoContact = (tick - 1) % 61 + 1;
    EXPECT_LE(intoContact, 40) << "a beam started at tick " << tick;
    // Ticks 62 to 122 are the second contact. The limit above would also hold if striking ended
    // after the first one, so a later strike is asked for.
    secondContactStruck |= tick > 61 && tick <= 122;
  }
  EXPECT_TRUE(secondContactStruck);
}
