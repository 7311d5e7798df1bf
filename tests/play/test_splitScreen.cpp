// Two players on one machine ("-np=2"): the first player's keys walk the first hero only, the second player's fixed
// keys (W, A, S, D) the second hero only, and each view shows its hero's ground from above.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <thread>

#include "PlayGame.h"
#include "SceneDump.h"

using namespace play;

namespace {
// A walk is held until its hero has moved this far; a hero that nobody steers stays within STILL.
constexpr double MOVED = 50;
constexpr double STILL = 1;

// The ground is green, the sky blue: a view from above the ground shows more green than blue at its bottom.
bool groundAtBottom(const Picture& p, int viewTop, int viewBottom) {
  double rgb[3];
  p.mean(rgb, 0, viewBottom - (viewBottom - viewTop) / 4, p.width, viewBottom);
  return rgb[1] > rgb[2];
}
}  // namespace

using SplitScreen = PlayTest;

TEST_F(SplitScreen, EachPlayersKeysWalkTheirOwnHeroInTheirOwnView) {
  ASSERT_TRUE(startDuel(game));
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

  auto afterFirst = pressUntilMoved(game, XK_Up, "$hero", start["$hero"], MOVED);
  EXPECT_GT(distance(start["$hero"], afterFirst["$hero"]), MOVED) << "the arrow keys walk the first hero";
  EXPECT_LT(distance(start["$hero-2"], afterFirst["$hero-2"]), STILL) << "and leave the second one";

  auto afterSecond = pressUntilMoved(game, XK_w, "$hero-2", afterFirst["$hero-2"], MOVED);
  EXPECT_GT(distance(afterFirst["$hero-2"], afterSecond["$hero-2"]), MOVED) << "W walks the second hero";
  EXPECT_LT(distance(afterFirst["$hero"], afterSecond["$hero"]), STILL) << "and leaves the first one";

  // Each view still follows its own hero from above after the walks.
  const Picture later = game.capture();
  EXPECT_TRUE(groundAtBottom(later, 0, middle));
  EXPECT_TRUE(groundAtBottom(later, middle, later.height));
  EXPECT_FALSE(game.says("Error[")) << game.output();
  EXPECT_TRUE(game.running());
}

namespace {
// The duel arena: the ground's half size, the walls' thickness along its edges.
constexpr double ARENA_HALF_SIZE = 1500;
constexpr double ARENA_WALL = 60;
// A hero whose walk moves it less than this between two prints stands at a wall.
constexpr double BLOCKED = 5;
constexpr auto PRINT_EVERY = std::chrono::seconds(2);
constexpr auto WALK_LIMIT = std::chrono::seconds(90);

bool onTheGround(const Placement& p) {
  return p.pos[2] > -ARENA_WALL && std::fabs(p.pos[0]) < ARENA_HALF_SIZE && std::fabs(p.pos[1]) < ARENA_HALF_SIZE;
}
}  // namespace

// A hero that walks on, away from its camera or towards it, stops at the arena's wall and stays on its ground.
TEST_F(SplitScreen, TheArenaWallsKeepTheHeroesOnTheGround) {
  ASSERT_TRUE(startDuel(game));
  ASSERT_TRUE(game.waitFor("Starter: ready")) << game.output();
  auto last = settledPlacements(game);
  ASSERT_TRUE(last.count("$hero")) << readFile(game.writableRoot() / "scene_dump.esd");
  for (KeySym key : {XK_Down, XK_Up}) {
    HeldKeys walk(display, game.window(), {key});
    bool blocked = false;
    waitUntil([&] {
      std::this_thread::sleep_for(PRINT_EVERY);
      auto now = dumpPlacements(game);
      if (!now.count("$hero")) return false;
      blocked = distance(now["$hero"], last["$hero"]) < BLOCKED;
      last = now;
      return blocked || !onTheGround(now["$hero"]);
    }, WALK_LIMIT);
    const Placement& hero = last["$hero"];
    EXPECT_TRUE(blocked) << "walking with key " << key << " the hero stops at a wall";
    EXPECT_TRUE(onTheGround(hero)) << "walking with key " << key << " the hero ends at (" << hero.pos[0] << ", "
                                   << hero.pos[1] << ", " << hero.pos[2] << ")";
  }
}
