// The launcher writes its argument files where the game looks for them: both resolve one writable root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Paths.h"
#include "port/dirs/Dirs.h"

namespace {
// Keeps an unset variable apart from one set to an empty string, since the cases cover both.
void setOrUnset(const char* name, const std::optional<std::string>& value) {
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}
}  // namespace

TEST(GameFolders, TheLauncherWritesIntoTheFolderTheGameReads) {
  struct Case {
    std::optional<std::string> dataHome, home;
    std::string root;
  };
  // An absolute data home wins, even with an empty HOME. A missing or relative one falls back to
  // .local/share below HOME, and with neither usable the root is empty.
  const Case cases[] = {
      {"/x/data", "/h", "/x/data/Pammaro/"},
      {std::nullopt, "/h", "/h/.local/share/Pammaro/"},
      {"relative/data", "/h", "/h/.local/share/Pammaro/"},
      {"/x/data", "", "/x/data/Pammaro/"},
      {std::nullopt, "", ""},
      {"", std::nullopt, ""},
  };
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // The old values are copied into strings because setenv may invalidate the pointers that getenv
  // returned.
  const std::optional<std::string> keptData = oldData ? std::optional<std::string>(oldData) : std::nullopt;
  const std::optional<std::string> keptHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
  for (const Case& c : cases) {
    setOrUnset("XDG_DATA_HOME", c.dataHome);
    setOrUnset("HOME", c.home);
    const std::string game = portDataHome();
    EXPECT_EQ(launcher::writableRoot(), c.root) << c.dataHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
    // An empty game folder must stay empty; appending to it would give /Pammaro/ at the top of the
    // file system.
    EXPECT_EQ(launcher::writableRoot(), game.empty() ? game : game + "/Pammaro/");
  }
  setOrUnset("XDG_DATA_HOME", keptData);
  setOrUnset("HOME", keptHome);
}
