/*
 * Checks how an environment hands out light slots, sets fog and archives itself while it draws its
 * children. Each drawing test builds a small tree, draws it into a RecordingContext and compares
 * what the context, the lights and the environment's static slot counters hold afterwards. Those
 * counters are shared by nested environments, so the tests also check that they are back at their
 * start values once drawing ends.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "SceneTestUtil.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"

namespace {
class TestLight : public eLight {
 public:
  // The flag decides which end of the slot range the light is served from; setup only notes the
  // slot it was given, so a light passed over keeps an empty list.
  explicit TestLight(bool infinite) : m_infinite(infinite) {}
  bool isInfinite() const override { return m_infinite; }
  void setup(eDrawContext&, int slot) override { slots.push_back(slot); }
  std::vector<int> slots;

 private:
  bool m_infinite;
};

// Joins the lists light by light, not in the order of the calls: two draws that give the first
// light slot 0 show as 0, 0 before any slot of the second light.
std::vector<int> setupSlots(const std::vector<TestLight*>& lights) {
  std::vector<int> slots;
  for (TestLight* l : lights) slots.insert(slots.end(), l->slots.begin(), l->slots.end());
  return slots;
}
}  // namespace

TEST(Environment, InfiniteLightsTakeTheLowSlotsAndAreReportedPastThree) {
  eRefPtr<eEnvironment> env(new eEnvironment("global_env"));
  new eNode("content", env.get());
  std::vector<TestLight*> lights;
  for (int i = 0; i < 4; ++i) {
    lights.push_back(new TestLight(true));
    env->addLight(lights.back());
  }
  RecordingContext ctx;
  testing::internal::CaptureStdout();
  env->innerDraw(ctx);
  env->innerDraw(ctx);
  std::string out = testing::internal::GetCapturedStdout();
  // Two draws yield one line, so the report is not repeated on the second draw.
  EXPECT_EQ(out, "more than 3 infinity lights in hierarchy. env: global_env\n");
  EXPECT_EQ(lights[0]->slots, (std::vector<int>{0, 0}));
  // The fourth light adds nothing here: it was never set up, in either draw.
  EXPECT_EQ(setupSlots(lights), (std::vector<int>{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(eEnvironment::infiniteLightCount(), 0);
  // Switching slot s off is recorded as -1 - s, which keeps slot 0 distinct: slots 0, 1, 2 go on,
  // then -3, -2, -1 show them going off in reverse, once per draw.
  EXPECT_EQ(ctx.lightSlots, (std::vector<int>{0, 1, 2, -1 - 2, -1 - 1, -1 - 0, 0, 1, 2, -3, -2, -1}));
  EXPECT_EQ(ctx.stats.environments, 2);
  // Four lights in each of two draws, so the one without a slot is counted too.
  EXPECT_EQ(ctx.stats.lights, 8);
  EXPECT_EQ(ctx.getEnvironment(), nullptr);
  EXPECT_FALSE(ctx.lightingOn);
}

TEST(Environment, RangeLightsCountDownFromTheLastSlotAndNest) {
  eRefPtr<eEnvironment> outer(new eEnvironment("outer"));
  eEnvironment* inner = new eEnvironment("inner");
  outer->attachChild(inner);
  new eNode("content", inner);
  std::vector<TestLight*> lights;
  for (int i = 0; i < 6; ++i) {
    lights.push_back(new TestLight(false));
    (i < 2 ? outer.get() : inner)->addLight(lights.back());
  }
  RecordingContext ctx;
  outer->innerDraw(ctx);
  // The outer pair takes 7 and 6, and the inner four carry on with 5 to 2 while the outer lights
  // are still in place.
  EXPECT_EQ(setupSlots(lights), (std::vector<int>{7, 6, 5, 4, 3, 2}));
  EXPECT_EQ(eEnvironment::rangeLightSlot(), 7);
}

TEST(Environment, ASingleDisabledChildDrawsNothingAndFogWrapsTheChildren) {
  eRefPtr<eEnvironment> env(new eEnvironment("env"));
  eNode* only = new eNode("only", env.get());
  env->setFlags(eEnvironment::FOG_ON);
  env->setFog(new eFogEnv);
  // With its single child disabled, the environment leaves before touching fog or the counters,
  // although FOG_ON is set.
  only->clearFlags(eNode::ENABLED);
  RecordingContext ctx;
  env->innerDraw(ctx);
  EXPECT_EQ(ctx.fogChanges, 0);
  EXPECT_EQ(ctx.stats.environments, 0);
  only->setFlags(eNode::ENABLED);
  env->innerDraw(ctx);
  // One change puts the fog on before the children and one takes it off after them, which is why
  // currentFog is null again.
  EXPECT_EQ(ctx.fogChanges, 2);
  EXPECT_EQ(ctx.stats.fogs, 1);
  EXPECT_EQ(ctx.currentFog, nullptr);
}

TEST(Environment, MessagesPrintAndArchive) {
  eRefPtr<eEnvironment> env(new eEnvironment);
  EXPECT_STREQ(env->name().c_str(), "UntitledEnvironment");
  eRefPtr<eRefMsg> msg(new eRefMsg("setEmissiveColor", new eFloat(0.25f)));
  EXPECT_EQ(env->receiveMsg(msg.get()), 1);
  EXPECT_EQ(env->emissive()[0], 0.25f);
  // The single float fills the colour, while the fourth component stays 1.
  EXPECT_EQ(env->emissive()[3], 1);

  env->addLight(new TestLight(true));
  std::ostringstream os;
  env->print(os, 2);
  EXPECT_NE(os.str().find("  * Environment[eEnvironment]"), std::string::npos) << os.str();
  EXPECT_NE(os.str().find("    #1: eLight          - \"\""), std::string::npos) << os.str();

  eRefPtr<eEnvironment> fogged(new eEnvironment("fogged"));
  auto* fog = new eFogEnv;
  fog->fogMax = 2.5f;
  fog->start = 100;
  fogged->setFog(fog);
  eRefPtr<eEnvironment> noFlag = loadFromBytes<eEnvironment>(saveToBytes(fogged.get()));
  // The fog is written only under FOG_ON; without the flag it is lost on the way through the
  // archive.
  EXPECT_EQ(noFlag->fog(), nullptr);
  fogged->setFlags(eEnvironment::FOG_ON);
  std::vector<uint8_t> bytes = saveToBytes(fogged.get());
  eRefPtr<eEnvironment> back = loadFromBytes<eEnvironment>(bytes);
  ASSERT_NE(back->fog(), nullptr);
  // A fogMax of 2.5 comes back as 1, while start keeps its 100.
  EXPECT_EQ(back->fog()->fogMax, 1);
  EXPECT_EQ(back->fog()->start, 100);
  EXPECT_EQ(back->emissive()[3], 1);
}
