// The music box minigame as a player plays it: the tutorial page of demo_music slides in, its buttons answer the
// cursor (the scores button shows the high scores, the back button takes them away), the play button starts the
// piano song, the arrows strike its notes in time, and the result, the statistics and the high scores follow;
// Space plays again and the back button fades out to the front end. The banjo beside the piano sounds a string
// strummed in time. The song and the samples the data builder wrote are read back by outside readers.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "PlayGame.h"
#include "OutsideProgram.h"
#include "TitleScreens.h"

using namespace play;

namespace {
constexpr int WINDOW_WIDTH = 640, WINDOW_HEIGHT = 480;
// The 2D overlay is 448 units high and as wide as the window's aspect.
constexpr float OVERLAY_HEIGHT = 448;
constexpr float OVERLAY_WIDTH = OVERLAY_HEIGHT * WINDOW_WIDTH / WINDOW_HEIGHT;
// The middles of the captions of the page's play, scores and back buttons, in overlay units.
constexpr float PLAY_AT[2] = {524, 76};
constexpr float SCORES_AT[2] = {394, 71};
constexpr float BACK_AT[2] = {268, 65};
// The song: 16 notes a beat apart from two beats in, the right hand first; 120 beats a minute.
constexpr int NOTES = 16;
// More white than the bar's picture before the first hit: a points bubble and its number.
constexpr size_t BUBBLE_PIXELS = 100;
// Player 2's bar in a duel, in overlay units: its hands above it, its rings and track.
constexpr int SECOND_BAR_TOP = 90, SECOND_BAR_BOTTOM = 200;
constexpr auto BEAT = std::chrono::milliseconds(500);
constexpr auto LEAD_IN = std::chrono::milliseconds(1000);
// A miss is told this share of a beat after its note was due (the judging window of 300/33 frames).
constexpr double MISS_DELAY_BEATS = 0.606;
constexpr auto STRIKE_HOLD = std::chrono::milliseconds(80);
// Long enough for a slow frame to see the button down; the captioned buttons click on the release.
constexpr auto CLICK_HOLD = std::chrono::seconds(1);

// The bytes a hall-of-fame points record starts with: its kind (1), the value as a float and the name's units.
std::string pointsRecord(int points, const std::u16string& name) {
  const int32_t kind = 1;
  const float value = float(points);
  std::string bytes(reinterpret_cast<const char*>(&kind), 4);
  bytes.append(reinterpret_cast<const char*>(&value), 4);
  bytes.append(reinterpret_cast<const char*>(name.data()), name.size() * 2);
  return bytes;
}

std::string command(const std::string& line) {
  std::string out;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The game holds the pointer while a level runs: it reads each move from the window's middle as a step of the
// cursor, two units of 1024 a pixel, and puts the pointer back.
constexpr float CURSOR_UNITS = 1024;
constexpr float UNITS_PER_PIXEL = 2;
constexpr int POINTER_STEP = 150;
constexpr int PIN_STEPS = 10;
constexpr auto WARP_LIMIT = std::chrono::seconds(30);

bool pointerAt(Display* d, Window window, int x, int y) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  return XQueryPointer(d, window, &root, &child, &rootX, &rootY, &wx, &wy, &mask) && wx == x && wy == y;
}

// One step of the cursor; the next waits until the game has taken this one and put the pointer back, so that no
// step is lost to a slow frame.
void movePointer(Display* d, Window window, int dx, int dy) {
  XWindowAttributes a;
  XGetWindowAttributes(d, window, &a);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), a.width / 2 + dx, a.height / 2 + dy, &x, &y, &child);
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XSync(d, False);
  EXPECT_TRUE(waitUntil([&] { return pointerAt(d, window, a.width / 2, a.height / 2); }, WARP_LIMIT))
      << "the game did not take the pointer's move";
}

// Puts the game's cursor at the overlay position: first into the top-left corner, then step by step across.
void pointAt(const PrivateDisplay& display, Window window, const float at[2]) {
  Display* d = display.display();
  display.focus(window);
  for (int i = 0; i < PIN_STEPS; ++i) movePointer(d, window, -POINTER_STEP, -POINTER_STEP);
  int dx = int(at[0] / OVERLAY_WIDTH * CURSOR_UNITS / UNITS_PER_PIXEL);
  int dy = int(at[1] / OVERLAY_HEIGHT * CURSOR_UNITS / UNITS_PER_PIXEL);
  while (dx > 0 || dy > 0) {
    const int sx = std::min(dx, POINTER_STEP), sy = std::min(dy, POINTER_STEP);
    movePointer(d, window, sx, sy);
    dx -= sx, dy -= sy;
  }
}

