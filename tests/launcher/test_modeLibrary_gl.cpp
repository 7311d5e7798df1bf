/*
 * Runs the launcher's display code against a private X server whose desktop is 1024 x 768. The
 * suite set-up starts the server and puts its number into DISPLAY, so code inside the test process
 * and the launcher spawned with the same environment both connect to it. One test loads the mode
 * library by hand and checks its function table, one reads the mode list through the configuration
 * dialog, and the last starts the real program and compares its window with the skin picture.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Configure.h"
#include "DisplayModeInterface.h"
#include "LauncherTestSupport.h"
#include "Launcher.h"
#include "Picture.h"

extern char** environ;

namespace {

constexpr int XVFB_START_TIMEOUT_MS = 20000;
constexpr int WINDOW_POLLS = 400;
constexpr auto WINDOW_POLL_INTERVAL = std::chrono::milliseconds(50);
constexpr int JPEG_TOLERANCE = 3;

// An Xvfb server of our own with one 1024 x 768 x 24 screen, so the desktop size is known.
class Xvfb1024Test : public launcher_test::TempFolderTest {
protected:
  // Xvfb picks a free display number itself and writes it, followed by a newline, to the
  // descriptor named by -displayfd. The set-up waits for that line, so a test does not begin
  // before the server has reported its number.
  static void SetUpTestSuite() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string fd = std::to_string(fds[1]);
    // -noreset: the server would otherwise reset whenever its last client goes, racing the next query.
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                     "-noreset"};
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn.
    // posix_spawnp needs the closing null to find the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    ASSERT_EQ(posix_spawnp(&server, "Xvfb", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The server keeps its own copy of the write end. With ours closed, a server that dies gives
    // end of file at once and the read loop ends without waiting for the timeout.
    close(fds[1]);
    std::string display;
    // Reading goes byte by byte up to the newline, and the timeout applies to each wait, not to
    // the sum. The bytes "7\n" leave "7" here and give DISPLAY=":7".
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, XVFB_START_TIMEOUT_MS) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    close(fds[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + display).c_str(), 1);
  }

  static void TearDownTestSuite() {
    // The check matters because server starts as -1, and kill with -1 would signal every process
    // this user may signal.
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }

  static pid_t server;
};

pid_t Xvfb1024Test::server = -1;

struct Mode {
  int32_t width, height, bitsPerPixel, windowed;
  bool operator==(const Mode&) const = default;
};

std::vector<Mode> modesOf(const DisplayModeInterface& modes) {
  std::vector<Mode> out;
  // Enumerating comes first because it yields the count that bounds the valid indices.
  int32_t count = modes.enumerateDisplayModes();
  for (int32_t i = 0; i < count; ++i) {
    Mode m{};
    modes.getDisplayMode(&m.width, &m.height, &m.bitsPerPixel, &m.windowed, i);
    out.push_back(m);
  }
  return out;
}

}  // namespace

TEST_F(Xvfb1024Test, TheLibraryListsTheWindowSizesOfA1024x768Desktop) {
  void* library = dlopen(LAUNCHER_FOLDER "data/libgl_modelist.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto query = reinterpret_cast<QueryInterfaceFunction>(dlsym(library, "QueryInterface"));
  ASSERT_NE(query, nullptr);
  const DisplayModeInterface* modes = query(0);
  // Both queries must give the same pointer: the library hands out one shared interface.
  ASSERT_EQ(modes, query(0));
  EXPECT_EQ(modes->recordSize, sizeof(DisplayModeInterface));
  // The six operations are the ones this test calls. With 8-byte pointers the size is 48.
  EXPECT_EQ(modes->operationsSize, 6 * sizeof(void*));
  EXPECT_NE(modes->description, nullptr);
  // The depth is 0 until the first enumeration, which then sets it to 32, although the screen was
  // started with depth 24.
  EXPECT_EQ(modes->getDesktopBitsPerPixel(), 0);

  std::vector<Mode> listed = modesOf(*modes);
  EXPECT_EQ(modes->getDesktopBitsPerPixel(), 32);
  std::vector<Mode> windowed;
  // The list size stands for "no windowed mode seen yet". Once a windowed entry lowers it, a later
  // full-screen entry fails the order check.
  size_t firstWindowed = listed.size();
  for (size_t i = 0; i < listed.size(); ++i) {
    if (listed[i].windowed == 0) {
      EXPECT_EQ(firstWindowed, listed.size()) << "full-screen modes come first";
      EXPECT_EQ(listed[i].bitsPerPixel, 32);
      continue;
    }
    firstWindowed = std::min(firstWindowed, i);
    windowed.push_back(listed[i]);
  }
  std::vector<Mode> expected = {{320, 200, 32, 1}, {320, 240, 32, 1}, {400, 300, 32, 1}, {512, 384, 32, 1},
                                {640, 400, 32, 1}, {640, 480, 32, 1}, {800, 600, 32, 1}, {1024, 768, 32, 1}};
  EXPECT_EQ(windowed, expected);
  // A second enumeration must rebuild the list, not append to it.
  EXPECT_EQ(modesOf(*modes), listed);

  int32_t count = static_cast<int32_t>(listed.size());
  // The sevens make it visible that an index just past the end writes zeros and does not leave the
  // outputs alone.
  Mode outside{7, 7, 7, 7};
  modes->getDisplayMode(&outside.width, &outside.height, &outside.bitsPerPixel, &outside.windowed, count);
  EXPECT_EQ(outside, (Mode{0, 0, 0, 0}));
  modes->getDisplayMode(nullptr, nullptr, nullptr, nullptr, -1);
  EXPECT_EQ(modes->getRefreshRateCount(count), 0);
  EXPECT_EQ(modes->getRefreshRateCount(0), 1);
  EXPECT_EQ(modes->getRefreshRate(0, 1), 0);
  EXPECT_EQ(modes->getRefreshRate(-1, 0), 0);
  // Must come before dlclose, since the function pointers in the interface lead into the library's
  // code.
  modes->releaseDisplayModes();
  dlclose(library);
}

TEST_F(Xvfb1024Test, TheConfigurationListsTheModesItLoadsFromTheLibrary) {
  launcher::Launcher app(LAUNCHER_FOLDER);
  launcher::Configure configure(app, nullptr);
  configure.loadConfig();
  ASSERT_TRUE(configure.loadModeLibrary());
  configure.windowedBox = true;
  configure.windowedClick();
  // Of the eight window sizes in the library test only three appear here; even 640 x 400 is left
  // out. The padding is part of the expected text, and 800 x 600 is the entry selected at the
  // start.
  EXPECT_EQ(configure.modeItems(), (std::vector<std::string>{"  640 x 480   32   bpp", "  800 x 600   32   bpp",
                                                             " 1024 x 768   32   bpp"}));
  EXPECT_EQ(configure.modeItems()[static_cast<size_t>(configure.modeItem())], "  800 x 600   32   bpp");
}

namespace {

// Ends a started program when the test leaves, also through a failed assertion.
struct ProcessGuard {
  pid_t pid;
  ~ProcessGuard() {
    // A pid of 0 or -1 would make kill reach a whole group of processes.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

// Windows of the launcher come and go while the test walks the tree.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Searches depth first for a window with this exact title that is also viewable, and returns 0 if
// there is none. A window with the right title that is not yet mapped does not count, but its
// children are still searched.
Window findViewableWindow(Display* display, Window parent, const std::string& title) {
  Window root = 0, up = 0, found = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = children[i];
      XFree(name);
    }
    if (!found) found = findViewableWindow(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

TEST_F(Xvfb1024Test, TheMainMenuShowsItsSkinInTheShapeOfItsMask) {
  namespace fs = std::filesystem;
  std::string folder = path("launcher") + "/";
  fs::create_directories(folder);
  fs::copy(LAUNCHER_FOLDER "data", folder + "data", fs::copy_options::recursive);
  fs::copy_file(LAUNCHER_PROGRAM, folder + "launcher");
  fs::create_directories(path("game"));
  fs::copy_file(STUB_GAME, path("game/VimboDwenn"));
  // Seen from the launcher folder, ../game is the sibling folder that holds the stub game.
  launcher_test::writeText(folder + "launcher.Ini", "[Launcher]\r\ninstallPath=../game\r\n");
  launcher::Picture skin = launcher::loadPicture(folder + "data/en_play_up.jpg");

  std::string program = folder + "launcher";
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  ProcessGuard guard{pid};

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // Xlib's default handler ends the process on an error such as a window that vanished between two
  // requests.
  XSetErrorHandler(ignoreXError);
  Window window = 0;
  XImage* image = nullptr;
  const int samples[][2] = {{240, 150}, {240, 368}, {40, 210}, {240, 60}, {440, 400}};
  // 400 polls of 50 ms give the program about 20 seconds.
  for (int poll = 0; poll < WINDOW_POLLS; ++poll) {
    std::this_thread::sleep_for(WINDOW_POLL_INTERVAL);
    if (!window) window = findViewableWindow(display, DefaultRootWindow(display), "Main Menu");
    XWindowAttributes attributes;
    // The size check also keeps XGetImage inside the window; a rectangle reaching beyond it is an
    // X error.
    if (!window || !XGetWindowAttributes(display, window, &attributes) || attributes.width != skin.width ||
        attributes.height != skin.height)
      continue;
    if (image) XDestroyImage(image);
    image = XGetImage(display, window, 0, 0, static_cast<unsigned>(skin.width), static_cast<unsigned>(skin.height),
                      AllPlanes, ZPixmap);
    bool drawn = image != nullptr;
    // A zero pixel counts as not drawn yet, so the sample points must lie where the skin is not
    // black.
    for (const auto& s : samples)
      drawn = drawn && XGetPixel(image, s[0], s[1]) != 0;
    if (drawn) break;
  }
  ASSERT_NE(window, 0u) << "the main menu did not show";
  ASSERT_NE(image, nullptr);
  for (const auto& s : samples) {
    // The pixel is read as 0xRRGGBB, so 0x123456 splits into 0x12, 0x34 and 0x56.
    unsigned long pixel = XGetPixel(image, s[0], s[1]);
    const uint8_t* expected = skin.pixel(s[0], s[1]);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), expected[0], JPEG_TOLERANCE) << s[0] << "," << s[1];
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), expected[1], JPEG_TOLERANCE) << s[0] << "," << s[1];
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), expected[2], JPEG_TOLERANCE) << s[0] << "," << s[1];
  }
  XDestroyImage(image);

  int rectangles = 0, ordering = 0;
  XRectangle* shape = XShapeGetRectangles(display, window, ShapeBounding, &rectangles, &ordering);
  EXPECT_EQ(rectangles, skin.height) << "one run of the rounded mask per row";
  ASSERT_NE(shape, nullptr);
  // The first rectangle belongs to the top row, where rounding cuts the left corner away; the
  // middle row spans the full width.
  EXPECT_GT(shape[0].x, 0) << "the top corners are cut out";
  EXPECT_EQ(shape[skin.height / 2].width, skin.width);
  XFree(shape);
  XCloseDisplay(display);
}
