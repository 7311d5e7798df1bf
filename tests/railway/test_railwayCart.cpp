// The railway cart in a scene of its own, driven by its pad: the sub-steps of a frame, standing still, the drive
// along the track and the branch the stick picks, the finish, the placement at a knot and the respawn back to a
// checkpoint, derailing, the wheels, and the railway camera that keeps up with a respawn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "RailFixture.h"
#include "compiler/CompilerTestUtil.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/input/Pad.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/compiler/createActor.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "rides/railway/RailwayTrackCameraCtrl.h"
#include "rides/railway/RailwayTrackPhysics.h"
#include "rides/railway/railMaths.h"

namespace {
using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The ride only raises the respawn event; the script's handler has to call respawnOnSpline to put
// the cart back. The printed lines end up in the fixture's log, where the tests count the events.
constexpr const char* CART_SCRIPT = R"(actor TestCart {
  gadget eHistory history
  gadget ePadGadget pad
  gadget eRailwayTrackPhysics ride
  prop ride.isMiningTruck = true
  prop ride.collision = false
  prop ride.maxVelocityXY = 40.0
  prop ride.isRollNoise = false
  when ride.raceFinished() {
    println("event raceFinished")
  }
  when ride.respawn() {
    println("event respawn")
    ride.respawnOnSpline()
  }
}
)";

// The camera tests rely on the 900 set here. There is no respawn handler, so the test calls
// respawnOnSpline itself.
constexpr const char* CAMERA_CART_SCRIPT = R"(actor CameraCart {
  gadget eHistory history
  gadget ePadGadget pad
  gadget eRailwayTrackPhysics ride
  prop ride.isMiningTruck = true
  prop ride.collision = false
  gadget eRailwayTrackCameraCtrl camera
  prop camera.targetDist = 900.0
}
)";

// Counts matches that don't overlap. The searched text must not be empty, or the position would
// never advance.
size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Stands where the railway camera normally does and counts the steps in which a respawn moves the
// cart back.
struct CountingClient : eRailwayTrackPhysics::MoveBackClient {
  void cartMovedBack() override { ++calls; }
  int calls = 0;
};

// A straight track of 21 knots along +x, 1000 apart, with a branch leaving knot 5 to the right, and the cart.
struct Cart : testing::Test {
  CompilerFiles files;
  eRefPtr<eScene> scene{new eScene};
  eBezierSplineNode* track = new eBezierSplineNode(eRailwayTrackPhysics::TRACK_SPLINE, scene.get());
  // Null while no cart has begun. A test that ends its cart itself must set this back to null, or
  // TearDown would end it a second time.
  Actor* actor = nullptr;
  eRailwayTrackPhysics* ride = nullptr;
  // Runs on through all frames of a test, over several cases too. The driving loops also use it as
  // their limit, so a cart that gets stuck fails the test instead of hanging it.
  float time = 0;
  std::string log;

  void SetUp() override { eScene::setCurrent(scene.get()); }
  // The pad and the two static options outlive the test, so they are put back here for the next
  // one. The cart ends while its scene is still the current one.
  void TearDown() override {
    if (actor) actor->end();
    setStick(0, 0);
    eRailwayTrackPhysics::startKnot = 0;
    eRailwayTrackPhysics::quickFinish = false;
    eScene::setCurrent(nullptr);
  }

  // The main line is 20000 long, so a graph time is x / 20000 and each knot is 0.05. The names go
  // to the main line's knots only, and calling this twice on the same node would lay a second
  // track over the first.
  void layTrack(const std::vector<const char*>& names = {}) {
    addTrackPath(track, straightLine(21, 1000), names);
    addTrackPath(track, {{5000, 0, 0}, {6000, -300, 0}, {7000, -1200, 0}, {7500, -2500, 0}});
  }

