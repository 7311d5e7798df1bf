/*
 * Command line parsing, gamma tables, lock names and title conversion are compared with literal
 * results, and no test here opens a window itself. The parser answers in two ways, through the
 * options struct and by rewriting argv, so afterParsing hands back the arguments as they stand
 * after the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/GlutDriver.h"
#include "port/display/GameWindow.h"
#include "port/display/InstanceLock.h"

namespace {
// The parser may swap the pointers in argv, so the result is read from argv and not from texts,
// whose strings it first pointed to.
std::vector<std::string> afterParsing(std::vector<std::string> texts, eVideoOptions* options) {
  std::vector<char*> argv;
  for (std::string& s : texts) argv.push_back(s.data());
  *options = parseVideoOptions(int(argv.size()), argv.data());
  std::vector<std::string> left;
  for (char* a : argv) left.push_back(a);
  return left;
}
}  // namespace

TEST(VideoOptions, TakenOptionsBecomeTheNeutralTokenExceptPal) {
  eVideoOptions o;
  const std::vector<std::string> left =
      afterParsing({"prog", "-w=800", "-pal", "-fs", "-maxfps=30", "-CHOOSEVIDEOMODE", "-wx", "-gamma=2.5",
                    "-brightness=12.7", "-bpp=24", "-forkcl2x", "-unknown"},
                   &o);
  // "-bpp=24" is replaced although its value is refused, while "-wx" is not mistaken for "-w".
  // Upper case is accepted too.
  EXPECT_EQ(left, (std::vector<std::string>{"prog", "-fluffy", "-pal", "-fluffy", "-fluffy", "-fluffy", "-wx",
                                            "-fluffy", "-fluffy", "-fluffy", "-forkcl2x", "-unknown"}));
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, eVideoOptions::UNSET_VALUE);
  EXPECT_TRUE(o.gameMode);
  EXPECT_TRUE(o.pal);
  EXPECT_TRUE(o.chooseVideoMode);
  EXPECT_EQ(o.frameLimit, 30);
  EXPECT_FLOAT_EQ(o.gamma, 2.5f);
  // The fraction is cut off, not rounded: 12.7 gives 12.
  EXPECT_EQ(o.brightness, 12);
  EXPECT_EQ(o.bitsPerPixel, eVideoOptions::UNSET_VALUE);  // only 16 and 32 are taken as depths
  // This global outlives the test, so it is left at true after the run with "-pal".
  use60Hz = true;
}

TEST(VideoOptions, GammaRampFollowsGammaAndBrightness) {
  uint16_t ramp[3][256];
  buildGammaRamp(1, 0, ramp);
  EXPECT_EQ(ramp[0][0], 0);
  EXPECT_EQ(ramp[1][255], 65535);
  // With gamma 1 the table is linear: 51 / 255 is 0.2, and 0.2 * 65535 is 13107.
  EXPECT_EQ(ramp[2][51], 13107);
  buildGammaRamp(2, 0, ramp);
  EXPECT_EQ(ramp[0][64], uint16_t(std::pow(64.0 / 255.0, 0.5) * 65535.0));
  // Brightness shifts the index before scaling, and the result is clamped: 200 + 128 passes 255
  // and gives 65535, while 100 - 128 falls below zero and gives 0.
  buildGammaRamp(1, 128, ramp);
  EXPECT_EQ(ramp[0][0], uint16_t(128.0 / 255.0 * 65535.0));
  EXPECT_EQ(ramp[0][200], 65535);
  buildGammaRamp(1, -128, ramp);
  EXPECT_EQ(ramp[0][100], 0);
}

TEST(WindowSystemLayer, TheDisplayClaimIsNamedAfterTheDisplayWithoutItsScreen) {
  const struct {
    const char* display;
    const char* lockName;
  } cases[] = {
      {":99", "running on :99.lock"},
      {":99.0", "running on :99.lock"},
      {"localhost:10.2", "running on localhost:10.lock"},
      {"/tmp/launch-x/org.xquartz:0", "running on _tmp_launch-x_org.xquartz:0.lock"},
  };
  for (const auto& c : cases) EXPECT_EQ(portInstanceLockName(c.display), c.lockName) << c.display;
}

TEST(WindowSystemLayer, WideTitlesBecomeUtf8) {
  EXPECT_EQ(portUtf8FromUtf16(u"Pammaro (demo)"), "Pammaro (demo)");
  EXPECT_EQ(portUtf8FromUtf16(u"Sorvanne (d\u00e9mo)"), "Sorvanne (d\xc3\xa9mo)");
  EXPECT_EQ(portUtf8FromUtf16(u"\u20ac \U0001F3AE"), "\xe2\x82\xac \xf0\x9f\x8e\xae");
  // Neither surrogate has its partner, so each becomes the replacement character U+FFFD.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(portUtf8FromUtf16(lone), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
}
