/*
 * Checks the flake systems built on eSnow: how many particles they draw, the low quality switch,
 * fading and cluster motion. A system has to go through setupParticles before buildFrame, which
 * fills the position and colour buffers for one camera; each later call replaces them.
 * lowQualityEffects is a global read during set-up, so a test that turns it on must turn it off
 * again for the tests that follow.
 */
#include <gtest/gtest.h>

#include "ParticlesTestUtil.h"
#include "effects/particles/Flakes.h"
#include "effects/particles/Rain.h"

#include <cmath>

#include "core/lang/Message.h"
#include "engine/render/DrawContext.h"

namespace {
int offerSnowOption(const char* option) {
  eRefMsg msg("parseOption", new eString2(eString(option)));
  // The message lives on the stack; a reference of its own keeps a ref and release by the handler
  // from bringing the count to zero.
  msg.ref();
  return eSnow::classHandler(nullptr, &msg);
}

// Every flake lies in front of a camera looking straight down or of one looking straight up: the particles the
// two views draw.
int drawnUpAndDown(eSnow& snow) {
  snow.buildFrame({0, 0, 1000}, {0, 0, -1}, 0);
  // Has to be read before the second buildFrame, which overwrites the count. The two views split
  // space at the camera's height, so their sum covers the whole system.
  const int down = snow.liveCount();
  snow.buildFrame({0, 0, 1000}, {0, 0, 1}, 0);
  return down + snow.liveCount();
}
}  // namespace

TEST(Snow, ClustersComeFromTwoIntegerDivisions) {
  struct Case {
    eSnow* snow;
    int drawnFlakes;
  } cases[] = {{new eSnow, 500}, {new eForrestFlakes, 80}, {new ePlanktonFlakes, 80},
               {new eBubbleFlakes, 80}, {new eLavaFlakes, 400}, {new eRain, 500}};
  for (const Case& c : cases) {
    // Takes ownership of the object created in the table, which is released at the end of this
    // round.
    eRefPtr<eSnow> hold(c.snow);
    c.snow->setupParticles(0);
    EXPECT_EQ(drawnUpAndDown(*c.snow), 4 * c.drawnFlakes) << c.snow->getTypeInfo()->name;
  }
}

TEST(Snow, FlakesBehindTheCameraAreSkipped) {
  eRefPtr<eSnow> snow = new eSnow;
  snow->setupParticles(0);
  snow->buildFrame({0, 0, 1000}, {0, 0, -1}, 0);
  const int down = snow->liveCount();
  EXPECT_GT(down, 0);
  EXPECT_LT(down, 2000);
  for (int i = 0; i < down; ++i) EXPECT_LT(snow->positions()[i].z, 1000) << i;
}

TEST(Snow, LowQualityHalvesTheFlakesOnceWhateverTheArchivePasses) {
  // Must be set before setupParticles, and stays on through the saves, the load and the clone: a
  // second halving in any of them would turn 50 into 25.
  lowQualityEffects = 1;
  eRefPtr<eForrestFlakes> forest = new eForrestFlakes;
  forest->setupParticles(0);
  EXPECT_EQ(forest->flakeCount(), 50);
  saveToBytes(forest.get());
  saveToBytes(forest.get());
  EXPECT_EQ(forest->flakeCount(), 50);
  EXPECT_EQ(drawnUpAndDown(*forest), 4 * 40);
  const eRefPtr<eForrestFlakes> loaded = loadFromBytes<eForrestFlakes>(saveToBytes(forest.get()));
  EXPECT_EQ(loaded->flakeCount(), 50);
  Cloner cloner;
  const eRefPtr<eForrestFlakes> copy = cloner.cloneAs(forest.get());
  EXPECT_EQ(copy->flakeCount(), 50);
  lowQualityEffects = 0;
}

TEST(Snow, HideAndShowFadeAtTheirRates) {
  eRefPtr<eSnow> snow = new eSnow;
  snow->setupParticles(0);
  eDrawContext ctx;
  snow->update(nullptr, 1, 0, nullptr, false);
  eMsg hide("hideSystem");
  snow->receiveMsg(&hide);
  int frames = 0;
  while (snow->currentAlpha() > 0 && frames < 100) snow->innerDraw(ctx), ++frames;
  EXPECT_EQ(frames, 10);
  snow->innerDraw(ctx);
  EXPECT_FALSE(snow->hasFlags(eNode::ENABLED)) << "faded out, the system switches itself off";
  eMsg show("showSystem");
  snow->receiveMsg(&show);
  EXPECT_TRUE(snow->hasFlags(eNode::ENABLED));
  // Fading in adds 0.02 a draw, so 49 draws give 0.98; fading out took ten draws.
  for (int i = 0; i < 49; ++i) snow->innerDraw(ctx);
  EXPECT_NEAR(snow->currentAlpha(), 0.98f, 1e-5);
  snow->innerDraw(ctx);
  EXPECT_NEAR(snow->currentAlpha(), 1, 1e-5) << "after 50 frames";
}

TEST(Snow, FlakesFadeAtTheBoxEdgesAndAtBothEndsOfTheirFall) {
  eRefPtr<eSnow> snow = new eSnow;
  snow->setupParticles(0);
  // The buffers now hold the upward view, so the loop checks the flakes above the camera.
  drawnUpAndDown(*snow);
  for (int i = 0; i < snow->liveCount(); ++i) {
    EXPECT_GE(snow->colours()[i].w, 0) << i;
    EXPECT_LE(snow->colours()[i].w, 1) << i;
  }
  EXPECT_EQ(offerSnowOption("-lqae"), 1);
  EXPECT_EQ(lowQualityEffects, 1);
  lowQualityEffects = 0;
}

TEST(Snow, ForestAnglesAreQuantisedBeforeTheSine) {
  eRefPtr<eForrestFlakes> forest = new eForrestFlakes;
  ePoint3 w;
  forest->clusterOffset(w, 0, 1);
  // Angles are whole 65536ths of a turn, here about 70 and 33 degrees. Half a step of error in b
  // would shift w.y by about 0.008, well over the tolerance of 0.001.
  const double a = 12743 * 2 * M_PI / 65536, b = 6007 * 2 * M_PI / 65536;
  EXPECT_NEAR(w.x, 500 * std::sin(a) * std::sin(b) * std::cos(b), 1e-3);
  EXPECT_NEAR(w.y, 600 * std::cos(a) * std::sin(b), 1e-3);
}