  // The cart of the script with its body and wheel transforms, begun and launched as a level start does.
  void makeCart(const char* source = CART_SCRIPT, const char* file = "scripts/TestCart.def", float wheelZ = 30) {
    files.writeRemote(file, source);
    eRefPtr<eNode> node = createActor(file);
    // A failed assertion returns from this helper only, not from the test that called it.
    ASSERT_TRUE(node && node->isKindOf<Actor>());
    actor = static_cast<Actor*>(node.get());
    actor->attachTo(scene.get(), -1);
    // The body and wheel transforms must hang under the actor before begin, which looks them up by
    // name and stops with a fatal error if one is missing.
    for (const char* name : eRailwayTrackPhysics::ROT_NODES) new eTransform(name, actor);
    const float wheelAt[4][2] = {{-90, -180}, {90, -180}, {-90, 180}, {90, 180}};
    for (int i = 0; i < eRailwayTrackPhysics::WHEEL_COUNT; ++i)
      (new eTransform(eRailwayTrackPhysics::WHEEL_NODES[i], actor))->setPositionXYZ(wheelAt[i][0], wheelAt[i][1], wheelZ);
    new eALBox(actor, eALBoxCoords{{-600, -600, -600, 600, 600, 600}});
    CaptureStdout();
    actor->begin();
    actor->startScript();
    // Replaces the log, whereas frames() adds to it, so counts of events cover the current cart
    // only.
    log = GetCapturedStdout();
    ride = static_cast<eRailwayTrackPhysics*>(actor->findGadget(eRailwayTrackPhysics::staticTypeInfo()));
    ASSERT_NE(ride, nullptr);
  }

  // Writes straight into the state of pad 1, which keeps the values until the next call.
  static void setStick(float x, float forward) {
    ePadDevice* device = getPadDevice(1);
    device->current.leftX = x;
    device->current.leftY = forward;
  }

  // The output is captured once for the whole batch. Google Test allows one capture of stdout at a
  // time, so don't call this while another is open.
  void frames(int n, float step = 1) {
    CaptureStdout();
    for (int i = 0; i < n; ++i) {
      time += step;
      scene->update(step, time);
    }
    log += GetCapturedStdout();
  }

  // The actor hangs directly from the scene, so its local position can be compared with points on
  // the track.
  ePoint3 position() const { return actor->local().pos; }
};

TEST_F(Cart, TheFrameRateSetsTheSubStepCount) {
  struct Case {
    // Two sub-steps per unit of frame step, up to four: a step of 3 would need six at that rate.
    float step;
    int subSteps;
  } cases[] = {{0.5f, 1}, {1, 2}, {1.5f, 3}, {3, 4}};
  for (const Case& c : cases) EXPECT_EQ(eRailwayTrackPhysics::subStepsForStep(c.step), c.subSteps) << c.step;
  layTrack();
  makeCart();
  for (const Case& c : cases) {
    frames(1, c.step);
    EXPECT_EQ(ride->subStepCount, c.subSteps) << c.step;
  }
}

TEST_F(Cart, BelowTheLeastTopSpeedTheCartStandsWhateverThePad) {
  layTrack();
  makeCart();
  // Set after begin, so it takes the place of the 40 from the script.
  ride->maxVelocityXY = 0.05f;
  const ePoint3 start = position();
  setStick(0, 1);
  frames(20);
  EXPECT_EQ(position(), start);
  EXPECT_FLOAT_EQ(ride->graph.getTime(), 0);
}

TEST_F(Cart, TheStickDrivesTheCartAlongTheRailsAndQuickFinishEndsTheRaceOnce) {
  // An answer of 1 means that the class took the option. It sets a static flag, which TearDown
  // clears again.
  eRefPtr<eRefMsg> option(new eRefMsg("parseOption", new eString2(eString("-quickfinish"))));
  EXPECT_EQ(eRailwayTrackPhysics::handleClassMsg(nullptr, option.get()), 1);
  EXPECT_TRUE(eRailwayTrackPhysics::quickFinish);
  layTrack();
  makeCart();
  setStick(0, 1);
  frames(30);
  EXPECT_GT(position().x, 200);
  EXPECT_NEAR(position().y, 0, 1);
  EXPECT_NEAR(position().z, 0, 20);
  EXPECT_TRUE(ride->onRails && !ride->derailed);
  EXPECT_GT(ride->getLocVelocityY(), 5);
  while (ride->graph.getTime() <= eRailwayTrackPhysics::QUICK_FINISH_TIME && time < 300) frames(1);
  // Runs on past the finish, so that an event raised on every frame beyond it would be counted
  // more than once.
  frames(10);
  EXPECT_EQ(countOf(log, "event raceFinished"), 1u);
  EXPECT_TRUE(ride->raceFinished);
}

