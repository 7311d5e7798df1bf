// Two players on one machine ("-np=2"): the first player's keys walk the first hero only, the second player's fixed
// keys (W, A, S, D) the second hero only, and each view shows its hero's ground from above.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "PlayGame.h"
#include "SceneDump.h"

using namespace play;

namespace {
constexpr auto WALK = std::chrono::milliseconds(1500);
// A walk of WALK covers far more; a hero that nobody steers stays within this.
constexpr double MOVED = 50;
constexpr double STILL = 1;

// The ground is green, the sky blue: a view from above the ground shows more green than blue at its bottom.
bool groundAtBottom(const Picture& p, int viewTop, int viewBottom) {
  double rgb[3];
  p.mean(rgb, 0, viewBottom - (viewBottom - viewTop) / 4, p.width, viewBottom);
  return rgb[1] > rgb[2];
}
}  // namespace

TEST(SplitScreen, EachPlayersKeysWalkTheirOwnHeroInTheirOwnView) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({"-edx", "-np=2", "mp_garden"}));
  ASSERT_TRUE(game.waitForWindow());
  // The window with the focus runs its frames.
  game.press(XK_Control_L, TYPING_HOLD);
  ASSERT_TRUE(game.waitFor("Starter: ready")) << game.output();

  Picture picture;
  const bool bothFromAbove = waitUntil([&] {
    picture = game.capture();
    const int middle = picture.height / 2;
    return !picture.empty() && groundAtBottom(picture, 0, middle) && groundAtBottom(picture, middle, picture.height);
  }, std::chrono::seconds(20));
  EXPECT_TRUE(bothFromAbove) << "both views look at their heroes from above the ground";
  const int middle = picture.height / 2;

  auto start = settledPlacements(game);
  ASSERT_TRUE(start.count("$hero") && start.count("$hero-2")) << readFile(game.writableRoot() / "scene_dump.esd");
  EXPECT_GT(distance(start["$hero"], start["$hero-2"]), MOVED) << "each hero at a start point of its own";

  game.press(XK_Up, WALK);
  auto afterFirst = dumpPlacements(game);
  EXPECT_GT(distance(start["$hero"], afterFirst["$hero"]), MOVED) << "the arrow keys walk the first hero";
  EXPECT_LT(distance(start["$hero-2"], afterFirst["$hero-2"]), STILL) << "and leave the second one";

  game.press(XK_w, WALK);
  auto afterSecond = dumpPlacements(game);
  EXPECT_GT(distance(afterFirst["$hero-2"], afterSecond["$hero-2"]), MOVED) << "W walks the second hero";
  EXPECT_LT(distance(afterFirst["$hero"], afterSecond["$hero"]), STILL) << "and leaves the first one";

  // Each view still follows its own hero from above after the walks.
  const Picture later = game.capture();
  EXPECT_TRUE(groundAtBottom(later, 0, middle));
  EXPECT_TRUE(groundAtBottom(later, middle, later.height));
  EXPECT_FALSE(game.says("Error[")) << game.output();
  EXPECT_TRUE(game.running());
}