// Clicks the left mouse button with the cursor at the overlay position.
void clickAt(const PrivateDisplay& display, Window window, const float at[2]) {
  Display* d = display.display();
  pointAt(display, window, at);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(CLICK_HOLD);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
}

double brightness(const Picture& p) {
  double mean[3];
  p.mean(mean, p.width / 4, p.height / 4, 3 * p.width / 4, 3 * p.height / 4);
  return (mean[0] + mean[1] + mean[2]) / 3;
}

// The window's pictures until one passes the check (the page has slid in or out); answers the last one.
Picture captureWhen(const Game& game, const std::function<bool(const Picture&)>& check) {
  Picture p;
  waitUntil([&] {
    p = game.capture();
    return !p.empty() && check(p);
  });
  return p;
}

// Holds Space until the game tells the text after the mark: the key counts only once the page has slid in.
bool confirmUntil(Game& game, size_t mark, const std::string& text) {
  game.hold(XK_space, true);
  const bool told = game.waitForAfter(mark, text);
  game.hold(XK_space, false);
  return told;
}

size_t countPixels(const Picture& p, int y0, int y1, bool (*match)(const uint8_t*)) {
  size_t n = 0;
  for (int y = y0; y < y1 && y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += match(p.at(x, y));
  return n;
}

// The white of the points bubbles and their numbers, over the bar.
bool isBubbleWhite(const uint8_t* c) { return c[0] > 238 && c[1] > 238 && c[2] > 238; }
size_t bubblePixels(const Picture& p) { return countPixels(p, 0, p.height * 2 / 3, isBubbleWhite); }

// Plays the song with the arrows: each note is struck when it is due, its due time taken from the last note's
// hit or miss. Answers the number of hits; halfway through the song it takes a picture. With bubblePeak, a picture
// after each hit counts the bubbles' white, and the most of it is kept there.
int playSong(Game& game, const PrivateDisplay& display, size_t mark, Picture& halfway, size_t* bubblePeak = nullptr) {
  Clock::time_point due = Clock::now() + LEAD_IN;
  int hits = 0;
  for (int note = 0; note < NOTES; ++note) {
    std::this_thread::sleep_until(due);
    const KeySym key = note % 2 == 0 ? XK_Right : XK_Left;  // the right hand leads
    display.hold(key, true);
    std::this_thread::sleep_for(STRIKE_HOLD);
    display.hold(key, false);
    size_t hit = std::string::npos, miss = std::string::npos;
    waitUntil([&] {
      const std::string now = game.output();
      hit = now.find("MusicHero: hit", mark);
      miss = now.find("MusicHero: missed", mark);
      return hit != std::string::npos || miss != std::string::npos;
    }, BEAT * 2);
    const Clock::time_point told = Clock::now();
    if (hit != std::string::npos && (miss == std::string::npos || hit < miss)) {
      ++hits;
      mark = hit + 1;
      due = told + BEAT;
      if (bubblePeak) *bubblePeak = std::max(*bubblePeak, bubblePixels(game.capture()));
    } else if (miss != std::string::npos) {
      mark = miss + 1;
      due = told + std::chrono::duration_cast<Clock::duration>(BEAT * (1 - MISS_DELAY_BEATS));
    } else {
      due += BEAT;
    }
    if (note == NOTES / 2) halfway = game.capture();
  }
  return hits;
}
}  // namespace

