/*
 * Runs the launcher's parts without a window, against a temporary launcher folder, and checks what
 * they store, show and start. Menu tests choose a language, look for the game, load the matching
 * skin and then send mouse events to it, the same order in which the menu depends on these steps.
 * Further tests cover the settings file, web addresses, starting programs, the single-instance
 * lock, atomic file writing and reducing RTF to text. Some start real child processes and wait for
 * them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "AppExec.h"
#include "Configure.h"
#include "InstanceLock.h"
#include "LangSelection.h"
#include "LauncherTestSupport.h"
#include "Launcher.h"
#include "MainMenu.h"
#include "Paths.h"
#include "ReadMe.h"
#include "Settings.h"

using launcher::Launcher;
using launcher::MouseButton;
using launcher_test::readAll;
using launcher_test::writeText;

// POSIX leaves it to the program to declare this; the instance test copies it for the launcher it
// spawns.
extern char** environ;

namespace {

constexpr launcher_test::Rgb BLACK{0, 0, 0};

// A launcher folder with a two-button skin per given name, and a game folder beside it.
class LauncherTest : public launcher_test::TempFolderTest {
protected:
  void SetUp() override {
    // The base class goes first because path() builds on the root it creates.
    TempFolderTest::SetUp();
    folder = path("launcher") + "/";
    install = path("game folder");
    writeText(folder + "data/libgl_modelist.so", "");
    // The install path is relative to the launcher folder, so it leads to the game folder beside
    // it. That folder doesn't exist yet, so the game starts out as not installed. The www entry is
    // deliberately an address that must be refused.
    writeText(folder + "launcher.Ini", "[Launcher]\r\ninstallPath=../game folder\r\nwww=javascript:alert(1)\r\n");
    launcher_test::writeSolidBmp(folder + "data/mask.bmp", 200, 50, BLACK);
  }

  void writeSkin(const std::string& name, const std::string& first, const std::string& second) {
    // Each area is given as x, y, width, height. The two lie side by side across the 200 by 50
    // mask, so a click at x = 20 hits the first button and one at x = 150 the second.
    writeText(folder + "data/" + name,
              "[Version]\r\nVer=210\r\n[BITMAPINFO]\r\nMaskBitmap=mask.bmp\r\n[HOTAREAINFO]\r\nCount=2\r\n1=" + first +
                  ", 0, 0, 100, 50, first\r\n2=" + second + ", 100, 0, 100, 50, second\r\n");
  }

  void installStubGame() {
    std::filesystem::create_directories(install);
    // The stub is copied under the game's program name, permissions included, so it can be
    // executed.
    std::filesystem::copy_file(STUB_GAME, install + "/VimboDwenn");
  }

  std::string folder;
  std::string install;
};

// Splits each line at its first equals sign and collects repeated keys in order, so several arg
// lines become one list. It expects each line to end in a newline, as the stub writes them; an
// empty or missing file gives an empty map.
std::map<std::string, std::vector<std::string>> readRecord(const std::string& file) {
  std::map<std::string, std::vector<std::string>> record;
  std::string text = readAll(file);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    size_t equals = line.find('=');
    record[line.substr(0, equals)].push_back(line.substr(equals + 1));
    start = end + 1;
  }
  return record;
}

}  // namespace

TEST_F(LauncherTest, LanguageChoiceIsStoredPerUserAsItsLocale) {
  Launcher app(folder);
  EXPECT_EQ(app.installerLanguage(), "en");
  // The code is accepted in upper case and kept in lower case; the file stores it as 1034, the
  // Windows locale number for Spanish.
  ASSERT_TRUE(app.setLanguage("ES"));
  EXPECT_EQ(app.language(), "es");
  EXPECT_EQ(readAll(settingsFile()), "[Software\\Pammaro (demo)]\nInstaller Language=1034\n");
  EXPECT_EQ(Launcher(folder).installerLanguage(), "es");

  ASSERT_TRUE(app.setLanguage("fr"));
  EXPECT_EQ(app.title(), "Sorvanne (d\xC3\xA9mo)");
  // An unknown language still reports success but falls back to English, and no stored value can
  // be read afterwards.
  ASSERT_TRUE(app.setLanguage("xx"));
  EXPECT_EQ(app.language(), "en");
  EXPECT_EQ(app.title(), "Pammaro (demo)");
  EXPECT_EQ(launcher::Settings().read("Software\\Pammaro (demo)", "Installer Language"), "");

  // 2057 is British English, a different number from the 1033 of US English, and must still give
  // en.
  launcher::Settings().write("Software\\Pammaro (demo)", "Installer Language", "2057");
  EXPECT_EQ(Launcher(folder).installerLanguage(), "en");
}

// The settings file is shared with the game: a launcher write must leave every value reading as it did.
TEST_F(LauncherTest, SettingsWritesKeepValuesThatReadingWouldTrimOrUnquote) {
  writeText(settingsFile(),
            "[Paths]\nPictures=\" /home/pam/My Pictures \"\nQuoted=\"\"x\"\"\nSingle='a'\nOpen=\"b\nPlain=c d\n");
  const struct {
    const char* name;
    const char* value;
  } values[] = {{"Pictures", " /home/pam/My Pictures "}, {"Quoted", "\"x\""}, {"Single", "a"}, {"Open", "\"b"},
                {"Plain", "c d"}};
  launcher::Settings settings;
  // Adding one value rewrites the shared file, which is what puts the others at risk. The new
  // value starts with a tab, so it has to be stored in a form that survives the trimming done on
  // reading.
  ASSERT_TRUE(settings.write("Paths", "Tab", "\tx"));
  for (const auto& v : values) EXPECT_EQ(settings.read("Paths", v.name), v.value) << v.name;
  EXPECT_EQ(settings.read("Paths", "Tab"), "\tx");
}

TEST_F(LauncherTest, TextsComeFromTheCurrentLanguageSection) {
  // The file holds 8-bit text in which DF is the sharp s; it must come out as the UTF-8 pair C3
  // 9F. The literal is split there because the e that follows would be read as another hex digit.
  writeText(folder + "data/Launcher.lng", "[en]\r\nquit=Close\r\n[de]\r\nquit=Schlie\xDF" "en\r\n");
  Launcher app(folder);
  ASSERT_TRUE(app.setLanguage("de"));
  EXPECT_EQ(app.translate("quit"), "Schlie\xC3\x9F" "en");
  EXPECT_EQ(app.translate("config"), "ERROR");
  ASSERT_TRUE(app.setLanguage("nl"));
  // There is no nl section, and the English text for quit is not used in its place.
  EXPECT_EQ(app.translate("quit"), "ERROR");
}

TEST_F(LauncherTest, TheGameCountsAsInstalledOnlyWithItsProgramAndTheModeLibrary) {
  Launcher app(folder);
  app.getPath();
  EXPECT_EQ(app.installFolder(), "");
  installStubGame();
  app.getPath();
  EXPECT_EQ(app.installFolder(), "") << "the last answer is kept until it is forgotten";
  // getPath keeps its earlier answer, so the newly installed game is noticed after this call and
  // not before.
  app.forgetInstallAnswer();
  app.getPath();
  EXPECT_EQ(app.installFolder(), install + "/");
  // The mode library lies in the launcher's own data folder, yet without it the game no longer
  // counts as installed, though its program is still there.
  std::filesystem::remove(folder + "data/libgl_modelist.so");
  app.forgetInstallAnswer();
  app.getPath();
  EXPECT_EQ(app.installFolder(), "");
}

TEST_F(LauncherTest, ReleasingOverPlayStartsTheGameByAbsolutePathInItsFolder) {
  installStubGame();
  writeSkin("en_play.ini", "BUTTON_QUIT", "BUTTON_PLAY");
  setenv("PAMMARO_STUB_RECORD", path("record.txt").c_str(), 1);
  Launcher app(folder);
  // The language and the install answer together select the skin, so both are settled before
  // updateSkin loads en_play.ini.
  app.setLanguage("en");
  app.getPath();
  launcher::MainMenu menu(app);
  launcher::Configure configure(app, &menu);
  configure.loadConfig();
  menu.setConfigure(&configure);
  menu.updateSkin();
  ASSERT_FALSE(app.ending());

  menu.skin.mouseDown(MouseButton::left, 0, 20, 20);
  // Releasing the right button over Play starts nothing, even after a left press.
  menu.skin.mouseUp(MouseButton::right, 0, 150, 20);
  EXPECT_EQ(menu.starter.processId(), -1);
  // Pressed over Quit and released over Play: the button under the release is the one that acts.
  menu.skin.mouseDown(MouseButton::left, 0, 20, 20);
  menu.skin.mouseUp(MouseButton::left, 0, 150, 20);
  pid_t pid = menu.starter.processId();
  ASSERT_GT(pid, 0);
  int status = 0;
  // Waiting for the stub to end makes sure its record is fully written before it is read.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(app.ending());

  auto record = readRecord(path("record.txt"));
  EXPECT_EQ(record["cwd"], std::vector<std::string>{install});
  // The absolute program path is the sole argument: the launcher passes no others.
  EXPECT_EQ(record["arg"], std::vector<std::string>{install + "/VimboDwenn"});
  // The first line of user.ini, 37 characters plus CR and LF, is all that is compared.
  EXPECT_EQ(readAll(dataRoot() + "user.ini").substr(0, 39), "//autogenerated by launcher (default)\r\n");
}

TEST_F(LauncherTest, AFailedStartShowsWhyAndTheLauncherStays) {
  // A plain text file has no execute permission. It is enough for the game to count as installed,
  // so the Play skin is shown, but starting it fails with the error expected below.
  writeText(install + "/VimboDwenn", "not a program");
  writeSkin("en_play.ini", "BUTTON_WWW", "BUTTON_PLAY");
  Launcher app(folder);
  std::vector<std::string> messages;
  // Collects the messages so that their text and order can be checked.
  app.messageSink = [&](const std::string& text) { messages.push_back(text); };
  app.setLanguage("en");
  app.getPath();
  launcher::MainMenu menu(app);
  menu.updateSkin();
  menu.skin.mouseDown(MouseButton::left, 0, 150, 20);
  menu.skin.mouseUp(MouseButton::left, 0, 150, 20);
  menu.skin.mouseDown(MouseButton::left, 0, 20, 20);
  menu.skin.mouseUp(MouseButton::left, 0, 20, 20);
  EXPECT_FALSE(app.ending());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Can't start " + install + "/VimboDwenn: Permission denied");
  EXPECT_EQ(messages[1], "Not an http or https address: javascript:alert(1)");
}

TEST_F(LauncherTest, ChoosingALanguageStoresItAndOpensItsDisabledMenu) {
  writeSkin("lang.ini", "BUTTON_ESP", "BUTTON_QUIT");
  writeSkin("es_disabled.ini", "BUTTON_INSTALL", "BUTTON_QUIT");
  Launcher app(folder);
  app.setLanguage(app.installerLanguage());
  // No game is installed in this test, which is why the menu opens with the disabled skin.
  app.getPath();
  launcher::LangSelection languages(app);
  launcher::MainMenu menu(app);
  bool closed = false;
  languages.close = [&] { closed = true; };
  languages.create();
  languages.skin.mouseDown(MouseButton::left, 0, 20, 20);
  languages.skin.mouseUp(MouseButton::left, 0, 20, 20);
  EXPECT_TRUE(closed);
  EXPECT_EQ(launcher::Settings().read("Software\\Pammaro (demo)", "Installer Language"), "1034");
  // With a language chosen, closed reports true and has already loaded the Spanish skin into the
  // menu.
  ASSERT_TRUE(languages.closed(menu));
  EXPECT_EQ(menu.skin.skinFile(), folder + "data/es_disabled.ini");
  EXPECT_EQ(menu.skin.hotAreas()[0].id, "BUTTON_INSTALL");

  // Closing the selection without a choice reports false and ends the launcher.
  launcher::LangSelection unchosen(app);
  unchosen.create();
  EXPECT_FALSE(unchosen.closed(menu));
  EXPECT_TRUE(app.ending());
}

TEST(WebAddress, OnlyHttpAndHttpsAddressesAreOpened) {
  struct Case {
    const char* address;
    bool accepted;
  };
  // The scheme may be in upper case, but something must follow it, and spaces or control
  // characters anywhere cause a refusal.
  const Case cases[] = {
      {"https://pammaro.example/", true}, {"HTTP://pammaro.example/news?a=1&b=2", true},
      {"http://", false},                 {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},     {"--help", false},
      {"https://a.example/ x", false},    {"https://a.example/\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(launcher::isWebAddress(c.address), c.accepted) << c.address;
}

TEST(AppExec, StoresFoldersWithoutTrailingSlashAndRefusesRelativePrograms) {
  launcher::AppExec exec;
  exec.setExePath("/opt/game/");
  EXPECT_EQ(exec.exePath(), "/opt/game");
  exec.setExePath("/");
  EXPECT_EQ(exec.exePath(), "/");
  // Clears the folder set above, so the bare program name that follows is relative and has to be
  // refused.
  exec.clear();
  exec.setExeName("VimboDwenn");
  EXPECT_THROW(exec.execute(), launcher::AppExecError);
  exec.setExePath("/nonexistent-folder");
  EXPECT_THROW(exec.execute(), launcher::AppExecChDirError);
  // Without the change of folder, the missing program itself is reached. That failure is not
  // thrown but left in errNo, unlike the folder error before it.
  exec.changeDir = false;
  exec.execute();
  EXPECT_EQ(exec.errNo(), ENOENT);
}

TEST_F(LauncherTest, ASecondLauncherEndsAtOnce) {
  auto run = [&]() {
    // The copied environment leaves out DISPLAY, so no window can open, but keeps the fixture's
    // XDG folders, so the child uses the same settings folder as this test.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    // The pointers are taken once env is complete, since adding strings could move the earlier
    // ones.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = LAUNCHER_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()), 0);
    int status = -1;
    // Polls for up to 600 * 50 ms, or 30 seconds, and stops as soon as the child has been
    // collected.
    for (int tries = 0; tries < 600 && waitpid(pid, &status, WNOHANG) == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Signal 0 merely asks whether the process still exists. One that is still running is killed
    // and collected, so a hanging launcher doesn't outlive the test.
    if (kill(pid, 0) == 0 && waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the launcher did not end";
    }
    return status;
  };
  // This run is the control: alone, without a display, the launcher fails. The zero exit further
  // down must therefore come from the lock being held, not from a normal start.
  int alone = run();
  EXPECT_FALSE(WIFEXITED(alone) && WEXITSTATUS(alone) == 0) << "without a display a lone launcher can't start";

  launcher::InstanceLock first;
  ASSERT_TRUE(first.acquire(launcher::userSettingsFolder()));
  // The lock also refuses a second holder within the same process.
  launcher::InstanceLock second;
  EXPECT_FALSE(second.acquire(launcher::userSettingsFolder()));
  int status = run();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

using AtomicWriteTest = launcher_test::TempFolderTest;

TEST_F(AtomicWriteTest, ARewriteKeepsTheModeAndRemovesOnlyWhatEndedWritersLeft) {
  const std::string file = path("registry.ini");
  writeText(file, "old");
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  // Yields a process number that no longer belongs to a running process. The child leaves by _exit
  // so that it doesn't run the parent's exit handlers, and it must be waited for because an
  // uncollected child still counts as existing.
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  // The game names its temporaries the same way; process 1 always runs.
  const std::string stale = file + ".tmp" + std::to_string(ended) + "-0";
  const std::string busy = file + ".tmp1-0";
  writeText(stale, "half");
  writeText(busy, "busy");

  // The temporary of the ended process must go, while the one naming process 1 may still be in use
  // and must stay.
  ASSERT_TRUE(launcher::writeFileAtomically(file, "new"));
  EXPECT_EQ(readAll(file), "new");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions, which have to match the 0600 set
  // before the rewrite.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(busy));
}

TEST(ReadMe, RtfIsReducedToItsText) {
  const char* rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Pad;}"
      "\\f0\\fs20 Pammaro \\b demo\\b0\\par Caf\\'e9 \\{x\\}\\tab \\u263\\'3f end}";
  EXPECT_EQ(launcher::rtfToText(rtf), "Pammaro demo\nCaf\xC3\xA9 {x}\t\xC4\x87 end");
}

// The text is shown as UTF-8: raw 8-bit text and Unicode escapes of any size must come out well-formed.
TEST(ReadMe, RawBytesAndUnicodeEscapesBecomeUtf8) {
  // Raw bytes that aren't valid UTF-8 are read as Windows-1252, so 80 becomes the euro sign, while
  // valid UTF-8 stays as it is. Escape numbers wrap to 16 bits: -3913 + 65536 = 61623, or F0B7,
  // and 70000 - 65536 = 4464, or 1170. In the last case the raw byte is the escape's replacement
  // character and disappears.
  const struct {
    const char* rtf;
    const char* text;
  } cases[] = {
      {"{\\rtf1 Caf\xE9 \x80 \x9F}", "Caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8"},
      {"{\\rtf1 Caf\xC3\xA9}", "Caf\xC3\xA9"},
      {"{\\rtf1 \\u-3913?}", "\xEF\x82\xB7"},
      {"{\\rtf1 \\u-70000?}", "\xEE\xBA\x90"},
      {"{\\rtf1 \\u70000?}", "\xE1\x85\xB0"},
      {"{\\rtf1 \\u263 \xE9}", "\xC4\x87"},
  };
  for (const auto& c : cases) EXPECT_EQ(launcher::rtfToText(c.rtf), c.text) << c.rtf;
}
