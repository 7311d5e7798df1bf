// The framework game application without a level: its options, paths, the level menu commands, the legal screens'
// fades, key.ini as it reads and writes it, the plain level list, and the fatal report of a file that exists.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/io/Paths.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/input/ActionBinding.h"
#include "engine/material/ImageFiles.h"
#include "engine/sound/musicManager.h"
#include "framework/AppMenus.h"
#include "framework/GameSession.h"
#include "framework/menu/MenuState.h"
#include "framework/quib2main.h"
#include "ui/UIManager.h"

namespace {
namespace fs = std::filesystem;

// Drives the game application through its public entry points (options, commands, messages and
// settings) without starting a level. Each test gets a fresh application whose game directory is a
// temporary folder, so key.ini and image files are read and written there. Settings such as
// volumes, axis inversion and the game session are globals that the application shares with the
// tests, so tests that install local objects there take them out again before returning.
class GameletTest : public testing::Test {
 protected:
  void SetUp() override {
    m_gameDirectory = getGameDirectoryCopy();
    // The process id keeps test processes that run side by side out of each other's folders.
    m_folder = fs::temp_directory_path() / ("gameflow_gamelet." + std::to_string(getpid()));
    fs::create_directories(m_folder);
    // The directory is switched before the application is constructed, so whatever it looks up
    // from then on falls in the temporary folder.
    setGameDirectory(eString(m_folder.c_str()) + "/");
    m_app = std::make_unique<eQuib2Gamelet>();
    eLogf_SetThrowExceptions(true);  // the application ends the process on fatal errors; the tests catch them
  }
  void TearDown() override {
    // The application goes first, while its directory still exists; then the old directory is put
    // back and the folder removed.
    m_app.reset();
    setGameDirectory(m_gameDirectory);
    fs::remove_all(m_folder);
  }
  std::string read(const char* name) const {
    // Binary mode keeps line ends as written. A missing file reads as an empty string, so a
    // comparison fails instead of throwing.
    std::ifstream in(m_folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const char* name, const std::string& text) const { std::ofstream(m_folder / name) << text; }

  eString m_gameDirectory;
  fs::path m_folder;
  std::unique_ptr<eQuib2Gamelet> m_app;
};
}  // namespace

TEST_F(GameletTest, OptionsSetTheUnattendedModesAndTheLevel) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(m_app->parseOption("-quit=3"));
  EXPECT_EQ(m_app->quitCounter(), 3);
  // A value that is not a number counts as 0, while a bare "-quit" means 1 and prints no line, as
  // the captured text below shows.
  EXPECT_TRUE(m_app->parseOption("-quit=abc"));
  EXPECT_EQ(m_app->quitCounter(), 0);
  EXPECT_TRUE(m_app->parseOption("-quit"));
  EXPECT_EQ(m_app->quitCounter(), 1);
  EXPECT_TRUE(m_app->parseOption("-fl=15"));
  EXPECT_TRUE(m_app->parseOption("-tl=7"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "_quitCounter: 3\n_quitCounter: 0\nFrag limit: 15\nTime limit: 7 minute(s)\n");

  EXPECT_EQ(m_app->fragLimit(), 15);
  EXPECT_EQ(m_app->timeLimit(), 7);
  m_app->resetMatchSettings();
  EXPECT_EQ(m_app->fragLimit(), eQuib2Gamelet::DEFAULT_FRAG_LIMIT);
  EXPECT_TRUE(m_app->parseOption("-loadtest"));
  EXPECT_TRUE(m_app->isLoadTest());
  // The text after "-gtd" is free: the option is recognised by its beginning, unlike the unknown
  // option on the next line.
  EXPECT_TRUE(m_app->parseOption("-gtdanything"));
  EXPECT_FALSE(m_app->parseOption("-nosuchoption"));

  // A level given with its folder is stored by its bare name, whatever the case of the folder or
  // the kind of slash.
  EXPECT_TRUE(m_app->parseOption("LEVELS\\town"));
  EXPECT_EQ(std::string(m_app->userLevelName().c_str()), "town");
  EXPECT_TRUE(m_app->parseOption("props/crate.def@1,2,3,90"));
  // A gadget class name is wrapped in an actor definition of its own, so both entries of the list
  // can be handled as definitions. They keep the order of the command line.
  EXPECT_TRUE(m_app->parseOption("eMovie"));
  ASSERT_EQ(m_app->proxyDefinitions().count(), 2);
  EXPECT_EQ(std::string(m_app->proxyDefinitions()[0].c_str()), "props/crate.def@1,2,3,90");
  EXPECT_EQ(std::string(m_app->proxyDefinitions()[1].c_str()), "?actor eMovie\n{\n    gadget eMovie\n}");
}

TEST_F(GameletTest, LevelAndHeroPaths) {
  // A bare name is placed below levels/psp, but a name that already has a folder is used as it
  // stands.
  EXPECT_EQ(std::string(m_app->levelArchivePath("town").c_str()), "levels/psp/town");
  EXPECT_EQ(std::string(m_app->levelArchivePath("extra/town").c_str()), "extra/town");
  EXPECT_EQ(std::string(m_app->heroScriptPath("Orvalind").c_str()), "characters/quib/scripts/Orvalind");
  ASSERT_TRUE(m_app->parseOption("-lzdd"));
  EXPECT_EQ(std::string(m_app->heroScriptPath("Orvalind").c_str()), "characters/quib/zscripts/Orvalind");
  // Options add up on the same application, and an explicit hero script wins over the folder that
  // "-lzdd" chose before.
  ASSERT_TRUE(m_app->parseOption("-ldd=\\heroes\\Mine"));
  EXPECT_EQ(std::string(m_app->heroScriptPath("Orvalind").c_str()), "\\heroes\\Mine");
  ASSERT_TRUE(m_app->parseOption("-miscini"));
  // With "-miscini" the folder part is replaced even when one is given; what remains starts at the
  // backslash.
  EXPECT_EQ(std::string(m_app->levelArchivePath("extra\\town").c_str()), "levels/psp/\\town");
}

TEST_F(GameletTest, LevelMenuCommandsStayInsideTheList) {
  // The level is the command minus 20479, so 20480 gives 1 and 20482 gives 3. 20483 would give 4,
  // past a list of three, and answers NO_LEVEL. 20531 is reserved for the level given by name and
  // does not depend on the length of the list.
  EXPECT_EQ(eQuib2Gamelet::levelOfMenuCommand(20480, 3), 1);
  EXPECT_EQ(eQuib2Gamelet::levelOfMenuCommand(20482, 3), 3);
  EXPECT_EQ(eQuib2Gamelet::levelOfMenuCommand(20483, 3), eQuib2Gamelet::NO_LEVEL);
  EXPECT_EQ(eQuib2Gamelet::levelOfMenuCommand(20531, 3), eQuib2Gamelet::USER_LEVEL);
  EXPECT_EQ(eQuib2Gamelet::levelOfMenuCommand(20531, 50), eQuib2Gamelet::USER_LEVEL);
  EXPECT_EQ(eQuib2Gamelet::levelOfMenuCommand(20529, 50), 50);
}

// A chapter command starts a new game at its chapter; a list without chapters starts nothing.
TEST_F(GameletTest, AChapterCommandEntersItsChapter) {
  struct ChapterList : ePlainLevelList {
    // Stays -1 unless the command reaches the list, so the check for 3 also proves that the call
    // was made.
    int entered = -1;
    int enterChapter(int c) override {
      entered = c;
      // A negative answer means there is no level to enter, which is why loadedLevel stays at
      // NO_LEVEL below.
      return -1;
    }
  } list;
  setGameSession(&list);
  m_app->handleCommand(eQuib2Gamelet::CMD_CHAPTER_FIRST + 3);
  EXPECT_EQ(list.entered, 3);
  EXPECT_EQ(m_app->loadedLevel(), eQuib2Gamelet::NO_LEVEL);
  // The list is a local object, so the global session must let go of it before the test returns.
  setGameSession(nullptr);
}

// A script's "loadLevel" fades out the overlays on the screen and posts the level.
TEST_F(GameletTest, LoadLevelFadesOutAShownOverlay) {
  struct Panel : eOverlayPanel {
    bool wantsToBeShown() override { return true; }
    void draw(eDrawContext&, float) override {}
  } panel;
  struct Owner : eOverlayOwner {
    void onOverlayShown(int) override {}
    void onOverlayHidden(int) override {}
  } owner;
  eOverlayFaders& faders = theOverlayFaders();
  faders.setOwner(&owner);
  faders.setOverlay(1, &panel);
  // The overlay fades in over several frames. The limit of 100 turns an overlay that never arrives
  // into a failed assertion instead of an endless loop.
  for (int frame = 0; frame < 100 && faders.state(1) != eOverlayFaders::SHOWN; ++frame) faders.updateOverlays(1);
  ASSERT_EQ(faders.state(1), eOverlayFaders::SHOWN);
  eIntMsg load("loadLevel", 3);
  // The number carried by the message becomes the pending command unchanged: 3 in, 3 out. The
  // level is only posted here, which leaves the overlays time to fade.
  m_app->receiveMsg(&load);
  EXPECT_EQ(faders.state(1), eOverlayFaders::FADING_OUT);
  EXPECT_EQ(m_app->pendingCommand(), 3);
  // Panel and owner live on this stack frame while the faders are global, so both pointers are
  // withdrawn.
  faders.setOverlay(1, nullptr);
  faders.setOwner(nullptr);
}

TEST_F(GameletTest, ANetworkLevelNameIsALevelOfTheListOrNone) {
  ePlainLevelList list;
  for (const char* line : {"demo", "garden"}) list.addLevelLine(line);
  setGameSession(&list);
  // Levels are counted from 1 here, so "garden", index 1 in the list, answers 2.
  EXPECT_EQ(m_app->levelFromNetworkName("garden"), 2);
  // The name must equal a list entry as a whole: a path that ends in a known level, a longer name
  // and an empty one are all turned down.
  for (const char* name : {"../../etc/passwd", "levels/psp/garden", "", "gardenx"})
    EXPECT_EQ(m_app->levelFromNetworkName(name), eQuib2Gamelet::NO_LEVEL) << name;
  EXPECT_EQ(m_app->levelFromNetworkName(nullptr), eQuib2Gamelet::NO_LEVEL);
  setGameSession(nullptr);
}

TEST_F(GameletTest, TheWaitScreenTakesNoFrameWhileNoClientWaits) {
  for (float timer : {0.0f, 1.5f, 7.0f, 9.0f}) {
    // The timer is a global that could carry a value over from an earlier wait; the call must
    // bring it back to 0 from any of these starting points.
    waitScreenTimer = timer;
    EXPECT_FALSE(m_app->drawWaitScreen()) << timer;
    EXPECT_FLOAT_EQ(waitScreenTimer, 0) << timer;
  }
}

TEST_F(GameletTest, LegalScreensFadeInHoldAndFadeOut) {
  // 0.3 s in, 3 s held, 0.3 s out at 60 frames a second.
  EXPECT_FLOAT_EQ(eQuib2Gamelet::legalScreenDarkness(1, 18, 180, 18), 1 - 1.0f / 18);
  // Held frames run from 18 up to 18 + 180 = 198, so 197 is still fully lit. Frame 207 is 9 frames
  // into the fade-out, hence 9/18, and 216 is its end.
  EXPECT_FLOAT_EQ(eQuib2Gamelet::legalScreenDarkness(18, 18, 180, 18), 0);
  EXPECT_FLOAT_EQ(eQuib2Gamelet::legalScreenDarkness(197, 18, 180, 18), 0);
  EXPECT_FLOAT_EQ(eQuib2Gamelet::legalScreenDarkness(207, 18, 180, 18), 9.0f / 18);
  EXPECT_FLOAT_EQ(eQuib2Gamelet::legalScreenDarkness(216, 18, 180, 18), 1);
}

TEST_F(GameletTest, KeyIniIsWrittenWithTheSettingsAfterTheBindings) {
  // Key bindings are global, so they are reset to give the file and the comparison text the same
  // known start.
  resetActionBindings();
  theMusicManager()->setMusicVolume(0.7f);
  theMusicManager()->setEffectsVolume(1);
  m_app->keySettings().nick = "quib";
  m_app->keySettings().model = 2;
  m_app->keySettings().autoSwitch = false;
  testing::internal::CaptureStdout();
  m_app->handleCommand(eQuib2Gamelet::CMD_CONFIG_SAVE_YES);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("MC_CFG_SAVE_YES\neQuib2Gamelet::saveIniFile(): iniFileName: "), std::string::npos) << out;
  // The bindings part is produced by the same writer the file uses, so this test pins the settings
  // and their place, not the binding lines.
  std::ostringstream bindings;
  writeKeyIni(bindings);
  EXPECT_EQ(read("key.ini"), bindings.str() +
                                 "[music]\nmusicVolume = 0.7\nsfxVolume = 1\n[mp]\nnick = \"quib\"\nmodel = 2\n"
                                 "autoSwitch = 0\n");
}