TEST(PlayMinigame, TheMusicBoxFromTutorialToResults) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable()) << "no X server with the XTest extension";
  Game game(display);
  ASSERT_TRUE(game.start({"demo_music"}));
  ASSERT_TRUE(game.waitFor("MusicHero: tutorial")) << game.output();
  ASSERT_TRUE(game.waitFor("MusicStage: lamps split, 3 places")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  ASSERT_TRUE(game.waitFor(" Loaded mid = music\\MusicGamesScore\\demoSong1.mid")) << game.output();
  // The page's pale text box fills the middle of the window.
  const auto pale = [](const Picture& p) { return brightness(p) > 150; };
  const Picture page = captureWhen(game, pale);
  ASSERT_TRUE(pale(page)) << page.save(game.home() / "page.ppm");

  // The scores button puts the high-score table in place of the description, the back button takes it away.
  size_t mark = game.mark();
  clickAt(display, game.window(), SCORES_AT);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: scores shown")) << game.output().substr(mark);
  // The table's dark panel replaces the pale description.
  const auto darker = [&](const Picture& p) { return brightness(p) < brightness(page) - 20; };
  const Picture scores = captureWhen(game, darker);
  EXPECT_TRUE(darker(scores)) << scores.save(game.home() / "scores.ppm");
  clickAt(display, game.window(), BACK_AT);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: scores hidden")) << game.output().substr(mark);
  const Picture description = captureWhen(game, pale);
  ASSERT_TRUE(pale(description)) << description.save(game.home() / "description.ppm");

  // The play button slides the page out and starts the song.
  mark = game.mark();
  clickAt(display, game.window(), PLAY_AT);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: play")) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: song of 16 notes")) << game.output().substr(mark);
  mark = game.mark();
  // The bar runs along the foot of the screen, the notes' red and green rings on it.
  const auto red = [](const uint8_t* c) { return c[0] > 180 && c[1] < 120 && c[2] < 120; };
  const auto green = [](const uint8_t* c) { return c[1] > 160 && c[0] < 120 && c[2] < 130; };
  const auto rings = [&](const Picture& p) {
    return countPixels(p, p.height / 2, p.height, red) + countPixels(p, p.height / 2, p.height, green) > 30;
  };
  const Picture bar = captureWhen(game, rings);
  EXPECT_TRUE(rings(bar)) << bar.save(game.home() / "bar.ppm");
  Picture halfway;
  size_t bubblePeak = 0;
  const int hits = playSong(game, display, mark, halfway, &bubblePeak);
  EXPECT_GE(hits, NOTES / 2) << game.output().substr(mark);
  // Each hit rises as a white points bubble over the hero, above the bar.
  EXPECT_GT(bubblePeak, bubblePixels(bar) + BUBBLE_PIXELS) << bar.save(game.home() / "bar.ppm");
  // The room's lamps are split between the views by the static switch: the one view shows the red lamp alone, in
  // the middle of the picture.
  const auto lampRed = [](const uint8_t* c) { return c[0] > 170 && c[1] < 70 && c[2] < 70; };
  const auto lampBlue = [](const uint8_t* c) { return c[2] > 180 && c[0] < 70 && c[1] < 110; };
  const int top = halfway.height / 4, bottom = 3 * halfway.height / 4;
  EXPECT_GT(countPixels(halfway, top, bottom, lampRed), 200u) << halfway.save(game.home() / "halfway.ppm");
  EXPECT_EQ(countPixels(halfway, top, bottom, lampBlue), 0u) << halfway.save(game.home() / "halfway.ppm");

  // The song over, the result darkens the screen; then come the statistics.
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: finished, score ")) << game.output().substr(mark);
  const std::string out = game.output();
  const size_t scoreAt = out.find("MusicHero: finished, score ", mark);
  const int score = atoi(out.c_str() + scoreAt + strlen("MusicHero: finished, score "));
  EXPECT_GT(score, 0);
  printf("the song: %d of %d notes hit, score %d\n", hits, NOTES, score);
  // The score goes into the hall of fame as a points record under the profile's default name.
  const fs::path hallOfFame = game.home() / "data/Pammaro/savegames/Hall Of Fame.PammaroHighScores";
  EXPECT_TRUE(waitUntil([&] { return readFile(hallOfFame).find(pointsRecord(score, u"Player")) != std::string::npos; }))
      << game.output().substr(mark);
  const auto dark = [&](const Picture& p) { return brightness(p) < brightness(page) - 40; };
  const Picture result = captureWhen(game, dark);
  EXPECT_TRUE(dark(result)) << result.save(game.home() / "result.ppm");
  EXPECT_TRUE(game.waitForAfter(mark, score >= 800 ? "frobselTutorial: succes" : "frobselTutorial: lose"))
      << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: statistics")) << game.output().substr(mark);

  // Space plays again: the tutorial page comes back.
  mark = game.mark();
  ASSERT_TRUE(confirmUntil(game, mark, "MusicHero: again")) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: tutorial")) << game.output().substr(mark);
  const Picture again = captureWhen(game, pale);
  ASSERT_TRUE(pale(again)) << again.save(game.home() / "again.ppm");

  // The back button fades to black and loads the front end once, however many frames ask for it.
  mark = game.mark();
  clickAt(display, game.window(), BACK_AT);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: back")) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "loading 'levels/psp/demo_menu.ar'")) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "TIMEINFO:")) << game.output().substr(mark);
  EXPECT_EQ(countOf(game.output().substr(mark), "loading 'levels/psp/demo_menu.ar'"), 1u);
  EXPECT_TRUE(game.running());
}