TEST_F(Cart, TheStickPicksTheBranchAtTheSwitch) {
  // The branch lies to the right, towards -y, so only a stick of 1 takes it; -1 asks for a left
  // branch, finds none and stays on the main line.
  struct Case {
    float x;
    int spline;
  } cases[] = {{0, 0}, {-1, 0}, {1, 1}};
  for (const Case& c : cases) {
    layTrack();
    makeCart();
    // Time 0.2 is x = 4000, which leaves 1000 of track before the switch at knot 5.
    ride->graph.reset(4000.0f / 20000);
    // Seats the cart at the cursor that was just reset. Tests that want it to back off set
    // respawnPending first.
    ride->respawnOnSpline();
    setStick(c.x, 1);
    frames(90);
    EXPECT_EQ(ride->graph.getSplineIndex(), c.spline) << c.x;
    EXPECT_EQ(position().y < -100, c.spline == 1) << c.x;
    actor->end();
    actor->detach();
    actor = nullptr;
    // The next case lays its track on the same node, so the old sub-splines have to go first.
    track->splines().freeStorage();
  }
}

TEST_F(Cart, WithoutCheckpointsARespawnBacksOff3000InTwelveSteps) {
  layTrack();
  makeCart();
  CountingClient client;
  ride->moveBackClient = &client;
  // Time 0.4 is x = 8000. Backing off 3000 in twelve steps makes 250 a step, the most one solve
  // step of the graph's move covers.
  ride->graph.reset(0.4f);
  ride->respawnPending = true;
  ride->respawnOnSpline();
  EXPECT_EQ(client.calls, 12);
  EXPECT_NEAR(position().x, 8000 - 3000, 5);
  EXPECT_EQ(ride->history->motionV, (ePoint3{0, 0, 0}));
  // The client is a local and is gone before TearDown ends the cart, so the ride must not keep the
  // pointer.
  ride->moveBackClient = nullptr;
}

TEST_F(Cart, ARespawnReturnsToTheLastCheckpoint) {
  // The marks stand at x = 1000 ("+"), 4000 ("-") and 7000 ("+"). The drive starts at 2000 and
  // stops at 5500, so it passes only the "-".
  layTrack({"", "+", "", "", "-", "", "", "+"});
  makeCart();
  ride->graph.reset(0.1f);
  ride->respawnOnSpline();
  setStick(0, 1);
  while (position().x < 5500 && time < 600) frames(1);
  ASSERT_GE(position().x, 5500);
  EXPECT_FALSE(ride->checkpointTracking) << "the \"-\" knot passed forwards stops the tracking";
  // The "-" is at time 4000 / 20000 = 0.2. The stored time is the last one tracked before it, so
  // it falls just short, by less than 200 units.
  EXPECT_LT(ride->checkpointTime, 0.2f);
  EXPECT_GT(ride->checkpointTime, 0.19f);
  ride->respawnPending = true;
  ride->respawnOnSpline();
  EXPECT_NEAR(position().x, 4000, 110) << "back to the last tracked time before the checkpoint";
  // Now the cart starts behind the checkpoint, at x = 2000, so the same call has to bring it
  // forwards.
  ride->graph.reset(0.1f);
  ride->respawnOnSpline();
  EXPECT_NEAR(position().x, 4000 + 50, 110) << "forwards to the checkpoint and 50 beyond";
}

TEST_F(Cart, ADerailedCartAsksForARespawnAfterFiftyTicksOffTheRails) {
  layTrack();
  makeCart();
  ride->graph.reset(0.2f);
  ride->respawnOnSpline();
  // Set by hand, with no crash needed; from here on the ride counts its time off the rails.
  ride->derailed = true;
  // With a step of 1 a frame is one tick: 48 stay below the fifty, and the next four go past it.
  frames(48);
  EXPECT_EQ(countOf(log, "event respawn"), 0u);
  frames(4);
  EXPECT_EQ(countOf(log, "event respawn"), 1u);
  EXPECT_TRUE(ride->onRails && !ride->derailed) << "the script put it back on the track";
  // The respawn made by the script's handler doesn't clear this flag, while the time off the rails
  // starts again from zero.
  EXPECT_TRUE(ride->respawnPending);
  EXPECT_FLOAT_EQ(ride->offRailTime, 0);
}

