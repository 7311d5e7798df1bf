// The level pipeline as a level maker meets it in the running game: the phase banners and the pass lines in
// their order, the track optimizer on the works' hero, the switches "-novs" and "-wx", the scene dump of the debug
// key 'j', and the offline compile.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <fstream>
#include <string>
#include <vector>

#include "PlayGame.h"

using namespace play;

namespace {
// Each text in order, each after the one before; the first one missing, or "" when all are there.
std::string missingInOrder(const std::string& out, const std::vector<std::string>& texts) {
  // The search position moves forward only, so a text that stands earlier in the output than its
  // predecessor counts as missing.
  size_t at = 0;
  for (const std::string& text : texts) {
    const size_t found = out.find(text, at);
    if (found == std::string::npos) return text;
    // Going on behind the match makes a text listed twice occur twice: {"ab", "ab"} against "ab"
    // finds the first at 0, searches on from 2 and returns the second "ab".
    at = found + text.size();
  }
  return "";
}

// Gives each test a private display. The fatal assertion in SetUp keeps the test body from running
// when there is no usable X server.
class LevelPipeline : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.usable()) << "no X server with the XTest extension"; }
  PrivateDisplay display;
};

TEST_F(LevelPipeline, ALevelLoadPrintsItsPhasesAndPassesInOrder) {
  Game game(display);
  ASSERT_TRUE(game.start({"-automatic", "-quit", "demo_garden"}));
  ASSERT_EQ(game.waitForExit(), 0) << game.output();
  EXPECT_EQ(missingInOrder(game.output(), {"  -------------------------------.compile.-----------------------------",
                                           "createVS: 1 startZones, 1 switches, 1\n", "convertProxiesToGrass:  [.]",
                                           "convertProxiesToForest: [.]",
                                           "  -------------------------------.begin.-------------------------------",
                                           "trackOptimizer: 0 tracks, 0 ctrls, 0 nodes, 0 ctrls unplugged.",
                                           "  -------------------------------.verify.------------------------------",
                                           "TIMEINFO:                    demo_garden:"}),
            "")
      << game.output();

  Game without(display, "novs");
  ASSERT_TRUE(without.start({"-automatic", "-quit", "-novs", "-lqt", "demo_garden"}));
  ASSERT_EQ(without.waitForExit(), 0) << without.output();
  // An absent text proves something only because the game has exited by now, so its output is
  // complete.
  EXPECT_FALSE(without.says("createVS:")) << "-novs skips the visibility switches";
  EXPECT_EQ(missingInOrder(without.output(), {"convertProxiesToGrass:", ".verify.", "HACK: scaleTextures",
                                              "TIMEINFO:"}),
            "")
      << without.output();
}

TEST_F(LevelPipeline, TheTrackOptimizerDropsTheWelderTrackAndMeshesTheWorkerNeverUses) {
  Game game(display);
  ASSERT_TRUE(game.start({"-automatic", "-quit", "demo_works"}));
  ASSERT_EQ(game.waitForExit(), 0) << game.output();
  // The banners around the optimizer's line pin it between the begin and the verify phase; the
  // exact counts fail the test if one track, controller or node more or less is dropped.
  EXPECT_EQ(missingInOrder(game.output(), {".begin.", "trackOptimizer: 1 tracks, 2 ctrls, 2 nodes, 1 ctrls unplugged.",
                                           ".verify.", "Worker: ready"}),
            "")
      << game.output();
}

// Runs the same level twice with options that differ only in "-wx". The first run must give the
// warning and still exit with 0, so the second run's exit code of 1 can be put down to the switch.
TEST_F(LevelPipeline, WithWxTheWarningsOfTheLoadAreFatalInTheVerifyPhase) {
  Game warned(display, "warned");
  ASSERT_TRUE(warned.start({"-quit", "-n2c", "demo_garden"}));
  ASSERT_EQ(warned.waitForExit(), 0) << warned.output();
  EXPECT_TRUE(warned.says("maxDistToCollision")) << warned.output();

  Game strict(display, "strict");
  ASSERT_TRUE(strict.start({"-quit", "-n2c", "-wx", "demo_garden"}));
  EXPECT_EQ(strict.waitForExit(), 1) << strict.output();
  const std::string out = strict.output();
  // The verify banner has to come before the fatal message: the load runs through to that phase
  // and stops there, not at the first warning.
  EXPECT_EQ(missingInOrder(out, {".verify.", "Too many warnings, "}), "") << out;
  EXPECT_FALSE(strict.says("TIMEINFO:")) << "the level does not start";
}

