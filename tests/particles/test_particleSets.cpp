/*
 * Checks particle sets and their emitters through whole scenes: emission over a step, ageing and
 * removal, messages, and saving and loading. Emitter steps add particles, while expiry happens in
 * the set's own age(), so tests that need particles to die call both. Loading is more than a copy:
 * it adjusts the maximum and rate, and leaves a one-shot emitter stopped. Some tests change
 * globals, such as the random seed and the quality switch, and set what they need themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "ParticlesTestUtil.h"
#include "core/lang/Message.h"

TEST(ParticleSets, AnEmitterSceneSavesTheBytesItLoadedAndItsSetsShareOneController) {
  EmitterScene s;
  s.emitter->setSpread(20);
  eParticleSet* a = plainSet(s.emitter, 2, 40, 20);
  Cloner cloner;
  eParticleSet* b = cloner.cloneAs(a);
  b->setName("second");
  s.emitter->attachChild(b);
  seedRandom(7);
  s.emitter->step(0, s.root.get());
  s.emitter->step(1, s.root.get());
  ASSERT_GT(a->liveCount(), 0);
  // Live particles are part of the archive, so the set must have some before saving. The byte
  // comparison starts with the second archive: what a loaded scene saves must survive another load
  // unchanged.
  const std::vector<uint8_t> first = saveToBytes(s.root.get());
  const eRefPtr<eTransform> loaded = loadFromBytes<eTransform>(first);
  const std::vector<uint8_t> second = saveToBytes(loaded.get());
  const eRefPtr<eTransform> reloaded = loadFromBytes<eTransform>(second);
  EXPECT_EQ(saveToBytes(reloaded.get()), second);
  auto* emitter = static_cast<eParticleEmiter*>(reloaded->child(0));
  ASSERT_EQ(emitter->childCount(), 2);
  auto* x = static_cast<eParticleSet*>(emitter->child(0));
  auto* y = static_cast<eParticleSet*>(emitter->child(1));
  // Pointer equality after loading shows that the archive stores a shared controller once and
  // links both sets to it.
  EXPECT_EQ(x->posCtrl(), y->posCtrl());
  EXPECT_EQ(x->colorCtrl(), y->colorCtrl());
  EXPECT_EQ(x->liveCount(), a->liveCount());
  EXPECT_FLOAT_EQ(emitter->getSpread(), 20);
}

namespace {
struct Normalised {
  int32_t maximum;
  float rate;
};

// Saves the raw values and lets the load adjust them, so the quality switch matters only around
// the load. It is global and is put back at once for later tests.
Normalised loadSet(int32_t maximum, float rate, float life, bool lowQuality) {
  eRefPtr<eParticleSet> set = new eParticleSet;
  set->setMaximum(maximum);
  set->setEmissionRate(rate);
  set->setLife(life);
  const std::vector<uint8_t> bytes = saveToBytes(set.get());
  lowQualityEffects = lowQuality ? 1 : 0;
  const eRefPtr<eParticleSet> loaded = loadFromBytes<eParticleSet>(bytes);
  lowQualityEffects = 0;
  return {loaded->maximum(), loaded->emissionRate()};
}
}  // namespace

// Low quality cuts the maximum to a quarter but not below 50, and leaves a small one such as 8
// alone. The rate shrinks by the same ratio: from 100 to 50 particles, 4 becomes 2. At normal
// quality the maximum is capped by rate * life, so 2 * 30 gives 60.
TEST(ParticleSets, LoadingNormalisesTheMaximum) {
  struct Case {
    int32_t maximum;
    float rate, life;
    bool lowQuality;
    Normalised expected;
  } cases[] = {
      {200, 4, 1000, true, {50, 1}},
      {100, 4, 1000, true, {50, 2}},
      {8, 4, 1000, true, {8, 4}},
      {100, 2, 30, false, {60, 2}},
      {2048, 100, 100, false, {2048, 100}},
  };
  for (const Case& c : cases) {
    const Normalised n = loadSet(c.maximum, c.rate, c.life, c.lowQuality);
    EXPECT_EQ(n.maximum, c.expected.maximum) << c.maximum << " " << c.rate;
    EXPECT_FLOAT_EQ(n.rate, c.expected.rate) << c.maximum << " " << c.rate;
  }
}

TEST(ParticleSets, AMaximumAboveTheAgeTableIsClampedWithAWarning) {
  eRefPtr<eParticleSet> set = new eParticleSet;
  set->setMaximum(100);
  set->setEmissionRate(1000);
  // Differs from the rate, so the search for the rate's bytes cannot stop at the life.
  set->setLife(999);
  std::vector<uint8_t> bytes = saveToBytes(set.get());
  // The maximum follows the rate and the live count: find the rate's bytes and write the maximum past them.
  const float rate = 1000;
  size_t at = 0;
  // Searches from the end and takes the last match; 0 is left to mean that nothing was found.
  for (size_t i = bytes.size() - 4; i > 0; --i)
    if (std::memcmp(&bytes[i], &rate, 4) == 0) {
      at = i;
      break;
    }
  ASSERT_GT(at, 0u);
  const int32_t huge = 5000;
  // Skips four bytes of rate and four of live count.
  std::memcpy(&bytes[at + 8], &huge, 4);
  // Starts after the save, so the captured text comes from the load alone.
  testing::internal::CaptureStdout();
  const eRefPtr<eParticleSet> loaded = loadFromBytes<eParticleSet>(bytes);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(loaded->maximum(), eParticleSet::MAX_PARTICLES);
  EXPECT_NE(out.find("maximum 5000 above 2048 particles, clamped"), std::string::npos) << out;
}

TEST(ParticleSets, AnUnnamedSetIsNamedByAnyArchivePass) {
  eRefPtr<eParticleSet> set = new eParticleSet;
  // The name is given while saving, and to the source object itself, not just to the stored copy.
  saveToBytes(set.get());
  EXPECT_STREQ(set->name().c_str(), "Particle Set");
}

TEST(ParticleSets, AMovedPointEmitterSpreadsItsParticlesOverTheStep) {
  EmitterScene s;
  s.emitter->setSpread(0);
  eParticleSet* set = plainSet(s.emitter, 8, 100, 100);
  eSRP world = eSRP::identity();
  world.pos = {10, 0, 0};
  s.root->setWorldSRP(world);
  seedRandom(1);
  // The first step counts as 0.5 whatever the time passed in, so a rate of 8 emits 4 particles.
  s.emitter->step(5, s.root.get());
  EXPECT_FLOAT_EQ(s.emitter->lastStep(), 0.5f) << "the first step";
  ASSERT_EQ(set->liveCount(), 4);
  const float t = 0.5f, dt = 0.5f;
  const float xs[] = {7.5f, 5, 2.5f, 0};
  // Births run from 0 to 0.375 in steps of 0.125, while x falls by 2.5, a quarter of the 10-unit
  // move, from one particle to the next.
  const float births[] = {t - dt, t - 0.75f * dt, t - 0.5f * dt, t - 0.25f * dt};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(set->particle(i).position.x, xs[i]) << i;
    EXPECT_FLOAT_EQ(set->particle(i).birth, births[i]) << i;
    EXPECT_FLOAT_EQ(set->particle(i).direction.z, 1) << "spread 0 shoots along +z";
  }
  // The 900 ticks since the last step are cut to MAX_STEP, which bounds how many particles one
  // step can emit.
  s.emitter->step(905, s.root.get());
  EXPECT_FLOAT_EQ(s.emitter->lastStep(), eParticleEmiter::MAX_STEP) << "a pause is one tick, not a burst";
}

TEST(ParticleSets, ANonContinuousSetEmitsItsMaximumOnce) {
  EmitterScene s;
  eParticleSet* set = plainSet(s.emitter, 1, 10, 5);
  set->setContinuous(false);
  // Ten particles at one per tick and a life of 5 are gone well before tick 40; the remaining
  // ticks would reveal a second round of emission.
  for (int tick = 0; tick <= 40; ++tick) {
    s.emitter->step(float(tick), s.root.get());
    set->age(s.emitter->getGlobalCtrl().block().time);
  }
  EXPECT_EQ(set->emittedTotal(), 10);
  EXPECT_EQ(set->liveCount(), 0);
  EXPECT_EQ(set->deadCount(), 10);
}

TEST(ParticleSets, MasterBlendIsClamped) {
  EmitterScene s;
  for (auto [value, expected] : {std::pair{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}}) {
    eFloatMsg msg("setMasterBlend", value);
    // The return value 1 reports that the message was handled.
    EXPECT_EQ(s.emitter->receiveMsg(&msg), 1);
    EXPECT_FLOAT_EQ(s.emitter->getGlobalCtrl().alphaMultiplier, expected);
  }
}

TEST(ParticleSets, AOneShotEmitterWaitsForPlayAndKillStopsItAgain) {
  EmitterScene s;
  s.emitter->getGlobalCtrl().loop = 0;
  plainSet(s.emitter, 1, 10, 5);
  const eRefPtr<eTransform> loaded = loadFromBytes<eTransform>(saveToBytes(s.root.get()));
  auto* emitter = static_cast<eParticleEmiter*>(loaded->child(0));
  // Loading leaves a one-shot emitter stopped. Play has to clear that state and enable the node,
  // and kill undoes both.
  EXPECT_TRUE(emitter->isStopped());
  eMsg play("play");
  emitter->receiveMsg(&play);
  EXPECT_FALSE(emitter->isStopped());
  EXPECT_TRUE(emitter->hasFlags(eNode::ENABLED));
  eMsg kill("kill");
  emitter->receiveMsg(&kill);
  EXPECT_TRUE(emitter->isStopped());
  EXPECT_FALSE(emitter->hasFlags(eNode::ENABLED));
}

TEST(ParticleSets, ExpiredParticlesAreReplacedByTheLastLiveOne) {
  EmitterScene s;
  eParticleSet* set = plainSet(s.emitter, 1, 10, 5);
  s.emitter->step(0, s.root.get());
  for (int i = 0; i < 3; ++i) set->particle(i) = eParticle{};
  set->setLiveCount(3);
  set->particle(0).birth = 0, set->particle(0).life = 1;
  set->particle(1).birth = 5, set->particle(1).life = 10;
  set->particle(2).birth = 20, set->particle(2).life = 10;
  // At time 3 slot 0 is past its life and takes the last particle, born at 20. That one is tested
  // in the same slot, fails, and is replaced by the one born at 5, which fails too.
  set->age(3);
  ASSERT_EQ(set->liveCount(), 0) << "an expired one and two born in the future";
  set->setLiveCount(2);
  set->particle(0).birth = 0, set->particle(0).life = 1;
  set->particle(1).birth = 2, set->particle(1).life = 10;
  set->age(3);
  ASSERT_EQ(set->liveCount(), 1);
  EXPECT_FLOAT_EQ(set->particle(0).birth, 2);
  // The survivor moved to slot 0, and its age 1 of life 10 gives 6553.5, cut to 6553. The age
  // table follows the new slot order.
  EXPECT_EQ(particleAgeTable[0], int32_t(1.0f * 65535 / 10));
}

TEST(ParticleSets, AnInwardSphereAimsAtItsCentre) {
  EmitterScene s;
  auto* sphere = new eSphereEmiter;
  s.root->attachChild(sphere);
  eParticleSet* set = plainSet(sphere, 20, 100, 100);
  seedRandom(5);
  sphere->step(0, s.root.get());
  // A rate of 20 over the first step of 0.5.
  ASSERT_EQ(set->liveCount(), 10);
  for (int i = 0; i < set->liveCount(); ++i) {
    const eParticle& p = set->particle(i);
    // Dividing by the radius gives the unit vector from the centre to the particle, and the
    // direction must be its opposite.
    EXPECT_NEAR(p.position.x / sphere->getRadius(), -p.direction.x, 1e-5) << i;
    EXPECT_NEAR(p.position.z / sphere->getRadius(), -p.direction.z, 1e-5) << i;
  }
}

TEST(ParticleSets, AnEmitterWhoseAttachNodeHidesWindsDownWithItsLastParticle) {
  EmitterScene s;
  eParticleSet* set = plainSet(s.emitter, 1, 10, 3);
  eRefPtr<eTransform> carrier = new eTransform("carrier", nullptr);
  s.emitter->attach(carrier.get(), nullptr, {0, 0, 0});
  for (int tick = 0; tick < 3; ++tick) s.emitter->step(float(tick), s.root.get());
  ASSERT_GT(set->liveCount(), 0);
  carrier->clearFlags(eNode::SHOWN);
  s.emitter->step(3, s.root.get());
  // Finished means that no more particles are emitted; those alive go on until their life of 3 is
  // over.
  EXPECT_TRUE(set->isFinished());
  EXPECT_TRUE(s.emitter->hasFlags(eNode::ENABLED)) << "its particles still draw";
  for (int tick = 4; tick < 10; ++tick) {
    // Ageing goes before the step, so that the step can see an empty set and disable the emitter.
    set->age(s.emitter->getGlobalCtrl().block().time);
    s.emitter->step(float(tick), s.root.get());
  }
  EXPECT_EQ(set->liveCount(), 0);
  EXPECT_FALSE(s.emitter->hasFlags(eNode::ENABLED));
}
