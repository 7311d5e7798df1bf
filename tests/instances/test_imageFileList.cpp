/*
 * Checks text lists of image files that become the frames of an animated material. Loading makes
 * one material per listed image, with the blend mode and flag it is given, and appends them to the
 * frames already there; a time then picks one of them. Image names are relative to the list's own
 * folder, and paths that lead out of the game folder are refused.
 */
#include <cmath>

#include "InstancesTestUtil.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/Material.h"

namespace {

class ImageFileListTest : public InstancesTest {
 protected:
  void writeList(const std::string& relative, const std::string& text) { files.write(relative, text); }
};

TEST_F(ImageFileListTest, ListsSkipCommentsAndEmptyLinesStopAtDollarAndLoadFromTheirFolder) {
  writeImage("fx/a.bmp", 0xFF0000FFu);
  writeImage("fx/b.bmp", 0xFF00FF00u);
  writeImage("fx/c.bmp", 0xFFFF0000u);
  // The file c.bmp exists on disk, so only the dollar line before it keeps it out of the frames.
  writeList("fx/fire.ifl", "a.bmp\n; a comment\n\nb.bmp // the second\n$\nc.bmp\n");

  eIfl list;
  list.load("fx/fire.ifl", eMaterial::TM_BLEND, true);
  ASSERT_EQ(list.frameCount(), 2);
  EXPECT_STREQ(list.frame(0)->layer(0)->bitmap()->name().c_str(), "fx/a.bmp");
  EXPECT_STREQ(list.frame(1)->layer(0)->bitmap()->name().c_str(), "fx/b.bmp");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.frame(i)->blendMode(), eMaterial::TM_BLEND);
    EXPECT_TRUE(list.frame(i)->hasAlphaTest());
    EXPECT_TRUE(list.frame(i)->isTwoSided());
  }

  eIfl again;
  // A backslash and other letter case still find the same list. The bitmaps are shared between the
  // two loads but the materials are not, so each list can have its own blend mode.
  again.load("fx\\FIRE.ifl", eMaterial::TM_OPAQUE, false);
  ASSERT_EQ(again.frameCount(), 2);
  EXPECT_NE(again.frame(0), list.frame(0));
  EXPECT_EQ(again.frame(0)->layer(0)->bitmap(), list.frame(0)->layer(0)->bitmap());
  EXPECT_EQ(again.frame(0)->blendMode(), eMaterial::TM_OPAQUE);
  EXPECT_FALSE(again.frame(0)->hasAlphaTest());

  again.load("fx/fire.ifl", eMaterial::TM_ADDITIVE, false);
  // A second load adds to the list: 2 + 2 = 4 frames, of which only the new ones are additive.
  EXPECT_EQ(again.frameCount(), 4);
  EXPECT_EQ(again.frame(3)->blendMode(), eMaterial::TM_ADDITIVE);
}

TEST_F(ImageFileListTest, TheTimePicksTheFrameModuloTheCount) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) writeImage(name, 0xFFFFFFFFu);
  writeList("three.ifl", "a.bmp\nb.bmp\nc.bmp\n");
  eIfl list;
  list.load("three.ifl", eMaterial::TM_OPAQUE, false);
  ASSERT_EQ(list.frameCount(), 3);
  const struct {
    float time;
    int frame;
  } cases[] = {{0, 0}, {0.99f, 0}, {1, 1}, {2.5f, 2}, {4.7f, 1}, {-3.2f, 0}, {3e9f, 0}, {HUGE_VALF, 0}, {NAN, 0}};
  // The fraction is dropped before the modulo: 4.7 becomes 4, and 4 % 3 picks frame 1. A negative
  // time, one beyond a 32-bit int, infinity and NaN all have to give a valid index too, here 0.
  for (const auto& c : cases) {
    ASSERT_NE(list.getMaterialAt(c.time), nullptr) << c.time;
    EXPECT_EQ(list.getMaterialAt(c.time), list.frame(c.frame)) << c.time;
  }
}

TEST_F(ImageFileListTest, AListWithoutFramesAnswersNoMaterial) {
  eIfl list;
  // With no frames the modulo would divide by zero, so the empty list has to be caught first.
  EXPECT_EQ(list.getMaterialAt(0), nullptr);
  EXPECT_EQ(list.getMaterialAt(7.5f), nullptr);
}

TEST_F(ImageFileListTest, EmptyMissingAndOutsideListsAreFatal) {
  // The only image name comes after the dollar line, so the list counts as empty.
  writeList("empty.ifl", "; nothing\n\n$\nlate.bmp\n");
  eIfl list;
  EXPECT_EQ(fatalMessageOf([&] { list.load("empty.ifl", 0, false); }), "empty.ifl: list is empty.");
  EXPECT_EQ(list.frameCount(), 0);
  EXPECT_THROW(list.load("missing.ifl", 0, false), eFileNotFoundException);

  writeImage("a.bmp", 0xFFFFFFFFu);
  // The list is really written outside the game folder, so it is refused for its place and not for
  // being absent.
  TestFiles::writeAt(files.root() / "outside.ifl", "a.bmp\n");
  EXPECT_THROW(list.load("../outside.ifl", 0, false), eFileNotFoundException);
  EXPECT_THROW(list.load(eString(files.root().c_str()) + "/outside.ifl", 0, false), eFileNotFoundException);
  // This list lies inside the game folder; it is its entry that leads out.
  writeList("climb.ifl", "../../outside.bmp\n");
  EXPECT_THROW(list.load("climb.ifl", 0, false), eFileNotFoundException);
  // None of the failed loads may leave a frame behind.
  EXPECT_EQ(list.frameCount(), 0);
}

}  // namespace