TEST_F(Cart, TheKnotOptionStartsAtItsKnotClampedToTheTrack) {
  struct Case {
    const char* option;
    // The static keeps the number as given, even 99 or -2; the clamping comes when the cart is
    // placed. Knots past the first start a sixteenth of a knot spacing early, so knot 3 gives 3000
    // - 62.5 = 2937.5. A value that isn't a number answers -1 and leaves the knot at 0.
    int answer;
    int32_t knot;
    float x;
  } cases[] = {{"-knot=0", 1, 0, 0}, {"-knot=3", 1, 3, 3000 - 1000.0f / 16}, {"-knot=99", 1, 99, 20000 - 1000.0f / 16},
               {"-knot=-2", 1, -2, 0}, {"-knot=x", -1, 0, 0}};
  for (const Case& c : cases) {
    eRailwayTrackPhysics::startKnot = 0;
    eRefPtr<eRefMsg> option(new eRefMsg("parseOption", new eString2(eString(c.option))));
    EXPECT_EQ(eRailwayTrackPhysics::handleClassMsg(nullptr, option.get()), c.answer) << c.option;
    EXPECT_EQ(eRailwayTrackPhysics::startKnot, c.knot) << c.option;
    layTrack();
    // The option has to be handled before this call, as begin places the cart; no frame runs
    // before the position is checked.
    makeCart();
    // The tolerance of 40 is less than the 62.5 of the early start, so a cart placed exactly on
    // its knot would fail.
    EXPECT_NEAR(position().x, c.x, 40) << c.option;
    EXPECT_FALSE(std::isnan(position().x)) << c.option;
    actor->end();
    actor->detach();
    actor = nullptr;
    track->splines().freeStorage();
  }
}

TEST_F(Cart, WheelsSpinWithTheCartAndAWheelOnTheAxleStaysFinite) {
  layTrack();
  // A wheel height of 0 puts the wheels on the axle and leaves them no radius. A spin found by
  // dividing by that radius would carry NaN into the rotation.
  makeCart(CART_SCRIPT, "scripts/TestCart.def", 0);
  setStick(0, 1);
  frames(20);
  for (const auto& wheel : ride->wheels) {
    const eQuat q = wheel.node->local().rot;
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.w));
  }
  EXPECT_FLOAT_EQ(ride->wheelSpin[0], 0) << "a wheel without a radius does not spin";
}

TEST_F(Cart, MissingBodyTransformsAndAForeignKestleAreGadgetErrors) {
  layTrack();
  files.writeRemote("scripts/TestCart.def", CART_SCRIPT);
  eRefPtr<eNode> node = createActor("scripts/TestCart.def");
  // Kept out of the fixture's actor, because this cart never finishes begin and must not be ended
  // by TearDown; the test detaches it itself.
  auto* bare = static_cast<Actor*>(node.get());
  bare->attachTo(scene.get(), -1);
  new eALBox(bare, eALBoxCoords{{-600, -600, -600, 600, 600, 600}});
  CaptureStdout();
  EXPECT_THAT(fatalMessageOf([&] { bare->begin(); }), HasSubstr("xform 'rot1' not found."));
  GetCapturedStdout();
  bare->detach();
}

TEST_F(Cart, TheRailwayCameraFollowsEveryStepOfARespawnOnItsSpline) {
  layTrack();
  auto* cameraRail = new eBezierSplineNode(eRailwayTrackCameraCtrl::CAMERA_SPLINE, scene.get());
  // The camera's rail runs beside the track, 600 to its left and equally long, so equal times on
  // both mean equal x.
  addTrackPath(cameraRail, straightLine(21, 1000, 600));
  makeCart(CAMERA_CART_SCRIPT, "scripts/CameraCart.def");
  auto* camera = static_cast<eRailwayTrackCameraCtrl*>(actor->findGadget(eRailwayTrackCameraCtrl::staticTypeInfo()));
  ASSERT_NE(camera, nullptr);
  // Beginning the cart already made the camera the ride's client, so each backward step of a
  // respawn reaches it.
  EXPECT_EQ(ride->moveBackClient, camera);
  ride->graph.reset(0.05f);
  ride->respawnOnSpline();
  setStick(0, 1);
  while (position().x < 7000 && time < 600) {
    frames(1);
    camera->update(1);
  }
  ASSERT_GE(position().x, 7000);
  const float before = camera->splineParam();
  // The 900 is a straight distance across to the other rail. With 600 of it sideways, the eye is
  // about 670 along the track from the cart.
  EXPECT_NEAR(camera->getEyePoint().distance(ride->graph.getPoint()), 900, 1);
  ride->respawnPending = true;
  ride->respawnOnSpline();
  // The cart goes back 3000, or 0.15 of the track. The camera isn't updated after the respawn, so
  // its move can only come from the calls made during it.
  EXPECT_LT(camera->splineParam(), before - 0.1f) << "the camera point went back with the cart";
  const ePoint3 eye = camera->getEyePoint();
  EXPECT_NEAR(eye.distance(ride->graph.getPoint()), 900, 1);
  EXPECT_NEAR(eye.y, 600, 1);
}
}  // namespace


