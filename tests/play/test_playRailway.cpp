// The railway ride as a player rides it on the demo's railway level: the up arrow drives the mine cart round the
// main line and over its crest while the kestle cart races it, the right arrow held at the switch takes the spur to
// its buffer stop, where the cart comes off the rails and is put back at its checkpoint.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_railway";
constexpr auto RIDE_LIMIT = std::chrono::seconds(150);

// Keys held down until the object goes.
class HeldKeys {
 public:
  HeldKeys(const PrivateDisplay& display, Window window, std::initializer_list<KeySym> keys)
      : m_display(display), m_keys(keys) {
    m_display.focus(window);
    for (KeySym k : m_keys) m_display.hold(k, true);
  }
  ~HeldKeys() {
    for (KeySym k : m_keys) m_display.hold(k, false);
  }

 private:
  const PrivateDisplay& m_display;
  std::vector<KeySym> m_keys;
};

// The mean brightness of the picture's rows in the band, for seeing that the view moves.
double bandMean(const Picture& p) {
  double mean[3];
  p.mean(mean, 0, p.height / 3, p.width, 2 * p.height / 3);
  return mean[0] + mean[1] + mean[2];
}
}  // namespace

TEST(PlayRailway, TheUpArrowDrivesTheCartRoundTheMainLineOverTheCrestRacingTheKestleCart) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitFor("Wagonik: ready")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  const Picture before = game.capture();
  EXPECT_GE(before.distinctColours(), 16u);
  {
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor("Wagonik: rolling")) << game.output();
    EXPECT_TRUE(game.waitFor("Kestle: racing")) << game.output();
    ASSERT_TRUE(game.waitFor("Wagonik: in the air", 1, RIDE_LIMIT)) << game.output();
    EXPECT_TRUE(game.waitFor("Wagonik: back on the rails", 1, RIDE_LIMIT)) << game.output();
    EXPECT_TRUE(game.waitFor("Wagonik: lap done", 1, RIDE_LIMIT)) << game.output();
    EXPECT_TRUE(game.waitFor("Wagonik: ready", 2, RIDE_LIMIT)) << "the level starts again after a lap\n"
                                                                 << game.output();
  }
  EXPECT_FALSE(game.says("Wagonik: on the spur")) << game.output();
  EXPECT_FALSE(game.says("back at the checkpoint")) << game.output();
  EXPECT_NE(bandMean(game.capture()), bandMean(before)) << "the ride camera follows the cart";
  EXPECT_TRUE(game.running());
}

TEST(PlayRailway, TheRightArrowAtTheSwitchTakesTheSpurToItsBufferWhereTheCartIsPutBackOnTheRails) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitFor("Wagonik: ready")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  {
    HeldKeys upRight(display, game.window(), {XK_Up, XK_Right});
    ASSERT_TRUE(game.waitFor("Wagonik: on the spur", 1, RIDE_LIMIT)) << game.output();
    ASSERT_TRUE(game.waitFor("Wagonik: crashed", 1, RIDE_LIMIT)) << game.output();
    ASSERT_TRUE(game.waitFor("Wagonik: off the rails, back at the checkpoint", 1, RIDE_LIMIT)) << game.output();
  }
  // Put back on the spur's rails, the cart backs off it onto the main line and, straight on at the switch this time,
  // rides on to the crest.
  const size_t putBack = game.mark();
  {
    HeldKeys down(display, game.window(), {XK_Down});
    ASSERT_TRUE(game.waitForAfter(putBack, "Wagonik: rolling back", RIDE_LIMIT)) << game.output();
    ASSERT_TRUE(game.waitForAfter(putBack, "Wagonik: back on the main line", RIDE_LIMIT)) << game.output();
  }
  {
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor("Wagonik: in the air", 1, RIDE_LIMIT)) << game.output();
  }
  EXPECT_EQ(game.count("Wagonik: on the spur"), 1u) << game.output();
  EXPECT_EQ(game.count("back at the checkpoint"), 1u) << game.output();
  EXPECT_FALSE(game.says("lap done")) << game.output();
  EXPECT_TRUE(game.running());
}