TEST_F(LevelPipeline, TheKeyJWritesTheSceneDumpWithTheConvertedProxies) {
  Game game(display);
  ASSERT_TRUE(startReady(game, {"-debugmenu", "-nohero", "demo"}, "TIMEINFO:"));
  const fs::path dump = game.writableRoot() / "scene_dump.esd";
  game.press(XK_j);
  // Waits for a text inside the dump and not just for the file, which can be read while the game
  // is still writing it.
  ASSERT_TRUE(waitUntil([&] { return readFile(dump).find("kinds\n") != std::string::npos; })) << game.output();
  const std::string text = readFile(dump);
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(text.rfind(".esd.\n\ncreated: ", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("eMultiTransform \"MX-demo_grass.ar/1\""), std::string::npos) << text;
  EXPECT_NE(text.find(", 12 matrices"), std::string::npos) << "the twelve grass tufts are one instanced node";
  EXPECT_NE(text.find("eForest \"FT-demo_bush.ar/1\""), std::string::npos) << text;
  EXPECT_NE(text.find(", 3 trees"), std::string::npos);
  // The quotes are part of the search, so a longer name that merely starts with grass1 would not
  // match.
  EXPECT_EQ(text.find("\"grass1\""), std::string::npos) << "no grass proxy is left";
  EXPECT_NE(text.find("eBoxZone \"ESW:orchard\""), std::string::npos) << "the switch's two boxes";
  EXPECT_NE(text.find("eBoxZone \"DSW:orchard\""), std::string::npos);
}

namespace {
// The material-state lines ("MS: ") of a scene print, each with its lighting mark.
std::vector<std::string> stateLines(const std::string& print) {
  std::vector<std::string> lines;
  // Each entry runs from its mark to the end of the line. In "MS: a\nMS: b" the first mark is at 0
  // and the newline at 5, giving "MS: a"; the second mark, at 6, has no newline after it, and
  // substr cuts the oversized length at the end of the text, giving "MS: b".
  for (size_t at = print.find("MS: "); at != std::string::npos; at = print.find("MS: ", at + 1))
    lines.push_back(print.substr(at, print.find('\n', at) - at));
  return lines;
}
}  // namespace

TEST_F(LevelPipeline, TheCheckerPlaneIsUnlitAndTheA3DScopeLightsEveryMesh) {
  Game plane(display, "plane");
  ASSERT_TRUE(plane.start({"-automatic", "-quit", "-plane", "-d", "-kA", "demo_garden"}));
  ASSERT_EQ(plane.waitForExit(), 0) << plane.output();
  const std::string out = plane.output();
  const size_t at = out.find("\"Plane01\"");
  ASSERT_NE(at, std::string::npos) << out;
  // The text from the plane's name on also holds whatever is printed after the plane, so only the
  // first state line is taken as the plane's own.
  const std::vector<std::string> planeStates = stateLines(out.substr(at));
  ASSERT_FALSE(planeStates.empty());
  EXPECT_NE(planeStates[0].find("[---]"), std::string::npos) << planeStates[0];

  Game scope(display, "scope");
  ASSERT_TRUE(startReady(scope, {"-debugmenu", "-plane", "-a3dtest", "-kA", "demo_garden"}, "TIMEINFO:"));
  // Taken before the key is pressed, so that the searches below see only what the game prints from
  // here on.
  const size_t mark = scope.mark();
  scope.press(XK_u);
  // The scene dump that the next key writes comes after the whole print.
  scope.press(XK_j);
  const fs::path dump = scope.writableRoot() / "scene_dump.esd";
  ASSERT_TRUE(waitUntil([&] { return readFile(dump).find("kinds\n") != std::string::npos; })) << scope.output();
  ASSERT_NE(scope.output().find("\"Plane01\"", mark), std::string::npos) << scope.output().substr(mark);
  const std::vector<std::string> states = stateLines(scope.output().substr(mark));
  // Without this check the loop below would pass on a print that has no state line at all.
  ASSERT_FALSE(states.empty());
  for (const std::string& line : states) EXPECT_NE(line.find("[A3D]"), std::string::npos) << line;
}

TEST_F(LevelPipeline, ABrokenNodePathDumpsTheSceneBeforeTheFatalLink) {
  const std::string stream = readFile(fs::path(PAMMARO_GAME_PROGRAM).parent_path() / "media" / "demo_effects.PAK");
  const std::string path = "conveyor_frame/conveyor_belt";
  const size_t at = stream.find(path);
  ASSERT_NE(at, std::string::npos);
  std::string broken = stream;
  // Turns the final "belt" into "bolt". The path has 28 characters, so the four from offset 24 are
  // replaced; the length stays the same and no later byte of the stream moves.
  broken.replace(at + path.size() - 4, 4, "bolt");
  Game game(display);
  // An output stream does not create missing folders, and the game, not yet started, may not have
  // made this one.
  fs::create_directories(game.writableRoot());
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // game starts. The copy goes to the writable folder and leaves the built one as it was.
  std::ofstream(game.writableRoot() / "demo_effects.PAK", std::ios::binary) << broken;
  ASSERT_TRUE(game.start({"-automatic", "demo_effects"}));
  EXPECT_EQ(game.waitForExit(), 1) << game.output();
  // The dump must show the node under its real name, conveyor_belt, before the message names the
  // path that failed, so a level maker can compare the two.
  EXPECT_EQ(missingInOrder(game.output(), {".esd.\n", "options:", "  total: ", "     DA: ",
                                           "Actor \"conveyor\"", "eTriMesh \"conveyor_belt\"",
                                           "Failed to link: eTriMesh belt(\"conveyor_frame/conveyor_bolt\")."}),
            "")
      << game.output();
}

TEST_F(LevelPipeline, RebuildingALevelAppendsItsCompileToTheHistory) {
  Game game(display);
  ASSERT_TRUE(game.start({"-automatic", "-quit=2", "-rebuildlevel", "demo_garden"}));
  ASSERT_EQ(game.waitForExit(), 0) << game.output();
  EXPECT_EQ(game.count("processing: "), 2u) << game.output();
  const std::string archive = readFile(game.writableRoot() / "build" / "levels" / "psp" / "demo_garden.ar");
  EXPECT_NE(archive.find(".[quib].psp.vis3.wsg\r\n"), std::string::npos) << "the saved level carries its history";

  Game refused(display, "refused");
  // Taken as a path below build/levels/psp, this name would lead out to build/escape; the game has
  // to refuse it with an exit code of 1.
  ASSERT_TRUE(refused.start({"-automatic", "-quit", "-rebuildlevel", "../../escape"}));
  EXPECT_EQ(refused.waitForExit(), 1) << refused.output();
  EXPECT_TRUE(refused.says("is no plain level name")) << refused.output();
}
}  // namespace

