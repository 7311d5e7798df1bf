// Starts the game on the demo data with a fixed frame time, which saves a screenshot of each of its
// first frames: the capture of the first frame must show the lit scene, not a flat colour, and
// goes where the registry file's pictures folder says.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "OutsideProgram.h"

extern "C" char** environ;

namespace {
namespace fs = std::filesystem;
constexpr const char* PICTURES_FOLDER = "Pammaro Pictures";
// The limit covers one whole waitFor call, start-up and loading included, not just the drawing of
// a frame.
constexpr auto FIRST_FRAME_TIMEOUT = std::chrono::seconds(60);
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(20);
// The 14-byte file header plus the 40-byte info header; the pixel bytes are read from this offset
// on.
constexpr size_t BMP_HEADER_SIZE = 54;
constexpr size_t MIN_DISTINCT_COLOURS = 16;
constexpr const char* PICTURES_VARIABLE = "PAMMARO_PLAY_PICTURES";
constexpr const char* SHELL_FOLDERS_SECTION =
    "[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\n";
constexpr size_t FRAMES_TO_SEE = 3;

std::vector<fs::path> screenshots(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  // With an error code, a folder that does not exist yet gives an empty range instead of an
  // exception. The tests poll before the game has made the folder, so this is the normal case at
  // first.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file(error) && entry.path().extension() == ".bmp") found.push_back(entry.path());
  return found;
}

// The BMP once the game has written it whole: header, then width × height 24-bit pixels.
bool readWholeBmp(const fs::path& file, std::vector<uint8_t>& bytes) {
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  // Must come before the copies below, which read up to byte 25; a missing or just created file
  // ends here.
  if (bytes.size() < BMP_HEADER_SIZE) return false;
  int32_t width, height;
  memcpy(&width, &bytes[18], 4);
  memcpy(&height, &bytes[22], 4);
  // A file still being written has its header but too few pixel bytes, so it is refused and the
  // next poll tries again. An 800 × 600 picture needs 54 + 1,440,000 = 1,440,054 bytes. Widening
  // to size_t before multiplying avoids int overflow.
  return width > 0 && height > 0 && bytes.size() >= BMP_HEADER_SIZE + size_t(width) * size_t(height) * 3;
}

// The game with its own home folders (and registry file) below a temporary folder; standard
// output goes to a file there. Killed when the object goes.
class Game {
 public:
  // The process id keeps test programs running side by side apart. Two Game objects alive at once
  // in one process would share the folder, and the second would wipe the first one's files.
  explicit Game(const std::string& registry = "", const std::vector<std::string>& variables = {})
      : m_home(fs::temp_directory_path() / ("play_tests." + std::to_string(getpid()))) {
    fs::remove_all(m_home);
    fs::create_directories(m_home / "config" / "Pammaro");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // start() can run.
    if (!registry.empty()) std::ofstream(m_home / "config" / "Pammaro" / "registry.ini") << registry;
    // Inherited values of the two variables are left out, so that the entries added below are the
    // only ones of their names. The lengths 14 and 16 include the equals sign.
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) m_variables.push_back(*e);
    m_variables.push_back("XDG_DATA_HOME=" + (m_home / "data").string());
    m_variables.push_back("XDG_CONFIG_HOME=" + (m_home / "config").string());
    m_variables.insert(m_variables.end(), variables.begin(), variables.end());
  }
  // The process must be gone before its folder is removed, or it could still write there.
  ~Game() {
    stop();
    fs::remove_all(m_home);
  }

  const fs::path& home() const { return m_home; }
  fs::path writableRoot() const { return m_home / "data" / "Pammaro"; }

