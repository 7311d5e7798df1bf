/*
 * Pins down small free functions by worked values: an integration step, a voice file path, an
 * oscillating blend and some flag helpers. The tests share no state. The integration test passes
 * in the two derivative functions defined below and checks the result as well as the times at
 * which they were called.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/shadowRoutines.h"
#include "engine/app/speechRoutines.h"
#include "engine/geometry/GeoSet.h"
#include "core/math/rungeKuttaStep.h"
#include "engine/scene/Node.h"

namespace {
struct Calls {
  std::vector<float> times;
};

// Solves y' = y. It needs a Calls as context and fills one value, so it suits a count of at most
// 1.
void identity(float* out, const float* state, float time, void* context) {
  static_cast<Calls*>(context)->times.push_back(time);
  out[0] = state[0];
}

// Fills the maximum number of values whatever the count, so the output buffer must have room for
// them. The context is ignored and may be null.
void constant(float* out, const float*, float, void*) {
  for (int i = 0; i < RUNGE_KUTTA_MAX_VALUES; ++i) out[i] = 3;
}
}  // namespace

TEST(RungeKutta, OneStepOfTheClassicScheme) {
  Calls calls;
  float y = 1;
  // With y = 1 and a step of 1 the slopes are 1, 1.5, 1.75 and 2.75; weighted 1, 2, 2, 1 they sum
  // to 10.25.
  rungeKuttaStep(&y, &calls, &identity, 1, 1);
  EXPECT_NEAR(y, 1 + 10.25 / 6, 1e-6);
  EXPECT_EQ(calls.times, (std::vector<float>{0, 0.5f, 0.5f, 1}));
  float pose[7] = {1, 2, 3, 4, 5, 6, 7};
  rungeKuttaStep(pose, nullptr, &constant, 0.5f, 7);
  EXPECT_FLOAT_EQ(pose[6], 8.5f);
  Calls none;
  float untouched = 4;
  rungeKuttaStep(&untouched, &none, &identity, 1, 0);
  EXPECT_EQ(untouched, 4);
  EXPECT_EQ(none.times.size(), 4u) << "the derivative is called four times even for no values";
}

TEST(Speech, VoiceFileNamesPadTheTag) {
  struct Case {
    const char* tag;
    const char* name;
  } cases[] = {{"7", "voices_en\\0007.wav"},     {"12", "voices_en\\0012.wav"}, {"123", "voices_en\\0123.wav"},
               {"12345", "voices_en\\12345.wav"}, {"", "voices_en\\.wav"}};
  for (const Case& c : cases) EXPECT_STREQ(voiceFileName(c.tag, "en").c_str(), c.name) << c.tag;
}

TEST(Speech, WobbleLerpSwingsAroundTheMidpoint) {
  EXPECT_FLOAT_EQ(wobbleLerp(2, 6, 0), 4);
  // The cosine alone would give 6 at time 0, yet 4 is expected there, so a second factor is 0 at
  // time 0 and 1 at time 9.
  const double w = (1 * std::cos(27 * M_PI / 180) + 1) / 2;
  EXPECT_NEAR(wobbleLerp(2, 6, 9), 2 + 4 * w, 1e-5);
  EXPECT_FLOAT_EQ(wobbleLerp(3, 3, 17), 3);
}

TEST(ShadowRoutines, DrawPassTestAndGeometryMarks) {
  eNode node;
  // Clears the pass bits first so that a new node's defaults cannot affect the answer.
  node.clearFlags(eNode::DRAW_PASS_BITS);
  node.setFlags(eNode::DRAW_PASS_D2 | eNode::DRAW_PASS_D3);
  EXPECT_EQ(isInDrawPass1(&node), 0);
  node.setFlags(eNode::DRAW_PASS_D1);
  EXPECT_EQ(isInDrawPass1(&node), 1);
  eRefPtr<eGeoSet> set = new eGeoSet;
  const uint32_t before = set->flags();
  markSky(set.get());
  markSky(set.get());
  EXPECT_EQ(set->flags(), before | GEOSET_SKY);
  markShadowCaster(set.get());
  EXPECT_EQ(set->flags(), before | GEOSET_SKY | GEOSET_SHADOW_CASTER);
}
