// Actors on splines: placement, navi points and the walk's positions and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/lang/Message.h"
#include "engine/gadgets/SplineWalk.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

namespace {
class RecordingActor : public Actor {
 public:
  using Actor::Actor;
  int receiveMsg(eMsg* msg) override {
    names.push_back(msg->name().c_str());
    return Actor::receiveMsg(msg);
  }
  int count(const char* name) const { return int(std::count(names.begin(), names.end(), std::string(name))); }
  std::vector<std::string> names;
};

struct Walk : eSplineWalk {
  void configure(bool looped) {
    m_useDummy = false;
    m_useGravity = false;
    m_isLooped = looped;
  }
};

// A straight track of 1000 units along x with knots every 250, named under a group "track".
struct Track : testing::Test {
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
      const ePoint3 p{250.0f * float(k), 0, 0};
      path->appendKnot(p, p, p, names[k]);
    }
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
  for (int i = 0; i < 10; ++i) walk->update(nullptr);
  EXPECT_EQ(walk->currentParam(), 1.0f);
  EXPECT_NEAR(actor->local().pos.x, 1000, 1.0f);
  const int ends = actor->count("reachedEnd");
  walk->update(nullptr);
  EXPECT_GE(ends, 1);
  EXPECT_EQ(actor->count("reachedEnd"), ends + 1);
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
  walk->setSpeed(300);
  for (int i = 0; i < 4; ++i) walk->update(nullptr);
  EXPECT_EQ(actor->count("reachedEnd"), 1);
  EXPECT_EQ(walk->loopCount(), 1);
  EXPECT_LT(walk->currentParam(), 0.5f);
  for (int i = 0; i < 2; ++i) walk->update(nullptr);
  EXPECT_EQ(actor->count("reachedEnd"), 1);
  walk->end();
}
}  // namespace
