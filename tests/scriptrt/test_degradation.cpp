/*
 * Checks how an actor with a degradation distance is drawn as the observer moves away. The fixture
 * offers the actor one pass at a time, the child counts the draws that reach it, and the context
 * records the alpha factors it is given.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/script/runtime/Actor.h"

namespace {
class FadeContext : public eDrawContext {
 public:
  float multiplyAlpha(float factor) override {
    factors.push_back(factor);
    return 1;
  }
  void restoreAlpha(float) override {}
  std::vector<float> factors;
};

class CountingNode : public eNode {
 public:
  explicit CountingNode(eGroup* parent) : eNode("child", parent) { setFlags(NEVER_CULLED | DRAW_PASS_ALL); }
  void outerDraw(eDrawContext&) override { ++draws; }
  int draws = 0;
};

struct Degradation : testing::Test {
  eRefPtr<Actor> actor{new Actor("a", nullptr)};
  CountingNode* child = new CountingNode(actor.get());
  eRefPtr<eObserver> eye{new eObserver(ePoint3{700, 0, 0}, 0, 0)};
  FadeContext ctx;

  void SetUp() override {
    eye->computeWorldSRP();
    ctx.observer = eye.get();
    ctx.cullState = eObserver::VF_INSIDE;
  }
  int drawIn(uint32_t pass) {
    child->draws = 0;
    ctx.passFilter = pass;
    actor->outerDraw(ctx);
    return child->draws;
  }
};
}  // namespace

TEST_F(Degradation, ActorsFadeOutBeyondTheirDistanceInTheBlendedPass) {
  actor->setDegradationDist(512);
  EXPECT_TRUE(actor->hasFlags(eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_D2));
  EXPECT_EQ(drawIn(eNode::DRAW_PASS_D1), 0);
  // The faded draw runs outside the main passes: a mirrored pass, then the normal one.
  EXPECT_EQ(drawIn(eNode::DRAW_PASS_D2), 2);
  ASSERT_EQ(ctx.factors.size(), 1u);
  // With distance 512 the fade runs from 512 to 1024, so at 700 the factor is 324 / 512, about
  // 0.633.
  EXPECT_NEAR(ctx.factors[0], (1024.0f - 700) / 512, 1e-4f);

  eye->setPosition(ePoint3{1600, 0, 0});
  eye->computeWorldSRP();
  // 1600 lies beyond 1024, so nothing is drawn until the 'c' count below overrides the cut-off.
  EXPECT_EQ(drawIn(eNode::DRAW_PASS_D2), 0);
  debugKeyPressCounts[int('c')] = 1;
  EXPECT_EQ(drawIn(eNode::DRAW_PASS_D1), 1);
  debugKeyPressCounts[int('c')] = 0;

  actor->setDegradationDist(2000);
  // 1600 is now within 2000: a plain draw, with no new alpha factor.
  EXPECT_EQ(drawIn(eNode::DRAW_PASS_D1), 1);
  EXPECT_EQ(ctx.factors.size(), 1u);
}