  bool start(std::vector<std::string> options) {
    // Holds pointers into the strings of m_variables, not copies, so those strings must stay
    // unchanged until posix_spawn returns. Both arrays must end in a null pointer.
    std::vector<char*> envp;
    for (std::string& v : m_variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = PAMMARO_GAME_PROGRAM;
    std::vector<char*> argv = {program.data()};
    m_options = std::move(options);
    for (std::string& o : m_options) argv.push_back(o.data());
    argv.push_back(nullptr);
    const std::string output = (m_home / "stdout.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only descriptor 1 is redirected; error output still goes where the test's own goes.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns an error number rather than -1, so zero is the only success.
    const bool started = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started;
  }
  bool running() {
    int status = 0;
    // With WNOHANG, waitpid answers 0 only while the child is still alive; the process id means it
    // has just ended.
    return m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == 0;
  }
  // Polls until done() answers true, the game ends or the time is up; answers done().
  bool waitFor(const std::function<bool()>& done) {
    const auto start = std::chrono::steady_clock::now();
    while (!done() && running() && std::chrono::steady_clock::now() - start < FIRST_FRAME_TIMEOUT)
      std::this_thread::sleep_for(POLL_INTERVAL);
    // Asked once more because the game may finish its work between the last check and its end.
    // done() therefore runs at least twice and must bear repeating.
    return done();
  }
  std::string output() const {
    std::ifstream in(m_home / "stdout.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void stop() {
    // Makes a second call harmless: tests stop the game themselves, then the destructor calls this
    // again.
    if (m_pid <= 0) return;
    int status = 0;
    kill(m_pid, SIGKILL);
    // Waits until the process is really gone, so its files no longer change once stop() returns.
    waitpid(m_pid, &status, 0);
    m_pid = 0;
  }

 private:
  fs::path m_home;
  std::vector<std::string> m_variables;
  std::vector<std::string> m_options;
  pid_t m_pid = 0;
};

// The first screenshot under the folder written whole, or an empty path.
fs::path wholeScreenshot(const fs::path& folder) {
  std::vector<uint8_t> bytes;
  for (const fs::path& shot : screenshots(folder))
    if (readWholeBmp(shot, bytes)) return shot;
  return {};
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moves on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What ImageMagick reads from the file: format, width and height.
std::string identify(const fs::path& file) {
  // Error text is merged into the answer, so a failed comparison shows why.
  const std::string command = "identify -format '%m %w %h' '" + file.string() + "' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}
}  // namespace

TEST(PlayDemo, TheFirstFrameShowsTheLitDemoScene) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Game game;
  ASSERT_TRUE(game.start({"-fdt=1", "demo_garden"}));
  fs::path shot;
  // The lambda stores the path as it tests it; the result can be ignored because shot stays empty
  // on failure.
  game.waitFor([&] { return !(shot = wholeScreenshot(game.writableRoot() / PICTURES_FOLDER)).empty(); });
  game.stop();
  ASSERT_FALSE(shot.empty()) << "the game wrote no screenshot";
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(readWholeBmp(shot, bmp));

  std::set<uint32_t> colours;
  // Packs each three bytes into one number, so 1, 2, 3 becomes 0x030201. A picture of one flat
  // colour gives a far smaller set than the minimum of 16.
  for (size_t i = BMP_HEADER_SIZE; i + 2 < bmp.size(); i += 3)
    colours.insert(uint32_t(bmp[i]) | uint32_t(bmp[i + 1]) << 8 | uint32_t(bmp[i + 2]) << 16);
  EXPECT_GE(colours.size(), MIN_DISTINCT_COLOURS);
}

TEST(PlayDemo, AnAbsolutePicturesFolderFromTheRegistryFileReceivesTheScreenshots) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  REQUIRE_OUTSIDE_PROGRAM("identify");
  const fs::path pictures = fs::temp_directory_path() / ("play_tests.pictures." + std::to_string(getpid()));
  fs::create_directories(pictures);
  {
    // The registry value names the variable between percent signs, so the pictures arrive only if
    // the game replaces it with the folder's path.
    Game game(std::string(SHELL_FOLDERS_SECTION) + "My Pictures=%" + PICTURES_VARIABLE + "%\n",
              {std::string(PICTURES_VARIABLE) + "=" + pictures.string()});
    ASSERT_TRUE(game.start({"-fdt=1", "-stream", "demo_garden"}));
    fs::path shot;
    game.waitFor([&] { return !(shot = wholeScreenshot(pictures / PICTURES_FOLDER)).empty(); });
    game.stop();
    ASSERT_FALSE(shot.empty()) << game.output();
    EXPECT_EQ(identify(shot), "BMP3 800 600");
    // The default place must stay unused once the registry names another.
    EXPECT_FALSE(fs::exists(game.writableRoot() / PICTURES_FOLDER));
    EXPECT_EQ(game.output().find("\"-stream\" not recognized"), std::string::npos);
  }
  // The inner block has ended the game by now, so nothing writes here any more.
  fs::remove_all(pictures);
}

TEST(PlayDemo, AScreenshotIntoAnUnwritableFolderLeavesTheGameRunning) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // No user, root included, can make a folder in /proc.
  Game game(std::string(SHELL_FOLDERS_SECTION) + "My Pictures=/proc\n");
  ASSERT_TRUE(game.start({"-fdt=1", "demo_garden"}));
  // The scripted boxes report as they move, frame after frame.
  EXPECT_TRUE(game.waitFor([&] { return countOf(game.output(), "Pacer: ") >= FRAMES_TO_SEE; })) << game.output();
  // waitFor also answers true if the game printed enough and then quit, so survival needs its own
  // check.
  EXPECT_TRUE(game.running());
  game.stop();
  EXPECT_EQ(game.output().find("Error["), std::string::npos) << game.output();
  EXPECT_FALSE(fs::exists(game.writableRoot() / PICTURES_FOLDER));
}

TEST(PlayDemo, TheStarterCountsDownHopsAndLands) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Game game("");
  ASSERT_TRUE(game.start({"demo_garden"}));
  EXPECT_TRUE(game.waitFor([&] { return countOf(game.output(), "Starter: landed") >= 1; })) << game.output();
  game.stop();
  const std::string& out = game.output();
  const size_t ready = out.find("Starter: ready"), go = out.find("Starter: go"), landed = out.find("Starter: landed");
  // A text not found gives npos, the largest size_t, so a missing "run 1", "ready" or "go" fails
  // one of these comparisons. The wait above already covers "landed".
  EXPECT_LT(out.find("Starter: run 1"), ready);
  EXPECT_LT(ready, go);
  EXPECT_LT(go, landed);
  EXPECT_NE(out.find("Pond: a school of boids"), std::string::npos);
  EXPECT_EQ(out.find("Error["), std::string::npos) << out;
}