namespace {
// The Scene Viewer's dump option boxes, in its pixels: the first box's top left corner, rows 25 apart.
constexpr int CHECK_X = 612, CHECK_TOP = 186, CHECK_SIDE = 12, PASS_ACTIONS_ROW = 4;
// The dumper dialog's three boxes beside its filters: the first box's top left corner, rows 35 apart; the dialog's
// background between a filter and its box.
constexpr int DUMPER_CHECK_X = 412, DUMPER_CHECK_TOP = 21, DUMPER_ROWS = 3, DUMPER_GAP_X = 398;

// The mean red of a check box's inside: white when it takes input, grey when it is disabled.
double boxInside(const PrivateDisplay& display, Window window, int left, int top) {
  Picture p;
  // The wait's result is not checked: after a timeout the loops work on the last picture, and
  // their bounds keep them inside it.
  waitUntil([&] { return !(p = display.capture(window)).empty() && p.width > left + CHECK_SIDE; });
  double sum = 0;
  int n = 0;
  // Leaves out a margin of 3 pixels for the box's border. With a side of 12 that leaves 6 x 6
  // pixels; a box at top 186 is read from row 189 to 194.
  for (int y = top + 3; y < top + CHECK_SIDE - 3 && y < p.height; ++y)
    for (int x = left + 3; x < left + CHECK_SIDE - 3 && x < p.width; ++x, ++n) sum += p.at(x, y)[0];
  // With no pixel inside the picture the answer is 0, as for black, instead of a division by zero.
  return n ? sum / n : 0;
}

TEST_F(LevelPipeline, TheDeveloperDialogsKeepTheirHistoriesInTheRegistryFile) {
  // The dialogs' windows may close between finding and focusing them.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Game game(display);
  ASSERT_TRUE(startReady(game, {"-debugmenu", "-nohero", "demo"}, "TIMEINFO:"));
  const fs::path registry = game.configFolder() / "registry.ini";

  game.press(XK_F9);
  ASSERT_TRUE(display.waitForWindow("Scene Viewer")) << game.output();
  const Window viewer = display.findWindow("Scene Viewer");
  // "Pass Actions" opens undetermined, a dash in its box; unticked "Pass Disabled" above shows an empty box.
  const auto boxMarks = [&](int row) {
    Picture p;
    waitUntil([&] { return !(p = display.capture(viewer)).empty() && p.width > CHECK_X + CHECK_SIDE; });
    size_t dark = 0;
    // The same inner 6 x 6 pixels as in boxInside, but counted when dark, since a thin dash would
    // hardly change a mean. Row 4 starts at 186 + 100 = 286 and is read from 289 to 294.
    for (int y = CHECK_TOP + 25 * row + 3; y < CHECK_TOP + 25 * row + CHECK_SIDE - 3 && y < p.height; ++y)
      for (int x = CHECK_X + 3; x < CHECK_X + CHECK_SIDE - 3 && x < p.width; ++x) dark += p.at(x, y)[0] < 100;
    return dark;
  };
  // This comes before the check of the empty box: a picture taken before the dialog is drawn could
  // also show no dark pixels, whereas the dash proves that the boxes are there.
  EXPECT_TRUE(waitUntil([&] { return boxMarks(PASS_ACTIONS_ROW) > 0; })) << "the undetermined dash";
  EXPECT_EQ(boxMarks(0), 0u) << "an unticked box is empty";
  // The brightness of a box that takes input, kept as the yardstick for the dumper's boxes because
  // the viewer is closed before they are measured.
  const double active = boxInside(display, viewer, CHECK_X, CHECK_TOP);
  // Alt+S reaches the search box; a text no node line holds is not found.
  display.hold(XK_Alt_L, true);
  display.press(viewer, XK_s);
  display.hold(XK_Alt_L, false);
  display.type(viewer, "nowhere");
  display.press(viewer, XK_Return);
  ASSERT_TRUE(display.waitForWindow("Msg"));
  // findWindow answers 0 when there is no such window, and a key must not be sent to that.
  if (const Window message = display.findWindow("Msg")) display.press(message, XK_Escape);
  ASSERT_TRUE(waitUntil([&] { return readFile(registry).find("treeViewSearchHistory") != std::string::npos; }));
  EXPECT_NE(readFile(registry).find("str_0=nowhere"), std::string::npos) << readFile(registry);
  display.press(viewer, XK_Escape);
  // The viewer has to be gone before the next key is meant for the game.
  ASSERT_TRUE(waitUntil([&] { return display.findWindow("Scene Viewer") == 0; }));

  game.press(XK_F10);
  ASSERT_TRUE(display.waitForWindow("Dumpers")) << game.output();
  const Window dumpers = display.findWindow("Dumpers");
  for (int row = 0; row < DUMPER_ROWS; ++row) {
    const double inside = boxInside(display, dumpers, DUMPER_CHECK_X, DUMPER_CHECK_TOP + 35 * row);
    // The same measurement 14 pixels further left: it reads columns 401 to 406, clear of the box
    // that starts at 412.
    const double background = boxInside(display, dumpers, DUMPER_GAP_X, DUMPER_CHECK_TOP + 35 * row);
    // A greyed box lies between two limits: darker than an active box by more than 20 and brighter
    // than the dialog's background by more than 10. The second limit also catches a box that is
    // not drawn at all, which would pass the first. The third box is measured at 21 + 70 = 91.
    EXPECT_LT(inside, active - 20) << "the dumper's box " << row << " is greyed: " << inside << " against " << active;
    EXPECT_GT(inside, background + 10) << "the dumper's box " << row << " is drawn: " << inside << " against "
                                       << background;
  }
  display.type(dumpers, "Hero");
  display.press(dumpers, XK_Return);
  ASSERT_TRUE(waitUntil([&] { return display.findWindow("Dumpers") == 0; }));
  ASSERT_TRUE(waitUntil([&] { return readFile(registry).find("msgDumperHistory") != std::string::npos; }));
  // The entry is number 0 again, as the search text was, because the dumper's history is kept
  // under a name of its own.
  EXPECT_NE(readFile(registry).find("str_0=Hero"), std::string::npos) << readFile(registry);

  EXPECT_TRUE(game.running());
}
}  // namespace
