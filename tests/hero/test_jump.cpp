/*
 * Drives a jump gadget by hand, without a running game, and checks its motion, hit, status and
 * message handling. The fixture joins a hero, its motion history and the gadget, and the tests set
 * clocks, velocities and placements directly before calling computeMotion, sampleSpeed, status or
 * receiveMsg. Velocity travels through the shared history, while placement travels through
 * startSRP and newSRP.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../physics/PhysicsTestUtil.h"
#include "core/lang/Message.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "hero/JumpPhysics.h"

namespace {
struct Jump : testing::Test {
  ColliderScene world;
  Actor* hero = new Actor("hero", world.scene.get());
  eRefPtr<eHistory> history{new eHistory};
  eRefPtr<eJumpPhysics> jump{new eJumpPhysics};

  void SetUp() override {
    new eALBox(hero, eALBoxCoords{{-200, -200, -200, 200, 200, 300}});
    history->begin(hero, nullptr);
    jump->Gadget::begin(hero, nullptr);
    jump->history = history.get();
    jump->getOrCreateHShape();
    jump->collisionAction.linkToActor(hero, true, false);
    // With a step of 1, a speed and the distance it covers in one step are the same number.
    jump->dt = 1;
    jump->startSRP = jump->newSRP = eSRP::identity();
  }
};

TEST_F(Jump, TheJumpClockScalesRateAndRise) {
  jump->scaling = true;
  struct Case {
    // Rise and rate add up to 2 in each row. The rise gains 0.5 over the first 13 ticks and
    // another 0.5 over the next 6.5, so the curve is steeper after 13.
    float clock, rise, rate;
  } cases[] = {{0, 0.5f, 1.5f}, {13, 1, 1}, {19.5f, 1.5f, 0.5f}};
  for (const Case& c : cases) {
    jump->jumpClock = c.clock;
    jump->computeMotion();
    EXPECT_FLOAT_EQ(jump->clockRise, c.rise) << c.clock;
    EXPECT_FLOAT_EQ(jump->clockRate, c.rate) << c.clock;
  }
}

TEST_F(Jump, TheKnockBackDecaysAndLandingStopsTheFall) {
  auto* source = new eTransform("source", world.scene.get());
  source->setWorldSRP(eSRP{eQuat::identity(), {0, 100, 0}, 1});
  jump->isHit = true;
  jump->hitSource = source;
  history->motionV = {10, 0, -4};
  // Ground code 0 counts as landed here, so the fall speed of -4 becomes 0, while the sideways 10
  // loses 1 in the step.
  jump->collisionAction.groundCode = 0;
  jump->computeMotion();
  EXPECT_FLOAT_EQ(history->motionV.x, 9);
  EXPECT_FLOAT_EQ(history->motionV.z, 0);
}

TEST_F(Jump, StartHitWithoutASenderChangesNothing) {
  history->motionV = {1, 2, 3};
  testing::internal::CaptureStdout();
  jump->startHit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "getAlignActorFromBackSender: <null>\n");
  EXPECT_FLOAT_EQ(history->motionV.y, 2);
  EXPECT_EQ(jump->hitSource, nullptr);
}

TEST_F(Jump, TheAverageVerticalSpeedNeedsTenSamples) {
  jump->gravity = 1;
  eRefPtr<eFloat> limit = new eFloat(1);
  // The samples are all alike, so the count alone decides: one short of a full ring the status is
  // false, although the average would lie under the limit of 1.
  for (int i = 0; i < eJumpPhysics::Z_SPEED_SAMPLES - 1; ++i) jump->sampleSpeed(0, 0.5f, 1);
  EXPECT_FALSE(jump->status("absAverageZVelocityLT", limit.get()));
  jump->sampleSpeed(0, 0.5f, 1);
  EXPECT_TRUE(jump->status("absAverageZVelocityLT", limit.get()));
  jump->gravity = 0;
  jump->sampleSpeed(0, 0.5f, 1);
  EXPECT_FALSE(jump->status("absAverageZVelocityLT", limit.get())) << "no gravity empties the ring";
}

TEST_F(Jump, LastGroundPointDifferenceComparesHeights) {
  // The 500s would give a distance of about 708 if x and y counted. The height difference is 40,
  // which passes 39 but not 41.
  history->lastGroundPoint = {500, 500, 40};
  jump->startSRP.pos = {0, 0, 0};
  eRefPtr<eFloat> below = new eFloat(39), above = new eFloat(41);
  EXPECT_TRUE(jump->status("absLastGroundPointDiffGT", below.get()));
  EXPECT_FALSE(jump->status("absLastGroundPointDiffGT", above.get()));
}

TEST_F(Jump, APlatformMovingAlongTheJumpAddsItsMotion) {
  struct Case {
    float platform, expected;
  } cases[] = {{3, 3}, {-3, 0}};
  for (const Case& c : cases) {
    auto* platform = new eTransform("platform", world.scene.get());
    auto* deck = new eTransform("deck", platform);
    platform->setPreviousWorldSRP(eSRP::identity());
    platform->setWorldSRP(eSRP{eQuat::identity(), {c.platform, 0, 0}, 1});
    // The hero stands on the child while its parent moves, so the history has to pick up motion
    // inherited through the hierarchy.
    history->setStandOnNode(deck);
    eAnimate anim;
    anim.setLastDelta(1);
    history->update(&anim);
    // The node is dropped after update, so the jump has to use the platform motion the history
    // remembered.
    history->setStandOnNode(nullptr);
    history->motionV = {1, 0, 0};
    jump->startSRP = jump->newSRP = eSRP::identity();
    const ePoint3 m = jump->computeMotion();
    // newSRP holds the hero's own travel, so the difference is the platform's share: 3 along the
    // jump, 0 against it.
    EXPECT_NEAR(m.x - jump->newSRP.pos.x, c.expected, 1e-4f) << c.platform;
  }
}

TEST_F(Jump, RotationMessages) {
  eMsg off("disableRotation");
  EXPECT_EQ(jump->receiveMsg(&off), 1);
  EXPECT_FALSE(jump->rotationEnabled);
  eFloatMsg scale("setDeltaScale", 2);
  EXPECT_EQ(jump->receiveMsg(&scale), 1);
  EXPECT_FLOAT_EQ(jump->deltaScale, 2);
  jump->restart();
  EXPECT_TRUE(jump->rotationEnabled);
  EXPECT_FLOAT_EQ(jump->deltaScale, 1);
}
}  // namespace
