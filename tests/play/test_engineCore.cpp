// The engine's own services as the running game offers them: the error box and the screenshot button.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <string>

#include "PlayGame.h"

using namespace play;

namespace {
// A start-up fault the option reader reports as fatal.
const std::vector<std::string> FAULTY_START = {"-mpseq=5", "demo_garden"};
// Both fatal-error tests look for this text, which the "-mpseq=5" of FAULTY_START provokes.
const std::string FAULT_TEXT = "invalid numPlayers for '-mpseq=numPlayers'";
}  // namespace

TEST(EngineCore, AFatalErrorOpensTheErrorBoxAndTheGameEndsOnceItIsClosed) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display, "box", {"PAMMARO_NO_MESSAGE_BOX="});
  ASSERT_TRUE(game.start(FAULTY_START));
  ASSERT_TRUE(display.waitForWindow("Pammaro Error")) << game.output();
  EXPECT_TRUE(game.says(FAULT_TEXT)) << game.output();
  // The process stays alive while the box is open, so Return has to close it before the wait for
  // the exit can succeed.
  display.press(display.findWindow("Pammaro Error"), XK_Return);
  EXPECT_EQ(game.waitForExit(), 1) << game.output();
}

TEST(EngineCore, WithAutomaticAFatalErrorEndsTheGameWithoutABox) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display, "automatic", {"PAMMARO_NO_MESSAGE_BOX="});
  std::vector<std::string> options = {"-automatic"};
  // The same faulty options follow "-automatic", giving "-automatic -mpseq=5 demo_garden", so this
  // run differs from the one above only in that switch.
  options.insert(options.end(), FAULTY_START.begin(), FAULTY_START.end());
  ASSERT_TRUE(game.start(options));
  // No key is pressed here: a box waiting for an answer would keep the game from ending by itself
  // with status 1.
  EXPECT_EQ(game.waitForExit(), 1) << game.output();
  EXPECT_TRUE(game.says(FAULT_TEXT)) << game.output();
  EXPECT_EQ(display.findWindow("Pammaro Error"), 0u);
}

TEST(EngineCore, OnePressOfPrintScreenSavesOneScreenshotHoweverLongItIsHeld) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(startReady(game, {"demo_garden"}, "TIMEINFO:"));
  const fs::path pictures = game.writableRoot() / "Pammaro Pictures";
  const fs::path first = pictures / "Pammaro 0001.bmp", second = pictures / "Pammaro 0002.bmp";
  // Held for many frames: the button's edge takes one picture.
  game.press(XK_Print, std::chrono::seconds(2));
  ASSERT_TRUE(waitUntil([&] { return fs::exists(first); })) << game.output();
  const std::string bmp = readFile(first);
  // A BMP starts with a 14-byte file header and a 40-byte info header, 54 bytes together, so a
  // larger file holds more than its headers.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // This has to be checked before the next press, which is the one that creates the second file.
  EXPECT_FALSE(fs::exists(second)) << "holding the button takes no second picture";
  game.press(XK_Print);
  EXPECT_TRUE(waitUntil([&] { return fs::exists(second); })) << "a second press takes the next one";
}

TEST(EngineCore, AnUnknownCompressorForTheMovieShowsTheCodecErrorOnceAndNoMovieIsWritten) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display, "codec", {"PAMMARO_NO_MESSAGE_BOX="});
  ASSERT_TRUE(game.start({"-write=nocodec", "demo_garden"}));
  ASSERT_TRUE(display.waitForWindow("avi writter")) << game.output();
  display.press(display.findWindow("avi writter"), XK_Return);
  // Unlike the fatal start-up fault, the codec error lets the game go on into the level once its
  // box is closed.
  ASSERT_TRUE(game.waitFor("TIMEINFO:")) << game.output();
  EXPECT_TRUE(waitUntil([&] { return display.findWindow("avi writter") == 0; }));
  // A missing folder passes as well as an empty one; testing for existence first keeps is_empty
  // from throwing on a missing path.
  EXPECT_FALSE(fs::exists(game.writableRoot() / "screens") && !fs::is_empty(game.writableRoot() / "screens"));
}
