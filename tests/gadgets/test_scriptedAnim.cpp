// The animation gadget under a compiled class: "finished" with its latency shifts the state, and the shift's
// blend arguments become the next track's blend and eases.
#include "ScriptedGadgets.h"
#include "engine/anim/Track.h"
#include "engine/gadgets/Anim.h"

namespace {
constexpr const char* JUMPER = R"(?actor Jumper {
  prop anim.allowLatencyTrackingSingle = true
  default state jump("jump") {
  }
  state walk("walk") {
    enter {
      println("walking")
    }
  }
  when anim.finished() {
    println("finished")
    shift walk [5.0, 25, 50]
  }
}
)";
}  // namespace

TEST(ScriptedAnim, FinishedCarriesItsLatencyIntoTheBlendOfTheNextState) {
  ScriptedScene s;
  Actor* a = s.add(JUMPER);
  ASSERT_TRUE(a);
  const int walk = a->anim().addTrack(new eTrack("walk", 0, 10, LOOP_REPEAT));
  const int jump = a->anim().addTrack(new eTrack("jump", 0, 2, LOOP_SINGLE));
  ScriptedScene::start(a);
  auto* anim = static_cast<Anim*>(a->findGadget(Anim::staticTypeInfo()));
  ASSERT_TRUE(anim);
  EXPECT_EQ(a->anim().newestSlot().trackIndex, jump);
  a->anim().setSlotTime(1.9f);
  StdoutCapture before;
  anim->update(&a->anim());
  EXPECT_EQ(before.take(), "");
  a->anim().setSlotTime(2.1f);
  StdoutCapture out;
  anim->update(&a->anim());
  EXPECT_EQ(out.take(), "finished\nwalking\n");
  const eBlendSlot& slot = a->anim().newestSlot();
  EXPECT_EQ(slot.trackIndex, walk);
  EXPECT_NEAR(slot.time, 0.1f, 1e-5f);  // the overshoot of the jump
  EXPECT_FLOAT_EQ(slot.blendTime, 5);
  EXPECT_FLOAT_EQ(slot.blendEaseFrom, 0.5f);
  EXPECT_FLOAT_EQ(slot.blendEaseTo, 1.0f);
  EXPECT_TRUE(a->isInState("walk"));
}
