// The demo's two-room level, compiled offline by the data builder, as a player starts it: the level load gives the
// rooms' meshes their cells, and each frame draws the pieces of the observer's room alone while the doorway is out
// of view; the debug keys "E" (every cell) and "0" (no cell) show what the portal walk held back.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_vis";
constexpr const char* TRACE_END = "end of frame trace";

// One frame's draw trace ('^'), the output between the press and the trace's end.
std::string drawTrace(Game& game) {
  const size_t mark = game.mark();
  game.press(XK_asciicircum);
  if (!game.waitForAfter(mark, TRACE_END)) return "";
  const std::string out = game.output();
  return out.substr(mark, out.find(TRACE_END, mark) - mark);
}

// Trace lines of the long side walls: each room holds one piece of each.
size_t sideWallPieces(const std::string& trace) {
  return countOf(trace, "\"vis_wall2\"") + countOf(trace, "\"vis_wall3\"");
}
}  // namespace

TEST(PlayVisibility, TheObserversRoomAloneIsDrawnLookingAwayFromTheDoorway) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitFor(".launch.")) << game.output();
  EXPECT_TRUE(game.says("buildVis3_computeVisMasksForInstances: ")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("Orvalind: ready")) << game.output();

  game.press(XK_j);
  const fs::path dump = game.writableRoot() / "scene_dump.esd";
  ASSERT_TRUE(waitUntil([&] { return fs::exists(dump) && readFile(dump).find("roomB_box") != std::string::npos; }));
  const std::string tree = readFile(dump);
  const size_t a = tree.find("\"roomA_box\""), b = tree.find("\"roomB_box\"");
  ASSERT_NE(a, std::string::npos) << tree;
  ASSERT_NE(b, std::string::npos) << tree;
  const std::string lineA = tree.substr(a, tree.find('\n', a) - a), lineB = tree.substr(b, tree.find('\n', b) - b);
  EXPECT_TRUE(lineA.find("vis=0x00000001") != std::string::npos || lineA.find("vis=0x00000002") != std::string::npos)
      << lineA;
  EXPECT_TRUE(lineB.find("vis=0x00000001") != std::string::npos || lineB.find("vis=0x00000002") != std::string::npos)
      << lineB;
  EXPECT_NE(lineA.substr(lineA.find("vis=")), lineB.substr(lineB.find("vis="))) << "each room's box has its own cell";

  const std::string culled = drawTrace(game);
  ASSERT_FALSE(culled.empty()) << game.output();
  EXPECT_NE(culled.find("\"roomA_box\""), std::string::npos) << culled;
  EXPECT_EQ(culled.find("\"roomB_box\""), std::string::npos) << culled;
  const Picture seen = game.capture();

  game.press(XK_E);  // every cell
  const std::string all = drawTrace(game);
  EXPECT_GT(sideWallPieces(all), sideWallPieces(culled)) << "room B's pieces of the side walls are in view but held back\n"
                                                         << culled << "\n----\n" << all;
  game.press(XK_E);
  game.press(XK_0);  // no cell: the rooms' meshes vanish
  const std::string none = drawTrace(game);
  EXPECT_EQ(sideWallPieces(none), 0u) << none;
  double before[3], after[3];
  seen.mean(before);
  game.capture().mean(after);
  EXPECT_GT(std::abs(before[0] - after[0]) + std::abs(before[1] - after[1]) + std::abs(before[2] - after[2]), 10.0)
      << "the picture loses the rooms' walls";
  EXPECT_TRUE(game.running());
}
