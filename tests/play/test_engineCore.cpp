// The engine's own services as the running game offers them: the error box.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

#include "PlayGame.h"

using namespace play;

namespace {
// A start-up fault the option reader reports as fatal.
const std::vector<std::string> FAULTY_START = {"-mpseq=5", "demo_garden"};
const std::string FAULT_TEXT = "invalid numPlayers for '-mpseq=numPlayers'";
}  // namespace

TEST(EngineCore, AFatalErrorOpensTheErrorBoxAndTheGameEndsOnceItIsClosed) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display, "box", {"PAMMARO_NO_MESSAGE_BOX="});
  ASSERT_TRUE(game.start(FAULTY_START));
  ASSERT_TRUE(display.waitForWindow("Pammaro Error")) << game.output();
  EXPECT_TRUE(game.says(FAULT_TEXT)) << game.output();
  display.press(display.findWindow("Pammaro Error"), XK_Return);
  EXPECT_EQ(game.waitForExit(), 1) << game.output();
}

TEST(EngineCore, WithAutomaticAFatalErrorEndsTheGameWithoutABox) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display, "automatic", {"PAMMARO_NO_MESSAGE_BOX="});
  std::vector<std::string> options = {"-automatic"};
  options.insert(options.end(), FAULTY_START.begin(), FAULTY_START.end());
  ASSERT_TRUE(game.start(options));
  EXPECT_EQ(game.waitForExit(), 1) << game.output();
  EXPECT_TRUE(game.says(FAULT_TEXT)) << game.output();
  EXPECT_EQ(display.findWindow("Pammaro Error"), 0u);
}
