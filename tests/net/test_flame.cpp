// The flame thrower's particle streams: emission against the clock and the capacity, chaining, and motion.
#include <gtest/gtest.h>

#include "effects/FireFlamerEffectGeometry.h"
#include "engine/scene/Transform.h"

namespace {
struct Stream {
  eRefPtr<eFireFlamerEffectGeometry> geometry{new eFireFlamerEffectGeometry};
  eRefPtr<eTransform> muzzle{new eTransform("muzzle", nullptr)};
  explicit Stream(int capacity) {
    geometry->resize(capacity);
    geometry->followed = muzzle.get();
    muzzle->setPosition(ePoint3{10, 20, 30});
    muzzle->computeWorldSRP();
    geometry->startEmitting();
  }
};
}  // namespace

TEST(FlameStream, EmitsByItsRateUpToOneBelowItsCapacity) {
  Stream s(5);
  s.geometry->emissionRate = 2;
  s.geometry->advance(100, 0);  // the first advance counts one tick: one particle, half a period left over
  EXPECT_EQ(s.geometry->liveParticles, 1);
  EXPECT_FLOAT_EQ(s.geometry->lastTime, 99.5f);
  s.geometry->emissionRate = 100;
  s.geometry->advance(110, 0);
  EXPECT_EQ(s.geometry->liveParticles, 4);
  s.geometry->stopEmitting();
  s.geometry->advance(111, 25);  // past every lifetime: all die, none is made
  EXPECT_EQ(s.geometry->liveParticles, 0);
}

TEST(FlameStream, ANewParticleLeavesTheMuzzleAlongItsAge) {
  Stream s(8);
  s.geometry->spread = 0;
  s.geometry->speed = 10;
  s.geometry->emitOne(2);
  const auto& p = s.geometry->particle(0);
  EXPECT_FLOAT_EQ(p.direction.y, -1);
  EXPECT_FLOAT_EQ(p.position.y, 20 - 2 * 10);
  EXPECT_FLOAT_EQ(p.age, 2);
  s.geometry->fixedAngle = 7;
  s.geometry->emitOne(0);
  EXPECT_EQ(s.geometry->particle(1).angle, 7);
}

TEST(FlameStream, AChainedStreamNeedsMoreThanTwoSourceParticles) {
  Stream source(8), chained(8);
  chained.geometry->chained = true;
  chained.geometry->source = source.geometry.get();
  chained.muzzle->setPosition(ePoint3{500, 0, 0});
  chained.muzzle->computeWorldSRP();
  source.geometry->emitOne(0);
  source.geometry->emitOne(0);
  chained.geometry->emitOne(0);
  EXPECT_FLOAT_EQ(chained.geometry->particle(0).position.x, 500);
  for (int i = 0; i < 3; ++i) source.geometry->emitOne(0);
  chained.geometry->emitOne(0);
  EXPECT_NEAR(chained.geometry->particle(1).position.x, 10, 1);  // on the source's trail at its muzzle
}

TEST(FlameStream, DragBeyondSpeedTurnsAParticleBack) {
  Stream s(4);
  s.geometry->spread = 0;
  s.geometry->speed = 1;
  s.geometry->drag = 0.5f;
  s.geometry->gravity = 0;
  s.geometry->emitOne(0);
  for (int i = 0; i < 4; ++i) s.geometry->moveParticles(1);
  EXPECT_LT(s.geometry->particle(0).speed, 0);
  EXPECT_GT(s.geometry->particle(0).position.y, 20 - 2.0f);  // moved out 1.5, then back
}
