// The dog cart: its start 1100 behind the dog on the course, the dog's speed and the cart following it, the
// sub-steps of a frame, the standing ride, the leash chain's layout and the display's rotations, degenerate
// leash segments and a cart on the dog's point, the set-up faults, and the steering by a Wii remote's tilt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <random>
#include <string>

#include "RideFixture.h"
#include "core/FatalMessage.h"
#include "core/io/Archive.h"
#include "engine/gadgets/SplineWalk.h"
#include "engine/input/Pad.h"
#include "engine/scene/Pivot.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"
#include "hero/History.h"
#include "rides/DogCartPhysics.h"
#include "rides/DogCartSmycz.h"
#include "port/input/Hid.h"
#include "port/input/Keyboard.h"
#include "port/input/Mouse.h"

namespace {
using testing::HasSubstr;

// The dog has no speed control of its own in this script; the tests read its speed from the cart's
// ride, in dogSpeed.
constexpr const char* DOG_SCRIPT = R"(actor TestDog {
  gadget eSplineWalk walk
  prop walk.useGravity = false
  prop walk.useDummy = false
}
)";

// Both handlers print a line that the tests count in log. The respawn handler also answers with
// respawnOnSpline(), so the break test covers the script's part in the return to the course.
constexpr const char* CART_SCRIPT = R"(actor TestDogCart {
  gadget eHistory history
  gadget ePadGadget pad
  gadget eDogCartSmycz leash
  gadget eDogCartPhysics ride
  prop ride.collision = false
  prop ride.isDogCart = true
  when ride.breakSmycz() {
    println("event breakSmycz")
  }
  when ride.respawn() {
    println("event respawn")
    ride.respawnOnSpline()
  }
}
)";

