// The navigation file: generated for a level at build time, loaded and saved again byte for byte, and refused with
// the file's name when its version, table count or indices are wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "NaviTestLevel.h"
#include "core/FatalMessage.h"
#include "core/TestFiles.h"
#include "core/platform/Log.h"

namespace {
// Where generate(true) writes the default level "t", relative to the game directory. The fault
// messages quote the same text.
constexpr const char* LEVEL_FILE = "build/naviMeshes/t.enw";
// The world's body begins after the archive header of magic, version and object count.
constexpr size_t FORMAT_VERSION_OFFSET = 12;
// The format version takes one byte, so the table count follows directly.
constexpr size_t TABLE_COUNT_OFFSET = 13;

// A flat square of two triangles, generated and written as level "t".
std::string generatedSquareFile(TestFiles& files) {
  std::filesystem::create_directories(files.gameDirectory() / "build/naviMeshes");
  NaviTestLevel level;
  level.addSource("naviMesh_square", {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, {{0, 1, 2}, {0, 2, 3}});
  level.generate(true);
  // The bytes are read before the level's destructor empties the world, so a caller that loads
  // them afterwards starts without these meshes.
  return TestFiles::read(files.gameDirectory() / LEVEL_FILE);
}

// Overwrites the level file with the given bytes and returns the fatal message that loading them
// raises. The level of its own empties the world before the load and clears whatever a load that
// stopped halfway left behind.
std::string loadFault(TestFiles& files, const std::string& bytes) {
  files.write(LEVEL_FILE, bytes);
  NaviTestLevel level;
  return fatalMessageOf([] { theNaviWorld().loadNaviFile(LEVEL_FILE); });
}

// Works on a copy, so the good bytes stay usable for the next case and calls can be nested to
// change several bytes. The offset must lie inside the string, as the index is not checked.
std::string withByte(std::string bytes, size_t at, uint8_t value) {
  bytes[at] = char(value);
  return bytes;
}
}  // namespace

TEST(NaviFile, AFlatSquareIsGeneratedLoadsAndSavesToTheSameBytes) {
  TestFiles files;
  const std::string written = generatedSquareFile(files);
  // Guards the index below: the file must reach past offset 13.
  ASSERT_GT(written.size(), TABLE_COUNT_OFFSET);
  EXPECT_EQ(uint8_t(written[FORMAT_VERSION_OFFSET]), eNaviWorld::FORMAT_VERSION);

  // Building the level empties the world, so the one mesh found after the load comes from the
  // file.
  NaviTestLevel level;
  theNaviWorld().loadNaviFile(LEVEL_FILE);
  ASSERT_EQ(theNaviWorld().getNumMeshes(), 1);
  const eNaviMesh& mesh = *theNaviWorld().meshes[0];
  EXPECT_EQ(mesh.numTris, 2);
  EXPECT_TRUE(mesh.name().equals("naviMesh_square"));
  ASSERT_NE(mesh.parent(), nullptr);
  EXPECT_TRUE(mesh.parent()->name().equals(eNaviWorld::GROUP_NAME));
  EXPECT_FALSE(mesh.hasFlags(eNode::SHOWN)) << "a navigation mesh is never drawn";

  // The boundaries form one loop: each one's next starts where it ends, and four steps come back.
  ASSERT_EQ(mesh.boundaries.count(), 4);
  // Two triangles have 6 edges; the diagonal they share uses up two of them, which leaves the 4
  // boundaries.
  int32_t b = 0;
  for (int step = 0; step < 4; ++step) {
    const eBoundary& here = mesh.boundaries[b];
    // Stops here on a negative link, which would otherwise index outside the array.
    ASSERT_GE(here.next, 0);
    EXPECT_EQ(mesh.boundaries[here.next].startVertex, here.endVertex);
    EXPECT_EQ(mesh.boundaries[here.next].prev, b);
    b = here.next;
    // Without this check two loops of two would pass as well: 0, 1, 0, 1 and back to 0 is also
    // four steps.
    if (step < 3) {
      EXPECT_NE(b, 0) << "the loop closes only after all four";
    }
  }
  EXPECT_EQ(b, 0);

  // Saved under a second name, so the comparison is with the bytes first generated and not with a
  // file written over them.
  theNaviWorld().saveNaviFile("build/naviMeshes/again.enw");
  EXPECT_EQ(TestFiles::read(files.gameDirectory() / "build/naviMeshes/again.enw"), written);
}

TEST(NaviFile, AWrongVersionOrTooManyTablesIsFatalWithTheFilesName) {
  TestFiles files;
  const std::string good = generatedSquareFile(files);
  EXPECT_EQ(loadFault(files, withByte(good, FORMAT_VERSION_OFFSET, 13)),
            "'build/naviMeshes/t.enw' - wrong version 13 (current version is 12).\n"
            "Please rebuild this file using the latest pc version of the game.\n");
  // 9 is the first count above the limit of 8, and 0 below is the first one too low.
  EXPECT_EQ(loadFault(files, withByte(good, TABLE_COUNT_OFFSET, 9)),
            "'build/naviMeshes/t.enw' - too many naviTables (9, MAX_NAVI_TABLES=8).\nPlease upgrade your game.\n");
  EXPECT_EQ(loadFault(files, withByte(good, TABLE_COUNT_OFFSET, 0)), "'build/naviMeshes/t.enw' - no naviTables.\n");

  // Written directly and not through loadFault, because this load has to end a child process
  // instead of throwing.
  files.write(LEVEL_FILE, withByte(good, FORMAT_VERSION_OFFSET, 11));
  // In this style the child starts the test program again and runs this test from its top up to
  // the exit statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // EXPECT_EXIT matches the child's stderr, so stdout is sent there first. With exceptions off the
  // fatal message ends the process with code 1; a load that returned would reach exit(0) and fail
  // the test.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        eLogf_SetThrowExceptions(false);
        eLogf_SetNoMessageBox();
        theNaviWorld().loadNaviFile(LEVEL_FILE);
        exit(0);
      },
      testing::ExitedWithCode(1), "'build/naviMeshes/t\\.enw' - wrong version 11 \\(current version is 12\\)\\.");
}

