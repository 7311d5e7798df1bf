/*
 * Checks walking on the ground: coasting, slopes, speed taken over from other movement, and
 * swimming without water. The fixture links a walking gadget to a hero and a motion history. The
 * gadget keeps a scalar speed of its own, while the history holds the velocity vector that
 * messages read it from.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../physics/PhysicsTestUtil.h"
#include "core/lang/Message.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "hero/WalkingPhysics.h"

namespace {
constexpr float PI = 3.14159265f;

struct Walking : testing::Test {
  ColliderScene world;
  Actor* hero = new Actor("hero", world.scene.get());
  eRefPtr<eHistory> history{new eHistory};
  eRefPtr<eWalkingPhysics> walking{new eWalkingPhysics};

  void SetUp() override {
    new eALBox(hero, eALBoxCoords{{-200, -200, -200, 200, 200, 300}});
    history->begin(hero, nullptr);
    walking->Gadget::begin(hero, nullptr);
    walking->history = history.get();
    walking->getOrCreateHShape();
    walking->collisionAction.linkToActor(hero, true, false);
    walking->dt = 1;
  }
};

TEST_F(Walking, WithTheStickIdleTheHeroCoasts) {
  walking->speed = 10;
  history->setGroundType(0);
  walking->startSRP = walking->newSRP = eSRP::identity();
  walking->computeMotion();
  // One step takes the speed from 10 to 5.5, and the position below moves by the new speed, not
  // the old one.
  EXPECT_NEAR(walking->speed, 5.5f, 1e-4f);
  EXPECT_TRUE(walking->status("velocityRangeStand", nullptr));
  EXPECT_NEAR(walking->newSRP.pos.y, -5.5f, 1e-4f) << "the hero moves along its forward axis, -y";
}

TEST_F(Walking, MotionFollowsWalkableSlopesOnly) {
  struct Case {
    float degrees;
    bool follows;
  } cases[] = {{30, true}, {40, false}, {0, false}};
  for (const Case& c : cases) {
    const float a = c.degrees * PI / 180;
    // The normal leans toward +y, so walking along -y goes uphill.
    walking->collisionAction.groundNormal = ePoint3{0, std::sin(a), std::cos(a)};
    const ePoint3 m = walking->slopeMotion(eQuat::identity(), 10);
    // The horizontal part keeps the full 10 on a slope, and the rise is added to it: 10 * sin(30)
    // = 5. At 40 degrees the slope is too steep to follow and the motion stays level.
    EXPECT_NEAR(std::hypot(m.x, m.y), 10, 1e-3f) << c.degrees;
    if (c.follows)
      EXPECT_NEAR(m.z, 10 * std::sin(a), 1e-3f) << c.degrees;
    else
      EXPECT_NEAR(m.z, 0, 1e-5f) << c.degrees;
  }
}

TEST_F(Walking, StatusesAndTheSpeedMemory) {
  EXPECT_TRUE(walking->status("motionFast", nullptr));
  EXPECT_FALSE(walking->status("motionStand", nullptr));
  history->motionV = {3, 4, -9};
  eMsg enter("enterWalk");
  EXPECT_EQ(walking->receiveMsg(&enter), 1);
  // The speed is the horizontal length of the velocity, here 5 from 3 and 4. Counting the fall of
  // -9 would give about 10.3.
  EXPECT_FLOAT_EQ(walking->speed, 5);
  history->motionV = {6, 8, 0};
  eMsg standby("forceStandbyState");
  // The speed is taken over even though the return value is not the 1 of a handled message.
  EXPECT_EQ(walking->receiveMsg(&standby), -1) << "left to other handlers too";
  EXPECT_FLOAT_EQ(walking->speed, 10);
  walking->restart();
  EXPECT_FLOAT_EQ(walking->speed, 0);
  // The range still reads fast with a speed of 0, so restart does not derive it from the speed.
  EXPECT_TRUE(walking->status("velocityRangeFast", nullptr));
}

TEST_F(Walking, SwimmingWithoutWaterGivesNoNaN) {
  history->isSwimming = true;
  walking->startSRP = walking->newSRP = eSRP::identity();
  const ePoint3 m = walking->computeMotion();
  // The hero swims but no water has been set up, so the height must still come out as a number.
  EXPECT_FALSE(std::isnan(m.z));
}
}  // namespace