// Counts matches that don't overlap, as the search resumes behind each one. The searched text must
// not be empty: it would match at the same place for ever.
size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// One NaN or infinite component fails the whole value.
bool finite(const ePoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const eQuat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// A closed course of 16 knots round the origin, the dog on it and the cart behind it.
struct DogCart : RideScene {
  static constexpr float RADIUS = 3000;
  eGroup* course = nullptr;
  eBezierSplineNode* track = nullptr;
  // Null until makeCourse() and makeCart() have run, which TearDown() allows for.
  Actor* dog = nullptr;
  Actor* cart = nullptr;
  // Set only by a start() that meets no error, so the set-up fault tests must not use ride or
  // leash.
  eDogCartPhysics* ride = nullptr;
  eDogCartSmycz* leash = nullptr;

  // Ends the actors in the reverse of start()'s order, before the base fixture takes its part
  // down.
  void TearDown() override {
    if (cart) cart->end();
    if (dog) dog->end();
    RideScene::TearDown();
  }

  // Writes the effect file that the leash gadget loads. Fewer points than POINT_COUNT leave out
  // the last names: 10 points end at "+Point10", so "+Point11" is missing.
  void writeLeashEffect(int points = eDogCartSmycz::POINT_COUNT) {
    // The reference frees the tree on return; what remains is the saved archive.
    eRefPtr<eGroup> root(new eGroup("fx", nullptr));
    auto* pivot = new ePivot("smycz", root.get());
    for (int i = 1; i <= points; ++i) {
      char name[16];
      snprintf(name, sizeof name, "+Point%02i", i);
      new eTransform(name, pivot);
    }
    std::filesystem::create_directories(files.gameDirectory() / "build/fx");
    saveArchive("build/fx/DogCartSmycz2.ar", root.get(), Archive::SCENE_VERSION);
  }

  // Builds the ground, the course and the dog at the course's start. Without leashNode the dog
  // lacks the node that the ride looks up when it begins.
  void makeCourse(bool leashNode = true) {
    addGround();
    course = new eGroup("spline", scene.get());
    track = new eBezierSplineNode(eDogCartPhysics::TRACK_NODE, course);
    auto* path = new eSpline3D;
    constexpr int knots = 16;
    // A third of the arc between two knots, 2 * pi * 3000 / 16 / 3 = about 393, which keeps the
    // cubic segments close to the circle.
    const float handle = 2 * E_PI * RADIUS / knots / 3;
    // Appends 17 knots for 16 places: i % knots puts the last exactly on the first, so the course
    // closes without a rounding gap.
    for (int i = 0; i <= knots; ++i) {
      // The quarter turn taken off puts knot 0 at (0, -3000, 0), where the course heads along +x.
      const float a = 2 * E_PI * float(i % knots) / knots - E_PI / 2;
      const ePoint3 p{RADIUS * std::cos(a), RADIUS * std::sin(a), 0};
      const ePoint3 along = ePoint3{-std::sin(a), std::cos(a), 0} * handle;
      // Knot 4, at angle 0 and so at (3000, 0, 0), is the one named knot. No name begins with '-',
      // so no stretch is marked unsafe for a respawn.
      path->appendKnot(p, p - along, p + along, eString(i == 4 ? "+" : ""));
    }
    path->computeLength();
    track->addSpline(path);
    dog = makeActor("scripts/TestDog.def", DOG_SCRIPT, course);
    ASSERT_NE(dog, nullptr);
    dog->setName(eDogCartPhysics::DOG_NAME);
    dog->setPosition(path->getPointAt(0));
    // No frame has run yet, so the world transform is copied by hand; tests read dog->world()
    // straight after start().
    dog->setWorldSRP(dog->local());
    if (leashNode) (new eTransform(eDogCartPhysics::DOG_LEASH_NODE, dog))->setPositionXYZ(0, 60, 60);
  }

  // Gives the cart the child nodes its gadgets look up, but no position: the ride puts it behind
  // the dog when it begins.
  void makeCart() {
    cart = makeActor("scripts/TestDogCart.def", CART_SCRIPT, scene.get());
    ASSERT_NE(cart, nullptr);
    cart->setName("cart");
    auto* rot1 = new eTransform("+rot1", cart);
    new eTransform("+rot3", new eTransform("+rot2", rot1));
    (new eTransform("+kolo_lewe", cart))->setPositionXYZ(110, 0, 35);
    (new eTransform("+kolo_prawe", cart))->setPositionXYZ(-110, 0, 35);
    (new eTransform("+smycz.Target", cart))->setPositionXYZ(0, -160, 80);
  }

  // Begins both actors before either script starts, and returns a set-up fault's text instead of
  // throwing, so that tests can compare it. What was printed goes to log either way.
  std::string start() {
    try {
      testing::internal::CaptureStdout();
      dog->begin();
      cart->begin();
      dog->startScript();
      cart->startScript();
      log += testing::internal::GetCapturedStdout();
    } catch (const eErrorfException& e) {
      // The capture must end on this path too: gtest allows one stdout capture at a time, and a
      // test may call start() again.
      log += testing::internal::GetCapturedStdout();
      return e.getMessage().c_str();
    }
    ride = static_cast<eDogCartPhysics*>(cart->findGadget(eDogCartPhysics::staticTypeInfo()));
    leash = static_cast<eDogCartSmycz*>(cart->findGadget(eDogCartSmycz::staticTypeInfo()));
    return "<no error>";
  }

  // A post the leash's trace meets, standing on the ground at the point; taken away, it meets nothing.
  struct Post {
    eTransform* holder;
    eNode* mesh;
    // The nodes stay in the scene and lose just their collision, so the posts of earlier breaks
    // add up without being hit.
    void takeAway() {
      holder->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
      mesh->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
    }
  };
  Post addPost(const ePoint3& at) {
    constexpr float HALF = 80, HEIGHT = 400;
    // The height of the given point is ignored: the post spans z from 0 to 400, so it crosses a
    // leash at any height in that range.
    const eBox3 box{{at.x - HALF, at.y - HALF, 0}, {at.x + HALF, at.y + HALF, HEIGHT}};
    auto* holder = new eTransform("post", scene.get());
    auto* mesh = new egeo::Box("post_mesh", nullptr, nullptr, box);
    mesh->geoSet()->buildAABBTree();
    holder->attachChild(mesh);
    // Mask 0 leaves the post solid; COLLIDES_WITH_NOTHING is what takes it out of the trace.
    mesh->setCollisionMask(0);
    holder->setCollisionMask(0);
    new eALBox(holder, eALBoxCoords{{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}});
    return Post{holder, mesh};
  }

  // The effect must be on disk before start(), which loads it. A failed assertion here leaves
  // ready() but not the calling test, which then runs on.
  void ready() {
    writeLeashEffect();
    makeCourse();
    makeCart();
    ASSERT_EQ(start(), "<no error>") << log;
  }
};

// The leash broken on a post that stays where it stood, again and again from wherever the ride has got to: each
// time the cart goes back onto the course where its leash holds, and the ride goes on.
TEST_F(DogCart, ALeashBrokenOnAPostGoesBackOntoTheCourseWhereItHolds) {
  constexpr int BREAKS = 20;
  // The leash breaks at once, the respawn comes 50 ticks later; a few frames more to settle on the course.
  constexpr int BROKEN_FRAMES = 70;
  constexpr float ON_COURSE = 300;
  ready();
  // The fixed seed repeats the same rides, and plain remainders instead of a distribution keep
  // them alike on every standard library.
  std::mt19937 random(69);
  for (int b = 0; b < BREAKS; ++b) {
    SCOPED_TRACE(testing::Message() << "break " << b);
    // Sideways -1, 0 or 1, always with full forward. The cast comes before the subtraction, as an
    // unsigned 0 - 1 would wrap to a huge value.
    setStick(float(int(random() % 3) - 1), 1);
    frames(20 + int(random() % 60));
    setStick(0, 0);
    // Halfway between the fastening and the dog, so the post stands across the leash wherever the
    // ride has got to.
    Post post = addPost((ride->leashTarget->world().pos + dog->world().pos) * 0.5f);
    // log grows over all the breaks, so each round compares with the counts it started from.
    const size_t breaks = countOf(log, "event breakSmycz"), respawns = countOf(log, "event respawn");
    frames(BROKEN_FRAMES);
    EXPECT_EQ(countOf(log, "event breakSmycz"), breaks + 1);
    EXPECT_EQ(countOf(log, "event respawn"), respawns + 1) << "one respawn, after which the leash holds";
    EXPECT_FALSE(ride->leashBroken);
    // Height is dropped because RADIUS is measured in the plane of the course.
    const ePoint3 flat{cart->local().pos.x, cart->local().pos.y, 0};
    EXPECT_NEAR(flat.length(), RADIUS, ON_COURSE);
    EXPECT_LT((cart->local().pos - dog->world().pos).length(), eDogCartPhysics::LEASH_LENGTH + ON_COURSE);
    // Otherwise this post could break the leash again on a later round.
    post.takeAway();
  }
}

TEST_F(DogCart, TheFrameRateSetsTheSubStepCount) {
  struct Case {
    // Two sub-steps for each unit of step: a step of 1.5 gives 3, so each sub-step covers half a
    // tick.
    float step;
    int subSteps;
  } cases[] = {{0.5f, 1}, {1, 2}, {1.5f, 3}, {2, 4}};
  for (const Case& c : cases) EXPECT_EQ(eDogCartPhysics::subStepsForStep(c.step), c.subSteps) << c.step;
  ready();
  for (const Case& c : cases) {
    frames(1, c.step);
    EXPECT_EQ(ride->subStepCount, c.subSteps) << c.step;
  }
}

TEST_F(DogCart, TheCartStartsOnTheCourseWithTheLeashTautAndLaidOutStraight) {
  ready();
  const ePoint3 dogAt = dog->world().pos;
  EXPECT_NEAR((cart->local().pos - dogAt).length(), eDogCartPhysics::LEASH_LENGTH, 2);
  EXPECT_NEAR(cart->local().pos.length(), RADIUS, 60) << "on the course";
  EXPECT_TRUE(ride->leashTaut);
  frames(1);
  // The chain: laid out at 110 along the line from the dog's leash node to the fastening, then stepped once.
  const ePoint3 P0 = ride->chainPoints[0];
  // Unit vector from the first chain point to the last. Those two lie on the line by definition,
  // so the loop tests the nine between.
  const ePoint3 g = (ride->chainPoints[10] - P0).normalized();
  for (int k = 1; k < 10; ++k) {
    const ePoint3 offset = ride->chainPoints[k] - P0;
    // Taking away the part along g leaves the distance from the line: with g = (1, 0, 0), an
    // offset of (110, 5, 0) leaves 5.
    EXPECT_LT((offset - g * offset.dot(g)).length(), 20) << k;
  }
  // The display's transforms sit on the chain, the last one turned as the one before it.
  for (int i = 0; i < eDogCartSmycz::POINT_COUNT; ++i)
    EXPECT_LT((leash->point(i)->local().pos - ride->chainPoints[i]).length(), 1e-3f) << i;
  // The last point has no segment after it to take a direction from.
  EXPECT_EQ(leash->point(10)->local().rot, leash->point(9)->local().rot);
  EXPECT_EQ(leash->point(3)->world().pos, leash->point(3)->local().pos);
}

TEST_F(DogCart, TheDogSpeedsUpByOneAndAHalfATickAndTheCartFollowsOnTheLeash) {
  ready();
  const ePoint3 start = cart->local().pos;
  frames(4);
  EXPECT_NEAR(ride->dogSpeed, 4 * 1.5f, 0.2f);
  frames(60);
  // After 64 ticks the gain alone would have reached 96, so a match with maxVelocityXY shows the
  // cap at work.
  EXPECT_NEAR(ride->dogSpeed, ride->maxVelocityXY, 1e-3f) << "held at the cap";
  EXPECT_GT((cart->local().pos - start).length(), 300);
  EXPECT_LT((cart->local().pos - dog->world().pos).length(), eDogCartPhysics::LEASH_LENGTH + 300);
  EXPECT_TRUE(finite(cart->local().pos));
  EXPECT_TRUE(finite(cart->local().rot));
}

TEST_F(DogCart, WithNoTopSpeedTheDogStandsAndTheCartDoesNotMove) {
  ready();
  ride->maxVelocityXY = 0;
  const ePoint3 cartAt = cart->local().pos, dogAt = dog->world().pos;
  frames(20);
  EXPECT_EQ(ride->dogSpeed, 0);
  // Compared exactly, so even a tiny drift from a sub-step fails.
  EXPECT_EQ(cart->local().pos, cartAt);
  EXPECT_LT((dog->world().pos - dogAt).length(), 1e-3f);
}

TEST_F(DogCart, ACartOnTheDogsPointStaysFinite) {
  ready();
  frames(2);
  // With the cart on the dog the line between them has no length, and normalising it would divide
  // by zero.
  cart->setPosition(dog->world().pos);
  cart->setWorldSRP(cart->local());
  // Without its own speed the cart can't slip off the point before the degenerate case is
  // computed.
  ride->history->motionV = {0, 0, 0};
  // A NaN spreads through later sums, so a look after ten frames also finds one that arose in the
  // first.
  frames(10);
  EXPECT_TRUE(finite(cart->local().pos));
  EXPECT_TRUE(finite(cart->local().rot));
  for (int i = 0; i < eDogCartPhysics::CHAIN_POINTS; ++i) {
    EXPECT_TRUE(finite(ride->chainPoints[i])) << i;
    EXPECT_TRUE(finite(leash->point(i)->local().rot)) << i;
  }
}

TEST_F(DogCart, LeashSegmentsTurnTheirTransformsAndDegenerateOnesKeepTheLastRotation) {
  // A unit quaternion (0.36 + 0.64 = 1) other than the identity, so falling back to no rotation
  // would be noticed.
  const eQuat kept = eQuat{0, 0, 0.6f, 0.8f};
  const eQuat along = eDogCartSmycz::segmentRotation({0, 0, 0}, {55, 0, 0}, kept);
  // Along +x: local x = (0, 0, -1), y = (0, 1, 0), z = (1, 0, 0).
  EXPECT_LT((along.rotateVector({1, 0, 0}) - ePoint3{0, 0, -1}).length(), 1e-5f);
  EXPECT_LT((along.rotateVector({0, 1, 0}) - ePoint3{0, 1, 0}).length(), 1e-5f);
  EXPECT_LT((along.rotateVector({0, 0, 1}) - ePoint3{1, 0, 0}).length(), 1e-5f);
  EXPECT_EQ(eDogCartSmycz::segmentRotation({5, 5, 5}, {5, 5, 5}, kept), kept) << "zero length";
  // The local x axis is y cross the segment's direction, which vanishes when the segment itself
  // runs along y.
  EXPECT_EQ(eDogCartSmycz::segmentRotation({0, 0, 0}, {0, 40, 0}, kept), kept) << "along y";
  const eQuat vertical = eDogCartSmycz::segmentRotation({0, 0, 0}, {0, 0, 40}, kept);
  EXPECT_TRUE(finite(vertical));
  EXPECT_LT((vertical.rotateVector({0, 0, 1}) - ePoint3{0, 0, 1}).length(), 1e-5f);
}

TEST_F(DogCart, MissingPartsAreReportedByName) {
  // The effect file is written all the same, so the dog's node is the one part missing.
  makeCourse(false);
  writeLeashEffect();
  makeCart();
  EXPECT_THAT(start(), HasSubstr("'+smycz' not found in '+piesek'."));
}

TEST_F(DogCart, AMissingOrIncompleteLeashEffectIsReportedNotUsed) {
  makeCourse();
  makeCart();
  EXPECT_THAT(start(), HasSubstr("effect 'DogCartSmycz2.ar' not loaded"));
  // Both actors are ended after the failed start so that the second start() begins them afresh.
  cart->end();
  dog->end();
  // Clears the loaded resources, so the second start() looks at the file written next.
  eResourceStorage::instance().clearAll();
  writeLeashEffect(10);
  EXPECT_THAT(start(), HasSubstr("'+Point11' not found in 'DogCartSmycz2.ar'."));
}
}  // namespace

