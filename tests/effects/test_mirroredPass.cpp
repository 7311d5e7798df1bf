/*
 * Draws a half-transparent, two-sided actor with a context that records each switch of mirroring,
 * and checks that mirroring goes on and then off again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/DrawContext.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Records the mirroring the drawing asks for.
class MirrorRecorder : public eDrawContext {
 public:
  void setMirrored(bool on) override {
    calls.push_back(on);
    // The base class still gets the call, so isMirrored reports the real state after the draw.
    eDrawContext::setMirrored(on);
  }
  std::vector<bool> calls;
};
}  // namespace

TEST(MirroredPass, TwoSidedAlphaActorsDrawAMirroredPassFirstOutsideTheMainPasses) {
  eRefPtr<MirrorRecorder> ctx = new MirrorRecorder;
  eRefPtr<Actor> actor = new Actor("glass", nullptr);
  actor->enableTwoSidedAlphaDrawing();
  actor->setAlpha(0.5f);
  ctx->passFilter = eNode::DRAW_PASS_D2;
  actor->outerDraw(*ctx);
  EXPECT_EQ(ctx->calls, (std::vector<bool>{true, false})) << "the faded draw runs in the DA pass";
  EXPECT_FALSE(ctx->isMirrored());

  ctx->calls.clear();
  // With the same pass and alpha, this setting alone removes the mirrored draw.
  actor->setNoDegradation();
  actor->outerDraw(*ctx);
  EXPECT_TRUE(ctx->calls.empty());
}