// In a multiplayer sequence the players take turns: the first plays the song, the next player's screen hands the
// keyboard over, the second lets the song pass, and the statistics rank them: the first gold, the second silver.
TEST(PlayMinigame, ASequenceOfTwoPlayersTakesTurns) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable());
  Game game(display);
  ASSERT_TRUE(startReady(game, {"-mpseq=2", "demo_music"}, "MusicHero: tutorial"));
  const Picture page = captureWhen(game, [](const Picture& p) { return brightness(p) > 150; });
  ASSERT_GT(brightness(page), 150) << page.save(game.home() / "page.ppm");
  size_t mark = game.mark();
  clickAt(display, game.window(), PLAY_AT);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: song of 16 notes")) << game.output().substr(mark);
  mark = game.mark();
  Picture halfway;
  EXPECT_GE(playSong(game, display, mark, halfway), NOTES / 2) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: next player")) << game.output().substr(mark);
  // The next player's screen takes the place of the result: "Next player" and the second player's nick.
  ASSERT_TRUE(game.waitForAfter(mark, "eMiniTutorial next player: alpha 1")) << game.output().substr(mark);
  const Picture next = game.capture();
  const auto white = [](const uint8_t* c) { return c[0] > 230 && c[1] > 230 && c[2] > 230; };
  EXPECT_GT(countPixels(next, next.height * 26 / 100, next.height * 38 / 100, white), 200u)
      << next.save(game.home() / "next.ppm");
  mark = game.mark();
  ASSERT_TRUE(confirmUntil(game, mark, "MusicHero: song of 16 notes")) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: finished, score 0")) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: statistics")) << game.output().substr(mark);
  EXPECT_EQ(countOf(game.output().substr(mark), "MusicHero: next player"), 0u);
  // The medals stand above the players' columns: gold (230, 190, 40) and silver (200, 200, 210).
  const auto gold = [](const uint8_t* c) { return c[0] > 180 && c[1] > 140 && c[1] < 220 && c[2] < 90; };
  const auto silver = [](const uint8_t* c) {
    return c[0] > 180 && c[0] < 220 && c[1] > 180 && c[1] < 220 && c[2] > 190 && c[2] < 230;
  };
  const auto medals = [&](const Picture& p) {
    const int top = p.height * 26 / 100, bottom = p.height * 40 / 100;
    return countPixels(p, top, bottom, gold) > 20 && countPixels(p, top, bottom, silver) > 20;
  };
  const Picture statistics = captureWhen(game, medals);
  const int top = statistics.height * 26 / 100, bottom = statistics.height * 40 / 100;
  EXPECT_GT(countPixels(statistics, top, bottom, gold), 20u) << statistics.save(game.home() / "stats.ppm");
  EXPECT_GT(countPixels(statistics, top, bottom, silver), 20u) << statistics.save(game.home() / "stats.ppm");
}

