/*
 * Checks sideways movement around a target: how stick deflection becomes a direction and a step,
 * and how the target turns the hero. The stick tests call stepForStick on a gadget that was never
 * begun, while the target is begun on the hero, whose placement it reads. Target and gadget are
 * not linked here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../physics/PhysicsTestUtil.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "hero/StrafePhysics.h"

namespace {
struct Strafe : testing::Test {
  ColliderScene world;
  Actor* hero = new Actor("hero", world.scene.get());
  eRefPtr<eStrafePhysics> strafe{new eStrafePhysics};
  eRefPtr<eStrafeTarget> target{new eStrafeTarget};

  void SetUp() override {
    strafe->useDummy = false;
    strafe->dt = 1;
    target->Gadget::begin(hero, nullptr);
  }
};

TEST_F(Strafe, TheStickGivesDirectionsAndSteps) {
  struct Case {
    float x, y;
    bool deflected;
    uint32_t directions;
    // The hero faces -y, so right is -x. The diagonal is normalised to 15 / sqrt(2), about 10.6 on
    // each axis, and forward gets another 1.4, about -12.0. A tie between the axes counts as
    // right.
    ePoint3 step;
  } cases[] = {
      {1, 0, true, eStrafePhysics::SD_RIGHT, {-15, 0, 0}},
      {-1, 0, true, eStrafePhysics::SD_LEFT, {15, 0, 0}},
      {0, -1, true, eStrafePhysics::SD_FORWARD, {0, -15, 0}},
      {0.7f, -0.7f, true, eStrafePhysics::SD_RIGHT, {-15 / std::sqrt(2.0f), -15 / std::sqrt(2.0f) - 1.4f, 0}},
      {0, 0, false, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const ePoint3 step = strafe->stepForStick(c.x, c.y, c.deflected, 0.2f);
    EXPECT_EQ(strafe->directions, c.directions) << c.x << " " << c.y;
    EXPECT_NEAR(step.x, c.step.x, 1e-4f) << c.x << " " << c.y;
    EXPECT_NEAR(step.y, c.step.y, 1e-4f) << c.x << " " << c.y;
  }
  // This relies on the idle row being last, since the status reflects the latest stick call.
  EXPECT_TRUE(strafe->status("moveStandby", nullptr));
}

TEST_F(Strafe, AConstrainedTargetKeepsTheInitialHeading) {
  eQuat turned;
  turned.setAxisAngle(0, 0, 1, 1);
  hero->setWorldSRP(eSRP{turned, {0, 0, 0}, 1});
  const eQuat r = target->computeRotation(1);
  // Constraint is on by default, so the result is compared with the initial rotation and not with
  // the turn just applied.
  EXPECT_FLOAT_EQ(r.z, hero->initialSRP().rot.z);
}

TEST_F(Strafe, TheTargetTurnsTowardTheCentreAtALimitedRate) {
  target->constrain = false;
  auto* enemy = new Actor("enemy", world.scene.get());
  enemy->setWorldSRP(eSRP{eQuat::identity(), {100, 0, 0}, 1});
  eRefPtr<eStrafeTarget> centre = new eStrafeTarget;
  centre->Gadget::begin(enemy, nullptr);
  target->center = centre.get();
  target->actorYawStep = 10;
  const ePoint3 before = hero->world().rot.rotateVector({0, -1, 0});
  const eQuat r = target->computeRotation(1);
  const ePoint3 after = r.rotateVector({0, -1, 0});
  // Rounding can push the dot product slightly past 1, where acos gives NaN, hence the clamp. The
  // centre is 90 degrees away, so the limit of 10 decides the result.
  const float turned = std::acos(std::clamp(before.dot(after), -1.0f, 1.0f)) * 57.29578f;
  EXPECT_NEAR(turned, 10, 0.1f);
}
}  // namespace
