// Floating objects: landing forces, sinking, the wave and stepping off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordingActor.h"
#include "core/lang/Message.h"
#include "engine/gadgets/FloatObject.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {
// A raft that records its messages and two plain transforms that step on and off it; they serve
// merely to tell one visitor from another.
struct Raft : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  RecordingActor* raft = new RecordingActor("raft", scene.get());
  eTransform* hero = new eTransform("hero", scene.get());
  eTransform* friendly = new eTransform("friend", scene.get());
  eRefPtr<eFloatObject> floating{new eFloatObject};

  void SetUp() override {
    // Height 100 is set before begin and restart, and is the rest height the raft must come back
    // to.
    raft->setPositionXYZ(0, 0, 100);
    floating->begin(raft, nullptr);
    floating->enterState(nullptr);
    floating->restart();
  }
};

TEST_F(Raft, LandingForcesSetTheImpactAndASoftLandingAfterAHardOneDoesNotSink) {
  struct Case {
    float force, factor;
  };
  // The order matters because one raft takes all the landings: a force of 0 gives 0.61 on a fresh
  // raft but 0.5 right after the landing of 150.
  for (Case c : {Case{0, 0.61f}, Case{15, 0.81f}, Case{50, 1}, Case{150, 1.5f}, Case{0, 0.5f}}) {
    floating->steppedOnto(hero, c.force);
    EXPECT_NEAR(floating->impactFactor(), c.factor, 1e-5f) << c.force;
    floating->steppedOut(hero);
  }
}

TEST_F(Raft, AHardLandingSinksDeeperAndFasterAndEmergesWhenLeft) {
  floating->steppedOnto(hero, 150);
  EXPECT_EQ(raft->count("fallDown"), 1);
  EXPECT_EQ(raft->count("startFloat"), 1);
  // Both messages came from steppedOnto itself; the sinking shows after this first update.
  floating->update(nullptr);
  EXPECT_TRUE(floating->isSinking());
  EXPECT_NEAR(floating->curveAmplitude(), 27, 1e-3f);
  EXPECT_NEAR(floating->curveDuration(), 90, 1e-3f);
  float lowest = raft->local().pos.z;
  // 120 updates outlast the curve's duration of 90. The lowest height is kept along the way, since
  // the raft need not end at its deepest point.
  for (int i = 0; i < 120; ++i) {
    floating->update(nullptr);
    lowest = std::min(lowest, raft->local().pos.z);
  }
  EXPECT_TRUE(floating->isSettled());
  EXPECT_LT(lowest, 100 - 20);
  floating->steppedOut(hero);
  EXPECT_EQ(raft->count("fallUp"), 1);
  floating->update(nullptr);
  EXPECT_TRUE(floating->isRising());
  // The limit of 200 makes a rise that never ends fail the next check and not hang the test.
  for (int i = 0; i < 200 && floating->isRising(); ++i) floating->update(nullptr);
  EXPECT_FALSE(floating->isRising());
  EXPECT_NEAR(raft->local().pos.z, 100, 0.5f);
}

TEST_F(Raft, FallUpComesOnlyWhenTheLastOneLeaves) {
  floating->steppedOnto(hero, 10);
  floating->steppedOnto(friendly, 10);
  floating->steppedOut(hero);
  EXPECT_EQ(raft->count("fallUp"), 0);
  EXPECT_TRUE(floating->isOccupied());
  // The hero has already left, so this second call must change nothing: the friend is still
  // aboard, and fallUp has to come once in total.
  floating->steppedOut(hero);
  floating->steppedOut(friendly);
  EXPECT_EQ(raft->count("fallUp"), 1);
  EXPECT_FALSE(floating->isOccupied());
}
}  // namespace
