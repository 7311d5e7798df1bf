// Screenshots and movies of the game window: where they go, and what happens when they cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "core/platform/Log.h"
#include "engine/app/GlutDriver.h"
#include "engine/render/capture.h"
#include "port/registry/Registry.h"
#include "OutsideProgram.h"

namespace {
namespace fs = std::filesystem;

// The tests clear the frame to one known colour in a shared game window and then ask for a
// screenshot or a movie. The screenshot folder comes from the registry file's "My Pictures" value,
// which the first test routes through this environment variable before ImageMagick reads the
// picture back. The other two block the destination and look at what the caller gets: an empty
// path with silent streams, or a message box call recorded in g_boxes.
constexpr const char* PICTURES_VARIABLE = "PAMMARO_TEST_PICTURES";

class CaptureTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // An already open window is reused; glutAppInit runs only when there is none.
    if (hasGameWindow()) return;
    // A requested width of 203 ends up as 200 in the saved picture, while the height stays 150.
    std::vector<std::string> texts = {"frame_tests", "-w=203", "-h=150", "-x=0", "-y=0"};
    std::vector<char*> argv;
    // The pointers refer into the strings of texts, so texts must not grow or go away while argv
    // is in use.
    for (std::string& t : texts) argv.push_back(t.data());
    int argc = int(argv.size());
    testing::internal::CaptureStdout();
    glutAppInit(argc, argv.data());
    testing::internal::GetCapturedStdout();
  }
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so nothing is saved without a
    // window.
    ASSERT_TRUE(hasGameWindow());
    // Starting the count again is what makes "Pammaro 0001.bmp" the expected name in every test.
    resetScreenshotCounter();
    clearFrame(0.25f, 0.5f, 0.75f);
  }
  void TearDown() override { unsetenv(PICTURES_VARIABLE); }

  // The registry file's "My Pictures" value.
  static void setPicturesFolder(const std::string& value) {
    ASSERT_TRUE(portRegistryWrite(SHELL_FOLDERS_KEY, "My Pictures", value));
  }

  FrameFolders folders;
};

// What ImageMagick reads from the file: by default its format, width and height.
std::string identify(const fs::path& file, const std::string& format = "%m %w %h") {
  // Error output joins the result, so a failed read shows up in the comparison. The quotes keep a
  // path with a space, such as "my pictures", in one piece.
  const std::string command = "identify -format '" + format + "' '" + file.string() + "' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

struct BoxCall {
  eMessageBoxKind kind;
  std::string title;
  std::string text;
};
// The hook is a plain function pointer without a context argument, so its records have to live in
// a global.
std::vector<BoxCall> g_boxes;
void recordBox(eMessageBoxKind kind, const char* title, const char* text) { g_boxes.push_back({kind, title, text}); }
}  // namespace

TEST_F(CaptureTest, AnAbsolutePicturesFolderFromTheRegistryFileReceivesTheScreenshot) {
  REQUIRE_OUTSIDE_PROGRAM("identify");
  const fs::path pictures = folders.root() / "my pictures";
  fs::create_directories(pictures);
  setenv(PICTURES_VARIABLE, pictures.c_str(), 1);
  // The stored value is the variable's name between percent signs, so the save reaches the folder
  // only by expanding it.
  setPicturesFolder("%" + std::string(PICTURES_VARIABLE) + "%");

  const fs::path expected = pictures / PICTURES_FOLDER_NAME / "Pammaro 0001.bmp";
  EXPECT_EQ(std::string(saveScreenshot().c_str()), expected.string());
  // The colours expected below follow from the clear colour times 255, rounded: 63.75 gives 64,
  // 127.5 gives 128 and 191.25 gives 191.
  EXPECT_EQ(identify(expected), "BMP3 200 150");
  // The clear colour of the frame, at a corner and in the middle.
  EXPECT_EQ(identify(expected, "%[pixel:p{0,0}] %[pixel:p{100,75}]"), "srgb(64,128,191) srgb(64,128,191)");
  EXPECT_FALSE(fs::exists(folders.gameDirectory() / PICTURES_FOLDER_NAME));
}

TEST_F(CaptureTest, AScreenshotThatCannotBeWrittenIsSkippedSilently) {
  TestFiles::writeAt(folders.root() / "a file", "not a folder");
  const fs::path readOnly = folders.root() / "read-only";
  fs::create_directories(readOnly / PICTURES_FOLDER_NAME);
  chmod((readOnly / PICTURES_FOLDER_NAME).c_str(), 0555);
  const fs::path taken = folders.root() / "taken";
  // A folder already holds the name the first screenshot would take, so no file can be opened
  // there.
  fs::create_directories(taken / PICTURES_FOLDER_NAME / "Pammaro 0001.bmp");

  // The pictures folder under a file; a name held by a folder; a folder without write permission
  // (which root may write all the same).
  std::vector<fs::path> places = {folders.root() / "a file", taken};
  if (geteuid() != 0) places.push_back(readOnly);
  for (const fs::path& place : places) {
    setPicturesFolder(place.string());
    resetScreenshotCounter();
    // Cleared first, so that the check below shows a failed save leaves no error code behind.
    errno = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    eString written("<threw>");
    try {
      written = saveScreenshot();
    } catch (const eException& e) {
      written = e.getMessage();
    }
    // Both streams are released before the checks, because GoogleTest prints its failures to
    // standard output.
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_STREQ(written.c_str(), "") << place;
    EXPECT_EQ(out, "") << place;
    EXPECT_EQ(errno, 0) << place;
  }
  chmod((readOnly / PICTURES_FOLDER_NAME).c_str(), 0755);
  for (const fs::directory_entry& entry : fs::directory_iterator(taken / PICTURES_FOLDER_NAME))
    EXPECT_EQ(entry.path().filename(), "Pammaro 0001.bmp");  // nothing left behind
}

TEST_F(CaptureTest, MovieErrorsGoThroughTheMessageBox) {
  TestFiles::writeAt(folders.gameDirectory() / "screens", "a file where the folder belongs");
  // Only the last part of the level name reaches the movie's name: "levels/demo.ar" becomes
  // "screens/demo.ar_", three digits and ".avi".
  lastLoadedLevelName = "levels/demo.ar";
  g_boxes.clear();
  eLogf_SetMessageBoxHook(&recordBox);
  const bool started = startAVICapture();
  // The hook and the level name are globals, so they are put back before an ASSERT can leave the
  // test early.
  eLogf_SetMessageBoxHook(nullptr);
  lastLoadedLevelName = eString();
  EXPECT_FALSE(started);
  EXPECT_FALSE(isAVICaptureOpen());
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].kind, eMessageBoxKind::Information);
  EXPECT_EQ(g_boxes[0].title, "avi writter");
  EXPECT_THAT(g_boxes[0].text,
              testing::MatchesRegex("AVI Engine failed to initialize\\. Check filename screens/demo\\.ar_[0-9]{3}\\.avi\\."));
}
