/*
 * Checks the helpers around the game camera: deflectors and second targets that register
 * themselves with it, and a controller that moves a camera along a path. A gadget is attached to
 * an actor with begin(), and repeated begin() or restart() calls must leave one entry in the
 * camera's list until end() removes it. The path tests place a stub look point, call update() with
 * a time step and read the observer's position and the path parameter, which persists between
 * calls, so the order of the updates matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CameraTestUtil.h"
#include "camera/Camera.h"
#include "camera/CameraCtrl2.h"
#include "camera/CameraDeflector.h"
#include "camera/PathCameraCtrl.h"
#include "camera/SecondCameraTarget.h"
#include "core/lang/Message.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Group.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

namespace {
constexpr float PI = 3.14159265f;

using CameraGadgets = GameCameraFixture;

TEST_F(CameraGadgets, DeflectorsRegisterOnceAndFadeTheirAmount) {
  eRefPtr<eGroup> level(new eGroup("level", nullptr));
  Actor* rock = new Actor("rock", level.get());
  eRefPtr<eGroup> walls(new eGroup("!invisibleface", level.get()));
  eNode* wall = new eGroup("!invisibleface", walls.get());
  eRefPtr<eCameraDeflector> d(new eCameraDeflector);
  d->begin(rock, nullptr);
  d->begin(rock, nullptr);
  EXPECT_EQ(camera->deflectors().count(), 1) << "a second begin does not register again";
  EXPECT_EQ(d->wall(), wall);
  EXPECT_EQ(d->woodWall(), nullptr);
  d->restart();
  EXPECT_FALSE(d->isActive());

  struct Case {
    float amount, duration;
  } cases[] = {{100, 25}, {500, 45}, {0, 15}};
  for (const Case& c : cases) {
    // A running deflection ignores a new amount, so it is stopped before each case or the first
    // duration would stay. The expected values match 15 + amount / 10 with a ceiling of 45: 100
    // gives 25, while 500 would give 65.
    d->stopDeflection(true);
    d->startDeflection(0, c.amount);
    EXPECT_FLOAT_EQ(d->deflectDuration(), c.duration) << c.amount;
  }
  d->stopDeflection(true);
  d->startDeflection(0, 100);
  EXPECT_TRUE(wall->collisionMask() & eCameraDeflector::CAMERA_WALL_GROUP) << "the wall leaves the camera collision";
  d->startDeflection(12.5f, 999);
  EXPECT_FLOAT_EQ(d->deflectionValue(), 50) << "half way the value is half the amount; the new amount is ignored";
  d->startDeflection(12.5f, 0);
  EXPECT_EQ(d->deflectionValue(), 0);
  d->stopDeflection(true);
  EXPECT_FALSE(wall->collisionMask() & eCameraDeflector::CAMERA_WALL_GROUP);
  d->end();
  EXPECT_EQ(camera->deflectors().count(), 0) << "an ended deflector unregisters";
}

TEST_F(CameraGadgets, SecondTargetsInfluenceWithinTheirBand) {
  eRefPtr<eGroup> level(new eGroup("level", nullptr));
  Actor* post = new Actor("post", level.get());
  eRefPtr<eSecondCameraTarget> second(new eSecondCameraTarget);
  second->begin(post, nullptr);
  second->restart();
  second->restart();
  EXPECT_EQ(camera->secondTargets().count(), 1) << "registered once however often it restarts";
  eRefMsg activate("activate", nullptr);
  EXPECT_EQ(second->receiveMsg(&activate), 1);
  EXPECT_EQ(second->receiveMsg(&activate), -1) << "already active: not handled";
  struct Case {
    float distance;
    bool influences;
  } cases[] = {{200, false}, {300, true}, {1023, true}, {1024, false}};
  // The inner limit lies between 200 and 300, and the outer one is exclusive: 1023 still
  // influences, 1024 does not.
  for (const Case& c : cases) {
    ePoint3 p;
    EXPECT_EQ(second->influences(ePoint3{c.distance, 0, 0}, p), c.influences) << c.distance;
  }
  second->end();
  EXPECT_EQ(camera->secondTargets().count(), 0);
}

TEST_F(CameraGadgets, TheTangentTargetLooksPastTheActor) {
  eRefPtr<eGroup> level(new eGroup("level", nullptr));
  Actor* tree = new Actor("tree", level.get());
  tree->setPosition(ePoint3{0, 500, 0});
  // setPosition changes the local transform; no scene update runs here, so the world transform is
  // copied by hand.
  tree->setWorldSRP(tree->local());
  eRefPtr<eVuzuvavev2ndTarget> t(new eVuzuvavev2ndTarget);
  t->begin(tree, nullptr);
  t->m_radius = 100;
  ePoint3 p;
  EXPECT_TRUE(t->influences(ePoint3{0, 0, 0}, p));
  EXPECT_NEAR(std::fabs(std::atan2(p.x, p.y)) * 180 / PI, 11.54f, 0.01f) << "asin(100 / 500)";
  t->m_radius = 600;  // the hero inside the circle: no tangent, and no influence instead of a NaN
  EXPECT_FALSE(t->influences(ePoint3{0, 0, 0}, p));
  EXPECT_FALSE(std::isnan(t->getPosition(ePoint3{0, 0, 0}).x));
}

// A view target whose look point the tests place.
struct PointTarget : eCameraViewTarget {
  ePoint3 point{0, 0, 0};
  void updateActorTransform() override {}
  void storePreviousPosition() override {}
  void updateTracePoint(float, float) override {}
  ePoint3 getLookPoint() const override { return point; }
  void computePitchAndFov(eGameCamera*, const ePoint3&, float) override {}
  bool wantsSubsteps() const override { return false; }
  float slaveCameraBlendTime() const override { return 45; }
  bool canBlendOnChange() const override { return false; }
  void resetFilterHistory() override {}
  eObject* targetObject() override { return nullptr; }
};

// A named camera on a straight path along x from -1000 to 1000 (parameter t at x = 2000 t - 1000).
struct PathCamera : testing::Test {
  eRefPtr<eCamera> named{new eCamera};
  eRefPtr<eBezierSplineNode> path{new eBezierSplineNode};
  eRefPtr<ePathCamCtrl> ctrl;
  eRefPtr<eObserver> observer{new eObserver};
  PointTarget target;

  void SetUp() override {
    eRefPtr<eSpline3D> spline(new eSpline3D);
    // The inner handles lie a third of the way along, 2000 / 3 = 666.67 from each end, so the four
    // control points are evenly spaced and x is linear in t. With other handles the tests could
    // not convert between parameter and position so simply.
    spline->appendKnot({-1000, 0, 0}, {-1333, 0, 0}, {-333.33333f, 0, 0});
    spline->appendKnot({1000, 0, 0}, {333.33333f, 0, 0}, {1333, 0, 0});
    path->addSpline(spline.get());
    ctrl = new ePathCamCtrl(named.get());
    ctrl->setPath(path.get());
    ctrl->setPathTarget(&target);
  }
  float x() const { return observer->local().pos.x; }
};

TEST_F(PathCamera, KeepsTheOptimalDistanceWithinItsSpeed) {
  ctrl->m_distanceMode = ePathCamCtrl::STRAIGHT;
  ctrl->setTime(0.5f);
  target.point = {600, 0, 0};
  ctrl->update(observer.get(), 1, 0);
  EXPECT_EQ(ctrl->time(), 0.5f) << "a target at the optimal distance leaves the camera";
  target.point = {700, 0, 0};
  ctrl->update(observer.get(), 1, 0);
  EXPECT_NEAR(x(), 100, 0.5f);
  // The optimal place for this target would be x = 1900 - 600 = 1300, beyond the path's end and
  // 1200 from the camera at 100; the walk stops after 200, at 300.
  target.point = {1900, 0, 0};
  ctrl->update(observer.get(), 1, 0);
  EXPECT_NEAR(x(), 300, 2.5f) << "no more than 200 path units a frame";
  const float before = ctrl->time();
  ctrl->update(observer.get(), 0, 0);
  EXPECT_EQ(ctrl->time(), before) << "no budget, no walk";
}

TEST_F(PathCamera, TheSearchShowsItsDistancesAndPlotsItsStepsOnPageFour) {
  EXPECT_STREQ(ePathCamCtrl::searchText(600, 700.5f, 0.5f).c_str(),
               "optDist:    600.00000000, actDist:    700.50000000, actPathPos:      0.50000000");
  EXPECT_STREQ(ePathCamCtrl::resultText(0.55f, -0.25f).c_str(),
               "curTime[actPos]/post:   0.5500 actDist/post-optDist:  -0.250000");

  ctrl->m_distanceMode = ePathCamCtrl::STRAIGHT;
  ctrl->setTime(0.5f);
  target.point = {700, 0, 0};
  setKeyPressCount(DEBUG_GRAPH_KEY, ePathCamCtrl::DEBUG_GRAPH_PAGE);
  ctrl->update(observer.get(), 1, 0);
  clearKeyPressCount(DEBUG_GRAPH_KEY);
  // Too far by 100: the forward walk passes the optimum after about 50 steps of 0.001 (2 units each); the
  // backward walk spends its 200-unit budget in about 100 steps.
  EXPECT_NEAR(statisticsProbeValues[0], 100 + 50.0f, 1);
  EXPECT_NEAR(statisticsProbeValues[1], 50 + 50.0f, 1);
  // Channels 2 and 3 are compared with the plotted values of 0 and 1, not with the estimated step
  // counts, so they can be checked exactly.
  EXPECT_EQ(statisticsProbeValues[2], 100 - statisticsProbeValues[0]);
  EXPECT_EQ(statisticsProbeValues[3], 100 - statisticsProbeValues[1]);
  EXPECT_NEAR(statisticsProbeValues[4], 0, 0.01f) << "five times the distance error after the search";
  EXPECT_FLOAT_EQ(statisticsProbeValues[5], ctrl->time());
  EXPECT_GT(statisticsProbeValues[6], 0) << "the halvings of the bisection";
  EXPECT_STREQ(statisticsProbeLabels[6], "(float)it");
}

TEST_F(PathCamera, SidePlacementStaysWithinItsLimits) {
  ctrl->m_placementMode = ePathCamCtrl::SIDE_ONLY;
  eRefPtr<eFloatPair> limits(new eFloatPair(-100, 100));
  eRefMsg msg("setSideMoveLimits", limits.get());
  EXPECT_EQ(ctrl->receiveMsg(&msg), 1);
  ctrl->setTime(0.5f);
  // The target lies 400 to the -y side, so the shift toward it is cut to the limit of 100; its
  // height of 50 shows that z does not follow.
  target.point = {600, -400, 50};
  ctrl->update(observer.get(), 1, 0);
  EXPECT_NEAR(std::fabs(observer->local().pos.y), 100, 1e-3f);
  EXPECT_LT(observer->local().pos.y, 0) << "toward the target's side";
  EXPECT_NEAR(observer->local().pos.z, 0, 1e-4f) << "side move only keeps the path's height";
}

TEST_F(PathCamera, TheFirstOptimalSearchPicksBySearchMode) {
  ctrl->m_distanceMode = ePathCamCtrl::STRAIGHT;
  target.point = {0, 0, 0};
  observer->setPosition({900, 0, 0});
  // With the target at x = 0 and an optimal distance of 600 the path has two solutions: x = 600 at
  // t = 1600 / 2000 = 0.8 and x = -600 at t = 400 / 2000 = 0.2. The observer at 900 is 300 from
  // the first and 1500 from the second.
  struct Case {
    int mode;
    float time;
  } cases[] = {{0, 0}, {1, 0.8f}, {2, 0.2f}, {3, 0.8f}};  // none, nearest the observer, earliest, latest
  for (const Case& c : cases) {
    observer->setPosition({900, 0, 0});
    ctrl->startAtOptimal(observer.get(), c.mode);
    EXPECT_NEAR(ctrl->time(), c.time, 1e-3f) << c.mode;
  }
}

TEST_F(PathCamera, ATargetOnABisectionPointTakesTheMidpoint) {
  ctrl->m_distanceMode = ePathCamCtrl::STRAIGHT;
  // The bounds 0.4 and 0.6 are x = -200 and 200, so the first midpoint falls exactly on the
  // target, where the distance is 0 and has no direction. The result must still be a finite 0.5.
  EXPECT_FLOAT_EQ(ctrl->bisect(ePoint3{0, 0, 0}, 0.4f, 0.6f, false), 0.5f);
}

TEST_F(PathCamera, AFixedCameraLooksAtItsTarget) {
  // Without setPath() the controller has no path and uses the named camera's position; the look
  // target 100 along +x at the same height makes the view direction (1, 0, 0).
  eRefPtr<ePathCamCtrl> fixed(new ePathCamCtrl(named.get()));
  EXPECT_EQ(fixed->path(), nullptr);
  named->setPosition({0, 0, 100});
  named->setWorldSRP(named->local());
  eRefPtr<eTransform> look(new eTransform("look", nullptr));
  look->setWorldSRP(eSRP{eQuat::identity(), {100, 0, 100}, 1});
  named->setLookTarget(look.get());
  fixed->update(observer.get(), 1, 0);
  EXPECT_NEAR(observer->look().x, 1, 1e-4f);
  EXPECT_NEAR(observer->local().pos.z, 100, 1e-4f);
}
}  // namespace
