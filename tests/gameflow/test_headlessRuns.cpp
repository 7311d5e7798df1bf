// The game run unattended on the demo data, as level makers run it: the banners in their order, the quit counter,
// the load test's report and "the End.", with the exit codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Starts the real game program as a child process and judges it from outside, by its exit code and
// its printed text. runGame gives the child fresh folders, a time limit and a file for its output;
// the tests then look for expected lines in that text with missingInOrder and countOf. The game
// opens a window, so the tests skip themselves where no display is set. Since the checks compare
// literal text, a change to a banner in the game has to be made here too.
extern "C" char** environ;

namespace {
namespace fs = std::filesystem;
constexpr int RUN_SECONDS = 120;

struct GameRun {
  // Remains -1 when the process could not be started or was ended by a signal, so neither case
  // passes for a normal exit.
  int exitCode = -1;
  std::string output;
};

// The game with its own writable folders below a temporary folder, standard output into a file there.
GameRun runGame(std::vector<std::string> options) {
  const fs::path home = fs::temp_directory_path() / ("gameflow_run." + std::to_string(getpid()));
  // Process ids are reused and one test makes several runs, so leftovers are cleared before the
  // folder is made.
  fs::remove_all(home);
  fs::create_directories(home);
  std::vector<std::string> variables;
  // Inherited values of the two folder variables are dropped, since with duplicates a lookup could
  // find the user's own folders first. The lengths 14 and 16 include the '=' so that the whole
  // name is matched.
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) variables.push_back(*e);
  variables.push_back("XDG_DATA_HOME=" + (home / "data").string());
  variables.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  // SDL's dummy driver needs no sound device.
  variables.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  // Pointers are taken only once the vector is complete. A later push_back could move the strings
  // and leave the earlier pointers dangling.
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = PAMMARO_GAME_PROGRAM;
  std::string timeout = "timeout";
  std::string seconds = std::to_string(RUN_SECONDS);
  // The game runs beneath the timeout command, which ends it after RUN_SECONDS, so a hanging game
  // cannot block the test run.
  std::vector<char*> argv = {timeout.data(), seconds.data(), program.data()};
  for (std::string& o : options) argv.push_back(o.data());
  argv.push_back(nullptr);
  const std::string output = (home / "stdout.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error joins standard output, which must already be redirected: the actions are
  // carried out in the order they were added. One shared file also keeps the messages of both in
  // sequence.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  GameRun run;
  if (posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // The timeout command passes on the game's own exit code, or reports 124 when the limit was
    // reached, so a hang shows up as a failed check for 0 or 1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The child has been waited for by now, so the file is complete. It must be read before the
  // folder is removed below.
  std::ifstream in(output, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove_all(home);
  return run;
}

// The lines in the order given, each found after the one before it; answers the first one missing.
std::string missingInOrder(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = text.find(line, at);
    if (found == std::string::npos) return line;
    // The search goes on behind the match, so a line listed twice must also be printed twice. With
    // {"a", "a"} the text "a b" answers "a" as missing.
    at = found + line.size();
  }
  // Empty means nothing is missing, which is why callers compare with "" and get the missing line
  // in the failure message.
  return "";
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search moves on by one character, so overlapping matches count as well: "aa" occurs twice
  // in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What a level start prints, from loading the archive to the timing line. Other output may stand
// between these entries, but their order is fixed.
const std::vector<std::string> LEVEL_BANNERS = {
    "    * loading 'levels/psp/demo_garden.ar'...\n",
    "  -------------------------------.compile.-----------------------------\n",
    "  -------------------------------.begin.-------------------------------\n",
    "  -------------------------------.verify.------------------------------\n",
    "###############################################################################\n",
    "  -------------------------------.restart.-----------------------------\n",
    "  -------------------------------.launch.------------------------------\n",
    "TIMEINFO:                    demo_garden:",
};
// The '%' marks where the remaining count goes; quitBlock replaces the first one, so the text must
// not contain another before it.
const std::string QUIT_BLOCK =
    " ------------------------------------------------------------------ \n \n \n _quitCounter: %\n \n \n"
    " ------------------------------------------------------------------ \n";

std::string quitBlock(int n) {
  std::string block = QUIT_BLOCK;
  block.replace(block.find('%'), 1, std::to_string(n));
  return block;
}
}  // namespace

TEST(HeadlessRuns, QuitRunsALevelFromStartToTheEnd) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const GameRun run = runGame({"-nosound", "-automatic", "-quit", "demo_garden"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> lines = LEVEL_BANNERS;
  // A bare "-quit" counts as 1, so the first level to finish is also the last.
  lines.push_back(quitBlock(1));
  lines.push_back("theGame.endSession()\n");
  lines.push_back("the End.\n");
  EXPECT_EQ(missingInOrder(run.output, lines), "") << run.output;
  // The ordered search would accept further level starts, so the count rules them out.
  EXPECT_EQ(countOf(run.output, "* loading '"), 1u);
}

TEST(HeadlessRuns, TheQuitCounterStartsTheLevelAgain) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const GameRun run = runGame({"-nosound", "-automatic", "-quit=2", "demo_garden"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> lines = {"_quitCounter: 2\n"};
  // The banners go in twice with the block for 2 between them. The second set can match only a
  // level start printed after that block, and the block for 1 then leads to the end.
  lines.insert(lines.end(), LEVEL_BANNERS.begin(), LEVEL_BANNERS.end());
  lines.push_back(quitBlock(2));
  lines.insert(lines.end(), LEVEL_BANNERS.begin(), LEVEL_BANNERS.end());
  lines.push_back(quitBlock(1));
  lines.push_back("the End.\n");
  EXPECT_EQ(missingInOrder(run.output, lines), "") << run.output;
  EXPECT_EQ(countOf(run.output, "* loading 'levels/psp/demo_garden.ar'"), 2u);
}

TEST(HeadlessRuns, TheLoadTestStartsEveryLevelThenReportsAndEnds) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const GameRun run = runGame({"-nosound", "-automatic", "-usesplitscreenonly", "-loadtest", "demo_menu"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The ruled line in the report is 67 slashes long.
  const std::string rule(67, '/');
  // The numbers sent to the gamelet count levels from 1: demo_menu was started by name, so the
  // first message is 2 for demo_garden, followed by 3 for demo_well. After the single-player list
  // the host starts up and the multiplayer list follows.
  EXPECT_EQ(missingInOrder(run.output,
                           {"* loading 'levels/psp/demo_menu.ar'", "\n" + rule + "\n\nLOADTEST Info: sending message 0x   2 to gamelet.\n\n",
                            "* loading 'levels/psp/demo_garden.ar'", "LOADTEST Info: sending message 0x   3 to gamelet.\n",
                             "* loading 'levels/psp/demo_well.ar'", "* loading 'levels/psp/demo_music.ar'",
                             "* loading 'levels/psp/demo_railway.ar'", "* loading 'levels/psp/demo_vis.ar'",
                             "* loading 'levels/psp/demo_dogcart.ar'", "* loading 'levels/psp/demo_horse.ar'",
                             "* loading 'levels/psp/demo_chariot.ar'",
                             "* loading 'levels/psp/demo_gadgets.ar'", "* loading 'levels/psp/demo_works.ar'",
                             "* loading 'levels/psp/demo_effects.ar'", "* loading 'levels/psp/demo_hud.ar'",
                             "* loading 'levels/psp/demo_fighters.ar'",
                            "starting up mp-host...\n",
                            "* loading 'levels/psp/mp_menu.ar'", "* loading 'levels/psp/mp_garden.ar'",
                            "* loading 'levels/psp/demo_music.ar'",
                            "------------------------------------------------------------------\nBGN: after loadtest\n",
                            "quib2main is going down. some artifacts may occur... \n", "TIMEINFO:                 <end loadtest>:",
                            "the End.\n"}),
            "")
      << run.output;
  // Fourteen single-player levels and three multiplayer ones, with demo_music loaded in both
  // lists.
  EXPECT_EQ(countOf(run.output, "* loading '"), 17u) << "the single-player list, then the multiplayer list";
}

// Every level of the demo's list starts, runs and ends; the theme levels' and the gardens' actors say nothing amiss.
TEST(HeadlessRuns, EveryDemoLevelRunsUnderAutomaticAndTheThemeLevelsWithoutAWarning) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // These are the load test's levels without the repeated demo_music, so a new demo level has to
  // be added in both places. Here every level gets a process of its own, which shows failures that
  // depend on being the first level loaded.
  for (const char* level : {"demo_menu", "demo_garden", "demo_well", "demo_music", "demo_railway", "demo_vis",
                            "demo_dogcart", "demo_horse", "demo_chariot", "demo_gadgets", "demo_works", "demo_effects",
                            "demo_hud", "demo_fighters",
                            "mp_menu", "mp_garden"}) {
    const GameRun run = runGame({"-nosound", "-automatic", "-quit", level});
    EXPECT_EQ(run.exitCode, 0) << level << "\n" << run.output;
    // A clean exit code is not enough, as an error could be printed without ending the run.
    EXPECT_EQ(run.output.find("Error["), std::string::npos) << level << "\n" << run.output;
    EXPECT_NE(run.output.find("the End.\n"), std::string::npos) << level << "\n" << run.output;
  }
  // The theme levels' scripts start, the works' and the chariot ride's with a hero script of their own.
  const struct {
    const char* level;
    std::vector<std::string> lines;
  } themes[] = {
      {"demo_gadgets",
       {"* loading 'levels/psp/demo_gadgets.ar'", "Values: counting hops\n", "Stopwatch: counting down\n",
        "Orvalind: ready\n", "the End.\n"}},
      {"demo_works",
       {"* loading 'levels/psp/demo_works.ar'", "Bird: riding the ferry\n", "Worker: ready\n", "the End.\n"}},
      {"demo_fighters",
       {"* loading 'levels/psp/demo_fighters.ar'", "Pedestal: a charm on top\n", "Fighter: ready\n", "the End.\n"}},
      {"demo_hud", {"* loading 'levels/psp/demo_hud.ar'", "HudItems: on screen\n", "the End.\n"}},
      {"demo_chariot",
       {"* loading 'levels/psp/demo_chariot.ar'", "horsePosY=-542\n", "Chariot: ready\n", "the End.\n"}},
      {"demo_garden", {"* loading 'levels/psp/demo_garden.ar'", "Orvalind: ready\n", "the End.\n"}},
      {"demo_well", {"* loading 'levels/psp/demo_well.ar'", "the End.\n"}},
      {"mp_garden", {"* loading 'levels/psp/mp_garden.ar'", "the End.\n"}},
  };
  // These levels are run a second time under a stricter rule: their scripts must report in the
  // listed order and print no warning. The loop above does not look for warnings.
  for (const auto& theme : themes) {
    const GameRun run = runGame({"-nosound", "-automatic", "-quit", theme.level});
    EXPECT_EQ(missingInOrder(run.output, theme.lines), "") << run.output;
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
  }
}

TEST(HeadlessRuns, GameLevelsLoadTheHeroAtTheFirstStartPointAndTheFrontEndNone) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  GameRun run = runGame({"-nosound", "-automatic", "-quit", "demo_garden"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The list of start points comes before the restart and the hero's script reports after the
  // launch, so the order shows that the points were found before the hero began.
  EXPECT_EQ(missingInOrder(run.output, {"* loading 'levels/psp/demo_garden.ar'", "startPts: 'quib01' 'checkpoint1' 'quib02' \n",
                                        ".restart.", ".launch.", "Orvalind: ready\n", "the End.\n"}),
            "")
      << run.output;
  EXPECT_EQ(run.output.find("Talmir"), std::string::npos) << "the level ini switches the second hero off";
  EXPECT_EQ(run.output.find("playerStart not found"), std::string::npos);

  run = runGame({"-nosound", "-automatic", "-quit", "-ql", "-lqt", "demo_well"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The line end right after 'quib01' is part of the search, so a second start point in the list
  // would make it fail.
  EXPECT_NE(run.output.find("startPts: 'quib01' \n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("playerStart not found"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("HACK: scaleTextures\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Orvalind: ready"), std::string::npos);

  run = runGame({"-nosound", "-automatic", "-quit", "demo_menu"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Orvalind"), std::string::npos) << "no global_env, no hero";

  // A multiplayer level loads the duel's two heroes from its "_mp" stream.
  run = runGame({"-nosound", "-automatic", "-quit", "mp_garden"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Both heroes must report, in contrast to demo_garden above, where the second one must be
  // absent.
  EXPECT_EQ(missingInOrder(run.output, {"* loading 'levels/psp/mp_garden.ar'", "Orvalind: ready\n", "Talmir: ready\n"}), "")
      << run.output;
}

// The duel level in split screen and as a network server: both heroes begin with their multiplayer power-up
// managers, whose begin is fatal without the weapons' factory, the overlay, the UI panels or a selection sound.
TEST(HeadlessRuns, TheDuelLevelStartsInSplitScreenAndAsAServer) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // Split screen and server reach the two-hero start by different options, so both forms are run
  // on the same level.
  for (const char* form : {"-np=2", "-net"}) {
    const GameRun run = runGame({"-nosound", "-automatic", "-quit", form, "mp_garden"});
    EXPECT_EQ(run.exitCode, 0) << form << "\n" << run.output;
    EXPECT_EQ(missingInOrder(run.output, {"* loading 'levels/psp/mp_garden.ar'", "Orvalind: ready\n", "Talmir: ready\n",
                                          "the End.\n"}),
              "")
        << form << "\n" << run.output;
    EXPECT_EQ(run.output.find("Error["), std::string::npos) << form << "\n" << run.output;
    // Looked for separately because this message need not carry the "Error[" mark that the line
    // above searches for.
    EXPECT_EQ(run.output.find("no ePowerUpManager in hero"), std::string::npos) << form << "\n" << run.output;
  }
}

TEST(HeadlessRuns, AMissingLevelIsFatalWithExitCodeOne) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const GameRun run = runGame({"-nosound", "-automatic", "-quit", "no_such_level"});
  // Exactly 1 is expected: a hang would give 124 and a crash another value, so neither is mistaken
  // for the fatal error's own exit.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Error["), std::string::npos) << run.output;
  // A fatal error leaves before the normal shutdown, so the closing line must be absent.
  EXPECT_EQ(run.output.find("the End."), std::string::npos) << run.output;
}