// Without tutorials the frame shows none of its screens: the song starts with no click and, once over, again.
// The party game's multiplayer map offers the music box for a duel: the level loads the duel's song, player 2's
// notes go to the second bar, which shows across the upper part of the screen.
TEST(PlayMinigame, ADuelFromTheMultiplayerMapPlaysBothPlayersBars) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable());
  Game game(display);
  ASSERT_TRUE(startReady(game, {}, "WorldMap: shown"));
  ASSERT_TRUE(menuStands(game)) << "the main menu";
  // The main menu's party game, then the players' page with two players accepted.
  for (int i = 0; i < 3; ++i) game.press(XK_Down);
  game.press(XK_Return);
  ASSERT_TRUE(game.waitFor("CALL menuPanel")) << game.output();
  ASSERT_TRUE(menuStands(game)) << "the players' page";
  for (int i = 0; i < 3; ++i) game.press(XK_Down);
  size_t mark = game.mark();
  game.press(XK_Return);
  ASSERT_TRUE(game.waitForAfter(mark, "WorldMapMP: shown")) << game.output();
  EXPECT_TRUE(game.waitForAfter(mark, "eWorldMapMP::initializeWorldList: count=2")) << game.output().substr(mark);
  // The music box is the map's second level: its tile, then the duel button once the board has unrolled.
  // The tile is clicked until the map takes it (it takes none while its board still swings).
  MapPointer pointer(display, game);
  mark = game.mark();
  ASSERT_TRUE(pointer.clickUntil(game, pointer.stripX(), pointer.rowY(1), mark, "eWorldMap::select: level 1"))
      << game.output().substr(mark);
  ASSERT_TRUE(pointer.clickUntil(game, PLAY_X, BUTTON_Y, mark, "WorldMapMP: level")) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "WorldMapMP: level 2")) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, " Loaded mid = music\\MusicGamesScore\\demoSong1mp.mid")) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: tutorial")) << game.output().substr(mark);
  const Picture page = captureWhen(game, [](const Picture& p) { return brightness(p) > 150; });
  ASSERT_GT(brightness(page), 150) << page.save(game.home() / "page.ppm");
  // The level holds the pointer, as it does when started on its own.
  mark = game.mark();
  ASSERT_TRUE(waitUntil([&] {
    clickAt(display, game.window(), PLAY_AT);
    return game.output().find("MusicHero: play", mark) != std::string::npos;
  })) << game.output().substr(mark);
  ASSERT_TRUE(game.waitForAfter(mark, "MusicHero: song of 8 notes")) << game.output().substr(mark);
  EXPECT_NE(game.output().find(" PLAYER 2 NOTES = 8", mark), std::string::npos) << game.output().substr(mark);
  // Player 2's bar runs across the upper part of the screen, the notes' rings on it.
  const auto red = [](const uint8_t* c) { return c[0] > 180 && c[1] < 120 && c[2] < 120; };
  const auto green = [](const uint8_t* c) { return c[1] > 160 && c[0] < 120 && c[2] < 130; };
  const auto upperRings = [&](const Picture& p) {
    const int top = p.height * SECOND_BAR_TOP / 448, bottom = p.height * SECOND_BAR_BOTTOM / 448;
    return countPixels(p, top, bottom, red) + countPixels(p, top, bottom, green) > 30;
  };
  const Picture bars = captureWhen(game, upperRings);
  EXPECT_TRUE(upperRings(bars)) << bars.save(game.home() / "bars.ppm");
}

TEST(PlayMinigame, WithoutTutorialsTheSongStartsAtOnceAndAgain) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable());
  Game game(display);
  ASSERT_TRUE(startReady(game, {"-noTutorial", "demo_music"}, "MusicHero: song of 16 notes"));
  const Picture song = game.capture();
  // No pale text box over the room.
  EXPECT_LT(brightness(song), 150) << song.save(game.home() / "song.ppm");
  ASSERT_TRUE(game.waitFor("MusicHero: finished, score 0")) << game.output();
  EXPECT_TRUE(game.waitFor("MusicHero: song of 16 notes", 2)) << game.output();
}

// The banjo beside the piano plays the tune on its own while the room plays: holding A (the low fret) and strumming
// with right Shift, a strum in time with one of its notes sounds the string.
TEST(PlayMinigame, TheBanjoSoundsAStringStrummedInTime) {
  constexpr auto STRUM_EVERY = std::chrono::milliseconds(120);
  PrivateDisplay display;
  ASSERT_TRUE(display.usable());
  Game game(display);
  ASSERT_TRUE(game.start({"-noTutorial", "demo_music"}));
  ASSERT_TRUE(game.waitFor("BanjoStage: song of 16 notes")) << game.output();
  EXPECT_TRUE(game.says(" first note loaded = musicGames\\banjo\\strings\\C_0.wav")) << game.output();
  EXPECT_TRUE(game.says(" last note loaded = musicGames\\banjo\\strings\\Cis_3.wav")) << game.output();
  ASSERT_TRUE(game.waitForWindow());
  HeldKeys fret(display, game.window(), {XK_a});
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
  bool strummed = false;
  while (!strummed && Clock::now() < limit) {
    display.hold(XK_Shift_R, true);
    strummed = game.waitFor("BanjoStage: strummed", 1, STRUM_EVERY);
    display.hold(XK_Shift_R, false);
    strummed = strummed || game.waitFor("BanjoStage: strummed", 1, STRUM_EVERY);
  }
  EXPECT_TRUE(strummed) << game.output();
  EXPECT_TRUE(game.running());
}

// A level maker's gun cursor and its pad compile in the game's script check.
TEST(PlayMinigame, TheGunCursorScriptCompiles) {
  PrivateDisplay display;
  ASSERT_TRUE(display.usable());
  Game game(display);
  ASSERT_TRUE(game.start({"-ps=./scripts/demo/Crossbow.def"}));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  EXPECT_TRUE(game.says("OKAY")) << game.output();
}