TEST(NaviFile, IndicesOutOfRangeAreRefusedNamingTheFileAndTheField) {
  TestFiles files;
  const std::string good = generatedSquareFile(files);
  NaviTri first{};
  {
    NaviTestLevel level;
    theNaviWorld().loadNaviFile(LEVEL_FILE);
    // Copied by value, since the mesh goes away with the level at the end of this block.
    first = theNaviWorld().meshes[0]->ta[0];
  }
  // Finds the record by its raw bytes, which relies on the file holding triangles just as they lie
  // in memory.
  const size_t tri = good.find(std::string(reinterpret_cast<const char*>(&first), sizeof first));
  ASSERT_NE(tri, std::string::npos);
  // The square has 4 vertices, 2 triangles and 4 boundaries, so each changed byte takes its index
  // out of range.
  const struct {
    size_t offset;  // in the first triangle record
    uint8_t value;
    const char* field;
  } cases[] = {
      {0, 99, "triangle vertex"},
      {6, 7, "neighbour triangle"},
      {13, 9, "boundary index"},
  };
  for (const auto& c : cases) {
    const std::string fault = loadFault(files, withByte(good, tri + c.offset, c.value));
    // rfind with position 0 can match only at the start, so 0 means that the fault begins with
    // this text.
    EXPECT_EQ(fault.rfind("'build/naviMeshes/t.enw' - naviMesh 'naviMesh_square': ", 0), 0u) << fault;
    EXPECT_NE(fault.find(c.field), std::string::npos) << fault;
  }
  // The mesh's counts: numTris, rowSize, baseNode, meshIndex.
  const int32_t stored[4] = {2, 2, 0, 0};
  const size_t counts = good.find(std::string(reinterpret_cast<const char*>(stored), sizeof stored));
  ASSERT_NE(counts, std::string::npos);
  // The count is stored low byte first: 0x01 + 0x04 * 256 = 1025. The limit itself is already
  // refused, so 1024 is the largest count that passes.
  const std::string fault = loadFault(files, withByte(withByte(good, counts, 0x01), counts + 1, 0x04));
  EXPECT_NE(fault.find("triangle count 1025 out of range (limit 1025)"), std::string::npos) << fault;
}

TEST(NaviFile, ALevelNameThatLeavesTheFolderIsRefused) {
  for (const char* name : {"../secret", "/etc/x", "a/../../b", "", "a\\..\\b", "level;rm"})
    EXPECT_EQ(fatalMessageOf([name] { eNaviWorld::naviFilePath(name); }),
              "'" + std::string(name) + "' - level name not allowed in a navigation file path.")
        << name;
  // Plain names and subfolders with spaces pass; the folder and the extension are added around
  // them.
  EXPECT_STREQ(eNaviWorld::naviFilePath("mp_race01").c_str(), "build/naviMeshes/mp_race01.enw");
  EXPECT_STREQ(eNaviWorld::naviFilePath("user/level 2").c_str(), "build/naviMeshes/user/level 2.enw");
}