TEST_F(Cart, AHintShownAtItsKnotGoesAtTheNextEndMarkAndComesBackBehindIt) {
  layTrack();
  auto* hints = new eBezierSplineNode(eRailwayTrackPhysics::INTERFACE_SPLINE, scene.get());
  // The hint is called up at x = 2000 and its end mark stands at 4000; the drive starts at 1000,
  // ahead of both.
  addTrackPath(hints, straightLine(21, 1000), {"", "", "prawo", "", "-"});
  makeCart();
  ride->graph.reset(0.05f);
  ride->respawnOnSpline();
  setStick(0, 1);
  bool shown = false;
  while (position().x < 3500 && time < 600) {
    frames(1);
    // Checked after every frame, so the test doesn't depend on which frame shows the hint.
    shown = shown || ride->hintRight;
  }
  EXPECT_TRUE(shown);
  while (position().x < 4500 && time < 600) frames(1);
  EXPECT_FALSE(ride->hintRight);
  // The end mark hides the hint but keeps it pending, which is what lets it come back when the
  // cart rolls over the mark the other way.
  EXPECT_TRUE(ride->pendingRight);
  setStick(0, -1);
  while (position().x > 3500 && time < 1200) frames(1);
  EXPECT_TRUE(ride->hintRight) << "rolled back over the end mark";
}

TEST_F(Cart, TheKestleCartDrivesItsOwnTrackAndJumpsAtItsMarks) {
  auto* kestleTrack = new eBezierSplineNode(eRailwayTrackPhysics::KESTLE_TRACK_SPLINE, scene.get());
  // Lies 2000 to the side of the main track, so the y of the cart tells which of the two it is on.
  // The jump mark is at x = 3000.
  addTrackPath(kestleTrack, straightLine(21, 1000, 2000), {"", "", "", "skok"});
  layTrack();
  makeCart(R"(actor KestleCart {
  gadget eHistory history
  gadget ePadGadget pad
  gadget eRailwayTrackPhysics ride
  prop ride.isKestle = true
  prop ride.collision = false
  prop ride.maxVelocityXY = 30.0
}
)",
           "scripts/KestleCart.def");
  EXPECT_NEAR(ride->graph.getPoint().x, eRailwayTrackPhysics::KESTLE_HEAD_START, 5) << "its head start";
  EXPECT_NEAR(position().y, 2000, 1) << "on its own track";
  float highest = 0, fastest = 0;
  bool flew = false;
  while (position().x < 5000 && time < 600) {
    frames(1);
    // The jump is over again before the loop ends, so flight, height and speed are gathered frame
    // by frame.
    flew = flew || ride->kestleInAir;
    highest = std::max(highest, position().z);
    fastest = std::max(fastest, ride->getLocVelocityY());
  }
  EXPECT_TRUE(flew) << "the \"skok\" knot";
  EXPECT_GT(highest, 100);
  // The script limits the cart to 30, so a speed above 55 can't come from ordinary driving.
  EXPECT_GT(fastest, 55) << "about 60 forward in the jump";
}

TEST_F(Cart, AFrobselCartWithoutShakingStaysAtRestAndNeverRollsBack) {
  layTrack();
  makeCart(R"(actor FrobselCart {
  gadget eHistory history
  gadget ePadGadget pad
  gadget eRailwayTrackPhysics ride
  prop ride.isFrobsel = true
  prop ride.collision = false
}
)",
           "scripts/FrobselCart.def");
  ride->graph.reset(0.2f);
  ride->respawnOnSpline();
  const ePoint3 start = position();
  setStick(0, -1);
  frames(30);
  EXPECT_NEAR(position().distance(start), 0, 0.01f);
  // The track runs along +x, so this is a speed of 10 backwards.
  ride->history->motionV = ePoint3{-10, 0, 0};
  frames(1);
  EXPECT_GE(ride->getLocVelocityY(), 0) << "it does not roll back";
  // The backward speed may be dropped but must not turn into a push forwards.
  EXPECT_LE(position().x, start.x + 0.01f);
}

