// The garden's fights and looks as a player meets them: the cannon's eggs, each throw of its small pool flying until
// it hits; the look button's binoculars, the view from the hero's head behind a black mask with two round holes.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_garden";
// More throws than the cannon's pool holds eggs, so that reused eggs fly too.
constexpr size_t THROWS = 5;
constexpr auto THROWS_LIMIT = std::chrono::seconds(120);

// The corners of the window, which the binocular mask covers and the open garden does not.
constexpr int CORNER = 40;
constexpr double MOST = 0.9;

double blackCornerShare(const Picture& p) {
  size_t black = 0, all = 0;
  for (int y : {0, p.height - CORNER})
    for (int x : {0, p.width - CORNER})
      for (int j = y; j < y + CORNER; ++j)
        for (int i = x; i < x + CORNER; ++i) {
          const uint8_t* c = p.at(i, j);
          black += c[0] < 20 && c[1] < 20 && c[2] < 20;
          ++all;
        }
  return all ? double(black) / double(all) : 0;
}

// The lines of the output that begin with the prefix, in order.
std::vector<std::string> linesOf(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1))
    if (at == 0 || out[at - 1] == '\n') lines.push_back(out.substr(at, out.find('\n', at) - at));
  return lines;
}
}  // namespace

TEST(GardenFights, EveryEggOfTheCannonFliesBeforeItHits) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitFor("Egg: hit", THROWS, THROWS_LIMIT)) << game.output();
  const std::vector<std::string> flight = linesOf(game.output(), "Egg: ");
  // A reused egg that kept its last hit would be hidden before it left the cannon: two hits without a flight between.
  for (size_t i = 0; i + 1 < flight.size(); i += 2) {
    EXPECT_EQ(flight[i], "Egg: flying") << "line " << i << "\n" << game.output();
    EXPECT_EQ(flight[i + 1], "Egg: hit") << "line " << i + 1 << "\n" << game.output();
  }
}

TEST(GardenFights, HoldingTheLookButtonRaisesTheBinocularsAndLettingGoLowersThem) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({LEVEL}));
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor("Orvalind: ready")) << game.output();
  EXPECT_LT(blackCornerShare(game.capture()), MOST);
  {
    HeldKeys look(display, game.window(), {XK_Control_R});
    ASSERT_TRUE(waitUntil([&] { return blackCornerShare(game.capture()) > MOST; })) << game.output();
  }
  EXPECT_TRUE(waitUntil([&] { return blackCornerShare(game.capture()) < MOST; })) << game.output();
}