namespace {
constexpr const char* WII_CART_SCRIPT = R"(actor TestWiiDogCart {
  gadget eHistory history
  gadget ePadGadget pad
  gadget eDogCartSmycz leash
  gadget eDogCartPhysics ride
  prop ride.collision = false
  prop ride.isDogCart = true
  prop ride.isWii = true
}
)";
// send() gives up after this time, so a stalled reader thread leads to a failed check and not to a
// hang.
constexpr auto REMOTE_READER_LIMIT = std::chrono::seconds(5);

// A remote report of buttons and accelerometer (mode 0x37), the acceleration's zero at 100 and one g at 120.
std::vector<uint8_t> remoteReport(uint8_t x, uint8_t y, uint8_t z) {
  std::vector<uint8_t> r(22, 0);
  r[0] = 0x37;
  r[3] = x, r[4] = y, r[5] = z;
  for (size_t i = 6; i < 16; ++i) r[i] = 0xFF;
  // Stored so that (b ^ 0x17) + 0x17 gives 100 back: the byte is 0x5A, 0x5A ^ 0x17 = 0x4D, and
  // 0x4D + 0x17 = 0x64.
  for (size_t i = 16; i < 22; ++i) r[i] = uint8_t(uint8_t(100 - 0x17) ^ 0x17);
  return r;
}
}  // namespace

