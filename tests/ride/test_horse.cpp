// The ridden horse: the sub-steps of a frame, standing without a top speed, the gallop the stick drives, the
// jump's upward speed, the knock-down only by a locomotive ahead, and the finish run with its one "koniec", after
// which the script stops the horse until a restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RideFixture.h"
#include "hero/History.h"
#include "rides/HorsePhysics.h"
#include "rides/railway/railMaths.h"

namespace {
// The second line is printed only if isDolina() already holds while the event is handled, which
// the finish test relies on.
constexpr const char* HORSE_SCRIPT = R"(actor TestHorse {
  gadget eHistory history
  gadget ePadGadget pad
  gadget eHorsePhysics ride
  prop ride.collision = false
  prop ride.maxVelocityXY = 30.0
  prop ride.gravity = 1.5
  prop ride.inertia = 1.5
  when ride.koniec() {
    println("event koniec")
    if (ride.isDolina()) println("stands")
  }
}
)";

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

struct Horse : RideScene {
  Actor* horse = nullptr;
  eHorsePhysics* ride = nullptr;

  void TearDown() override {
    if (horse) horse->end();
    RideScene::TearDown();
  }

  // Adds the camera and finish nodes before begin(), so the ride can find them. The horse gets no
  // position and starts at the origin.
  void ready() {
    addGround();
    horse = makeActor("scripts/TestHorse.def", HORSE_SCRIPT, scene.get());
    ASSERT_NE(horse, nullptr);
    horse->setName("horse");
    (new eTransform(eHorsePhysics::CAMERA_NODE, horse))->setPositionXYZ(0, 60, 260);
    auto* finish = new eTransform(eHorsePhysics::FINISH_NODE, scene.get());
    // Forward is -y, so the finish lies 3000 straight ahead of the start.
    finish->setPositionXYZ(0, -3000, 0);
    // Copied by hand, as no frame has yet brought the world transform up to date.
    finish->setWorldSRP(finish->local());
    testing::internal::CaptureStdout();
    horse->begin();
    horse->startScript();
    log += testing::internal::GetCapturedStdout();
    ride = static_cast<eHorsePhysics*>(horse->findGadget(eHorsePhysics::staticTypeInfo()));
    ASSERT_NE(ride, nullptr);
  }

  // Turns the world velocity into the horse's frame and flips y, so that forward counts as
  // positive: a local (0, -12, 0) gives 12.
  float forwardSpeed() const { return -toLocal(horse->local().rot, ride->history->motionV).y; }
};

TEST_F(Horse, TheFrameRateSetsTheSubStepCount) {
  struct Case {
    float step;
    int subSteps;
  } cases[] = {{0.5f, 1}, {1, 2}, {1.5f, 3}, {3, 4}};
  for (const Case& c : cases) EXPECT_EQ(eHorsePhysics::subStepsForStep(c.step), c.subSteps) << c.step;
  ready();
  for (const Case& c : cases) {
    frames(1, c.step);
    EXPECT_EQ(ride->subSteps, c.subSteps) << c.step;
  }
}

TEST_F(Horse, TheStickGallopsItForwardAndWithoutATopSpeedItStands) {
  ready();
  // A few frames without the stick let the horse settle before its start is noted.
  frames(5);
  const ePoint3 start = horse->local().pos;
  setStick(0, 1);
  frames(60);
  EXPECT_GT(forwardSpeed(), 5);
  EXPECT_GT(ride->getLocVelocityY(), 5);
  EXPECT_LT(horse->local().pos.y - start.y, -300) << "forward is -y";
  EXPECT_LE(std::fabs(ride->driftAngle), eHorsePhysics::DRIFT_LIMIT);

  // Not zero, so this also covers a tiny top speed. The stick is still forward and the horse at a
  // gallop.
  ride->maxVelocityXY = 0.1f;
  const ePoint3 still = horse->local().pos;
  frames(10);
  // Exact equality: the horse stops at once and does not coast to a halt.
  EXPECT_EQ(horse->local().pos, still);
}

// The upward speed is the smaller of the forward speed and 60, so 90 gives 60 and 30 gives 30; the
// forward speed is kept.
TEST_F(Horse, AJumpRisesAsFastAsItRunsForwardUpToSixty) {
  ready();
  struct Case {
    float forward, upward;
  } cases[] = {{90, 60}, {30, 30}};
  for (const Case& c : cases) {
    ride->history->motionV = horse->local().rot.rotateVector(ePoint3{0, -c.forward, 0});
    // enterJump() is called here outside a frame, so the transform that a frame starts from is set
    // by hand.
    ride->startSRP = horse->local();
    ride->enterJump();
    const ePoint3 local = toLocal(horse->local().rot, ride->history->motionV);
    EXPECT_NEAR(local.z, c.upward, 1e-3f) << c.forward;
    EXPECT_NEAR(local.y, -c.forward, 1e-3f) << c.forward;
    EXPECT_TRUE(ride->jumpRequest);
  }
}

TEST_F(Horse, OnlyALocomotiveWithTheHorseAheadKnocksItDown) {
  ready();
  auto* locomotive = new Actor(eHorsePhysics::LOCOMOTIVE_NAME, scene.get());
  // Side on: the locomotive looks along -y, the horse lies to its +x.
  locomotive->setPosition(horse->local().pos + ePoint3{500, 0, 0});
  locomotive->setWorldSRP(locomotive->local());
  // The touch alone must not kill; the frame after it weighs where the horse lies.
  ride->onTouch(locomotive);
  frames(1);
  EXPECT_FALSE(ride->dead);
  // Ahead of it.
  locomotive->setPosition(horse->local().pos + ePoint3{0, 500, 0});
  // The horse is now at (0, -500, 0) from the locomotive, straight along its look of -y; before,
  // its offset was at right angles to that.
  locomotive->setWorldSRP(locomotive->local());
  // Set directly, so this half doesn't depend on the earlier touch being remembered.
  ride->locomotive = locomotive;
  frames(1);
  EXPECT_TRUE(ride->dead);
  ride->respawnAtPos();
  EXPECT_FALSE(ride->dead);
}

TEST_F(Horse, TheFinishRunSendsKoniecOnce) {
  ready();
  // Skips the ride up to the finish and starts the final run from the origin.
  ride->finishing = true;
  frames(400);
  // Counted over all 400 frames, so an event sent again on each frame after the finish would fail.
  EXPECT_EQ(countOf(log, "event koniec"), 1u) << log;
  EXPECT_TRUE(ride->finished);
  // The run starts 3000 away, so the horse must have covered at least 900.
  EXPECT_LT((horse->local().pos - ePoint3{0, -3000, 0}).length(), 2100);
  EXPECT_EQ(countOf(log, "stands"), 1u) << log;
  const ePoint3 there = horse->local().pos;
  setStick(0, 1);
  frames(30);
  EXPECT_EQ(horse->local().pos, there) << "the stopped horse stays where it finished, whatever the stick";
  // The stick is still held forward, so the horse moves as soon as it is simulated again.
  ride->restart();
  frames(30);
  EXPECT_NE(horse->local().pos, there) << "a restart simulates it again";
}
}  // namespace
