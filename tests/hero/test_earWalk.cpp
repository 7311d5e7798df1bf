/*
 * Tests the hero hanging by the ears from a special ceiling. Each movement test places the pose
 * and the grip by hand, sets a motion and calls move directly, then checks where the sub-steps
 * leave them. The current scene is global state, so it is set before each test and cleared after
 * it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../physics/PhysicsTestUtil.h"
#include "camera/CameraTarget.h"
#include "engine/script/runtime/Actor.h"
#include "hero/EarWalkPhysics.h"
#include "hero/History.h"

namespace {
constexpr float CEILING = 110;

struct EarWalk : testing::Test {
  ColliderScene world;
  Actor* hero = new Actor("hero", world.scene.get());
  eRefPtr<eHistory> history{new eHistory};
  eRefPtr<eEarWalkPhysics> ear{new eEarWalkPhysics};

  void SetUp() override {
    eScene::setCurrent(world.scene.get());
    world.scene->anim().setLastDelta(1);
    // The ear ceiling faces down over x and y in [-100, 100].
    world.add(makeMesh({{-100, -100, CEILING}, {100, 100, CEILING}, {100, -100, CEILING},
                        {-100, -100, CEILING}, {-100, 100, CEILING}, {100, 100, CEILING}},
                       eEarWalkPhysics::EARWALK)
                  .get());
    new eALBox(hero, eALBoxCoords{{-300, -300, -100, 300, 300, 300}});
    history->begin(hero, nullptr);
    ear->Gadget::begin(hero, nullptr);
    ear->history = history.get();
    // The shape has to exist before the next line links the action to the actor.
    ear->getOrCreateHShape();
    ear->collisionAction.linkToActor(hero, true, false);
    ear->dt = 1;
  }
  void TearDown() override {
    history->end();
    eScene::setCurrent(nullptr);
  }
  ePoint3 stepFrom(const ePoint3& start, const ePoint3& m) {
    ear->startSRP = ear->newSRP = eSRP{eQuat::identity(), start, 1};
    ear->grip = start + ePoint3{0, 0, ear->hangHeight};
    ear->motion = m;
    ear->move();
    return ear->newSRP.pos;
  }
};

TEST_F(EarWalk, SubSteps) {
  EXPECT_EQ(eEarWalkPhysics::subStepCount({3, 0, 0}), 1);
  EXPECT_EQ(eEarWalkPhysics::subStepCount({48, 0, 0}), 10);
  // Standing still counts as one sub-step, so the motion can be divided by the count.
  EXPECT_EQ(eEarWalkPhysics::subStepCount({0, 0, 0}), 1);
}

TEST_F(EarWalk, TheGripFollowsTheMotionUnderEarCeiling) {
  const ePoint3 p = stepFrom({0, 0, 0}, {12, 0, 4});
  EXPECT_NEAR(p.x, 12, 0.01f);
  // The upward 4 in the motion is dropped: height comes from the ceiling at 110 less the hang
  // height.
  EXPECT_NEAR(p.z, CEILING - ear->hangHeight, 0.01f);
  EXPECT_NEAR(ear->grip.z, CEILING, 0.01f);
  EXPECT_EQ(history->ceilType(), eEarWalkPhysics::EARWALK);
}

TEST_F(EarWalk, AtTheTrianglesBorderTheHeroSlidesAlongItsNearestEdge) {
  // The motion would end at x 102, past the ceiling's edge at 100. That edge runs along y, so only
  // the 3 in y survives.
  const ePoint3 p = stepFrom({98, 0, 0}, {4, 3, 0});
  EXPECT_NEAR(p.x, 98, 0.01f);
  EXPECT_NEAR(p.y, 3, 0.01f);
  EXPECT_NEAR(ear->grip.y, 3, 0.01f);
}

TEST_F(EarWalk, WithoutEarCeilingTheHeroHangsInPlace) {
  const ePoint3 p = stepFrom({150, 150, 0}, {4, 0, 0});
  EXPECT_NEAR(p.x, 150, 0.01f);
  EXPECT_NEAR(p.y, 150, 0.01f);
}

TEST_F(EarWalk, AHeadOnWallSnapsBackUnderTheGrip) {
  // The wall's top at 100 stays below the ceiling at 110, so it blocks the body and not the grip.
  // Hit head-on, it leaves no sideways motion, and the hero ends at the starting x.
  world.add(makeMesh({{20, -100, -50}, {20, 100, -50}, {20, 100, 100}, {20, -100, -50}, {20, 100, 100}, {20, -100, 100}})
                .get());
  const ePoint3 p = stepFrom({0, 0, 0}, {40, 0, 0});
  EXPECT_NEAR(p.x, 0, 0.01f);
}

TEST_F(EarWalk, TheCameraPivotIsPinnedWhileInTheState) {
  eRefPtr<eCameraTarget> camera = new eCameraTarget;
  ear->cameraTarget = camera.get();
  ear->enterState(nullptr);
  stepFrom({0, 0, 0}, {2, 0, 0});
  EXPECT_TRUE(camera->isPivotFixed());
  // The point lookAtH above the floor point is therefore at z 0.
  EXPECT_NEAR(camera->floorPoint().z, -camera->lookAtH(), 0.01f);
  ear->leaveState(nullptr);
  EXPECT_FALSE(camera->isPivotFixed());
  EXPECT_FALSE(ear->inState);
}
}  // namespace