// Entering the options shows the settings as they stand; the weapon switch is offered in a network game only.
TEST_F(GameletTest, TheOptionsOpenWithTheStoredSettings) {
  eOptionsMenu& o = m_app->menus().options;
  for (const bool on : {true, false}) {
    // Neighbouring settings get opposite values, and both passes together would reveal a control
    // that shows the wrong setting or is stuck at one value.
    invertXAxis = on;
    invertYAxis = !on;
    theMenuState.cameraAnalog = on;
    subtitlesSetting = !on;
    m_app->keySettings().autoSwitch = on;
    testing::internal::CaptureStdout();
    m_app->handleCommand(1440);  // the options entry
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(o.invertX.value(), on);
    EXPECT_EQ(o.invertY.value(), !on);
    EXPECT_EQ(o.cameraControl.value(), on);
    EXPECT_EQ(o.subtitles.value(), !on);
    EXPECT_EQ(o.autoSwitch.value(), on);
    // No network game is running here, so the row stays hidden although its control has been
    // filled in.
    EXPECT_FALSE(o.autoSwitchRow.visible);
  }
  // The last pass leaves the inverted axis on. These are globals that the fixture does not
  // restore, so they are set by hand for later tests.
  subtitlesSetting = 1;
  invertYAxis = 0;
}