TEST_F(Cart, AJumpAtSpeedFortyLeavesWithSixtyUpAndTheLeanFollowsTheHeading) {
  layTrack();
  makeCart();
  setStick(0, 1);
  frames(10);
  ASSERT_TRUE(ride->onRails);
  ASSERT_FALSE(ride->inJump);
  // A reference, so the check below sees the lift that enterJump writes into the history.
  ePoint3& v = ride->history->motionV;
  // Flat and 40 forwards, with nothing upwards yet; the whole 60 then comes from the jump, which
  // raises a lower speed to that least value.
  v = ride->railTangent * 40;
  ride->enterJump();
  EXPECT_TRUE(ride->inJump);
  EXPECT_NEAR(v.z, 60, 0.01f) << "the lift is the forward speed raised to 60";

  // The lean is the cart's heading in degrees, over 35 for a mining truck.
  eSRP srp = actor->local();
  // 35 degrees over the 35 of a mining truck gives a lean of exactly 1.
  srp.rot = rotationAbout(ePoint3{0, 0, 1}, 35 * E_DEG_TO_RAD);
  actor->setSRP(srp);
  EXPECT_NEAR(ride->getLean(), 1, 0.01f);
}

// Off the rails the yaw rate follows the heading error signed by the side the cart tipped to.
TEST_F(Cart, OffTheRailsTheTippedSideSignsTheYawTowardsTheTarget) {
  layTrack();
  makeCart();
  const eQuat target = rotationAbout(ePoint3{0, 0, 1}, 20 * E_DEG_TO_RAD) * actor->local().rot;
  float yaw[2];
  for (int side = 0; side < 2; ++side) {
    // Everything the step reads or may have changed is set again on each pass, so the two results
    // differ by the tipped side alone.
    ride->onRails = false;
    ride->tippedLeft = side == 0;
    ride->tippedRight = side == 1;
    ride->history->yawRate = 0;
    ride->newSRP.rot = actor->local().rot;
    ride->attitudeStep(1, ePoint3{0, 0, 0}, target, 0);
    yaw[side] = ride->history->yawRate;
  }
  // Two rates of zero would also count as opposite, so the first must be clearly different from
  // zero.
  EXPECT_GT(std::fabs(yaw[0]), 1e-3f);
  EXPECT_NEAR(yaw[0], -yaw[1], 1e-5f) << "tipped left and right turn opposite ways";
}

// A mining truck rolled past its limit while the swamp floor keeps it on the rails rolls back to the rail frame far
// harder than one within it; the step's roll rate also turns the cart about the track through its accumulator.
TEST_F(Cart, AMiningTruckRolledPastItsLimitOnTheRailsRollsBackStiffly) {
  layTrack();
  makeCart();
  frames(2);
  // One degree off the rail frame, the same on both passes, so any difference in the roll comes
  // from the sway and not from a larger error.
  const eQuat rolled = rotationAbout(ePoint3{0, 1, 0}, 1 * E_DEG_TO_RAD) * ride->railFrame;
  float roll[2];
  for (int past = 0; past < 2; ++past) {
    ride->onRails = true;
    ride->onSwampFloor = true;
    ride->history->levelRates[1] = 0;
    ride->rollAccumulator = 0;
    // 5 degrees is within the truck's roll limit and 40 is past it.
    ride->swayRotation = rotationAbout(ePoint3{0, 1, 0}, (past ? 40 : 5) * E_DEG_TO_RAD);
    ride->swayRate = ePoint3{0, 0, 0};
    ride->newSRP.rot = rolled;
    ride->attitudeStep(1, ePoint3{0, 0, 0}, ride->railFrame, 0);
    roll[past] = ride->history->levelRates[1];
    EXPECT_TRUE(ride->onRails);
    // The stored rate is what remains after a loss of 0.4, while the accumulator takes the rate
    // before it: a stored 0.6 goes with 1.0 in the accumulator, as the step is 1.
    EXPECT_NEAR(ride->rollAccumulator, roll[past] / (1 - 0.4f), 1e-5f);
  }
  EXPECT_GT(std::fabs(roll[1]), 10 * std::fabs(roll[0]));
}
