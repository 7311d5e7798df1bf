// Balls and thrown objects: sub-steps, bounces, splashes, aim solutions and inertia.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "RecordingActor.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/gadgets/ValueGadgets.h"
#include "engine/physics/SphereBasedPhysics.h"
#include "engine/physics/ThrowableObject.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Lets a test start the motion without a throw: configure() writes gravity, velocity and the
// running flag directly. The tests call it after restart(), so that these are the values update()
// starts from.
struct Ball : eSphereBasedPhysics {
  void configure(float gravity, const ePoint3& v) {
    m_gravityFactor = gravity;
    m_velocity = v;
    m_running = 1;
  }
  using eSphereBasedPhysics::subStepCount;
};

// Opens protected members, so that a test can set the mass before begin() looks at it.
struct Throwable : eThrowableObject {
  using eThrowableObject::m_mass;
  using eThrowableObject::m_useRigidBodyDynamics;
};

// A floor (or a water surface) at z = 0 and a ball actor whose box overlaps it.
struct Floor : testing::Test {
  ColliderScene world;
  eTransform* floor = nullptr;
  RecordingActor* actor = new RecordingActor("ball", world.scene.get());

  // The mesh goes in first, because its box is needed for the overlap. That overlap is reported by
  // hand instead of being left to the scene to discover. Water calls this with another surface
  // code and so shares the rest of the set-up.
  void build(int32_t surfaceCode) {
    floor = world.add(makeMesh(floorQuad(-500, -500, 500, 500, 0), surfaceCode).get());
    auto* box = new eALBox(actor, eALBoxCoords{{-600, -600, -600, 600, 600, 600}});
    box->overlapBegin(floor->getALBox());
    eScene::setCurrent(world.scene.get());
  }
  void SetUp() override { build(0); }
  // Runs before the fixture's scene is destroyed, so the current-scene pointer does not dangle
  // into the next test.
  void TearDown() override { eScene::setCurrent(nullptr); }
  // z is the height of the ball's centre. Copying the local pose to the world pose is right
  // because the actor hangs directly below the scene.
  void place(float z) {
    actor->setPositionXYZ(0, 0, z);
    actor->setWorldSRP(actor->local());
  }
};

// Eight sub-steps per unit of frame time and never fewer than one: 0.5 gives 4, while 0.05 x 8 =
// 0.4 still gives 1.
TEST(SpherePhysics, SubStepsFollowTheFrameTime) {
  Ball ball;
  EXPECT_EQ(ball.subStepCount(0.05f), 1);
  EXPECT_EQ(ball.subStepCount(1), 8);
  EXPECT_EQ(ball.subStepCount(0.5f), 4);
}

// With a radius of 32, a centre at 31 starts one unit deep and is lifted to 32. Gravity is off, so
// the bounce alone changes the speed: 10 x 0.5 x 0.6 = 3 upwards, enough to keep the ball running.
TEST_F(Floor, AHeadOnBounceKeepsHalfTheSpeedTimesTheDumpFactor) {
  eRefPtr<Ball> ball = new Ball;
  ball->begin(actor, nullptr);
  ball->restart();
  ball->configure(0, {0, 0, -10});
  place(31);
  ball->update(nullptr);
  EXPECT_TRUE(ball->inContact());
  EXPECT_NEAR(actor->local().pos.z, 32, 0.02f);
  EXPECT_NEAR(ball->velocity().z, 10 * 0.5f * 0.6f, 1e-4f);
  EXPECT_TRUE(ball->isRunning());
  EXPECT_EQ(actor->count("finishedPhysic"), 0);
}

// By the same factors a speed of 1 would leave about 0.3, and the motion ends within the update
// that bounced.
TEST_F(Floor, ASlowBounceFinishesThePhysicsInTheSameUpdate) {
  eRefPtr<Ball> ball = new Ball;
  ball->begin(actor, nullptr);
  ball->restart();
  ball->configure(0, {0, 0, -1});
  place(31.5f);
  ball->update(nullptr);
  EXPECT_EQ(actor->count("finishedPhysic"), 1);
  EXPECT_FALSE(ball->isRunning());
}

TEST_F(Floor, FastFallsAreReportedAndLongMotionsAreNotApplied) {
  eRefPtr<Ball> ball = new Ball;
  ball->begin(actor, nullptr);
  ball->restart();
  ball->configure(0, {0, 0, -250});
  place(5000);
  ball->update(nullptr);
  EXPECT_EQ(actor->count("fallInInfinity"), 1);
  // Set without a restart: a motion of 2000 units is skipped with a printed line, and the actor
  // keeps its x.
  ball->configure(0, {2000, 0, 0});
  testing::internal::CaptureStdout();
  ball->update(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("skipping collision check: direction: ", 0), 0u);
  EXPECT_EQ(actor->local().pos.x, 0);
}

