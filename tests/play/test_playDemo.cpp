// Starts the game on the demo data with a fixed frame time; its own capture of the first frame
// must show the lit scene, not a flat colour.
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
#include <set>
#include <string>
#include <thread>
#include <vector>

extern "C" char** environ;

namespace {
namespace fs = std::filesystem;
constexpr const char* SCREENSHOT_FOLDER = "Pammaro/Pammaro Pictures";
constexpr auto FIRST_FRAME_TIMEOUT = std::chrono::seconds(60);
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(20);
constexpr size_t BMP_HEADER_SIZE = 54;
constexpr size_t MIN_DISTINCT_COLOURS = 16;

std::vector<fs::path> screenshots(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file(error) && entry.path().extension() == ".bmp") found.push_back(entry.path());
  return found;
}

// The BMP once the game has written it whole: header, then width × height 24-bit pixels.
bool readWholeBmp(const fs::path& file, std::vector<uint8_t>& bytes) {
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (bytes.size() < BMP_HEADER_SIZE) return false;
  int32_t width, height;
  memcpy(&width, &bytes[18], 4);
  memcpy(&height, &bytes[22], 4);
  return width > 0 && height > 0 && bytes.size() >= BMP_HEADER_SIZE + size_t(width) * size_t(height) * 3;
}
}  // namespace

TEST(PlayDemo, TheFirstFrameShowsTheLitDemoScene) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const fs::path home = fs::temp_directory_path() / ("play_tests." + std::to_string(getpid()));
  fs::remove_all(home);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) variables.push_back(*e);
  variables.push_back("XDG_DATA_HOME=" + (home / "data").string());
  variables.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  std::string program = PAMMARO_GAME_PROGRAM, option = "-fdt=1";
  char* argv[] = {program.data(), option.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&quiet);

  std::vector<uint8_t> bmp;
  bool captured = false;
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  while (!captured && std::chrono::steady_clock::now() - start < FIRST_FRAME_TIMEOUT &&
         waitpid(pid, &status, WNOHANG) == 0) {
    for (const fs::path& shot : screenshots(home / "data" / SCREENSHOT_FOLDER))
      if (readWholeBmp(shot, bmp)) captured = true;
    if (!captured) std::this_thread::sleep_for(POLL_INTERVAL);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  fs::remove_all(home);
  ASSERT_TRUE(captured) << "the game wrote no screenshot";

  std::set<uint32_t> colours;
  for (size_t i = BMP_HEADER_SIZE; i + 2 < bmp.size(); i += 3)
    colours.insert(uint32_t(bmp[i]) | uint32_t(bmp[i + 1]) << 8 | uint32_t(bmp[i + 2]) << 16);
  EXPECT_GE(colours.size(), MIN_DISTINCT_COLOURS);
}