// A dog cart with isWii steers by the remote's tilt, read from its reports: tilted one way, then the other.
TEST_F(DogCart, OnAWiiRemoteTheRemotesTiltSteersTheCart) {
  writeLeashEffect();
  makeCourse();
  cart = makeActor("scripts/TestWiiDogCart.def", WII_CART_SCRIPT, scene.get());
  ASSERT_NE(cart, nullptr);
  cart->setName("cart");
  auto* rot1 = new eTransform("+rot1", cart);
  new eTransform("+rot3", new eTransform("+rot2", rot1));
  (new eTransform("+kolo_lewe", cart))->setPositionXYZ(110, 0, 35);
  (new eTransform("+kolo_prawe", cart))->setPositionXYZ(-110, 0, 35);
  (new eTransform("+smycz.Target", cart))->setPositionXYZ(0, -160, 80);

  eInputDevices devices;
  devices.keyboard = std::make_unique<portFakeKeyboard>();
  devices.mouse = std::make_unique<portFakeMouse>();
  devices.openPads = false;
  auto w = std::make_unique<portReplayHidDevice>();
  // Kept because ownership moves into devices; the pointer is used only before shutdownInput().
  portReplayHidDevice* remote = w.get();
  devices.wiimotes.push_back(std::move(w));
  testing::internal::CaptureStdout();
  initInputDevices(std::move(devices));
  // This capture has to end before start() opens its own.
  testing::internal::GetCapturedStdout();
  // Queues a report and waits until the reader thread has taken it, so the next pollInput() sees
  // it.
  auto send = [&](const std::vector<uint8_t>& report) {
    const int idle = remote->idleReads();
    remote->queueReport(report);
    const auto deadline = std::chrono::steady_clock::now() + REMOTE_READER_LIMIT;
    // Waits for two more idle reads, from 7 to 9 say: the first may have begun before the report
    // was queued, the second must follow it.
    while (remote->idleReads() <= idle + 1 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::vector<uint8_t> calibration(22, 0);
  calibration[0] = 0x21, calibration[3] = 0xF0;
  // Zero points, a gap, then the one g values, the same 100 and 120 that remoteReport() assumes.
  const uint8_t remoteCalibration[7] = {100, 100, 100, 0, 120, 120, 120};
  std::copy(std::begin(remoteCalibration), std::end(remoteCalibration), calibration.begin() + 6);
  send(calibration);
  ASSERT_EQ(start(), "<no error>") << log;

  float steering[2];
  for (int side = 0; side < 2; ++side) {
    // Scaled by the calibration, y is (120 - 100) / 20 = +1 g and then (80 - 100) / 20 = -1 g; x
    // stays 0 and z is half a g.
    send(remoteReport(100, side == 0 ? 120 : 80, 110));
    pollInput();
    frames(2);
    steering[side] = ride->steeringInput(false);
  }
  shutdownInput();
  EXPECT_GT(steering[0], 0.5f) << "tilted along +y";
  EXPECT_LT(steering[1], -0.5f) << "tilted along -y";
}