// A rigid stone thrown gently across the floor: at any frame length it comes to rest lying on the floor, and not
// while it still bounces. Long frames keep its bounces above the rest speed, so only staying in one spot ends them.
TEST_F(Floor, ARigidStoneComesToRestOnTheFloorAtEveryFrameLength) {
  constexpr float RADIUS = 32;
  constexpr int UPDATES = 600;
  for (const float frame : {0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(frame);
    world.scene->anim().setLastDelta(frame);
    eRefPtr<Throwable> stone = new Throwable;
    stone->begin(actor, nullptr);
    stone->restart();
    // The centre starts 72 above the floor, which leaves 40 units of air below the stone.
    place(RADIUS + 40);
    eFloatMsg power("throw", 3);
    stone->receiveMsg(&power);
    // One actor serves all three frame lengths and its message counts add up, so each round
    // compares with the count taken here.
    const int before = actor->count("finishedPhysic");
    float lowest = 1e9f;
    // The cap turns a stone that never settles into a failed check instead of an endless loop.
    for (int i = 0; i < UPDATES && stone->isRunning(); ++i) {
      stone->update(nullptr);
      lowest = std::min(lowest, actor->local().pos.z);
    }
    EXPECT_EQ(actor->count("finishedPhysic"), before + 1);
    EXPECT_FALSE(stone->isRunning());
    // Together the two bounds mean lying on the floor: the final centre is within the settle reach
    // above one radius, and at no update was it as low as 16, half a radius.
    EXPECT_LT(actor->local().pos.z, RADIUS + RADIUS * eThrowableObject::SETTLE_REACH_RADII);
    EXPECT_GT(lowest, RADIUS / 2) << "the floor holds the stone";
  }
}

struct Water : Floor {
  void SetUp() override { build(eSphereBasedPhysics::KILL_WATER); }
};

TEST_F(Water, SplashesOnceThenSinksAndRises) {
  eRefPtr<Ball> ball = new Ball;
  ball->begin(actor, nullptr);
  ball->restart();
  ball->configure(2, {0, 0, -10});
  // A centre at 20 is less than the radius of 32 above the surface, so the first update already
  // touches the water.
  place(20);
  ball->update(nullptr);
  EXPECT_EQ(actor->count("splash"), 1);
  EXPECT_TRUE(ball->isSplashed());
  const float splashedAt = actor->local().pos.z;
  // The water level is recorded as the bottom of the ball at the splash, one radius below its
  // centre.
  EXPECT_EQ(ball->waterLevel(), splashedAt - 32);
  float lowest = actor->local().pos.z;
  // Sinking and rising take many updates, so the lowest point is tracked along the way; the splash
  // count checked afterwards must still be 1.
  for (int i = 0; i < 200 && !ball->isFloating(); ++i) {
    ball->update(nullptr);
    lowest = std::min(lowest, actor->local().pos.z);
  }
  EXPECT_EQ(actor->count("splash"), 1);
  EXPECT_LT(lowest, splashedAt - 1);
  EXPECT_TRUE(ball->isFloating());
}

TEST(Throwable, ThrowsAlongTheThrowersFacingOrSolvesTheArcToATarget) {
  eRefPtr<eScene> scene = new eScene;
  Actor* actor = new Actor("stone", scene.get());
  new eALBox(actor, eALBoxCoords{{-1, -1, -1, 1, 1, 1}});
  eRefPtr<Throwable> stone = new Throwable;
  stone->begin(actor, nullptr);
  stone->restart();
  eFloatMsg power("throw", 30);
  stone->receiveMsg(&power);
  // Without a target the stone leaves along -y with a lift of 0.5, scaled to the power: about (0,
  // -26.8, 13.4) for 30.
  const ePoint3 expected = ePoint3{0, -1, 0.5f}.normalized() * 30;
  // Points at the stone's own velocity, so the later throws are read through the same pointer. The
  // first three entries are the linear part.
  const float* nu = stone->quasiVelocity();
  EXPECT_NEAR(nu[0], expected.x, 1e-4f);
  EXPECT_NEAR(nu[1], expected.y, 1e-4f);
  EXPECT_NEAR(nu[2], expected.z, 1e-4f);
  EXPECT_TRUE(stone->isRunning());

  eRefPtr<eTransform> target = new eTransform("target", nullptr);
  target->setWorldSRP(eSRP{eQuat::identity(), {300, 0, 0}, 1});
  stone->restart();
  stone->setAimTarget(target.get());
  stone->setLaunch({0, 0, 0}, eQuat::identity());
  stone->receiveMsg(&power);
  // t = 10 frames: horizontal 30, vertical 10 x gravity 2 / 2, renormalised to the power 30.
  const ePoint3 arc = ePoint3{30, 0, 10}.normalized() * 30;
  EXPECT_NEAR(nu[0], arc.x, 1e-3f);
  EXPECT_NEAR(nu[2], arc.z, 1e-3f);
  // A solid sphere of radius 32 and mass 1 about its centre.
  EXPECT_NEAR(stone->inverseInertiaTensor()[0], 1 / (0.4f * 32 * 32), 1e-7f);
  EXPECT_NEAR(stone->inverseInertiaTensor()[4], 1 / (0.4f * 32 * 32), 1e-7f);
  EXPECT_NEAR(stone->spatialInertia().at(4, 4), 0.4f * 32 * 32, 1e-3f);

  // The power may come in a value gadget.
  stone->restart();
  // Without the target the stone has no arc to solve; the length alone shows that the power was
  // read from the gadget.
  stone->setAimTarget(nullptr);
  eRefPtr<Float> value = new Float;
  value->set(10);
  eRefMsg byGadget("throw", value.get());
  stone->receiveMsg(&byGadget);
  const ePoint3 flight{nu[0], nu[1], nu[2]};
  EXPECT_NEAR(flight.length(), 10, 1e-4f);
}

TEST(Throwable, ClientsDoNotThrowAndANonPositiveMassIsRefused) {
  eRefPtr<eScene> scene = new eScene;
  Actor* actor = new Actor("egg", scene.get());
  new eALBox(actor, eALBoxCoords{{-1, -1, -1, 1, 1, 1}});
  eRefPtr<Throwable> egg = new Throwable;
  egg->begin(actor, nullptr);
  egg->restart();
  // The hooks are global, so this one is cleared again before the checks; left in place it would
  // stop the throws in later tests.
  theThrowMultiplayer.isClient = [] { return true; };
  eFloatMsg power("throw", 30);
  egg->receiveMsg(&power);
  theThrowMultiplayer.isClient = nullptr;
  EXPECT_FALSE(egg->isRunning());

  eRefPtr<Throwable> massless = new Throwable;
  // Has to be set before begin(), which is where the mass is checked.
  massless->m_mass = 0;
  EXPECT_NE(fatalMessageOf([&] { massless->begin(actor, nullptr); }).find("mass must be above 0 (got 0)."),
            std::string::npos);
}

TEST(Throwable, RigidFlightFallsAndAHugeJumpCrashes) {
  eRefPtr<eScene> scene = new eScene;
  Actor* actor = new Actor("barrel", scene.get());
  new eALBox(actor, eALBoxCoords{{-1, -1, -1, 1, 1, 1}});
  eRefPtr<Throwable> barrel = new Throwable;
  barrel->begin(actor, nullptr);
  barrel->restart();
  eFloatMsg power("throw", 10);
  barrel->receiveMsg(&power);
  // The sub-step changes the velocity and integrate() then moves the position by it. Gravity shows
  // as an upward speed below the launch value of about 4.47.
  barrel->onSubStep(0, 1, 1);
  const ePoint3 next = barrel->integrate({0, 0, 0}, 1);
  EXPECT_FALSE(barrel->isCrashed());
  EXPECT_LT(next.y, 0);
  const float launchedUp = ePoint3{0, -1, 0.5f}.normalized().z * 10;
  EXPECT_LT(barrel->quasiVelocity()[2], launchedUp);
  testing::internal::CaptureStdout();
  // At about 10 units per unit of time, a step of 600 would jump some 6000 units. The stone marks
  // itself crashed, prints a report and returns the position it was given.
  const ePoint3 stayed = barrel->integrate({0, 0, 0}, 600);
  const std::string report = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(barrel->isCrashed());
  EXPECT_EQ(stayed, (ePoint3{0, 0, 0}));
  EXPECT_EQ(report.rfind("CRASH: ", 0), 0u);
  EXPECT_NE(report.find("            pos CRASH: T"), std::string::npos);
}
TEST(Throwable, InAMultiplayerGameTheFirstPlayerInSightIsTheTarget) {
  eRefPtr<eScene> scene = new eScene;
  eScene::setCurrent(scene.get());
  Actor* actor = new Actor("ball", scene.get());
  new eALBox(actor, eALBoxCoords{{-1, -1, -1, 1, 1, 1}});
  // Static, so that the lambdas below can use the array without a capture.
  static Actor* players[2];
  players[0] = new Actor("hidden", scene.get());
  players[1] = new Actor("seen", scene.get());
  players[1]->setWorldSRP(eSRP{eQuat::identity(), {500, 0, 0}, 1});
  for (Actor* p : players) p->setFlags(eNode::ENABLED);
  theThrowMultiplayer.isGame = [] { return true; };
  theThrowMultiplayer.playerCount = [] { return 2; };
  theThrowMultiplayer.player = [](int i) { return players[i]; };
  // Only the second player counts as visible, so the search has to pass over index 0 and go on.
  theThrowMultiplayer.inViewCone = [](const eTransform*, const eTransform* target, float, float) {
    return target == players[1];
  };
  eRefPtr<Throwable> ball = new Throwable;
  ball->begin(actor, nullptr);
  ball->restart();
  eFloatMsg power("throw", 30);
  ball->receiveMsg(&power);
  // Resets all the hooks at once, before any check, so that later tests run as a single-player
  // game.
  theThrowMultiplayer = eThrowMultiplayer{};
  eScene::setCurrent(nullptr);
  // The player stands 500 units along x at the same height, and the throw goes straight at it with
  // no lift, unlike the arc solved for a set aim target.
  EXPECT_NEAR(ball->quasiVelocity()[0], 30, 1e-4f);
  EXPECT_NEAR(ball->quasiVelocity()[1], 0, 1e-4f);
  EXPECT_NEAR(ball->quasiVelocity()[2], 0, 1e-4f);
}
}  // namespace
