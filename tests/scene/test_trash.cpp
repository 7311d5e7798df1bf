/*
 * Checks which debug shapes eTrash draws, in what order, and how it prints its enabled categories.
 * Shapes added between beginPersistentShapes and endPersistentShapes outlive endFrame, the others
 * do not.
 */
#include <gtest/gtest.h>

#include <string>

#include "SceneTestUtil.h"
#include "engine/scene/Trash.h"

namespace {
struct LineContext : RecordingContext {
  // Keeps just the x of the start point, which the tests use to tell the lines apart.
  void drawDebugLine(const ePoint3& from, const ePoint3&) override { lines.push_back(from.x); }
  std::vector<float> lines;
};
}  // namespace

TEST(Trash, KeptAndPerFrameShapesByCategory) {
  eTrash trash;
  trash.enableCategory(1);
  trash.add(new eTrashLine({1, 0, 0}, {0, 0, 0}, 1, 0, 0, 1));
  trash.beginPersistentShapes();
  trash.add(new eTrashLine({2, 0, 0}, {0, 0, 0}, 1, 0, 0, 1));
  // Kept although category 3 is off: the line shows up once the category is enabled, so the filter
  // works at drawing time.
  trash.add(new eTrashLine({3, 0, 0}, {0, 0, 0}, 1, 0, 0, 3));
  trash.endPersistentShapes();
  trash.add(new eTrashLine({4, 0, 0}, {0, 0, 0}, 1, 0, 0, 1));

  LineContext ctx;
  trash.draw(ctx);
  EXPECT_EQ(ctx.lines, (std::vector<float>{1, 4, 2}));  // per-frame shapes, then kept ones; category 3 is off
  trash.endFrame();
  EXPECT_EQ(trash.frameShapeCount(), 0);
  EXPECT_EQ(trash.keptShapeCount(), 2);
  trash.enableCategory(3);
  ctx.lines.clear();
  trash.draw(ctx);
  EXPECT_EQ(ctx.lines, (std::vector<float>{2, 3}));
  trash.clear();
  EXPECT_EQ(trash.keptShapeCount(), 0);
}

TEST(Trash, StatusTextListsCategoriesOneToNineThenZero) {
  eTrash trash;
  for (int c : {0, 1, 5}) trash.enableCategory(c);
  // Ten category places and the terminator: category 5 sits at index 4, category 0 at index 9.
  char status[11];
  trash.statusCharacters(status);
  EXPECT_STREQ(status, "1   5    0");
  trash.toggleCategory(5);
  trash.disableCategory(0);
  trash.statusCharacters(status);
  EXPECT_STREQ(status, "1         ");
  trash.disableAllCategories();
  trash.endFrame();
  EXPECT_FALSE(trash.isMaskSet());
}
