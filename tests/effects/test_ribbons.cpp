/*
 * Drives three effects step by step and checks the geometry and state they produce: marks swept by
 * a bone, words that fly across the screen, and a trail behind a moving actor. Marks and trail
 * gather positions during updates and write vertices when their modifier is applied, so a test
 * moves the owner, updates, applies and then reads the vertex arrays. The smoke words keep a fixed
 * set of items and animate their transforms directly. A message starts each effect, and the step
 * length comes from the animation's last delta.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FxTestUtil.h"
#include "effects/Marks.h"
#include "effects/SmokeText.h"
#include "effects/trialEffect.h"
#include "engine/render/DrawContext.h"

namespace {
constexpr const char* MARK_IMAGE = "fx\\swing.tga";

class MarksTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    storeImage(MARK_IMAGE);
    // The bone is a named child of the actor, and it must exist before begin, which looks it up by
    // that name.
    m_bone = new eTransform("sword", m_actor);
  }
  eMarks* marks(int segments = 20) {
    auto* g = add<eMarks>();
    g->bone1Name = "sword";
    g->textureName = MARK_IMAGE;
    g->numSegments = segments;
    g->begin(m_actor, nullptr);
    return g;
  }
  // One scene update of one tick with the bone at x, at scene time t.
  void record(eMarks* g, float x, float t) {
    m_bone->setPosition({x, 0, 0});
    m_ctx.currentTime = t;
    // The delta moves the mark time forward, while the context's time is the one the fade by age
    // is measured against.
    m_scene->anim().setLastDelta(1);
    g->postUpdate();
  }
  ePoint4 position(eMarks* g, int v) { return (*g->mesh()->geoSet()->positions())[v]; }
  ePoint4 colour(eMarks* g, int v) { return (*g->mesh()->geoSet()->colours())[v]; }

  eTransform* m_bone = nullptr;
  eDrawContext m_ctx;
};

class SmokeTextTest : public FxTest {
 protected:
  eSmokeText* smoke() {
    for (int i = 0; i < 11; ++i)
      if (i != eSmokeText::MISSING_WORD) {
        const std::string name = "menu\\UserInterface\\shapeRecognition\\dymek" + std::to_string(i) + ".tga";
        storeImage(name.c_str());
      }
    auto* g = add<eSmokeText>();
    g->begin(m_actor, nullptr);
    g->restart();
    return g;
  }
  static void say(eSmokeText* g, float word) {
    eRefPtr<eMsg> msg = refMessage("sayNextWord", new eFloat(word));
    EXPECT_EQ(g->receiveMsg(msg.get()), 1);
  }
  // The index of the one word an item shows.
  static int shownWord(eSmokeTextItem* item) {
    // Stays -1 when the item shows nothing, as happens for the word without an image.
    int shown = -1;
    for (int j = 0; j < item->meshes.count(); ++j)
      if (item->meshes[j] && item->meshes[j]->hasFlags(eNode::SHOWN)) shown = j;
    return shown;
  }
};

class TrailTest : public FxTest {
 protected:
  eTrialEffectGadget* trail() {
    storeImage("\\particle\\TEXTURES\\crossboweffect.tga");
    auto* g = add<eTrialEffectGadget>();
    g->begin(m_actor, nullptr);
    return g;
  }
  void fly(eTrialEffectGadget* g, const ePoint3& p) {
    m_actor->setPosition(p);
    // The trail reads its step from the actor's own animation, so the delta is set there and the
    // same object is passed on.
    m_actor->anim().setLastDelta(1);
    g->update(&m_actor->anim());
  }
};
}  // namespace

TEST_F(MarksTest, TwoSamplesRampTheirOnlySegmentAndTheRestOfTheStripCollapses) {
  eMarks* g = marks();
  EXPECT_EQ(g->mesh()->parent(), m_scene->findChild("$markGroup"));
  // A segment is drawn in four steps of two vertices, which makes 8 vertices for each of the 20
  // segments.
  EXPECT_EQ(g->mesh()->geoSet()->vertexCount(), 8 * 20);
  EXPECT_EQ(g->markTime(), eMarks::CLOSED);
  // The window is closed after begin, and the reset opens it so that samples are taken.
  eMsg reset("reset");
  g->receiveMsg(&reset);
  record(g, 0, 10);
  record(g, 100, 11);
  ASSERT_EQ(g->modifier()->sampleCount(), 2);
  g->modifier()->apply(g->mesh()->geoSet(), m_ctx);
  const float ramp[5] = {0, 0.25f, 0.5f, 0.75f, 1};
  for (int k = 0; k < 5; ++k) {
    EXPECT_FLOAT_EQ(colour(g, 2 * k).w, ramp[k]) << k;
    EXPECT_FLOAT_EQ(colour(g, 2 * k + 1).w, ramp[k]) << k;
    // Four steps across the 100 units between the samples put the pairs at x = 0, 25, 50, 75 and
    // 100.
    EXPECT_FLOAT_EQ(position(g, 2 * k).x, 25.0f * k) << k;
    // The offset edge is offset2 carried by the bone's transform.
    EXPECT_FLOAT_EQ(position(g, 2 * k + 1).y, -100) << k;
  }
  EXPECT_FLOAT_EQ((*g->mesh()->geoSet()->texCoords(0))[8].x, 4 * 0.0625f);
  // Two samples fill five pairs, vertices 0 to 9. The rest collapse onto the last sample with no
  // colour, so the full vertex count can be drawn without anything left over showing.
  for (int v = 10; v < 8 * 20; ++v) {
    EXPECT_EQ(colour(g, v), (ePoint4{0, 0, 0, 0})) << v;
    EXPECT_FLOAT_EQ(position(g, v).x, 100) << v;
  }
}

TEST_F(MarksTest, TheWindowTakesThirtyOneStepsOfWhichTheFirstTwentyAreSampled) {
  eMarks* g = marks();
  eMsg reset("reset");
  g->receiveMsg(&reset);
  int open = 0;
  for (int t = 0; t < 40; ++t) {
    // The window is asked before the step is recorded, so the count covers the steps that were
    // allowed to start.
    open += g->isWindowOpen(1) ? 1 : 0;
    record(g, float(t), float(t));
  }
  EXPECT_EQ(open, 31);
  EXPECT_EQ(g->modifier()->sampleCount(), 20);
  EXPECT_TRUE(g->mesh()->hasFlags(eNode::SHOWN));
  // Old samples fade by age: blendOffset 3, then over blendTime 4.
  EXPECT_FLOAT_EQ(g->modifier()->ageFade(2), 1);
  // The fade is 1 - (age - 3) / 4, held between 0 and 1: age 5 gives 0.5, age 8 would give -0.25
  // and stops at 0.
  EXPECT_FLOAT_EQ(g->modifier()->ageFade(5), 0.5f);
  EXPECT_FLOAT_EQ(g->modifier()->ageFade(8), 0);
  // The last of the 20 samples was taken at time 19, so the newest part has age 0 and the fade
  // seen at the end comes from the closed window.
  m_ctx.currentTime = 19;
  g->modifier()->apply(g->mesh()->geoSet(), m_ctx);
  // 20 samples give 8 * 19 + 2 vertices; the tail of the closed window fades: (3 - j) / 4 on the last segment.
  const int lastPair = 4 * 19;
  EXPECT_FLOAT_EQ(colour(g, 2 * lastPair).w, 0);
  EXPECT_FLOAT_EQ(colour(g, 2 * (lastPair - 4)).w, 0.75f);
  // The vertex after the last pair is 2 * 76 + 2 = 154, the first one of the collapsed rest.
  EXPECT_EQ(colour(g, 2 * lastPair + 2), (ePoint4{0, 0, 0, 0}));
  eMsg stop("stop");
  g->receiveMsg(&stop);
  EXPECT_FALSE(g->isWindowOpen(1));
}

TEST_F(MarksTest, AnimatedTextureCoordinatesStartAtTheNewestPair) {
  auto* g = add<eMarks>();
  g->bone1Name = "sword";
  g->textureName = MARK_IMAGE;
  g->animateTexCoord = true;
  g->begin(m_actor, nullptr);
  eMsg reset("reset");
  g->receiveMsg(&reset);
  for (int t = 0; t < 3; ++t) record(g, float(t), float(t));
  g->modifier()->apply(g->mesh()->geoSet(), m_ctx);
  const eTexCoordArray& uv = *g->mesh()->geoSet()->texCoords(0);
  // Three samples make two segments or eight steps, so the coordinate runs from 8 * 0.125 = 1 at
  // the oldest pair down to 0 at the newest.
  EXPECT_FLOAT_EQ(uv[0].x, 8 * 0.125f);
  EXPECT_FLOAT_EQ(uv[2 * 8].x, 0);
}

TEST_F(MarksTest, ListenersJoinOnceAndLeaveAtEnd) {
  eMarks* g = marks();
  EXPECT_EQ(g->updates().scene(), m_scene.get());
  // The second begin must not register the gadget again, or one scene update would advance the
  // mark time by 2.
  g->begin(m_actor, nullptr);
  eMsg reset("reset");
  g->receiveMsg(&reset);
  m_scene->anim().setLastDelta(1);
  m_scene->update(1, 1);
  EXPECT_FLOAT_EQ(g->markTime(), 1) << "one listener, called once";
  g->end();
  EXPECT_EQ(g->updates().scene(), nullptr);
  m_scene->update(1, 2);
  EXPECT_FLOAT_EQ(g->markTime(), 1);
  auto* lost = add<eMarks>();
  lost->bone1Name = "shield";
  lost->textureName = MARK_IMAGE;
  // A bone that cannot be found stops begin with a fatal error that names it.
  EXPECT_EQ(gadgetErrorText(fatalMessageOf([&] { lost->begin(m_actor, nullptr); })), "Cannot find bone 'shield'");
}

TEST_F(SmokeTextTest, WordsFlyAlongTheirPathAndGrow) {
  eSmokeText* g = smoke();
  ASSERT_EQ(g->itemCount(), 10);
  EXPECT_EQ(g->wordMeshCount(), 11);
  EXPECT_EQ(g->wordMesh(3), nullptr);
  // The word number is cut to a whole number, so 2.9 shows word 2.
  say(g, 2.9f);
  eSmokeTextItem* item = g->item(0);
  EXPECT_EQ(shownWord(item), 2);
  eAnimate anim;
  anim.setLastDelta(75);
  g->update(&anim);
  g->update(&anim);
  // Two updates of 75 reach the middle of a flight of 300. The easing 1 - cos is at 45 degrees
  // there, about 0.293, which gives x = 275.7, y = 218.2 and a scale of 0.54.
  const float e = 1 - std::cos(float(M_PI) / 4);
  EXPECT_NEAR(item->transform->local().pos.x, 100 + e * 600, 1e-3f);
  EXPECT_NEAR(item->transform->local().pos.y, 350 - e * 450, 1e-3f);
  EXPECT_NEAR(item->transform->local().scale, 0.1f + 1.5f * e, 1e-5f);
  g->update(&anim);
  g->update(&anim);
  // The fourth update reaches 300, where the flight ends and the item becomes free.
  EXPECT_FALSE(item->active);
  EXPECT_FALSE(item->transform->hasFlags(eNode::ENABLED));
}

TEST_F(SmokeTextTest, TenWordsFlyAtOnceAndTheEleventhIsIgnored) {
  eSmokeText* g = smoke();
  // -0.5 is cut toward zero and shows word 0. Word 3 has no mesh but still takes up an item, so
  // these ten calls fill the whole set.
  for (float word : {-0.5f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f}) say(g, word);
  EXPECT_EQ(shownWord(g->item(0)), 0);
  EXPECT_EQ(shownWord(g->item(3)), -1);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(g->item(i)->active) << i;
  say(g, 10);
  for (int i = 0; i < 10; ++i) EXPECT_NE(shownWord(g->item(i)), 10) << i;
  // After end the gadget holds nothing and later calls do nothing.
  g->end();
  EXPECT_EQ(g->itemCount(), 0);
  say(g, 1);
  g->restart();
  g->update(nullptr);
}

TEST_F(TrailTest, TheSecondUpdatePullsTheStartTowardTheOwnerAndTheTrailFades) {
  eTrialEffectGadget* g = trail();
  EXPECT_EQ(g->mesh()->parent(), g->trailGroup());
  EXPECT_EQ(g->trailGroup()->name(), "$trialEffectGroup");
  EXPECT_FALSE(g->mesh()->hasFlags(eNode::ENABLED));
  m_actor->setPosition({0, 0, 0});
  eMsg start("startTrial");
  EXPECT_EQ(g->receiveMsg(&start), 1);
  EXPECT_TRUE(g->mesh()->hasFlags(eNode::ENABLED));
  fly(g, {100, 0, 0});
  EXPECT_FLOAT_EQ(g->modifier()->brightness(), 0);
  // The first update places the start at the owner and leaves the trail dark, since there is no
  // length to show yet.
  EXPECT_EQ(g->trailStart(), (ePoint3{100, 0, 0}));
  fly(g, {200, 0, 0});
  // The start is pulled to 84 behind the owner: 200 - 84 = 116. Later updates leave it there while
  // the other end goes on with the owner.
  EXPECT_EQ(g->trailStart(), (ePoint3{116, 0, 0}));
  // After two steps the brightness is (1 - 0.25) * 0.6 = 0.45.
  EXPECT_FLOAT_EQ(g->modifier()->brightness(), (1 - 0.125f * 2) * 0.6f);
  EXPECT_FLOAT_EQ(g->modifier()->halfWidth(), 2 * 0.75f);
  fly(g, {300, 0, 0});
  EXPECT_EQ(g->trailStart(), (ePoint3{116, 0, 0}));

  eDrawContext ctx;
  g->modifier()->apply(g->mesh()->geoSet(), ctx);
  const e3fXArray& p = *g->mesh()->geoSet()->positions();
  const float w = g->modifier()->halfWidth();
  EXPECT_EQ(p[0], (ePoint4{116, w, 0, 1}));
  // The strip is twice as wide at the owner as at the start. Vertex 5 belongs to the second strip,
  // which spreads along z instead of y.
  EXPECT_EQ(p[3], (ePoint4{300, -2 * w, 0, 1}));
  EXPECT_EQ(p[5], (ePoint4{116, 0, -w, 1}));
  // Brightness falls by an eighth for each step and is used up after eight; with the three flights
  // above this makes nine.
  for (int i = 0; i < 6; ++i) fly(g, {300, 0, 0});
  EXPECT_FALSE(g->isActive());
}

TEST_F(TrailTest, AVerticalFlightCollapsesBothStripsAndStopHidesAtOnce) {
  eTrialEffectGadget* g = trail();
  m_actor->setPosition({0, 0, 0});
  eMsg start("startTrial"), stop("stopTrial");
  g->receiveMsg(&start);
  fly(g, {0, 0, 100});
  fly(g, {0, 0, 200});
  eDrawContext ctx;
  g->modifier()->apply(g->mesh()->geoSet(), ctx);
  const e3fXArray& p = *g->mesh()->geoSet()->positions();
  // A flight straight up has no horizontal direction to set the strips' width against, so the two
  // edges fall together instead of dividing by a length of 0.
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[4], p[5]);
  g->receiveMsg(&stop);
  EXPECT_FALSE(g->mesh()->hasFlags(eNode::ENABLED));
  // Stopping hides the mesh but leaves the active state as it is, so the two must not be taken for
  // the same thing.
  EXPECT_TRUE(g->isActive());
}
