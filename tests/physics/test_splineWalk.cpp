// Actors on splines: placement, navi points and the walk's positions and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordingActor.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/gadgets/SplineExtension.h"
#include "engine/gadgets/SplineWalk.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

namespace {
// Switches off the dummy and gravity, so that the tests can compare the actor's position with the
// spline directly. It is called before begin().
struct Walk : eSplineWalk {
  void configure(bool looped) {
    m_useDummy = false;
    m_useGravity = false;
    m_isLooped = looped;
  }
};

// A straight track of 1000 units along x with knots every 250, named under a group "track".
struct Track : testing::Test {
  // The walker sits in the group "#a" while the spline is a sibling of that group, so begin() has
  // to look further up than the actor's own parent to find it.
  eRefPtr<eScene> scene{new eScene};
  eGroup* track = new eGroup("track", scene.get());
  eGroup* inner = new eGroup("#a", track);
  eBezierSplineNode* spline = new eBezierSplineNode("track spline", track);
  RecordingActor* actor = new RecordingActor("walker", inner);
  eRefPtr<Walk> walk{new Walk};

  void SetUp() override {
    auto* path = new eSpline3D;
    const char* names[] = {"start", "", "middle", "", "goal"};
    for (int k = 0; k < 5; ++k) {
      // The handles lie on the x axis, so the curve is straight. Handles of 80 are close to a
      // third of the 250 between knots, which keeps the parameter nearly, but not exactly,
      // proportional to distance; hence the tolerances below.
      const ePoint3 p{250.0f * float(k), 0, 0};
      path->appendKnot(p, p - ePoint3{80, 0, 0}, p + ePoint3{80, 0, 0}, names[k]);
    }
    // The length is computed once all the knots are in.
    path->computeLength();
    spline->addSpline(path);
    eScene::setCurrent(scene.get());
  }
  void TearDown() override { eScene::setCurrent(nullptr); }
};

TEST_F(Track, FindsTheSplineAboveHashGroupsAndPlacesAtNaviPoints) {
  walk->configure(false);
  walk->begin(actor, nullptr);
  EXPECT_EQ(walk->spline(), spline);
  EXPECT_NEAR(actor->local().pos.x, 0, 1e-3f);
  walk->setAtNavi("middle");
  // Five knots make four equal spans of the parameter, so the third knot is at 2 / 4 = 0.5, which
  // is x = 500.
  EXPECT_EQ(walk->currentParam(), 0.5f);
  EXPECT_NEAR(actor->local().pos.x, 500, 0.5f);
  eFloatMsg end("setAtTime", 1);
  walk->receiveMsg(&end);
  EXPECT_TRUE(walk->status("isAtEnd", nullptr));
  walk->end();
}

TEST_F(Track, WalksAtItsSpeedAndReportsTheEnds) {
  walk->configure(false);
  walk->begin(actor, nullptr);
  walk->restart();
  walk->setSpeed(100);
  // The actor clock steps one unit an update: 100 units along x each time.
  for (int i = 1; i <= 3; ++i) {
    walk->update(nullptr);
    EXPECT_NEAR(actor->local().pos.x, 100.0f * float(i), 1.0f) << i;
  }
  EXPECT_NEAR(walk->distance(), 300, 1e-3f);
  // Ten more steps would lead to 1300, past the end of the track, so the parameter stops at
  // exactly 1.
  for (int i = 0; i < 10; ++i) walk->update(nullptr);
  EXPECT_EQ(walk->currentParam(), 1.0f);
  const int ends = actor->count("reachedEnd");
  // Staying at the end reports it again: one more update adds one more event.
  walk->update(nullptr);
  EXPECT_GE(ends, 1);
  EXPECT_EQ(actor->count("reachedEnd"), ends + 1);
  // The begin is reported even to a walk that stands still, as long as an update finds it at 0.
  walk->setSpeed(0);
  walk->setParam(0);
  walk->update(nullptr);
  EXPECT_EQ(actor->count("reachedBegin"), 1);
  walk->end();
}

TEST_F(Track, ALoopedWalkWrapsOncePerLap) {
  walk->configure(true);
  walk->begin(actor, nullptr);
  walk->restart();
  walk->setSpeed(100);
  // Every wrap of the parameter is one "reachedEnd"; the laps are counted.
  int wraps = 0;
  // 25 steps of 100 units make 2.5 laps of the 1000-unit track, so at least two wraps are due. A
  // wrap shows as a parameter smaller than the one before it.
  for (int i = 0; i < 25; ++i) {
    walk->update(nullptr);
    if (walk->currentParam() < walk->previousParam()) ++wraps;
  }
  EXPECT_GE(wraps, 2);
  EXPECT_EQ(actor->count("reachedEnd"), wraps);
  EXPECT_GE(walk->loopCount(), wraps);
  walk->end();
}
TEST_F(Track, AnExtensionSlidesMovesAlongTheTrackAndKeepsItsCommittedPlace) {
  eRefPtr<eSplineExtension> extension = new eSplineExtension;
  extension->begin(actor, nullptr);
  // restart() prints, so its output is captured and dropped; the commit's output further down is
  // kept for comparison.
  testing::internal::CaptureStdout();
  extension->restart();
  testing::internal::GetCapturedStdout();
  ePoint3 position{0, 0, 0};
  // A move straight across the track has no part along it, so the position stays as it was.
  extension->constrainMove(position, {0, 50, 0});
  EXPECT_EQ(position, (ePoint3{0, 0, 0}));
  extension->constrainMove(position, {100, 0, 0});
  EXPECT_NEAR(position.x, 100, 0.5f);
  // The previous parameter trails the current one by a fixed gap.
  EXPECT_NEAR(extension->previousParam(), extension->currentParam() - eSplineExtension::PARAM_GAP, 1e-7f);
  extension->setParam(0.4f);
  testing::internal::CaptureStdout();
  scene->commit();
  const std::string committed = testing::internal::GetCapturedStdout();
  extension->setParam(0.9f);
  // The move starts from the parameter, not from the position passed in: that still holds x near
  // 100, and 100 + 500 would end at 600, not at the track's end.
  extension->constrainMove(position, {500, 0, 0});
  EXPECT_EQ(extension->currentParam(), 1.0f);
  EXPECT_EQ(extension->previousParam(), 1.0f - eSplineExtension::PARAM_GAP);
  EXPECT_NEAR(position.x, 1000, 1e-3f);
  testing::internal::CaptureStdout();
  extension->restart();
  testing::internal::GetCapturedStdout();
  // The restart returns to the 0.4 that was set when the scene was committed, not to the later 0.9
  // or 1.
  EXPECT_EQ(extension->currentParam(), 0.4f);
  EXPECT_EQ(actor->world().pos, spline->getWorldPointAt(0.4f));
  EXPECT_EQ(committed, "eSplineExtension::commit ()\n");
  EXPECT_FALSE(extension->movementEnabled());
  extension->end();
}
TEST_F(Track, DistanceQueriesAndTheLevelSearchAgreeWithTheTrack) {
  walk->configure(false);
  walk->begin(actor, nullptr);
  // A distance beyond the track's length gives the end, not a parameter above 1.
  EXPECT_EQ(walk->timeOfDistance(5000, false), 1.0f);
  EXPECT_NEAR(walk->timeOfDistance(500, false), 0.5f, 0.01f);
  walk->setParam(0.5f);
  EXPECT_NEAR(walk->percent(), 0.5f, 0.02f);
  // A point level with x = 700 along the straight track: the search stops within its close distance.
  const float t = walk->integrateTo({700, 80, 0});
  EXPECT_NEAR(spline->getWorldPointAt(t).x, 700, 3);
  walk->end();
}

struct Cart : eDoubleSplineWalk {
  void configure() {
    m_useDummy = false;
    m_useGravity = false;
    m_isLooped = false;
  }
};

TEST_F(Track, ADoubleWalkTurnsItsSecondBodyTowardTheTrackAhead) {
  eRefPtr<Cart> cart = new Cart;
  cart->configure();
  // The second body has to exist before begin(), which looks it up by this name below the actor
  // and stops with a fatal message if it is missing, as the last check shows.
  auto* horse = new eTransform("+kon", actor);
  cart->begin(actor, nullptr);
  cart->restart();
  cart->setSpeed(50);
  cart->update(nullptr);
  // The walker faces +x along the track (its forward axis is -y): the point ahead lies 300 units on.
  EXPECT_GT(cart->secondParam(), cart->currentParam());
  // The second body's rotation is relative to the walker, so the forward axis is turned by it
  // first and by the walker's rotation second. An x above 0.9 means within about 26 degrees of the
  // track.
  const ePoint3 forward = horse->local().rot.rotateVector(ePoint3{0, -1, 0});
  const ePoint3 worldForward = actor->local().rot.rotateVector(forward);
  EXPECT_GT(worldForward.x, 0.9f);
  cart->end();
  eRefPtr<Cart> lost = new Cart;
  lost->configure();
  Actor* lonely = new Actor("lonely", inner);
  EXPECT_NE(fatalMessageOf([&] { lost->begin(lonely, nullptr); }).find("Transform '+kon' not found."), std::string::npos);
}
}  // namespace
