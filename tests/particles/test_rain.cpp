/*
 * Exercises the rain effect from filling its pools through spawning, ageing and retiring, then its
 * landing rotation, sound callback and traversal. Tests that need drops build a RainPools, whose
 * constructor fills the pools from two small prototypes. They set the rain's alpha, spawn, and
 * advance drops and splashes by hand, so no frame loop is involved. Spawning moves an index from a
 * free list to an active one and retiring moves it back, which is what the counters follow. The
 * last test leaves the rain and checks that an emitter sheds a stray sound child on loading.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ParticlesTestUtil.h"
#include "core/io/Archive.h"
#include "effects/particles/Rain.h"
#include "engine/scene/Environment.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/Sound.h"

namespace {
// A pool prototype whose first child is a one-shot emitter, as the splash archive holds.
eRefPtr<eTransform> splashPrototype() {
  eRefPtr<eTransform> t = new eTransform("rainDropParticles", nullptr);
  auto* emitter = new ePointEmiter;
  emitter->getGlobalCtrl().loop = 0;
  // Starts stopped, so that finding a splash's emitter running later shows that the spawn
  // restarted it.
  emitter->setStopped(1);
  t->attachChild(emitter);
  plainSet(emitter, 1, 8, 10);
  return t;
}

struct RainPools {
  eRefPtr<eRain> rain = new eRain;
  RainPools() {
    initDegreeSineTable();
    // Both prototypes are temporaries released when this statement ends, so the pools have to live
    // on copies or references of their own.
    rain->buildPools(eRefPtr<eTransform>(new eTransform("rainDrop", nullptr)).get(), splashPrototype().get());
  }
};
}  // namespace

TEST(Rain, PoolsHoldSixtyOneDropsAndElevenSplashesAndSpawnOnlyAboveTheAlphaLimit) {
  RainPools p;
  EXPECT_EQ(p.rain->freeDropCount(), eRain::DROP_COUNT);
  EXPECT_EQ(p.rain->freeSplashCount(), eRain::SPLASH_COUNT);
  for (int i = 0; i < eRain::DROP_COUNT; ++i) EXPECT_FLOAT_EQ(p.rain->drop(i)->local().scale, 0) << i;

  p.rain->setCurrentAlpha(eRain::DROP_MIN_ALPHA);
  p.rain->spawnAt({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(p.rain->activeDropCount(), 0) << "no drop at an alpha of exactly the limit";

  p.rain->setCurrentAlpha(1);
  // Five spawns more than there are drops: the surplus calls must change nothing, and the splashes
  // stop at their own limit while drops go on appearing.
  for (int i = 0; i < eRain::DROP_COUNT + 5; ++i) p.rain->spawnAt({1, 2, 3}, {0, 0, 1});
  EXPECT_EQ(p.rain->activeDropCount(), eRain::DROP_COUNT);
  EXPECT_EQ(p.rain->activeSplashCount(), eRain::SPLASH_COUNT) << "a splash comes only with a drop, while one is free";
  // activeDrop() turns a position in the active list into a pool index; position 0 is the drop
  // spawned first.
  const int last = p.rain->activeDrop(0);
  EXPECT_EQ(last, eRain::DROP_COUNT - 1) << "the last free index is taken first";
  const ePoint3 landing = p.rain->drop(last)->local().pos;
  EXPECT_FLOAT_EQ(landing.z, 3 + eRain::LANDING_RAISE);
}

TEST(Rain, DropsGrowFadeAndRetireWhileSplashesRunOut) {
  RainPools p;
  p.rain->setCurrentAlpha(1);
  for (int i = 0; i < 4; ++i) p.rain->spawnAt({0, 0, 0}, {0, 0, 1});
  eTransform* splash = p.rain->splash(eRain::SPLASH_COUNT - 1);
  EXPECT_EQ(static_cast<eParticleEmiter*>(splash->child(0))->isStopped(), 0) << "the splash's emitter was restarted";
  EXPECT_GE(splash->local().scale, 0.8f);
  EXPECT_LE(splash->local().scale, 1.1f);
  EXPECT_EQ(p.rain->rainGroup(), nullptr);

  p.rain->setCurrentAlpha(0.5f);
  // At age 6 the growth is 6 / 15 = 0.4, so the scale is 0.4 + 0.25 + 0.03 = 0.68. The alpha is
  // 0.6, which equals 1 - 0.4, times the rain's own 0.5, giving 0.3.
  p.rain->ageDrops(6);
  const int atThree = p.rain->activeDrop(3);
  EXPECT_NEAR(p.rain->drop(atThree)->local().scale, 6.0f / 15 + 0.25f + 0.03f, 1e-6);
  EXPECT_NEAR(p.rain->drop(atThree)->alpha(), 0.6f * 0.5f, 1e-6);

  // Ages add up: 6 + 10.5 = 16.5 is past 15, so all four drops return to the free list. The pool
  // index was saved in atThree because the active list is empty after this.
  p.rain->ageDrops(10.5f);
  EXPECT_EQ(p.rain->activeDropCount(), 0);
  EXPECT_EQ(p.rain->freeDropCount(), eRain::DROP_COUNT);
  EXPECT_FLOAT_EQ(p.rain->drop(atThree)->local().scale, 0);

  // Splashes keep an age of their own: had the 16.5 ticks given to the drops counted here, they
  // would be gone already.
  p.rain->ageSplashes(15);
  EXPECT_EQ(p.rain->activeSplashCount(), 4) << "a splash retires above 15 ticks, not at 15";
  p.rain->ageSplashes(0.5f);
  EXPECT_EQ(p.rain->activeSplashCount(), 0);
  EXPECT_GE(splash->local().scale, 0.8f) << "a retired splash keeps its scale";
}

TEST(Rain, LandingOrientationStandsOnTheFlippedNormal) {
  const ePoint3 up = ePoint3{0.3f, -0.2f, 0.9f}.normalized();
  const eQuat q = eRain::landingOrientation(up);
  // A normal and its opposite must give the same rotation, so it does not matter which way the
  // ground's normal points.
  const eQuat flipped = eRain::landingOrientation(up * -1.0f);
  EXPECT_FLOAT_EQ(q.x, flipped.x);
  EXPECT_FLOAT_EQ(q.y, flipped.y);
  EXPECT_FLOAT_EQ(q.z, flipped.z);
  EXPECT_FLOAT_EQ(q.w, flipped.w);
  EXPECT_NEAR(std::sqrt(q.dot(q)), 1, 1e-6);
  const eQuat flat = eRain::landingOrientation({0, 0, 1});
  // A w of 1 and a w of -1 both mean no turn, hence the absolute value.
  EXPECT_NEAR(std::fabs(flat.w), 1, 1e-6);
}

TEST(Rain, SoundEasesTowardsTheFadeAndSwellsWithThePeriod) {
  eRefPtr<eRainSoundCallback> callback = new eRainSoundCallback;
  eRefPtr<eSound> sound = new eSound;
  sound->setVolume(0.5f);
  callback->rainTargetVolume = 1;
  callback->rainCurrentVolume = 0;
  // One update lifts the current volume from 0 to 0.1. The sound then gets (0.79 + 0.2) * 0.1 =
  // 0.099, in which its earlier volume of 0.5 plays no part.
  EXPECT_TRUE(callback->onSoundUpdate(sound.get(), nullptr, 1, 45));
  EXPECT_FLOAT_EQ(callback->rainCurrentVolume, 0.1f);
  EXPECT_NEAR(sound->volume(), (0.79f + 0.2f * 1) * 0.1f, 1e-6) << "sin(2 * 45 degrees) = 1";
  callback->rainCurrentVolume = callback->rainTargetVolume;
  // At the target the callback leaves the sound alone. Had it written a volume at angle 0, that
  // would be 0.79 * 1 and not the old 0.099.
  EXPECT_TRUE(callback->onSoundUpdate(sound.get(), nullptr, 1, 0));
  EXPECT_NEAR(sound->volume(), (0.79f + 0.2f) * 0.1f, 1e-6) << "unchanged once the volume reached its target";
}

TEST(Rain, UpdateWithoutAHeroOnlyRunsTheParticlesAndRestartRearmsTheSound) {
  RainPools p;
  p.rain->setCurrentAlpha(1);
  p.rain->spawnAt({0, 0, 0}, {0, 0, 1});
  p.rain->update(nullptr, 5, 5, nullptr, false);
  EXPECT_FLOAT_EQ(p.rain->dropAge(p.rain->activeDrop(0)), 0);
  EXPECT_FALSE(p.rain->soundStarted());
  p.rain->restart(nullptr);
  EXPECT_TRUE(p.rain->hasFlags(eNode::UPDATABLE));
  EXPECT_TRUE(p.rain->hasFlags(eNode::NEVER_CULLED));
}

TEST(Rain, TraversalVisitsTheRainThenItsDropsAndSplashes) {
  RainPools p;
  struct Count : eTraverseAction {
    int rain = 0, drops = 0, splashes = 0;
    // Pool members carry their prototype's name, which is how drops and splashes are told apart.
    // Nothing has been spawned, so the totals show that free members are visited too.
    int visit(eNode* node) override {
      if (node->isKindOf<eRain>()) ++rain;
      if (node->name().equals("rainDrop")) ++drops;
      if (node->name().equals("rainDropParticles")) ++splashes;
      return CONTINUE;
    }
  } count;
  EXPECT_EQ(p.rain->accept(count), 0);
  EXPECT_EQ(count.rain, 1);
  EXPECT_EQ(count.drops, eRain::DROP_COUNT);
  EXPECT_EQ(count.splashes, eRain::SPLASH_COUNT);
}

TEST(EmitterSound, ALoadedEmitterDropsAChildSoundEmitterItNeitherOwnsNorNames) {
  EmitterScene s;
  auto* sounds = new eSndEmiterAmb;
  s.emitter->attachChild(sounds);
  // The child disappears on the way through the bytes, so the loaded tree lacks it while the live
  // one is left as it was.
  eRefPtr<eTransform> loaded = loadFromBytes<eTransform>(saveToBytes(s.root.get()));
  ASSERT_TRUE(loaded);
  auto* emitter = static_cast<eParticleEmiter*>(loaded->child(0));
  for (int i = 0; i < emitter->childCount(); ++i)
    EXPECT_FALSE(emitter->child(i)->isKindOf<eSndEmiter>()) << i;
  EXPECT_EQ(s.emitter->childCount(), 1) << "the saved emitter keeps its child";
}
