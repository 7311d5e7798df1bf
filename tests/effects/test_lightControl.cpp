/*
 * Runs the day and night light control on a small scene and checks the global fog, light and tree
 * values it writes. A test hangs named lights under the actor, gives the gadget their names and
 * then calls begin, which looks them up and takes over the master light's key curve. An update
 * evaluates that curve at the time of day and spreads the result to the light, the fog and the
 * daylight. The slope function for key curves is tested on its own first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EffectsTestUtil.h"
#include "core/FatalMessage.h"
#include "effects/LightControl.h"
#include "engine/render/BendOSM.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Light.h"
#include "engine/scene/LightControl.h"
#include "session/LevelList.h"

namespace {
eRefPtr<eLeafCtrl<eFloatKey>> curve(std::initializer_list<std::pair<float, float>> keys) {
  eRefPtr<eLeafCtrl<eFloatKey>> c(new eLeafCtrl<eFloatKey>);
  for (auto [t, v] : keys) {
    eFloatKey k;
    k.time = t;
    k.value = v;
    c->addKey(k);
  }
  return c;
}

class LightControlTest : public testing::Test {
 protected:
  void SetUp() override {
    m_scene = new eScene;
    eScene::setCurrent(m_scene.get());
    m_actor = new Actor("sky", m_scene.get());
    m_gadget = new eLightControl;
    // The fixture holds a reference of its own, so the raw pointer stays valid until TearDown
    // releases it.
    m_gadget->ref();
    m_gadget->setName("day");
  }
  void TearDown() override {
    // Some tests end the gadget themselves and others stop in a fatal error during begin, so end
    // runs only where the gadget has begun.
    if (m_gadget->isBegun()) m_gadget->end();
    m_gadget->unref();
    eScene::setCurrent(nullptr);
    m_scene = nullptr;
    // The flag is global and is set both directly and through the command line option; left on, it
    // would pin the time of day in later tests.
    forceMidday = false;
  }
  eOmniLight* light(const char* name, float alpha) {
    auto* l = new eOmniLight;
    l->setName(name);
    l->setAlpha(alpha);
    m_actor->attachChild(l);
    return l;
  }

  eRefPtr<eScene> m_scene;
  Actor* m_actor = nullptr;
  eLightControl* m_gadget = nullptr;
};
}  // namespace

TEST(KeyCurveSlope, HermiteSlopeAndFlatOrEmptySegments) {
  EXPECT_EQ(keyCurveSlope(curve({{0, 1}}).get(), 0.5f), 0);
  // A linear rise from 0 to 1 over one key interval has slope 1 per interval in the middle.
  eRefPtr<eLeafCtrl<eFloatKey>> rise = curve({{0, 0}, {10, 1}});
  // The tangents on both sides of the interval are 1, matching the rise of 1, so the Hermite curve
  // is a straight line.
  rise->keys[0].outT = 1;
  rise->keys[1].inT = 1;
  EXPECT_FLOAT_EQ(keyCurveSlope(rise.get(), 5), 1);
  EXPECT_EQ(keyCurveSlope(rise.get(), 20), 0) << "constant beyond the keys";
  // Two keys at one time: a step without a slope, never NaN.
  eRefPtr<eLeafCtrl<eFloatKey>> step = curve({{0, 0}, {5, 1}, {5, 2}, {10, 3}});
  // The three times lie on the double key, just before it and in the segment after it.
  for (float x : {5.0f, 4.999f, 7.0f}) EXPECT_FALSE(std::isnan(keyCurveSlope(step.get(), x))) << x;
  eRefPtr<eLeafCtrl<eFloatKey>> point = curve({{5, 0}, {5, 1}});
  // Both keys are at time 5, so the range to repeat or mirror has length 0, and wrapping a time
  // into it must not divide by that length. Time 7 tests the side after the keys, time 2 the side
  // before.
  point->afterType = ORT_REPEAT;
  point->beforeType = ORT_PING_PONG;
  EXPECT_FALSE(std::isnan(keyCurveSlope(point.get(), 7)));
  EXPECT_FALSE(std::isnan(keyCurveSlope(point.get(), 2)));
}

TEST_F(LightControlTest, TheMasterMultiplierDrivesTheNightFogAndTheDaylight) {
  eOmniLight* master = light("master", 1);
  master->ambient[0] = 0.5f;
  // Halfway through the 1000 units of the day the curve is halfway between -1 and -0.25, which is
  // -0.625. The fog factor is this value with its sign turned, and the daylight is what remains up
  // to 1.
  master->setVisibilityCtrl(curve({{0, -1}, {1000, -0.25f}}).get());
  m_gadget->slotNames[eLightControl::MASTER_AMBIENT] = "master";
  m_gadget->fogColorNightB = 0.75f;
  m_gadget->begin(m_actor, nullptr);
  EXPECT_EQ(master->visibilityCtrl(), nullptr) << "the control takes the multiplier";
  EXPECT_EQ(nightFogColor[2], 0.75f);
  forceMidday = true;
  m_gadget->update(nullptr);
  const float m = m_gadget->slotMultiplier(eLightControl::MASTER_AMBIENT);
  EXPECT_FLOAT_EQ(m, -0.625f);
  EXPECT_FLOAT_EQ(master->ambient[0], m * 0.5f);
  EXPECT_FLOAT_EQ(nightFogFactor, 0.625f);
  EXPECT_FLOAT_EQ(lightAddColor[0], m * 0.5f);
  EXPECT_FLOAT_EQ(m_gadget->daylight(), 1 - 0.625f);
  m_gadget->end();
  // The fog and the added light are globals that outlive the gadget, so end has to put them back
  // to 0.
  EXPECT_EQ(nightFogFactor, 0);
  EXPECT_EQ(lightAddColor[0], 0);
}

TEST_F(LightControlTest, WithoutAMasterTheDayIsFullAndTheTreeLightsFollowTheirLights) {
  eOmniLight* mul = light("mul", 0);
  m_gadget->treesLightMulName = "mul";
  m_gadget->begin(m_actor, nullptr);
  m_gadget->update(nullptr);
  EXPECT_EQ(m_gadget->daylight(), 1);
  EXPECT_EQ(m_gadget->daylightRate(), 0);
  EXPECT_EQ(nightFogFactor, 0);
  for (float v : treeLightScale) EXPECT_EQ(v, 0) << "a tree-mul light with alpha 0";
  // The scale is the light's diffuse colour times its alpha, read again at each update: 0.5 * 1
  // for the green channel, where alpha 0 gave 0 before.
  mul->setAlpha(1);
  mul->diffuse[1] = 0.5f;
  m_gadget->update(nullptr);
  EXPECT_EQ(treeLightScale[1], 0.5f);
}

TEST_F(LightControlTest, MasterMultipliersMustBeNegativeKeyCurves) {
  eOmniLight* master = light("master", 1);
  m_gadget->slotNames[eLightControl::MASTER_AMBIENT] = "master";
  EXPECT_EQ(gadgetErrorText(fatalMessageOf([&] { m_gadget->begin(m_actor, nullptr); })),
            "no animated multiplier in masterAmbient");
  // The light now has a curve, but it starts at 0.5, so the second begin gets past the first check
  // and fails on the sign.
  master->setVisibilityCtrl(curve({{0, 0.5f}, {10, 1}}).get());
  EXPECT_EQ(gadgetErrorText(fatalMessageOf([&] { m_gadget->begin(m_actor, nullptr); })),
            "negative multiplier required at the begining of animation in object masterProxyAmb (got 0.50).");
  EXPECT_EQ(offerOptionTo(eLightControl::staticTypeInfo(), "-day"), 1);
  EXPECT_TRUE(forceMidday);
}

TEST_F(LightControlTest, TheDayRunsOnThePlayTimeOfTheGameNotOnTheTimeOfThisRun) {
  eOmniLight* master = light("master", 1);
  master->ambient[0] = 1;
  master->setVisibilityCtrl(curve({{0, -1}, {1000, -0.25f}}).get());
  m_gadget->slotNames[eLightControl::MASTER_AMBIENT] = "master";
  m_gadget->targetPeriod = 300;  // ten seconds a day
  m_gadget->begin(m_actor, nullptr);
  // Play time belongs to the game and carries over between tests, so it is reset before the first
  // reading and again at the end.
  theGame().resetProgress();
  EXPECT_FLOAT_EQ(m_gadget->dayTime(), 500) << "play time 0 is midday";
  theGame().addPlayTime(2.5f);  // a quarter of a day later
  // 2.5 of 10 seconds is a quarter of 1000 units, added to midday: 500 + 250 = 750.
  EXPECT_FLOAT_EQ(m_gadget->dayTime(), 750);
  m_gadget->update(nullptr);
  EXPECT_FLOAT_EQ(m_gadget->slotMultiplier(eLightControl::MASTER_AMBIENT),
                  curve({{0, -1}, {1000, -0.25f}})->evaluate(750));
  theGame().resetProgress();
}
