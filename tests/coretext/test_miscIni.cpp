/*
 * Checks eMiscIni, the static table of a level's misc.ini settings, and the stick merging that one
 * of its keys turns on. load() replaces the table, getString() looks a key up and marks its entry
 * as referenced, and warnUnreferencedKeys() reports the entries left unmarked. The table and
 * useBothSticksAsOneStick are global, so the fixture resets both after a test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/TestFiles.h"
#include "core/text/MiscIni.h"

using testing::HasSubstr;

namespace {
class MiscIniTest : public testing::Test {
 protected:
  void TearDown() override {
    eMiscIni::reset();
    useBothSticksAsOneStick = false;
  }
  // Writes the file under the level name lvl, from which eMiscIni::load() builds the same path.
  void load(const std::string& text) {
    m_files.write("levels/lvl/misc.ini", text);
    eMiscIni::load("lvl");
  }

  TestFiles m_files;
};

TEST_F(MiscIniTest, ReadsKeysAndValues) {
  load(
      "heroScript = Orvalind2\n"
      "nearPlane = 16.5   ; metres\n"
      "midi1 = \"music/a b.mid\"\n"
      "midi1GCVol = -1.0\n"
      "dup = first\n"
      "dup = second\n");
  // A decimal number from the file comes back reformatted, 16.5 as "16.500000", whereas a default
  // is returned untouched, null included. The first of two equal keys wins, and keys are
  // case-sensitive.
  EXPECT_STREQ(eMiscIni::getString("heroScript", "Orvalind"), "Orvalind2");
  EXPECT_STREQ(eMiscIni::getString("nearPlane", "16"), "16.500000");
  EXPECT_STREQ(eMiscIni::getString("midi1", nullptr), "music/a b.mid");
  EXPECT_STREQ(eMiscIni::getString("midi1GCVol", "-1.0"), "-1.000000");
  EXPECT_STREQ(eMiscIni::getString("dup", nullptr), "first");
  EXPECT_STREQ(eMiscIni::getString("farPlane", "110000"), "110000");
  EXPECT_EQ(eMiscIni::getString("midi2", nullptr), nullptr);
  EXPECT_EQ(eMiscIni::getString("HeroScript", nullptr), nullptr);
}

TEST_F(MiscIniTest, BoolsAreExactWords) {
  load("a = true\nb = 1\nc = false\nd = 0\ne = True\nf = yes\n");
  // 1 and 0 count as well as the words. Other spellings such as True are fatal rather than
  // replaced by the default.
  EXPECT_TRUE(eMiscIni::getBool("a", false));
  EXPECT_TRUE(eMiscIni::getBool("b", false));
  EXPECT_FALSE(eMiscIni::getBool("c", true));
  EXPECT_FALSE(eMiscIni::getBool("d", true));
  EXPECT_TRUE(eMiscIni::getBool("missing", true));
  EXPECT_EQ(engineErrorOf([] { eMiscIni::getBool("e", false); }), "Bad <bool> value 'True' in misc.ini for key 'e'.");
  EXPECT_EQ(engineErrorOf([] { eMiscIni::getBool("f", false); }), "Bad <bool> value 'yes' in misc.ini for key 'f'.");
}

TEST_F(MiscIniTest, WarnsAboutEveryUnreferencedKey) {
  load("a = 1\ndup = x\ndup = y\nb = 2\n");
  // This marks the first dup alone; the second, which the lookup does not reach, must still be
  // warned about.
  eMiscIni::getString("dup", nullptr);
  eMiscIni::getString("b", nullptr);
  testing::internal::CaptureStdout();
  eMiscIni::warnUnreferencedKeys();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("WARNING: unreferenced key <a> = <1> in misc.ini.\n"));
  EXPECT_THAT(out, HasSubstr("WARNING: unreferenced key <dup> = <y> in misc.ini.\n"));
  EXPECT_THAT(out, testing::Not(HasSubstr("<dup> = <x>")));
  EXPECT_THAT(out, testing::Not(HasSubstr("<b>")));
}

TEST_F(MiscIniTest, LoadReplacesTheTableAndLeavesItEmptyOnFailure) {
  load("a = 1\n");
  load("b = 2\n");
  EXPECT_EQ(eMiscIni::getString("a", nullptr), nullptr);
  ASSERT_EQ(eMiscIni::entries().count(), 1);

  EXPECT_EQ(engineErrorOf([&] { load("c = 3\n4 = d\n"); }),
            "Preprocessor error:\nlevels/lvl/misc.ini(2): identifier expected.");
  EXPECT_EQ(eMiscIni::entries().count(), 0);
  EXPECT_EQ(engineErrorOf([&] { load("c 3\n"); }), "Preprocessor error:\nlevels/lvl/misc.ini(1): = expected.");
  EXPECT_EQ(engineErrorOf([&] { load("c ="); }), "Preprocessor error:\nlevels/lvl/misc.ini(1): value expected.");
  // Fills the table again so that the failed load has something to clear.
  load("b = 2\n");
  EXPECT_EQ(engineErrorOf([] { eMiscIni::load("none"); }), "File not found: levels/none/misc.ini");
  EXPECT_EQ(eMiscIni::entries().count(), 0);
}

TEST_F(MiscIniTest, MergesSticksWhenTheLevelAsks) {
  struct Case {
    float lx, ly, rx, ry;
    bool suppress;
    float ex, ey, erx, ery;
  };
  // x is the sum and y the left value minus the right: 0.2 - (-0.2) = 0.4 and 0.5 - 0.5 = 0. A
  // result longer than 1 is scaled to length 1, so (1, 1) becomes about (0.707, 0.707) and 0.6 +
  // 0.6 becomes 1. The right stick is then zeroed. With suppress set, the four values stay as they
  // are.
  const Case cases[] = {
      {0.6f, 0, 0.6f, 0, false, 1, 0, 0, 0},
      {0, 0.5f, 0, 0.5f, false, 0, 0, 0, 0},
      {0.3f, 0.2f, 0.1f, -0.2f, false, 0.4f, 0.4f, 0, 0},
      {1, 1, 0, 0, false, 0.70710677f, 0.70710677f, 0, 0},
      {0.6f, 0, 0.6f, 0, true, 0.6f, 0, 0.6f, 0},
  };
  load("useBothSticksAsOneStick = 1\n");
  // The key reaches the global through this call, so it has to follow the load.
  readUseBothSticksAsOneStick();
  ASSERT_TRUE(useBothSticksAsOneStick);
  for (const Case& c : cases) {
    // mergeSticks() changes its arguments in place, so it gets copies of the case.
    float lx = c.lx, ly = c.ly, rx = c.rx, ry = c.ry;
    mergeSticks(lx, ly, rx, ry, c.suppress);
    EXPECT_FLOAT_EQ(lx, c.ex);
    EXPECT_FLOAT_EQ(ly, c.ey);
    EXPECT_FLOAT_EQ(rx, c.erx);
    EXPECT_FLOAT_EQ(ry, c.ery);
  }

  load("useBothSticksAsOneStick = 0\n");
  readUseBothSticksAsOneStick();
  EXPECT_FALSE(useBothSticksAsOneStick);
  float lx = 0.6f, ly = 0, rx = 0.6f, ry = 0;
  mergeSticks(lx, ly, rx, ry, false);
  EXPECT_FLOAT_EQ(lx, 0.6f);
  EXPECT_FLOAT_EQ(rx, 0.6f);
}
}  // namespace
