/*
 * Checks that the aspect option derives the virtual width from a height of 448: 448 * 16 / 9 =
 * 796.44 and 448 * 4 / 3 = 597.33.
 */
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/input/FrameState.h"
#include "engine/render/GLUtil.h"
#include "port/gl/TestContext.h"

TEST(VirtualScreen, TheAspectOptionSetsTheWidthOfThe2DLayer) {
  ASSERT_TRUE(portGlTestContext());
  eApplication app;
  EXPECT_TRUE(app.parseOption("-aspect=16:9"));
  EXPECT_NEAR(virtualScreenWidth(), 796.44f, 0.01f);
  EXPECT_EQ(virtualScreenHeight(), 448);
  EXPECT_TRUE(app.parseOption("-aspect=4:3"));
  EXPECT_NEAR(virtualScreenWidth(), 597.33f, 0.01f);
}
