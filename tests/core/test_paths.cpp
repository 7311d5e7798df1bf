/*
 * Checks the path helpers: splitting and rejoining, normalising, slashes, extensions and the
 * stored directories. The first tests run tables of input and expected text, while the last one
 * changes global settings and puts them back. splitPath() and normalizePath() produce backslashes,
 * but addTrailingSlash() adds a forward slash.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/io/Paths.h"

namespace {
struct SplitCase {
  const char* path;
  int caseMode;
  const char* joined;
  const char* last;
};
}  // namespace

TEST(Paths, SplitPathJoinsComponentsWithBackslashInTheCaseMode) {
  // Runs of separators count as one, leading ones vanish and a trailing one is kept. After a
  // trailing separator the last component is empty, as in "dir/Sub/".
  const SplitCase cases[] = {
      {"./Media//Levels\\A.ar", PATH_LOWER, ".\\media\\levels\\a.ar", "a.ar"},
      {"./Media//Levels\\A.ar", PATH_UPPER, ".\\MEDIA\\LEVELS\\A.AR", "A.AR"},
      {"./Media//Levels\\A.ar", PATH_KEEP, ".\\Media\\Levels\\A.ar", "A.ar"},
      {"\\\\lead/sep", PATH_KEEP, "lead\\sep", "sep"},
      {"dir/Sub/", PATH_LOWER, "dir\\sub\\", ""},
      {"", PATH_LOWER, "", ""},
  };
  for (const SplitCase& c : cases) {
    // Starts non-empty to prove that an empty last component is written too.
    eString last = "unchanged";
    EXPECT_STREQ(splitPath(c.path, c.caseMode, &last).c_str(), c.joined) << c.path << " mode " << c.caseMode;
    EXPECT_STREQ(last.c_str(), c.last) << c.path;
  }
}

TEST(Paths, NormalizePathLeavesQueriesAlone) {
  const std::pair<const char*, const char*> cases[] = {
      {"?Raw/Path\\Kept", "?Raw/Path\\Kept"},
      {"Levels/Castle?Node/Sub\\X", "levels\\castle?Node/Sub\\X"},
      {"A//B\\c.ar", "a\\b\\c.ar"},
  };
  for (const auto& [path, expected] : cases) EXPECT_STREQ(normalizePath(path, PATH_LOWER).c_str(), expected) << path;
}

TEST(Paths, AddTrailingSlashAndChangeExtension) {
  // An empty path stays empty; a slash would turn it into the root.
  EXPECT_STREQ(addTrailingSlash("").c_str(), "");
  EXPECT_STREQ(addTrailingSlash("dir\\").c_str(), "dir\\");
  EXPECT_STREQ(addTrailingSlash("dir/").c_str(), "dir/");
  EXPECT_STREQ(addTrailingSlash("dir").c_str(), "dir/");

  // The cut is at the first dot of the last component, so a.b.c becomes a.x and the dot in dir.v2
  // is ignored. Without a dot the extension is appended as given: file becomes filelog.
  const char* const cases[][3] = {
      {"file", "log", "filelog"},
      {"scene.ar", "def", "scene.def"},
      {"a.b.c", "x", "a.x"},
      {"./media/levels/a.ar", "def", "./media/levels/a.def"},
      {"..\\dir.v2\\file", "ini", "..\\dir.v2\\fileini"},
  };
  for (const auto& c : cases) EXPECT_STREQ(changeExtension(c[0], c[1]).c_str(), c[2]) << c[0];
}

TEST(Paths, DirectoriesAreStoredWithATrailingSlash) {
  // Copies of the global directories, put back at the end so that later tests see the old values.
  const eString oldGame = getGameDirectory(), oldRemote = getRemoteCommonPath();
  setGameDirectory("data/local");
  setRemoteCommonPath("C:\\remote\\");
  EXPECT_STREQ(getGameDirectory().c_str(), "data/local/");
  EXPECT_STREQ(getGameDirectoryCopy().c_str(), "data/local/");
  EXPECT_STREQ(getRemoteCommonPath().c_str(), "C:\\remote\\");
  EXPECT_STREQ(getBuildDirectory().c_str(), "build/");
  setGameDirectory(oldGame);
  setRemoteCommonPath(oldRemote);
}
