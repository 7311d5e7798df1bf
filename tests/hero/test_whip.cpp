/*
 * Checks the whip swing, from finding whip points and the hand to the rope forces and the hero
 * hanging from the rope's end. Points and hand are scene nodes that must exist before
 * findPointsAndHand collects them. Then startWhip picks a point and computeMotion advances rope
 * and pendulum, with the velocity kept in the shared history. Some tests bypass this path and set
 * the rope nodes directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../physics/PhysicsTestUtil.h"
#include "core/platform/Log.h"
#include "engine/navi/NaviMesh.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "hero/WhipPhysics.h"

namespace {
struct Whip : testing::Test {
  ColliderScene world;
  Actor* hero = new Actor("hero", world.scene.get());
  eRefPtr<eHistory> history{new eHistory};
  eRefPtr<eWhipPhysics> whip{new eWhipPhysics};

  void SetUp() override {
    // Logged errors have to be thrown for the missing hand to be caught as an exception.
    eLogf_SetThrowExceptions(true);
    eScene::setCurrent(world.scene.get());
    world.scene->anim().setLastDelta(1);
    new eALBox(hero, eALBoxCoords{{-300, -300, -300, 300, 300, 300}});
    history->begin(hero, nullptr);
    whip->history = history.get();
    whip->dt = 1;
  }
  void TearDown() override {
    // The history is ended while the scene is still current.
    history->end();
    eScene::setCurrent(nullptr);
  }
  void addPoint(const char* name, const ePoint3& at) {
    auto* point = new eNaviPoint(name, world.scene.get());
    point->setWorldSRP(eSRP{eQuat::identity(), at, 1});
  }
  void addHand(const ePoint3& at) {
    auto* hand = new eTransform("+IK_leftArm_hand", hero);
    hand->setWorldSRP(eSRP{eQuat::identity(), at, 1});
  }
  void beginWhip() {
    whip->Gadget::begin(hero, nullptr);
    // The search prints a listing. GoogleTest allows one stdout capture at a time, so this one is
    // closed before the caller opens its own.
    testing::internal::CaptureStdout();
    whip->findPointsAndHand(hero);
    testing::internal::GetCapturedStdout();
  }
};

TEST_F(Whip, WithoutALeftHandBeginFails) {
  whip->Gadget::begin(hero, nullptr);
  try {
    whip->findPointsAndHand(hero);
    FAIL() << "no error";
  } catch (const eException& e) {
    EXPECT_NE(std::string(e.getMessage().c_str()).find("+IK_leftArm not found."), std::string::npos);
  }
}

TEST_F(Whip, ThePointNearestTheAimedSpotIsTaken) {
  addHand({0, 0, 100});
  addPoint("+whipPoint_near", {0, -100, 0});
  addPoint("+whipPoint_far", {30, -480, 300});
  // This name does not start like the others, so the listing and the count stay at 2.
  addPoint("not_a_whipPoint", {0, -500, 0});
  whip->Gadget::begin(hero, nullptr);
  testing::internal::CaptureStdout();
  whip->findPointsAndHand(hero);
  const std::string listing = testing::internal::GetCapturedStdout();
  EXPECT_NE(listing.find("   -- 2 / 2: "), std::string::npos) << listing;
  ASSERT_EQ(whip->whipPoints.count(), 2);
  // The far point wins although the other is much closer to the hero, because distance is measured
  // from a spot ahead and above.
  EXPECT_EQ(whip->findWhipPoint()->name(), eString("+whipPoint_far"));
  // 32768 is half of a 16-bit full turn, so the hero now faces away from both points.
  hero->setRotation(eQuat().setAxisAngle16(ePoint3{0, 0, 1}, 32768));
  EXPECT_EQ(whip->findWhipPoint(), nullptr) << "nothing within reach behind";
  testing::internal::CaptureStdout();
  whip->startWhip();
  testing::internal::GetCapturedStdout();
  // Starting without a point is no error: the flag is set and the motion stays zero.
  EXPECT_TRUE(whip->noWhip);
  EXPECT_TRUE(whip->computeMotion().isZero());
}

TEST_F(Whip, AShortRopePairPullsOnlyThroughDamping) {
  struct Case {
    float length;
    float expected;
  } cases[] = {{10, 0}, {14.9f, 0}, {20, eWhipPhysics::SPRING * 20}};
  // Up to 14.9 the spring is slack. At 20 it pulls with the whole length, not with the excess over
  // the slack limit, and the two nodes get opposite forces.
  for (const Case& c : cases) {
    whip->ropePos[0] = {0, 0, 0};
    whip->ropePos[1] = {c.length, 0, 0};
    whip->ropeVel[0] = whip->ropeVel[1] = {0, 0, 0};
    ePoint3 force[eWhipPhysics::ROPE_NODES] = {};
    whip->pullPair(0, 1, 1, 0.2f, 1, 0.2f, force);
    EXPECT_FLOAT_EQ(force[0].x, c.expected) << c.length;
    EXPECT_FLOAT_EQ(force[1].x, -c.expected) << c.length;
  }
  whip->ropePos[1] = {10, 0, 0};
  whip->ropeVel[1] = {-2, 0, 0};
  ePoint3 force[eWhipPhysics::ROPE_NODES] = {};
  whip->pullPair(0, 1, 1, 0.2f, 1, 0.2f, force);
  // At length 10 the spring is slack, so what remains is damping 0.2 times the closing speed -2.
  EXPECT_FLOAT_EQ(force[0].x, -0.4f) << "damping of the closing speed";
}

TEST_F(Whip, ARopeHangingStraightDownKeepsTheIdentityFrame) {
  addHand({0, 0, 0});
  addPoint("+whipPoint", {0, 0, 500});
  beginWhip();
  // The list is emptied and the point assigned by hand, so no search takes part in this step.
  whip->whipPoints.clear();
  whip->whipPoint = static_cast<eNaviPoint*>(world.scene->findByName("+whipPoint"));
  for (int i = 0; i < eWhipPhysics::ROPE_NODES; ++i) {
    // The nodes hang 20 apart straight below the point, where the rope has no horizontal direction
    // to take a yaw from. The frame must keep the x and y axes, with its third row pointing down
    // the rope, and relTeta must not jump.
    whip->ropePos[i] = {0, 0, 500 - 20.0f * i};
    whip->ropeVel[i] = {0, 0, 0};
  }
  whip->lastRopeYaw = 0;
  whip->relTeta = 0.5f;
  whip->stepRope(false);
  EXPECT_FLOAT_EQ(whip->ropeFrame[0].x, 1);
  EXPECT_FLOAT_EQ(whip->ropeFrame[1].y, 1);
  EXPECT_FLOAT_EQ(whip->ropeFrame[2].z, -1);
  EXPECT_FLOAT_EQ(whip->relTeta, 0.5f);
}

TEST_F(Whip, TheHeroSwingsOnAPendulumBelowTheRopeEnd) {
  addHand({0, -100, 150});
  addPoint("+whipPoint", {0, -400, 350});
  beginWhip();
  testing::internal::CaptureStdout();
  whip->restart();
  whip->startWhip();
  testing::internal::GetCapturedStdout();
  ASSERT_NE(whip->whipPoint, nullptr);
  // The rope spans from the hand to the point: 300 across and 200 up, about 360.6.
  EXPECT_NEAR(whip->ropeLength, (ePoint3{0, -100, 150} - ePoint3{0, -400, 350}).length(), 0.01f);
  float lowest = 1e9f;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 60; ++i) {
    // Each step starts from the placement written back at the end of the previous one, so errors
    // would build up over the 60 steps.
    whip->startSRP = hero->local();
    const ePoint3 m = whip->computeMotion();
    ASSERT_FALSE(std::isnan(m.x) || std::isnan(m.z)) << i;
    const float hang = (whip->newSRP.pos - whip->ropeEndPos).length();
    EXPECT_NEAR(hang, eWhipPhysics::PENDULUM_RADIUS, 0.01f) << i;
    for (int axis = 0; axis < 3; ++axis) {
      const ePoint3 unit{axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
      EXPECT_NEAR(whip->ropeEndRotation.rotateVector(unit).dot(whip->ropeFrame[axis]), 1, 1e-3f)
          << "the rope end's rotation turns the local axes onto the frame's rows " << i;
    }
    EXPECT_NEAR(history->motionV.x, m.x, 1e-3f) << "the swing's velocity stays in the history";
    const float reach = (whip->newSRP.pos - ePoint3{0, -400, 350}).length();
    // The rope may stretch to 1.5 times its length, about 541, and the hero hangs one pendulum
    // radius beyond its end.
    EXPECT_LT(reach, whip->ropeLength * 1.5f + eWhipPhysics::PENDULUM_RADIUS) << "the swing stays bounded " << i;
    hero->setPosition(whip->newSRP.pos);
    hero->setRotation(whip->newSRP.rot);
    lowest = std::fmin(lowest, whip->newSRP.pos.z);
  }
  const std::string console = testing::internal::GetCapturedStdout();
  int reports = 0;
  const std::string label = "relTetaForce = ";
  // The search resumes one character past each hit, so the label is counted once per appearance.
  for (size_t at = console.find(label); at != std::string::npos; at = console.find(label, at + 1)) ++reports;
  EXPECT_EQ(reports, 60) << "the swing reports its forces every step";
  // Sixty steps with a dt of 1 add up to 60.
  EXPECT_FLOAT_EQ(whip->whipClock, 60);
  EXPECT_LT(lowest, 350) << "the hero hangs below the point";
}
}  // namespace