// What the builder wrote for the music box, as outside readers see it.
TEST(PlayMinigame, TheSongAndSamplesAreRealFiles) {
  REQUIRE_OUTSIDE_PROGRAM("file");
  REQUIRE_OUTSIDE_PROGRAM("ffprobe");
  const fs::path media = fs::path(PAMMARO_GAME_PROGRAM).parent_path() / "media";
  EXPECT_EQ(command("file -b '" + (media / "music/MusicGamesScore/demoSong1.mid").string() + "'"),
            "Standard MIDI data (format 0) using 1 track at 1/480\n");
  EXPECT_EQ(command("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 '" +
                    (media / "sound/musicGames/kankan/piano/C_1.wav").string() + "' 2>&1"),
            "pcm_s16le,22050,1\n");
}

namespace {
using MusicPage = SizedPlayTest;

// The page's dark rim.
bool isRim(const uint8_t* c) { return c[0] < 100 && c[1] < 75 && c[2] < 50 && c[0] > c[2]; }
}  // namespace

// At each window size the tutorial page's top rim lies inside the window: a dark line across the page's middle
// within the top rows.
TEST_P(MusicPage, ItsTopRimLiesInsideTheWindow) {
  constexpr double TOP_SHARE = 0.06, LEFT_SHARE = 0.45, RIGHT_SHARE = 0.75;
  const WindowSize size = GetParam();
  ASSERT_TRUE(startReady(game, size.options({"demo_music"}), "MusicHero: tutorial"));
  // The columns of the page's middle that show the rim within the top rows, once the page has slid in.
  const auto rimmed = [&](const Picture& p) {
    int columns = 0;
    for (int x = int(LEFT_SHARE * p.width); x < int(RIGHT_SHARE * p.width); ++x) {
      bool rim = false;
      for (int y = 0; y < int(TOP_SHARE * p.height) && !rim; ++y) rim = isRim(p.at(x, y));
      columns += rim;
    }
    return columns >= int((RIGHT_SHARE - LEFT_SHARE) * p.width * 0.9);
  };
  const Picture page = captureWhen(game, [&](const Picture& p) { return brightness(p) > 150 && rimmed(p); });
  EXPECT_TRUE(rimmed(page)) << page.save(game.home() / "page.ppm");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MusicPage, testing::ValuesIn(WINDOW_SIZES));

namespace {
using MapBoard = SizedPlayTest;

// The board's roof rim.
bool isRoofRim(const uint8_t* c) { return c[0] > 50 && c[0] < 100 && c[1] > 30 && c[1] < 65 && c[2] < 45; }
}  // namespace

// At each window size the world map's board shows the top rim of its roof inside the window (here the party game's
// map, reached through the players' page).
TEST_P(MapBoard, ItsRoofRimLiesInsideTheWindow) {
  constexpr double TOP_SHARE = 0.06, LEFT_SHARE = 0.1, RIGHT_SHARE = 0.5;
  const WindowSize size = GetParam();
  ASSERT_TRUE(startReady(game, size.options(), "WorldMap: shown"));
  // The pointer in a corner, clear of the menus' rows, which it would select.
  display.pointTo(game.window(), 1, 1);
  ASSERT_TRUE(menuStands(game)) << "the main menu";
  const size_t mark = game.mark();
  for (int i = 0; i < 3; ++i) game.press(XK_Down);
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "CALL menuPanel")) << game.output();
  ASSERT_TRUE(menuStands(game)) << "the players' page";
  for (int i = 0; i < 3; ++i) game.press(XK_Down);
  ASSERT_TRUE(game.pressUntil(XK_Return, mark, "WorldMapMP: shown")) << game.output();
  const auto rimmed = [&](const Picture& p) {
    int columns = 0;
    for (int x = int(LEFT_SHARE * p.width); x < int(RIGHT_SHARE * p.width); ++x) {
      bool rim = false;
      for (int y = 0; y < int(TOP_SHARE * p.height) && !rim; ++y) rim = isRoofRim(p.at(x, y));
      columns += rim;
    }
    return columns >= int((RIGHT_SHARE - LEFT_SHARE) * p.width * 0.9);
  };
  const Picture board = captureWhen(game, rimmed);
  EXPECT_TRUE(rimmed(board)) << board.save(game.home() / "board.ppm");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapBoard, testing::ValuesIn(WINDOW_SIZES));
