// Every level of the demo's level list, started and ended unattended with music and sound on or with the music
// off, leaves a quiet console: its packed stream holds the files in the order the level opens them (the silent
// music passes over its tracks), its hero finds a start point, and nothing is reported as failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL_LIST = "levels_demo.ini";
// The game's own window options, with the music on.
const std::vector<std::string> WINDOW_OPTIONS = {"-nopcf", "-w=640", "-h=480", "-x=0", "-y=0"};
// What a quiet level start prints none of.
constexpr const char* NOISES[] = {"please rebuild", "playerStart not found", "because:", "Error[", "Warning"};

std::vector<std::string> listedLevels() {
  std::ifstream list(fs::path(PAMMARO_GAME_PROGRAM).parent_path() / "media" / LEVEL_LIST);
  std::vector<std::string> levels;
  for (std::string line; std::getline(list, line);) {
    // Chapter lines name level ids, not levels.
    if (line.empty() || line[0] == ';' || line.compare(0, 7, "chapter") == 0) continue;
    // "mp:" offers a level of the single-player list to multiplayer too: it is started once.
    const size_t from = line.compare(0, 3, "mp:") == 0 ? 3 : 0;
    const std::string level = line.substr(from, line.find(' ') - from);
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
  }
  return levels;
}
}  // namespace

TEST(QuietConsole, EveryListedLevelStartsAndEndsWithoutWarnings) {
  const std::vector<std::string> levels = listedLevels();
  ASSERT_GT(levels.size(), 10u) << "the demo's level list";
  PrivateDisplay display;
  ASSERT_TRUE(display.usable());
  for (const char* music : {"-music", "-nomusic"})
    for (const std::string& level : levels) {
      SCOPED_TRACE(testing::Message() << level << " " << music);
      Game game(display, level + music);
      std::vector<std::string> options = WINDOW_OPTIONS;
      options.insert(options.end(), {music, "-automatic", "-quit", level});
      ASSERT_TRUE(game.start(options, false));
      EXPECT_EQ(game.waitForExit(), 0) << game.output();
      const std::string out = game.output();
      EXPECT_NE(out.find("TIMEINFO:"), std::string::npos) << "started:\n" << out;
      for (const char* noise : NOISES) EXPECT_EQ(out.find(noise), std::string::npos) << noise << "\n" << out;
    }
}

// A fatal error that no library call caused names no cause of a call that failed long before.
TEST(QuietConsole, AnErrorOfTheOptionsNamesNoStaleCause) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable());
  Game game(display);
  ASSERT_TRUE(game.start({"-mpseq=5", "demo_music"}, false));
  EXPECT_EQ(game.waitForExit(), 1) << game.output();
  EXPECT_TRUE(game.says("invalid numPlayers for '-mpseq=numPlayers'")) << game.output();
  EXPECT_FALSE(game.says("because:")) << game.output();
}