TEST_F(GameletTest, KeyIniSettingsAreReadWithTheirDefaults) {
  theMusicManager()->setMusicVolume(0.4f);
  // The folder has no key.ini yet: the nick and the weapon switch take their defaults, but a
  // missing volume leaves the current one, 0.4, alone.
  m_app->loadSettings();
  EXPECT_EQ(std::string(m_app->keySettings().nick.c_str()), "player");
  EXPECT_TRUE(m_app->keySettings().autoSwitch);
  EXPECT_FLOAT_EQ(theMusicManager()->getMusicVolume(), 0.4f);

  write("key.ini", "[music]\nmusicVolume = 0.5\nsfxVolume = 0.25\n[mp]\nnick = \"ann\"\nmodel = 2.9\n");
  m_app->loadSettings();
  EXPECT_EQ(std::string(m_app->keySettings().nick.c_str()), "ann");
  // The number is cut, not rounded: 2.9 becomes 2.
  EXPECT_EQ(m_app->keySettings().model, 2);
  EXPECT_TRUE(m_app->keySettings().autoSwitch);
  EXPECT_FLOAT_EQ(theMusicManager()->getMusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(theMusicManager()->getEffectsVolume(), 0.25f);

  write("key.ini", "[mp]\nautoSwitch = 0\n");
  m_app->loadSettings();
  EXPECT_FALSE(m_app->keySettings().autoSwitch);
  // Loading starts again from the defaults, so "ann" from the earlier file does not linger when
  // the new file has no nick.
  EXPECT_EQ(std::string(m_app->keySettings().nick.c_str()), "player");
}

TEST(PlainLevelList, LevelLinesFillTheSingleAndMultiplayerLists) {
  ePlainLevelList list;
  // The lines cover both ways into the multiplayer list, the "mp:" prefix, which is dropped from
  // the name, and a file name that begins with "mp_" after a folder. The bracketed parameter is
  // cut from the single-player name.
  for (const char* line : {"demo", "mp:levels/x/mp_arena", "garden [levelParam=2]", "sub\\mp_duel"}) list.addLevelLine(line);
  EXPECT_EQ(list.levelCount(), 2);
  EXPECT_EQ(std::string(list.levelName(1).c_str()), "garden");
  EXPECT_EQ(list.findLevel("GARDEN"), 1);
  EXPECT_EQ(list.findLevel("nowhere"), -1);
  // An index past the end answers an empty name, so callers need no range check first.
  EXPECT_EQ(list.levelName(2), eString());
  // The mode selects which list the same calls answer from, and indexes start at 0 again in the
  // other list.
  list.setMPMode(true);
  ASSERT_EQ(list.levelCount(), 2);
  EXPECT_EQ(std::string(list.levelName(0).c_str()), "levels/x/mp_arena");
  EXPECT_EQ(std::string(list.levelName(1).c_str()), "sub\\mp_duel");
}

TEST_F(GameletTest, AFileThatOpensLeavesNoStaleErrorForItsFatalReport) {
  // The file is written and loaded under names that differ in case, so a lookup by exact name can
  // miss first and leave an error number behind although the file is then opened.
  write("Broken.bmp", "BM this is not a bitmap");
  testing::internal::CaptureStdout();
  errno = ENOENT;  // what an earlier probe left
  try {
    bmpLoad(eString("broken.BMP"));
    ADD_FAILURE() << "a broken bitmap loaded";
  } catch (const eErrorfException&) {
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error["), std::string::npos) << out;
  // The "because:" part gives the system's error text. The file was found and only its content is
  // bad, so ENOENT from before must not appear as the cause.
  EXPECT_EQ(out.find("because:"), std::string::npos) << out;
}
