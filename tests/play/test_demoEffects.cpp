// The effects garden as a player sees it from the start: the flip book's panel changes colour, a glowing puff
// rises and sparks fly to the hero, the television shrinks the whole picture onto a turning screen over dark blue,
// and every pad's script says its effect runs (the scrolling belt, the sky
// colours, the trail, the ribbon, the smoke words over the screen, the coil's beams, the water gun's stream, the
// weather's flakes, the fountains' bar and square emitters).
#include <gtest/gtest.h>

#include <set>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr const char* LEVEL = "demo_effects";
constexpr auto WATCH = std::chrono::seconds(8);
// The flip book's panel is the only thing in the garden of these pure colours.
constexpr size_t MIN_PANEL_PIXELS = 100;
// Additive glow saturates to near white; nothing else in the garden is that bright.
constexpr size_t MIN_GLOW_PIXELS = 20;

enum PanelColour { NONE, RED, GREEN, BLUE, CYAN };
PanelColour pureColour(const uint8_t* c) {
  const bool r = c[0] > 200, g = c[1] > 200, b = c[2] > 200;
  const bool lowR = c[0] < 60, lowG = c[1] < 60, lowB = c[2] < 60;
  if (r && lowG && lowB) return RED;
  if (g && lowR && lowB) return GREEN;
  if (b && lowR && lowG) return BLUE;
  if (g && b && lowR) return CYAN;
  return NONE;
}

// The colour the panel shows, NONE when no pure colour covers enough pixels.
PanelColour panelColour(const Picture& p) {
  size_t counts[CYAN + 1] = {};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) ++counts[pureColour(p.at(x, y))];
  PanelColour best = NONE;
  for (int c = RED; c <= CYAN; ++c)
    if (counts[c] >= MIN_PANEL_PIXELS && (best == NONE || counts[c] > counts[best])) best = PanelColour(c);
  return best;
}

// The television's background: dark blue all down the window's left edge.
constexpr int EDGE_COLUMNS = 8;
bool isOnTelevision(const Picture& p) {
  size_t n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < EDGE_COLUMNS; ++x) {
      const uint8_t* c = p.at(x, y);
      n += c[0] < 40 && c[1] < 40 && c[2] > 40 && c[2] < 100;
    }
  return n > size_t(p.height) * EDGE_COLUMNS * 9 / 10;
}

size_t glowPixels(const Picture& p) {
  return p.count([](const uint8_t* c) { return c[0] > 245 && c[1] > 235 && c[2] > 180; });
}
}  // namespace

using DemoEffects = PlayTest;

TEST_F(DemoEffects, ThePadsShowTheirEffectsFromTheStart) {
  ASSERT_TRUE(startReady(game, {LEVEL}, "Flipbook: playing 60 frames"));

  std::set<PanelColour> seen;
  size_t brightest = 0;
  bool television = false;
  waitUntil(
      [&] {
        const Picture p = game.capture();
        seen.insert(panelColour(p));
        brightest = std::max(brightest, glowPixels(p));
        television = television || isOnTelevision(p);
        return false;
      },
      WATCH);
  seen.erase(NONE);
  EXPECT_GE(seen.size(), 3u) << "the flip book's panel showed " << seen.size() << " of its colours";
  EXPECT_GT(brightest, MIN_GLOW_PIXELS) << "no puff or sparks glowed";
  EXPECT_TRUE(television) << "the picture never went onto the television's screen";

  for (const char* line : {"Flipbook: third colour", "Conveyor: belt running", "Skydome: potion sky",
                           "Skydome: normal sky", "Trail: copies behind the comet", "Ribbon: drawing", "Puff: played",
                           "Swirl: sparks fly to the hero", "Smoke: word 1",
                           "Shaft: crackling", "Pigeon: killed by the electricity", "Television: on", "Television: off",
                           "WaterGun: spraying", "Flakes: lava", "Fountains: the bar stopped, the square faded",
                           "Fountains: the square cleared", "tree at (0, -100, 0)"})
    EXPECT_TRUE(game.says(line)) << line << "\n" << game.output();
  // The water gun's muzzle and splash emitters load from the particle archives.
  EXPECT_FALSE(game.says("the emitter cannot be read")) << game.output();
  EXPECT_TRUE(game.running());
}
