/*
 * Drives the application from its command line to its exit code. Option and timing tests need no
 * window; the window tests share one GLUT window and put back the globals they change, since the
 * next test runs in the same process. Captures are written into temporary folders and read back as
 * raw bytes or through ffprobe and ffmpeg. The last tests run the program in child processes,
 * because they end in an exit.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/app/GlutDriver.h"
#include "engine/app/runGame.h"
#include "engine/render/DrawContext.h"
#include "engine/render/capture.h"
#include "port/display/AviFile.h"
#include "port/gl/GL.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/DumpMgr.h"

// The factory for the game's application; a null return lets a test take the start-up failure
// path.
eApplication* createGameApplication() { return g_factoryFails ? nullptr : new TestApplication; }

namespace {
constexpr int WINDOW_W = 203;  // letterboxed to 201 x 150, saved 200 wide
constexpr int WINDOW_H = 150;

// Takes a plain function pointer, so only lambdas without captures can be passed. The message is
// copied out before the exception is destroyed.
std::string fatalOf(void (*f)(const char*), const char* arg) {
  try {
    f(arg);
  } catch (const eErrorfException& e) {
    return e.getMessage().c_str();
  }
  return "<no error>";
}

// Builds a writable argv from strings. The pointers refer to the characters in storage, so storage
// must not be changed or the object copied while they are in use.
struct Args {
  explicit Args(std::vector<std::string> texts) : storage(std::move(texts)) {
    for (std::string& s : storage) pointers.push_back(s.data());
  }
  int argc() const { return int(pointers.size()); }
  char** argv() { return pointers.data(); }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
};

int32_t le32(const std::string& b, size_t at) {
  // Each byte goes through uint8_t so that values above 127 are not sign-extended, and the top
  // byte is shifted as unsigned to stay clear of signed overflow. Bytes C8 00 00 00 give 200. The
  // caller must make sure that four bytes are there.
  return int32_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}

// One GLUT game window for the whole suite, opened as the program opens it.
class WindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once per suite, and a window that is already open is kept.
    if (hasGameWindow()) return;
    Args args({"frame_tests", "-w=" + std::to_string(WINDOW_W), "-h=" + std::to_string(WINDOW_H), "-x=0", "-y=0"});
    int argc = args.argc();
    testing::internal::CaptureStdout();
    glutAppInit(argc, args.argv());
    testing::internal::GetCapturedStdout();
  }
  // A failed assertion here skips the test body, so no test touches GL without a window.
  void SetUp() override { ASSERT_TRUE(hasGameWindow()); }
};
}  // namespace

TEST(ApplicationOptions, UnknownOptionsWarnAndTakenOnesDoNot) {
  TestApplication app;
  // "-kx=5" is taken and counts five presses of 'x', while "-kx=" with nothing after the sign is
  // only reported as unknown. A value that isn't a number is fatal instead, as the next test
  // shows.
  Args args({"prog", "-nosuchoption", "-lang=de", "-noproxy", "-kx=5", "-kx=", "-fluffy"});
  testing::internal::CaptureStdout();
  app.init(args.argc(), args.argv());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "WARNING: option \"-nosuchoption\" not recognized by any class.\n"
            "WARNING: option \"-kx=\" not recognized by any class.\n"
            "WARNING: option \"-fluffy\" not recognized by any class.\n");
  EXPECT_EQ(getKeyPressCount('x'), 5);
  // Key press counts are global and would carry over into later tests.
  clearKeyPressCount('x');
}

TEST(ApplicationOptions, MalformedValuesAreFatal) {
  TestApplication app;
  const struct {
    const char* option;
    const char* message;
  } cases[] = {
      {"-animspeed=fast", "-animspeed format must be -animspeed=f"},
      {"-kx=five", "-k option format must be -kx or -kx=n"},
      {"-glevm=x", "-glevm option format must be -glevm=n"},
  };
  for (const auto& c : cases) {
    std::string message = "<no error>";
    try {
      app.parseOption(c.option);
    } catch (const eErrorfException& e) {
      message = e.getMessage().c_str();
    }
    EXPECT_EQ(message, c.message) << c.option;
  }
}

TEST(ApplicationOptions, DumpFiltersAndSwitches) {
  TestApplication app;
  testing::internal::CaptureStdout();
  // Quotes mark an actor name and "*.def" a script name; the bare word of the next option is a
  // class name. Names are lowered in case, and the semicolon separates two filters.
  EXPECT_TRUE(app.parseOption("-ad=\"Walker\";*.def"));
  EXPECT_TRUE(app.parseOption("-sd=Pacer"));
  EXPECT_TRUE(app.parseOption("-md="));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ACTOR_NAME: 'walker'\nSCRIPT_NAME: '*.def'\nCLASS_NAME: 'pacer'\n");
  EXPECT_EQ(theDumpMgr.animFilter().count(), 2);
  // An empty list is accepted and leaves no filter.
  EXPECT_EQ(theDumpMgr.msgFilter().count(), 0);
  const struct {
    const char* option;
    bool subtree, script;
  } switches[] = {{"-dds", false, false}, {"-edn", false, true}, {"-eds", true, true}, {"-ddn", true, false}};
  // The switches act on static flags and build on each other, so their order matters: "-eds" turns
  // the subtree on while the script stays on from "-edn".
  for (const auto& c : switches) {
    EXPECT_TRUE(app.parseOption(c.option));
    EXPECT_EQ(Actor::dumpSubtree, c.subtree) << c.option;
    EXPECT_EQ(Actor::dumpScript, c.script) << c.option;
  }
  theDumpMgr.setAnimDumperFilter("");
  theDumpMgr.setStateDumperFilter("");
}

TEST(ApplicationLaunch, OpensTheGlobalVisibilityMask) {
  TestApplication app;
  // Starts with a single bit so that the change made by launch can be seen.
  frameVisMask = 1;
  testing::internal::CaptureStdout();
  app.launch();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(frameVisMask, ALL_VISIBILITY_BITS);
}

TEST(ApplicationOptions, AspectReadsWidthToHeight) {
  const eVirtualAspect wide = parseAspectOption("-aspect=16:9");
  EXPECT_NEAR(wide.aspect, 1.7778f, 1e-4f);
  // The width is 448 times the aspect: 448 * 16 / 9 = 796.44, and 448 * 4 / 3 = 597.33.
  EXPECT_NEAR(wide.width, 796.44f, 1e-2f);
  EXPECT_NEAR(parseAspectOption("-aspect=4:3").width, 597.33f, 1e-2f);
  // Zero, negative, missing and non-numeric sides are refused, and so is anything after the second
  // number.
  for (const char* bad : {"-aspect=0:9", "-aspect=16:0", "-aspect=-4:3", "-aspect=16", "-aspect=a:b", "-aspect=4:3x",
                          "-aspect=:3", "-aspect="}) {
    EXPECT_EQ(fatalOf([](const char* o) { parseAspectOption(o); }, bad),
              std::string(bad) + ": wrong format, '-aspect=w:h' expected.");
  }
}

TEST(ApplicationFrame, SubStepsFollowTheSimulatedTimeAndAreCapped) {
  const struct {
    float g;
    // Any positive time gets at least one step, and one step covers up to 1/15: 4/30 is twice that
    // and gives two. 1e30 is far beyond an int, so it also tests that the cap holds for values no
    // int can represent.
    int n;
  } cases[] = {{0, 0}, {-1, 0}, {1.0f / 30, 1}, {1.0f / 15, 1}, {4.0f / 30, 2}, {1e30f, eApplication::MAX_SUB_STEPS}};
  for (const auto& c : cases) EXPECT_EQ(eApplication::subStepCount(c.g), c.n) << c.g;
}

TEST(ApplicationFrame, PostDrawCallbacksKeepTheirOrderWhenOneIsRemoved) {
  struct Recorder : ePostDrawCallback {
    void postDraw(eDrawContext&) override {}
  } a, b, c;
  TestApplication app;
  app.addPostDrawCallback(&a);
  app.addPostDrawCallback(&b);
  app.addPostDrawCallback(&c);
  app.removePostDrawCallback(&b);
  // Removing b again finds nothing and must not take out a neighbour.
  app.removePostDrawCallback(&b);
  EXPECT_EQ(app.postDrawCallbackCount(), 2);
  app.removePostDrawCallback(&a);
  app.removePostDrawCallback(&c);
  EXPECT_EQ(app.postDrawCallbackCount(), 0);
}

TEST_F(WindowTest, ViewportIsTheLargestCentredFourByThreeArea) {
  const struct {
    int w, h, bx, by;
  } cases[] = {{1000, 600, 100, 0}, {800, 800, 0, 100}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    reshapeCallback(c.w, c.h);
    EXPECT_EQ(getLetterboxX(), c.bx) << c.w << "x" << c.h;
    EXPECT_EQ(getLetterboxY(), c.by) << c.w << "x" << c.h;
  }
  reshapeCallback(1000, 600);
  EXPECT_EQ(getViewportWidth(), 800);
  EXPECT_EQ(getViewportHeight(), 600);
  // Back to the real window size, since the viewport is shared state that the later tests read
  // pixels by.
  reshapeCallback(WINDOW_W, WINDOW_H);
  EXPECT_EQ(getViewportWidth(), 201);
}

TEST_F(WindowTest, WideTitlesReachTheWindowSystem) {
  // A second connection sees only what has reached the X server, so a title still queued in the
  // game's own connection would not pass.
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  setWindowTitleWide(u"Sorvanne (d\u00e9mo)");
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads up to 64 units of 32 bits, which is 256 bytes. The count comes back in bytes for this
  // 8-bit property, and the accented letter takes two of them.
  XGetWindowProperty(d, getGameWindow(), XInternAtom(d, "_NET_WM_NAME", False), 0, 64, False,
                     XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Sorvanne (d\xc3\xa9mo)");
  if (data) XFree(data);
  XCloseDisplay(d);
  setWindowTitle(GAME_WINDOW_TITLE);
}

TEST_F(WindowTest, ExtremeAnimationSpeedRunsAtMostTheCappedSubSteps) {
  TestApplication app;
  // The speed multiplies the frame time to an enormous value, so without the cap a tick would
  // practically never end.
  app.parseOption("-animspeed=1e30");
  app.start();
  testing::internal::CaptureStdout();
  app.tick(1.0f / 30);
  app.tick(1.0f / 30);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(app.lastSubStepCount(), eApplication::MAX_SUB_STEPS);
}

TEST_F(WindowTest, AHeldClientRunsNoSubStepAndDrawsBlackAndOneWithoutItsSlotStepsNoScene) {
  // The hooks are set from lambdas without captures, so the loop passes them its case through
  // static variables.
  static bool held, slotless;
  const struct {
    // Being held stops the clock and the scene and blanks the picture. Lacking a slot stops only
    // the scene: the clock runs and the background is still drawn.
    bool held, slotless, clockRuns, sceneRuns, black;
  } cases[] = {{false, false, true, true, false}, {true, false, false, false, true}, {false, true, true, false, false}};
  const auto savedWait = clientWaitingForServer;
  const auto savedSlot = netFrameHooks.isLocalSlotUnassigned;
  clientWaitingForServer = [] { return held; };
  netFrameHooks.isLocalSlotUnassigned = [] { return slotless; };
  for (const auto& c : cases) {
    held = c.held;
    slotless = c.slotless;
    TestApplication app;
    app.start();
    // A background without a zero channel, so a black pixel can only mean that the scene was not
    // shown.
    app.getScene()->setBackgroundColor(0.25f, 0.5f, 0.75f);
    testing::internal::CaptureStdout();
    app.updateFrame(1.0f / 30);
    const std::string out = testing::internal::GetCapturedStdout();
    uint8_t pixel[4] = {};
    glReadPixels(getLetterboxX() + getViewportWidth() / 2, getLetterboxY() + getViewportHeight() / 2, 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixel);
    const std::string label = std::string(c.held ? "held" : "free") + (c.slotless ? ", no slot" : "");
    EXPECT_EQ(app.getDrawContext()->currentTime > 0, c.clockRuns) << label;
    EXPECT_EQ(app.getScene()->lastStep() > 0, c.sceneRuns) << label;
    EXPECT_EQ(out.find("UPDATE-UPDATE-UPDATE") != std::string::npos, !c.held) << label;
    EXPECT_EQ(pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0, c.black) << label;
  }
  clientWaitingForServer = savedWait;
  netFrameHooks.isLocalSlotUnassigned = savedSlot;
  // The waiting screen's timer is global too and may have moved during the held case.
  waitScreenTimer = 0;
}

TEST_F(WindowTest, TheStartSceneUploadsTheScenesTexturesAndShutdownUnloadsThem) {
  TestApplication app;
  app.start();
  auto* bitmap = new eBitmap(4, 4, eBitmap::RGBA8);
  // This reference keeps the bitmap alive after shutdown has released the scene, so its texture
  // name can still be read.
  eRefPtr<eMaterial> material(new eMaterial(bitmap));
  app.getScene()->attachChild(
      createTriMeshNode(material.get(), "quad", createQuadGeoSet(1, 1, {0, 0, 0, 0}, false).get()).get());
  testing::internal::CaptureStdout();
  // The quad must hang in the scene before this call, as it uploads the textures it finds there.
  app.runStartScene();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(bitmap->textureName(), 0u);
  app.shutdown();
  EXPECT_EQ(bitmap->textureName(), 0u);
  EXPECT_FALSE(bitmap->isUploaded());
}

TEST_F(WindowTest, FixedFrameTimeRunSavesNumberedScreenshotsOfTheViewport) {
  FrameFolders folders;
  const std::string folder = std::string(PICTURES_FOLDER_NAME) + "/";
  // Number 1 is occupied, so the new picture must take number 2 and leave the existing file alone.
  TestFiles::writeAt(folders.gameDirectory() / folder / "Pammaro 0001.bmp", "taken");
  // The counter outlives a test, so it is reset to make the search start from the first number in
  // this fresh folder.
  resetScreenshotCounter();

  TestApplication app;
  app.parseOption("-fdt=1");
  app.start();
  app.getScene()->setBackgroundColor(0.25f, 0.5f, 0.75f);
  testing::internal::CaptureStdout();
  app.tick(0.01f);
  testing::internal::GetCapturedStdout();

  const std::string bmp = TestFiles::read(folders.gameDirectory() / folder / "Pammaro 0002.bmp");
  // A 54-byte header, then three bytes per pixel. A row of 200 pixels is 600 bytes, a multiple of
  // four, so there is no padding and the offsets below are exact.
  ASSERT_GE(bmp.size(), 54u + 200u * 150u * 3u);
  EXPECT_EQ(le32(bmp, 18), 200);
  EXPECT_EQ(le32(bmp, 22), 150);
  // The first, the last and a middle pixel. The middle one is row 75, column 100: 54 + 15100 * 3 =
  // 45354. The background's 0.25, 0.5 and 0.75 become 64, 128 and 191.
  for (size_t at : {size_t(54), bmp.size() - 3, size_t(54 + (75 * 200 + 100) * 3)}) {
    EXPECT_NEAR(uint8_t(bmp[at]), 191, 1) << at;  // blue, green, red
    EXPECT_NEAR(uint8_t(bmp[at + 1]), 128, 1) << at;
    EXPECT_NEAR(uint8_t(bmp[at + 2]), 64, 1) << at;
  }
}

TEST_F(WindowTest, MoviesAreNumberedAfterTheLevelAndHoldUncompressedFrames) {
  FrameFolders folders;
  TestFiles::writeAt(folders.gameDirectory() / CAPTURE_FOLDER / "demo.ar_001.avi", "taken");
  // Mixed separators: only the part after the last one may end up in the movie's name.
  lastLoadedLevelName = "levels\\demo/demo.ar";
  clearFrame(0.25f, 0.5f, 0.75f);
  setCaptureCodec(portAviFile::FULL_FRAMES);
  ASSERT_TRUE(startAVICapture());
  // Restored while the movie is still open, since the codec in force at the start is the one used.
  setCaptureCodec(DEFAULT_CAPTURE_CODEC);
  EXPECT_EQ(std::string(currentCaptureFile().c_str()), "demo.ar_002.avi");
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3; ++i) captureAVIFrame();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(capturedAVIFrames(), 3);
  stopAVICapture();

  const std::string avi = TestFiles::read(folders.gameDirectory() / CAPTURE_FOLDER / "demo.ar_002.avi");
  ASSERT_GT(avi.size(), 12u);
  EXPECT_EQ(avi.substr(0, 4), "RIFF");
  EXPECT_EQ(avi.substr(8, 4), "AVI ");
  const size_t strf = avi.find("strf");
  ASSERT_NE(strf, std::string::npos);
  // After the tag and the chunk size, 8 bytes together, comes the bitmap header; its own size
  // field puts the width at 12 and the height at 16. The planes share four bytes with the bit
  // depth, which is the upper half, hence the shift.
  EXPECT_EQ(le32(avi, strf + 12), 201);       // width
  EXPECT_EQ(le32(avi, strf + 16), 150);       // height
  EXPECT_EQ(le32(avi, strf + 20) >> 16, 32);  // bits per pixel
  EXPECT_EQ(le32(avi, strf + 24), 0);         // BI_RGB
  const std::string frameTag = avi.find("00db") != std::string::npos ? "00db" : "00dc";
  size_t frames = 0, first = std::string::npos;
  for (size_t at = avi.find("movi"); (at = avi.find(frameTag, at + 1)) != std::string::npos;) {
    // The index at the end of the file repeats the frame tags, but there flags follow the tag
    // instead of a size. Only a real frame has 201 * 150 * 4 = 120600 at this place.
    if (le32(avi, at + 4) != 201 * 150 * 4) continue;
    // The pixels begin after the tag and the size, four bytes each.
    if (!frames++) first = at + 8;
  }
  EXPECT_EQ(frames, 3u);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NEAR(uint8_t(avi[first]), 191, 1);
  EXPECT_NEAR(uint8_t(avi[first + 1]), 128, 1);
  EXPECT_NEAR(uint8_t(avi[first + 2]), 64, 1);
  EXPECT_EQ(uint8_t(avi[first + 3]), 255) << "opaque, so that players show the frame";

  // Without a network client session a "-write" run closes its movie after the first frame.
  TestApplication app;
  app.parseOption("-write");
  app.start();
  testing::internal::CaptureStdout();
  app.tick(0.01f);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(app.isCapturing());
  // Numbers 1 and 2 are in use by now, so this movie is the third.
  EXPECT_TRUE(std::filesystem::exists(folders.gameDirectory() / CAPTURE_FOLDER / "demo.ar_003.avi"));
  lastLoadedLevelName = eString();
}

namespace {
// The message box hook is a plain function without a context argument, so its calls are collected
// in a global.
std::vector<std::string> g_aviBoxes;
void recordAviBox(eMessageBoxKind, const char* title, const char* text) {
  g_aviBoxes.push_back(std::string(title) + ": " + text);
}

std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Appends by length, because decoded video contains zero bytes that would end a C string. If
    // the command can't be started the result is empty, and the caller's comparison fails.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}
}  // namespace

TEST_F(WindowTest, TheChosenCompressorWritesAMovieThatPlayersReadAndAnUnknownOneStartsNoCapture) {
  FrameFolders folders;
  lastLoadedLevelName = "levels/demo.ar";
  clearFrame(0.25f, 0.5f, 0.75f);
  eLogf_SetMessageBoxHook(&recordAviBox);
  const struct {
    const char* codec;
    const char* probed;  // the stream's codec as ffprobe names it; null: the capture does not start
    // The expected box as "title: text"; an empty string stands for none.
    const char* box;
  } cases[] = {{DEFAULT_CAPTURE_CODEC, "ffv1", ""},
               {"mjpeg", "mjpeg", ""},
               {portAviFile::FULL_FRAMES, "rawvideo", ""},
               {"", nullptr, "avi writter: Codec error !"},
               {"h265-of-our-own", nullptr, "avi writter: Codec error !"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codec);
    g_aviBoxes.clear();
    setCaptureCodec(c.codec);
    const bool started = startAVICapture();
    const std::filesystem::path file = folders.gameDirectory() / CAPTURE_FOLDER / currentCaptureFile().c_str();
    if (!c.probed) {
      EXPECT_FALSE(started);
      EXPECT_FALSE(isAVICaptureOpen());
      // Comparing the whole list also checks that the failure is reported exactly once.
      EXPECT_EQ(g_aviBoxes, std::vector<std::string>{c.box});
      EXPECT_FALSE(std::filesystem::exists(file));
      continue;
    }
    ASSERT_TRUE(started);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) captureAVIFrame();
    testing::internal::GetCapturedStdout();
    stopAVICapture();
    EXPECT_TRUE(g_aviBoxes.empty());
    // The quotes keep the shell from splitting the path at spaces.
    const std::string quoted = "'" + file.string() + "'";
    // Counting frames makes ffprobe decode the stream, so the 3 comes from readable pictures and
    // not from a header field.
    EXPECT_EQ(commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=codec_name,width,height,nb_read_frames -of csv=p=0 " + quoted),
              std::string(c.probed) + ",201,150,3\n");
    // The first frame, decoded, is the cleared screen.
    const std::string rgb =
        commandOutput("ffmpeg -v error -i " + quoted + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(rgb.size(), 201u * 150u * 3u);
    // Compression and colour conversion may shift values slightly, so 4 is allowed here. The order
    // is red, green, blue, the reverse of the bytes in the raw movie.
    for (size_t at : {size_t(0), size_t((75 * 201 + 100) * 3), rgb.size() - 3}) {
      EXPECT_NEAR(uint8_t(rgb[at]), 64, 4) << at;
      EXPECT_NEAR(uint8_t(rgb[at + 1]), 128, 4) << at;
      EXPECT_NEAR(uint8_t(rgb[at + 2]), 191, 4) << at;
    }
  }
  eLogf_SetMessageBoxHook(nullptr);
  setCaptureCodec(DEFAULT_CAPTURE_CODEC);
  lastLoadedLevelName = eString();
}

// The whole run in a fresh process: banner, window, frames, quit, "the End." and its exit code.
TEST(GameRun, CleanQuitEndsWithTheEndAndExitCodeZero) {
  // In this style the child runs the test program anew up to the statement below, so it does not
  // inherit the window or the GL state of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FrameFolders folders;
  // The pattern is matched against stderr only, so the child first sends stdout there. The final
  // "$" requires that nothing is printed after the exit callback.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Args args({"VimboDwenn", "-nopcf", "-w=160", "-h=120", "-nosuchoption"});
        exit(runGame(args.argc(), args.argv()));
      },
      testing::ExitedWithCode(0),
      "starting velm:gantrell\n(.|\n)*window; 160 x 120(.|\n)*"
      "WARNING: option \"-nosuchoption\" not recognized by any class.\n(.|\n)*the End.\natexitCallback\n$");
}

// An error raised in a frame leaves the loop as the very exception.
TEST(GameRun, ErrorsOfTheLoopKeepTheirType) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FrameFolders folders;
  struct FailingApplication : TestApplication {
    // Thrown at the end of the first tick, from inside the running loop.
    void afterTick() override { throw eFileNotFoundException("levels/missing.ar"); }
  };
  // Exit code 3 is reached only through the handler for the exact type. Another exception, or a
  // loop that returns normally, ends with 4.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Args args({"VimboDwenn", "-w=160", "-h=120"});
        int argc = args.argc();
        glutAppInit(argc, args.argv());
        FailingApplication app;
        app.start();
        try {
          glutAppRun(&app);
        } catch (const eFileNotFoundException& e) {
          printf("caught the missing %s\n", e.fileName().c_str());
          exit(3);
        } catch (...) {
        }
        exit(4);
      },
      testing::ExitedWithCode(3), "caught the missing levels/missing.ar\n");
}

TEST(GameRun, StartUpFailuresEndWithTheirMessageAndExitCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FrameFolders folders;
  // Without "-nopcf" the start needs gantrell2.ini, which the fresh folder does not have.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Args args({"VimboDwenn", "-w=160", "-h=120"});
        exit(runGame(args.argc(), args.argv()));
      },
      testing::ExitedWithCode(1), "File not found: gantrell2.ini");
  // Set before the statement so that the child, which runs this test from its beginning, sets it
  // as well. "-nopcf" gets the run past the missing file and on to the factory.
  g_factoryFails = true;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Args args({"VimboDwenn", "-nopcf", "-w=160", "-h=120"});
        exit(runGame(args.argc(), args.argv()));
      },
      testing::ExitedWithCode(1), "cannot create new application\\.");
  // Other tests in this process may still need a working factory.
  g_factoryFails = false;
}
