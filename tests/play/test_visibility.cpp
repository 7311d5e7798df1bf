// The demo's three-room level, compiled offline by the data builder, as a player starts it: the level load gives the
// rooms' meshes their cells, and each frame draws the pieces of the observer's room alone while the doorway is out
// of view; through the doorway the middle room is drawn but never the far one, whose two doorways the occluder and
// the exclude mesh keep from being passed after the near one; the debug keys "E" (every cell) and "0" (no cell)
// show what the portal walk held back; the box pacing through the first doorway takes the cell of each room it
// enters.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <set>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_vis";
constexpr const char* TRACE_END = "end of frame trace";

// One frame's draw trace ('^'), the output between the press and the trace's end.
std::string drawTrace(Game& game) {
  const size_t mark = game.mark();
  game.hold(XK_Shift_L, true);
  game.press(XK_asciicircum);
  game.hold(XK_Shift_L, false);
  if (!game.waitForAfter(mark, TRACE_END)) return "";
  const std::string out = game.output();
  return out.substr(mark, out.find(TRACE_END, mark) - mark);
}

// The "vis=" mask of the first dump line of the node that carries one.
std::string cellMaskOf(const std::string& tree, const std::string& name) {
  for (size_t at = tree.find('"' + name + '"'); at != std::string::npos; at = tree.find('"' + name + '"', at + 1)) {
    const std::string line = tree.substr(at, tree.find('\n', at) - at);
    const size_t mask = line.find("vis=0x");
    if (mask != std::string::npos) return line.substr(mask, 14);
  }
  return "";
}

// The rooms' meshes a trace drew: the walls, the rug and the marker boxes, each cut into a piece per room (a piece
// lying in a cell wall, such as a box's bottom on the floor, belongs to no cell and is always drawn).
size_t roomPieces(const std::string& trace) {
  return countOf(trace, "innerDraw(): \"vis_wall") + countOf(trace, "innerDraw(): \"vis_rug") +
         countOf(trace, "innerDraw(): \"room");
}
}  // namespace

using PlayVisibility = PlayTest;

TEST_F(PlayVisibility, TheObserversRoomAloneIsDrawnLookingAwayFromTheDoorway) {
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitFor(".launch.")) << game.output();
  EXPECT_TRUE(game.says("buildVis3_computeVisMasksForInstances: ")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("Orvalind: ready")) << game.output();

  game.press(XK_j);
  const fs::path dump = game.writableRoot() / "scene_dump.esd";
  ASSERT_TRUE(waitUntil([&] { return fs::exists(dump) && readFile(dump).find("roomB_box") != std::string::npos; }));
  const std::string tree = readFile(dump);
  // A box's bottom lies in its room's floor, outside every cell: that piece keeps the mask of every cell.
  const std::string maskA = cellMaskOf(tree, "roomA_box"), maskB = cellMaskOf(tree, "roomB_box");
  for (const std::string& mask : {maskA, maskB})
    EXPECT_TRUE(mask == "vis=0x00000001" || mask == "vis=0x00000002" || mask == "vis=0x00000004") << tree;
  EXPECT_NE(maskA, maskB) << "each room's box has its own cell";

  const std::string culled = drawTrace(game);
  ASSERT_FALSE(culled.empty()) << game.output();
  EXPECT_NE(culled.find("\"roomA_box\""), std::string::npos) << culled;
  EXPECT_EQ(culled.find("\"roomB_box\""), std::string::npos) << culled;
  const Picture seen = game.capture();

  game.press(XK_E);  // every cell
  const std::string all = drawTrace(game);
  EXPECT_GT(roomPieces(all), roomPieces(culled)) << "pieces of room B in view are held back\n"
                                                 << culled << "\n----\n" << all;
  game.press(XK_E);
  game.press(XK_0);  // no cell: the rooms' meshes vanish
  const std::string none = drawTrace(game);
  EXPECT_LT(roomPieces(none), roomPieces(culled)) << none;
  const Picture empty = game.capture();
  ASSERT_EQ(empty.width, seen.width);
  size_t changed = 0;
  for (int y = 0; y < seen.height; ++y)
    for (int x = 0; x < seen.width; ++x) {
      const uint8_t *p = seen.at(x, y), *q = empty.at(x, y);
      changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
    }
  EXPECT_GT(changed, size_t(seen.width) * size_t(seen.height) / 20) << "the picture loses the rooms' walls";
  EXPECT_EQ(countOf(culled, "\"roomB_box\""), 0u);
  EXPECT_TRUE(game.running());
}

TEST_F(PlayVisibility, ThroughTheDoorwayTheMiddleRoomIsDrawnButNeverTheFarOne) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "Orvalind: ready"));
  // The hero turns until the middle room's box shows through the doorway.
  std::string through;
  game.hold(XK_Left, true);
  const bool seen = waitUntil(
      [&] {
        through = drawTrace(game);
        return through.find("\"roomB_box\"") != std::string::npos;
      },
      std::chrono::seconds(60));
  game.hold(XK_Left, false);
  ASSERT_TRUE(seen) << game.output();
  through = drawTrace(game);
  ASSERT_NE(through.find("\"roomB_box\""), std::string::npos) << through;
  // The far room's box is cut into its room's piece and the bottom in the floor, which every view draws.
  game.press(XK_E);  // every cell
  const std::string all = drawTrace(game);
  EXPECT_LT(countOf(through, "\"roomC_box\""), countOf(all, "\"roomC_box\""))
      << "the far room's box is in view, but no doorway of the far wall is passed\n"
      << through << "\n----\n" << all;
  EXPECT_TRUE(game.running());
}

TEST_F(PlayVisibility, ThePacingBoxTakesTheCellOfEachRoomItEnters) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "Orvalind: ready"));
  const fs::path dump = game.writableRoot() / "scene_dump.esd";
  std::set<std::string> masks;
  std::string tree;
  waitUntil([&] {
    fs::remove(dump);
    game.press(XK_j);
    if (!waitUntil([&] { return fs::exists(dump) && readFile(dump).find("vis_walker_body") != std::string::npos; }))
      return false;
    tree = readFile(dump);
    masks.insert(cellMaskOf(tree, "vis_walker_body"));
    return masks.count("vis=0x00000001") && masks.count("vis=0x00000002");
  }, std::chrono::seconds(90));
  EXPECT_TRUE(masks.count("vis=0x00000001")) << "the first room's cell\n" << tree;
  EXPECT_TRUE(masks.count("vis=0x00000002")) << "the middle room's cell\n" << tree;
  EXPECT_TRUE(game.running());
}
