// Two players' chariots on one course: one that goes back onto the course where the other stands is placed clear of
// it, further back along the course, and the two settle without a solver failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ChariotNodes.h"
#include "PadHelper.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/invokeOdeWorldStep.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"
#include "net/splitscreen/theMPGame.h"
#include "rides/OdeTest.h"
#include "rides/SplineRespawner.h"

namespace {
constexpr float STEP_SECONDS = 1.0f / 30;
constexpr float TWO_PI = 6.2831853f;
// The demo's course: a closed circle through the origin, leaving it forward (-y).
constexpr ePoint3 COURSE_CENTRE{450, 0, 0};
constexpr float COURSE_RADIUS = 450;
// Nine knots bound eight arcs of 45 degrees, the last knot lying on the first to close the circle.
constexpr int COURSE_KNOTS = 9;

// Shared with the ODE handler, a plain function that can't carry the fixture; it is emptied in
// SetUp, so it gathers messages over a whole test.
std::vector<std::string> s_messages;

void keepMessage(int num, const char* msg, va_list ap) {
  char text[512];
  // A message longer than 511 characters is cut, never overrun.
  vsnprintf(text, sizeof text, msg, ap);
  s_messages.push_back("ODE Message " + std::to_string(num) + ": " + text);
}

struct Rider {
  Actor* actor;
  eRefPtr<Gadget> pad{makeTestPad()};
  eRefPtr<eSplineRespawner> respawner{new eSplineRespawner};
  eRefPtr<eOdeTest> chariot{new eOdeTest};
};

struct TwoChariots : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  // Declared after the scene, because these initialisers already use it.
  Rider riders[2] = {{new Actor("first", scene.get())}, {new Actor("second", scene.get())}};

  void SetUp() override {
    auto* spline = new eBezierSplineNode(eSplineRespawner::SPLINE_NAME, scene.get());
    auto* path = new eSpline3D;
    // A third of the arc's length makes a cubic follow a 45 degree arc closely: 450 * 6.283 / 8 /
    // 3 is about 118.
    const float handle = COURSE_RADIUS * TWO_PI / float(COURSE_KNOTS - 1) / 3;
    for (int k = 0; k < COURSE_KNOTS; ++k) {
      // The added half turn puts knot 0 at 450 - 450 = 0, the origin, where the tangent points to
      // -y.
      const float a = TWO_PI * float(k) / float(COURSE_KNOTS - 1) + TWO_PI / 2;
      const ePoint3 p = COURSE_CENTRE + ePoint3{COURSE_RADIUS * std::cos(a), COURSE_RADIUS * std::sin(a), 0};
      const ePoint3 along{-std::sin(a) * handle, std::cos(a) * handle, 0};
      path->appendKnot(p, p - along, p + along, "");
    }
    path->computeLength();
    spline->addSpline(path);
    theMPGame().removeAllPlayers();
    for (Rider& r : riders) {
      addChariotNodes(r.actor, {r.pad.get(), r.respawner.get(), r.chariot.get()});
      theMPGame().addPlayer(r.actor, nullptr);
    }
    eScene::setCurrent(scene.get());
    s_messages.clear();
    // Installed before the chariots begin, so that messages from their setup count too.
    dSetMessageHandler(&keepMessage);
    testing::internal::CaptureStdout();
    for (Rider& r : riders) {
      r.respawner->begin(r.actor, nullptr);
      r.chariot->begin(r.actor, nullptr);
    }
    testing::internal::GetCapturedStdout();
    dCreatePlane(theOdeWorld.staticSpace(), 0, 0, 1, 0);
  }
  void TearDown() override {
    odeScratchEnd();
    for (Rider& r : riders) r.chariot->end();
    // Null gives ODE its default handler back.
    dSetMessageHandler(nullptr);
    theMPGame().removeAllPlayers();
    eScene::setCurrent(nullptr);
  }

  // The restarts take no position, so the actor's local and world transforms are written first.
  void placeAt(Rider& r, const ePoint3& at) {
    r.actor->setPosition(at);
    r.actor->setRotation(eQuat::identity());
    r.actor->setWorldSRP(r.actor->local());
    r.respawner->restart();
    r.chariot->restart();
  }

  // Each step moves the shared world once, then updates both chariots; 90 steps are three seconds.
  void frames(int n) {
    odeScratchBegin();
    for (int i = 0; i < n; ++i) {
      invokeOdeWorldStep(STEP_SECONDS);
      for (Rider& r : riders) r.chariot->update(nullptr);
    }
    odeScratchEnd();
  }

  static ePoint3 at(dBodyID body) { return fromOde(dBodyGetPosition(body)); }
};

// The course's safe point is its start (the respawners were restarted there); the second chariot stands on it or
// just behind it.
TEST_F(TwoChariots, OneGoingBackOntoTheCourseKeepsClearOfTheOtherStandingThere) {
  constexpr float SETTLE_FRAMES = 90;
  // With forward at -y, the second stands on the start, 150 behind it, then 300 ahead of it.
  for (const ePoint3 standing : {ePoint3{0, 0, 0}, ePoint3{-20, 150, 0}, ePoint3{60, -300, 0}}) {
    SCOPED_TRACE(testing::Message() << "the second at " << standing.x << ", " << standing.y);
    placeAt(riders[1], standing);
    // Parked 3000 away, the first is clear of the second until it respawns.
    placeAt(riders[0], {3000, 0, 0});
    riders[0].respawner->restart();
    testing::internal::CaptureStdout();
    riders[0].chariot->respawnOnSpline();
    frames(SETTLE_FRAMES);
    testing::internal::GetCapturedStdout();
    const eOdeTest& first = *riders[0].chariot;
    const eOdeTest& second = *riders[1].chariot;
    for (dBodyID mine : {first.chassis(), first.horses()})
      for (dBodyID theirs : {second.chassis(), second.horses()})
        EXPECT_GT((at(mine) - at(theirs)).length(), eOdeTest::RESPAWN_CLEARANCE * 0.9f);
    // The circle reaches at most 900 from the origin, so 1500 admits the whole course but not the
    // parking place at 3000.
    EXPECT_LT((at(first.chassis()) - ePoint3{0, 0, 0}).length(), 1500) << "still near the safe point, on the course";
  }
  // The text after the macro is evaluated only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(s_messages.empty()) << s_messages.size() << " solver messages, the first: " << s_messages.front();
}

// With nobody in the way the respawn is the safe point itself.
TEST_F(TwoChariots, WithTheCourseClearTheRespawnIsTheSafePoint) {
  placeAt(riders[1], {3000, 3000, 0});
  placeAt(riders[0], {-3000, 0, 0});
  riders[0].respawner->restart();
  riders[0].chariot->respawnOnSpline();
  // No step has run since the respawn, so this checks the placement itself, before physics can
  // move it.
  EXPECT_LT((riders[0].actor->local().pos - ePoint3{0, 0, 0}).length(), 1.0f);
}
}  // namespace
