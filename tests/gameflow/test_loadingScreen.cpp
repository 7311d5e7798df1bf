// The loading screen's geometry and progress: the background's place, the bar's black cover, the fractions that
// file opens and stream progress draw, the listeners it registers, and the network peers it answers while it draws.
#include <gtest/gtest.h>

#include "core/io/FS.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "framework/LoadingScreen.h"
#include "net/NetMgr.h"
#include "net/IdleNetDrv.h"
#include "net/driver/NetDrv.h"

namespace {
constexpr float W = 448.0f * 4 / 3;
constexpr float H = 448;

// A network driver that only counts the polls of its connections.
class CountingDriver : public IdleNetDrv {
 public:
  explicit CountingDriver(int* polls) : m_polls(polls) {}
  void checkConnections(eNetConnectNotify*) override { ++*m_polls; }

 private:
  int* m_polls;
};
}  // namespace

TEST(LoadingScreen, EveryDrawnFramePollsTheNetworksConnections) {
  int polls = 0;
  theNetMgr().setDriver(new CountingDriver(&polls));
  eRefPtr<eLoadingScreen> screen(new eLoadingScreen);
  screen->draw(0.5f, false, 1.0f, 1, false);
  screen->draw(-1, false, 0.5f, 1, true);
  theNetMgr().setDriver(nullptr);
  EXPECT_EQ(polls, 2);
}

TEST(LoadingScreen, TheBackgroundSitsByItsSize) {
  const eScreenRect full = eLoadingScreen::backgroundRect(512, 256, W, H, true, false);
  EXPECT_FLOAT_EQ(full.w, W);
  EXPECT_NEAR(full.h, 298.667f, 0.001f);
  EXPECT_NEAR(full.y, 74.667f, 0.001f);
  EXPECT_FLOAT_EQ(full.u, 1);
  EXPECT_FLOAT_EQ(full.v, 1);
  EXPECT_NEAR(eLoadingScreen::backgroundRect(512, 256, W, H, false, false).y, 49.778f, 0.001f);

  const eScreenRect other = eLoadingScreen::backgroundRect(640, 480, W, H, false, false);
  EXPECT_FLOAT_EQ(other.x, 0);
  EXPECT_FLOAT_EQ(other.y, 0);
  EXPECT_FLOAT_EQ(other.w, W);
  EXPECT_FLOAT_EQ(other.h, H);
  EXPECT_FLOAT_EQ(other.v, 0.75f);
  EXPECT_FLOAT_EQ(eLoadingScreen::backgroundRect(640, 480, W, H, false, true).v, 1);
}

TEST(LoadingScreen, FileOpensSweepTheBarForthAndBack) {
  struct Case {
    int open;
    float fraction;
  } cases[] = {{1, 0}, {11, 0.025f}, {21, 0.05f}, {401, 1.0f}, {411, 0.975f}, {801, 0}, {2, -1}, {10, -1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(eLoadingScreen::openFraction(c.open), c.fraction) << c.open;
}

TEST(LoadingScreen, StreamProgressCoversTheRestOfTheBar) {
  const float length = W - 2 * eLoadingScreen::BAR_X;
  EXPECT_FLOAT_EQ(eLoadingScreen::streamFraction(3, 4), 0.75f);
  EXPECT_EQ(eLoadingScreen::barCover(0.75f, length), int(length / 4));
  EXPECT_EQ(eLoadingScreen::barCover(1, length), 0);
  EXPECT_EQ(eLoadingScreen::barCover(0, length), int(length));
  // A stream without a total is done, never a division by zero.
  EXPECT_FLOAT_EQ(eLoadingScreen::streamFraction(0, 0), 1);
  EXPECT_FLOAT_EQ(eLoadingScreen::streamFraction(5, -1), 1);
}

TEST(LoadingScreen, APreparedScreenListensUntilItEnds) {
  eRefPtr<eLoadingScreen> screen(new eLoadingScreen);
  eRefPtr<eBitmap> picture(new eBitmap(512, 256, eBitmap::RGB8));
  screen->prepare(picture.get());
  EXPECT_TRUE(screen->isActive());
  ASSERT_NE(screen->backgroundMaterial(), nullptr);
  EXPECT_TRUE(screen->backgroundMaterial()->isTwoSided());
  // Without a new request a second preparation does nothing.
  screen->end();
  screen->prepare(picture.get());
  EXPECT_FALSE(screen->isActive());
  screen->requestPrepare();
  screen->setDisabled(true);
  screen->prepare(picture.get());
  EXPECT_FALSE(screen->isActive());
  screen->setDisabled(false);
  screen->prepare(picture.get());
  EXPECT_TRUE(screen->isActive());
  screen->end();
  EXPECT_FALSE(screen->isActive());
  EXPECT_EQ(screen->backgroundMaterial(), nullptr);
}
