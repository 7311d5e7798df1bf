// The mover gadgets: a flight towards the hero and a throw straight up.
#include "ScriptedGadgets.h"
#include "engine/gadgets/GoUpAndDown.h"
#include "engine/gadgets/MoveTo.h"

namespace {
// The throw begins in the enter block, so starting the actor launches it and the test makes no
// call of its own.
constexpr const char* THROWN = R"(?actor Thrown {
  gadget eGoUpAndDown hop
  enter {
    hop.startActivity()
  }
  when hop.stopped() {
    println("stopped")
  }
}
)";

constexpr const char* FLYER = R"(?actor Flyer {
  gadget eMoveTo fly(moveToZOffset = 0 notifyDistance = 1)
  enter {
    fly.start()
  }
  when fly.targetReached() {
    println("reached")
  }
}
)";

// Steps the gadget's update as the actor's clock would, answering what the script printed.
std::string steps(Gadget* g, Actor* a, int count, float dt = 1) {
  // One capture spans all the steps, so the answer holds every message in order. The step length
  // is set before each update because the gadget reads it from the animation clock.
  StdoutCapture out;
  for (int i = 0; i < count; ++i) {
    a->anim().setLastDelta(dt);
    g->update(&a->anim());
  }
  return out.take();
}
}  // namespace

TEST(GoUpAndDown, RisesPeaksAndStopsAfterItsTime) {
  ScriptedScene s;
  Actor* a = s.add(THROWN);
  ASSERT_TRUE(a);
  a->setPositionXYZ(5, 6, 10);
  a->computeWorldSRP();
  ScriptedScene::start(a);
  auto* hop = static_cast<eGoUpAndDown*>(a->findGadget(eGoUpAndDown::staticTypeInfo()));
  steps(hop, a, 30);
  EXPECT_FLOAT_EQ(a->local().pos.z, 460);  // the peak: 30 x 30 - 30 x 30 / 2 above the start
  EXPECT_EQ(steps(hop, a, 10), "");
  // After t steps the height is 10 + 30t - t x t / 2, so at 40 it is 10 + 1200 - 800 = 410,
  // already on the way down.
  EXPECT_FLOAT_EQ(a->local().pos.z, 410);
  EXPECT_EQ(a->local().pos.x, 5);
  // The 41st update reports the stop and moves nothing, which is why the height checked below is
  // still that of step 40.
  EXPECT_EQ(steps(hop, a, 1), "stopped\n");
  EXPECT_FALSE(hop->isActive());
  EXPECT_FLOAT_EQ(a->local().pos.z, 410);
}

TEST(MoveTo, FliesTowardsTheHeroShrinkingAndReportsTheArrival) {
  TestHost host;
  ScriptedScene s;
  Actor* hero = s.add("?actor Hero {\n}\n");
  hero->setPositionXYZ(0, 1000, 0);
  hero->computeWorldSRP();
  host.hero = hero;
  Actor* a = s.add(FLYER);
  ASSERT_TRUE(a);
  a->clearFlags(ePivot::SRP_INHERITANCE);
  ScriptedScene::start(a);
  auto* fly = static_cast<eMoveTo*>(a->findGadget(eMoveTo::staticTypeInfo()));
  steps(fly, a, 1);
  // No scene update runs here, so the world transform has to be brought up to date by hand after
  // each step.
  a->computeWorldSRP();
  EXPECT_NEAR(a->local().pos.y, 98, 1e-3f);  // speed 100 - 100 x 1/50
  EXPECT_NEAR(a->local().scale, 1 - 1 / 50.0f, 1e-5f);
  steps(fly, a, 1);
  a->computeWorldSRP();
  // The speed falls by 2 a step, so the second step covers 96. The scale factors multiply: 0.98 x
  // 0.96 is 0.9408, where a linear shrink would give 0.96.
  EXPECT_NEAR(a->local().pos.y, 98 + 96, 1e-2f);
  EXPECT_NEAR(a->local().scale, (1 - 1 / 50.0f) * (1 - 2 / 50.0f), 1e-5f);  // faster than linear
  std::string out;
  // The steps 98, 96, 94 and so on add up to 968 after eleven. The twelfth would be 76 long with
  // only 32 left, so the flight ends there. The limit of 60 only keeps a flight that fails to end
  // from looping on.
  for (int i = 0; i < 60 && fly->isMoving(); ++i) {
    out += steps(fly, a, 1);
    a->computeWorldSRP();
  }
  EXPECT_EQ(out, "reached\n");
  EXPECT_LT(a->local().pos.y, 1000);  // the last step, longer than what remained, is not taken
}

TEST(MoveTo, ReportsWhenTheTimeIsOverAndWithoutATargetStaysPut) {
  TestHost host;
  ScriptedScene s;
  Actor* hero = s.add("?actor Hero {\n}\n");
  // Fifty slowing steps add up to 2450 units, so a hero this far away cannot be reached and only
  // the time can end the flight.
  hero->setPositionXYZ(0, 1e6f, 0);
  hero->computeWorldSRP();
  host.hero = hero;
  Actor* a = s.add(FLYER);
  ASSERT_TRUE(a);
  ScriptedScene::start(a);
  auto* fly = static_cast<eMoveTo*>(a->findGadget(eMoveTo::staticTypeInfo()));
  EXPECT_EQ(steps(fly, a, 50), "");
  EXPECT_EQ(steps(fly, a, 1), "reached\n");
  // A flight started without a hero has no target to arrive at, so it is still under way after
  // five steps.
  host.hero = nullptr;
  fly->start();
  steps(fly, a, 5);
  EXPECT_TRUE(fly->isMoving());
}
