// The spline respawner: safe stretches by knot names, the respawn point and the chariot's respawn on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"
#include "rides/SplineRespawner.h"

namespace {
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A straight course of 1000 units along +x with knots every 250: safe, unsafe, safe, unnamed, end.
struct Course : testing::Test {
  // Declared first, so it exists when the actor joins it and is destroyed after the respawner.
  eRefPtr<eScene> scene{new eScene};
  Actor* actor = new Actor("chariot", scene.get());
  eRefPtr<eSplineRespawner> respawner{new eSplineRespawner};

  // Not part of SetUp(), so that a test can run without a course.
  void addSpline() {
    auto* spline = new eBezierSplineNode("+spline", scene.get());
    auto* path = new eSpline3D;
    const char* names[] = {"", "-rocks", "+bridge", "", ""};
    for (int k = 0; k < 5; ++k) {
      const ePoint3 p{250.0f * float(k), 0, 0};
      // Handles of 80, near a third of the 250 between knots, keep the parameter almost
      // proportional to x: x = 200 lies at about 0.2.
      path->appendKnot(p, p - ePoint3{80, 0, 0}, p + ePoint3{80, 0, 0}, names[k]);
    }
    path->computeLength();
    spline->addSpline(path);
  }
  void SetUp() override { eScene::setCurrent(scene.get()); }
  // Runs before the members are destroyed, so the current scene never points to a freed one.
  void TearDown() override { eScene::setCurrent(nullptr); }

  // Moves the actor 30 beside the course and updates the respawner once; the world transform is
  // set by hand, as no frame runs.
  void moveTo(float x) {
    actor->setPosition({x, 30, 0});
    actor->setWorldSRP(actor->local());
    respawner->update(nullptr);
  }
};

TEST_F(Course, WithoutASplineItNeverMovesAndOffersNoPoint) {
  respawner->begin(actor, nullptr);
  respawner->restart();
  moveTo(400);
  EXPECT_EQ(respawner->param(), 0);
  ePoint3 p;
  eQuat q;
  EXPECT_FALSE(respawner->getRespawnPoint(p, q));
}

TEST_F(Course, AMinusKnotStopsTheSafeParameterAndAPlusKnotReleasesIt) {
  addSpline();
  respawner->begin(actor, nullptr);
  respawner->restart();
  EXPECT_TRUE(respawner->isSafe());
  moveTo(200);
  const float beforeRocks = respawner->safeParam();
  EXPECT_NEAR(beforeRocks, 0.2f, 0.01f);
  CaptureStdout();
  moveTo(300);
  // A second step inside the unsafe stretch, which must not advance the safe parameter either.
  moveTo(400);
  std::string out = GetCapturedStdout();
  // rfind() from position 0 can match only at the start, so this message must come first.
  EXPECT_EQ(out.rfind("isSplineSafe(0) at ", 0), 0u) << out;
  EXPECT_FALSE(respawner->isSafe());
  EXPECT_EQ(respawner->safeParam(), beforeRocks);

  ePoint3 p;
  eQuat q;
  ASSERT_TRUE(respawner->getRespawnPoint(p, q));
  EXPECT_NEAR(p.x, 200, 2);
  // The actor was at y = 30, so 0 shows that the point is taken from the spline.
  EXPECT_NEAR(p.y, 0, 1e-3f);
  // Facing along the course: forward (-y) turned onto +x.
  const ePoint3 forward = q.rotateVector({0, -1, 0});
  EXPECT_NEAR(forward.x, 1, 1e-3f);
  // Asking for the point also moves the parameter back, from where the actor last was to the safe
  // place.
  EXPECT_EQ(respawner->param(), beforeRocks);

  CaptureStdout();
  moveTo(300);
  moveTo(520);
  out = GetCapturedStdout();
  // Searched anywhere in the output, since "-rocks" at 250 is passed again before "+bridge" at
  // 500.
  EXPECT_NE(out.find("isSplineSafe(1) at "), std::string::npos) << out;
  EXPECT_TRUE(respawner->isSafe());
  EXPECT_NEAR(respawner->safeParam(), 0.52f, 0.01f);

  respawner->restart();
  EXPECT_EQ(respawner->safeParam(), 0);
  EXPECT_TRUE(respawner->isSafe());
}
}  // namespace
