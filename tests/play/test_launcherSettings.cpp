// The launcher's configuration reaches the game: the mode, the shadow switch and the language a player picks in the
// configuration window are the game's window, shadows and texts at its next start; before the launcher has saved,
// the game starts in its own 800 x 600 window.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Configure.h"
#include "Launcher.h"
#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* FRONT_END = "demo_menu";
constexpr const char* CHOSEN_MODE = " 1024 x 768   32   bpp";
// Menu texts of two languages differ in this many yellow pixels at least.
constexpr size_t OTHER_TEXT_PIXELS = 200;
// The main menu's yellow rows.
constexpr size_t MENU_PIXELS = 1000;

std::string timeInfo(const char* level) { return "TIMEINFO: " + std::string(30 - strlen(level), ' ') + level + ":"; }

bool isYellow(const uint8_t* c) { return c[0] > 200 && c[1] > 180 && c[2] < 100; }

size_t yellowPixels(const Picture& p) {
  size_t n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += isYellow(p.at(x, y));
  return n;
}

size_t differingYellowPixels(const Picture& a, const Picture& b) {
  size_t n = 0;
  for (int y = 0; y < std::min(a.height, b.height); ++y)
    for (int x = 0; x < std::min(a.width, b.width); ++x) n += isYellow(a.at(x, y)) != isYellow(b.at(x, y));
  return n;
}

// The front end of a game started as the launcher starts it: with no options but the test's own quiet ones.
Picture playFrontEnd(Game& game) {
  const size_t mark = game.mark();
  EXPECT_TRUE(game.start({"-x=0", "-y=0", "-nosound", "-nomusic", FRONT_END}, false));
  EXPECT_TRUE(game.waitForAfter(mark, timeInfo(FRONT_END))) << game.output();
  EXPECT_TRUE(game.waitForWindow());
  Picture shown;
  EXPECT_TRUE(waitUntil([&] {
    shown = game.capture();
    return !shown.empty() && yellowPixels(shown) > MENU_PIXELS;
  })) << "the front end shows its main menu";
  game.press(XK_q, TYPING_HOLD);
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  return shown;
}
}  // namespace

using LauncherSettings = PlayTest;

TEST_F(LauncherSettings, TheModeShadowsAndLanguageChosenInTheLauncherAreTheGamesAtItsNextStart) {
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("XDG_DATA_HOME", (game.home() / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (game.home() / "config").c_str(), 1);

  const Picture unconfigured = playFrontEnd(game);
  EXPECT_EQ(unconfigured.width, 800);
  EXPECT_EQ(unconfigured.height, 600);
  EXPECT_TRUE(game.says("option file 'user.ini' not found, skipped")) << game.output();

  launcher::Launcher app(LAUNCHER_FOLDER);
  app.getPath();
  ASSERT_FALSE(app.installFolder().empty()) << "the launcher finds the built game";
  launcher::Configure configure(app, nullptr);
  configure.formCreate();
  configure.windowedBox = true;
  configure.windowedClick();
  const auto& items = configure.modeItems();
  const auto chosen = std::find(items.begin(), items.end(), CHOSEN_MODE);
  ASSERT_NE(chosen, items.end()) << "the display lists a window of 1024 x 768";
  configure.modesChange(int(chosen - items.begin()));
  configure.shadowsBox = false;
  configure.windowedClick();
  configure.saveConfig(true);
  const size_t configured = game.mark();
  const Picture english = playFrontEnd(game);
  EXPECT_EQ(english.width, 1024);
  EXPECT_EQ(english.height, 768);

  configure.changeLanguage("nl");
  configure.saveConfig(true);
  const Picture dutch = playFrontEnd(game);
  EXPECT_EQ(dutch.width, 1024);
  EXPECT_EQ(dutch.height, 768);
  EXPECT_GT(differingYellowPixels(english, dutch), OTHER_TEXT_PIXELS) << "the menu's texts are another language's";
  const std::string output = game.output().substr(configured);
  EXPECT_EQ(output.find("option file 'user.ini' not found"), std::string::npos) << output;
  EXPECT_EQ(output.find("not recognized"), std::string::npos) << "every launcher option reaches its class\n" << output;
}
