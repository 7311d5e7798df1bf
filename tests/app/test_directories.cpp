/*
 * Checks how the program finds its data folder and its writable folder, and how the registry file
 * that can redirect a shell folder is read and written. Tests that touch the environment first
 * create a HomeFolders, which redirects the home and XDG variables into a test folder and puts
 * them back at the end. Because the configuration call changes the current folder of the whole
 * process, that is saved and restored as well.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/TestFiles.h"
#include "core/io/Paths.h"
#include "engine/app/Startup.h"
#include "port/dirs/Dirs.h"
#include "port/registry/Registry.h"

namespace fs = std::filesystem;

namespace {
// Points HOME and the XDG folders into a test folder and restores them, and the current folder, after.
class HomeFolders : public TestFiles {
 public:
  HomeFolders() : m_cwd(fs::current_path()) {
    // Old values are copied before the first setenv, since a pointer from getenv may not outlive a
    // change to the environment. nullopt marks a variable that was not set, so the destructor can
    // unset it instead of leaving it empty.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = getenv(name);
      m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    setenv("HOME", (root() / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root() / "config").c_str(), 1);
  }
  ~HomeFolders() {
    // Goes back to the old folder first, while the TestFiles base still exists; the base is
    // destroyed after this body.
    fs::current_path(m_cwd);
    for (const auto& [name, value] : m_saved) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }

 private:
  fs::path m_cwd;
  std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

// The link is resolved to the real program file. parent_path drops the trailing separator, so it
// is added again for callers that append a folder name.
std::string programFolder() { return fs::canonical("/proc/self/exe").parent_path().string() + "/"; }
}  // namespace

// Both kinds of separator count, and the cut is made after whichever comes last: a/b\c keeps a/b\.
TEST(Directories, PathDirectoryKeepsTheLastSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/game/VimboDwenn", "/opt/game/"}, {"C:\\Game\\VimboDwenn.exe", "C:\\Game\\"},
      {"a/b\\c", "a/b\\"},                    {"/VimboDwenn", "/"},
      {"VimboDwenn", ""},                     {"", ""},
  };
  for (const auto& [path, folder] : cases) EXPECT_STREQ(getPathDirectory(path).c_str(), folder) << path;
}

TEST(Directories, DataRootBesideTheProgramAndWritableRootMadeCurrent) {
  HomeFolders home;
  configureFinalWin32Directories("ignored");
  EXPECT_EQ(std::string(getRemoteCommonPath().c_str()), programFolder() + "media/");
  // The writable folder has become the current one, so the game directory is simply ./ and
  // relative paths land there.
  EXPECT_STREQ(getGameDirectory().c_str(), "./");
  EXPECT_EQ(fs::current_path(), fs::canonical(home.root() / "data" / "Pammaro"));

  // Without XDG_DATA_HOME the folder is below the home folder; an existing one is fine.
  unsetenv("XDG_DATA_HOME");
  configureFinalWin32Directories("ignored");
  configureFinalWin32Directories("ignored");
  EXPECT_EQ(fs::current_path(), fs::canonical(home.root() / "home" / ".local/share/Pammaro"));
}

TEST(Directories, AWritableRootThatCannotBeEnteredLeavesTheGameInTheDataRoot) {
  HomeFolders home;
  // A plain file where the parent folder should be makes it impossible to create or enter the
  // writable folder. The game directory then becomes the data root as a full path, not ./.
  TestFiles::writeAt(home.root() / "data", "a file, not a folder");
  testing::internal::CaptureStdout();
  configureFinalWin32Directories("ignored");
  const std::string folder = (home.root() / "data/Pammaro").string();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to _wchdir: " + folder + "\n");
  EXPECT_EQ(std::string(getGameDirectory().c_str()), programFolder() + "media/");
}

TEST(Directories, TheRegistryFileOverridesTheCommonAppDataFolder) {
  HomeFolders home;
  setenv("PAMMARO_TEST_SHARE", (home.root() / "shared").c_str(), 1);
  // Variables between percent signs are filled in when the value is read. One that is not set
  // stays as written, and the result gets a closing separator. The lookup below uses other letter
  // case on purpose.
  ASSERT_TRUE(portRegistryWrite(SHELL_FOLDERS_KEY, "Common AppData", "%PAMMARO_TEST_SHARE%/%UNSET_VARIABLE%"));
  EXPECT_EQ(std::string(readUserShellFolder("common appdata").c_str()),
            (home.root() / "shared").string() + "/%UNSET_VARIABLE%/");
  // HomeFolders does not know this variable, so the test removes it itself.
  unsetenv("PAMMARO_TEST_SHARE");
}

TEST(Directories, RegistryValuesAreKeptPerKeyAndWrittenWhole) {
  HomeFolders home;
  const fs::path file = home.root() / "config/Pammaro/registry.ini";
  // A hand-edited style of file: a comment line, spaces around the equals sign and a quoted value.
  // Reading has to cope with these and match key and value names regardless of case.
  TestFiles::writeAt(file, "; the launcher's\n[Software\\Pammaro (demo)]\nInstallerLanguage = \"1031\"\n");
  std::string value;
  ASSERT_TRUE(portRegistryRead("software\\pammaro (DEMO)", "installerlanguage", &value));
  EXPECT_EQ(value, "1031");
  EXPECT_FALSE(portRegistryRead("Software\\Pammaro (demo)", "Other", &value));

  ASSERT_TRUE(portRegistryWrite("Software\\Pammaro (demo)", "History", " padded "));
  ASSERT_TRUE(portRegistryWrite("Software\\Tools", "Last", "a=b"));
  ASSERT_TRUE(portRegistryWrite("Software\\Pammaro (demo)", "InstallerLanguage", "1036"));
  // Writing replaces the whole file, so the comment and the original spacing are gone. A changed
  // entry keeps its place, quotes appear only where the padding would otherwise be lost, and an
  // equals sign inside a value needs none.
  EXPECT_EQ(TestFiles::read(file),
            "[Software\\Pammaro (demo)]\nInstallerLanguage=1036\nHistory=\" padded \"\n\n[Software\\Tools]\nLast=a=b\n");
  ASSERT_TRUE(portRegistryRead("Software\\Pammaro (demo)", "History", &value));
  EXPECT_EQ(value, " padded ");
  // The format holds one entry per line, so a line break in a name or value would read back as
  // something else and the write is refused.
  EXPECT_FALSE(portRegistryWrite("Software\\Tools", "Two\nLines", "x"));
  EXPECT_FALSE(portRegistryWrite("Software\\Tools", "Name", "two\nlines"));
  // No temporary file may stay behind next to the registry file after the writes.
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename(), "registry.ini");
}

TEST(DirectoriesDeathTest, AnEmptyCommonAppDataFolderEndsTheRun) {
  HomeFolders home;
  ASSERT_TRUE(portRegistryWrite(SHELL_FOLDERS_KEY, "Common AppData", ""));
  // The call runs in a child process, so its exit does not end the test program. The expected text
  // is a regular expression, which is why a single backslash in the message takes four in the
  // source.
  EXPECT_EXIT(configureFinalWin32Directories("ignored"), testing::ExitedWithCode(1),
              "Registry key \"Common AppData\" not found in\nHKLM 'Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\"
              "Explorer\\\\User Shell Folders' tree\\.");
}

// The drive and the leading separators are dropped and backslashes become slashes, which leaves a
// path relative to the current folder: \\a\b.txt turns into a/b.txt.
TEST(Directories, FixedPathsOfTheOriginalPlatformLandUnderTheWritableRoot) {
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\cipa.htm", "cipa.htm"}, {"c:/scene_dump.esd", "scene_dump.esd"}, {"C:\\game", "game"},
      {"\\\\a\\b.txt", "a/b.txt"},  {"plain.txt", "plain.txt"},
  };
  for (const auto& [fixed, relative] : cases) EXPECT_STREQ(writablePathFor(fixed).c_str(), relative) << fixed;
}
