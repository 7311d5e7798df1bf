/*
 * Gives launcher tests a private folder tree and the means to fill it. The fixture creates a new
 * temporary root and points the XDG variables into it, so code that looks up per-user folders
 * stays inside; the free functions write and read files there and create parent folders as needed.
 */
#pragma once
// Temporary folders with per-user XDG folders, small files and BMP pictures for the launcher tests.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace launcher_test {

inline std::string readAll(const std::string& path) {
  // A file that can't be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct Rgb {
  uint8_t r, g, b;
};

// A 24-bit bottom-up BMP whose pixels come from colorAt(x, y), y counted from the top.
inline void writeBmp(const std::string& path, int width, int height, const std::function<Rgb(int, int)>& colorAt) {
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16, while
  // 200 needs 600 and gets no padding.
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int bytes) {
    // Writes the lowest byte first, as BMP requires, whatever the byte order of the machine.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  out.push_back('B');
  out.push_back('M');
  // The pixels start after 14 bytes of file header and 40 of info header. A 200 by 50 picture
  // takes 54 + 600 * 50 = 30054 bytes.
  put(54 + stride * height, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(stride * height, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  // The bottom row is stored first, and each pixel goes out as blue, green, red.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = colorAt(x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < stride; ++pad) out.push_back(0);
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                              static_cast<std::streamsize>(out.size()));
}

inline void writeSolidBmp(const std::string& path, int width, int height, Rgb color) {
  writeBmp(path, width, height, [color](int, int) { return color; });
}

// A fresh folder per test, with XDG_CONFIG_HOME and XDG_DATA_HOME inside it.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "launcher-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    root = name.data();
    // Must come before the code under test looks up its folders.
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  std::string path(const std::string& name) const { return root + "/" + name; }
  // Ends in a slash, unlike the root, so a file name can be appended directly.
  std::string dataRoot() const { return root + "/share/Pammaro/"; }
  std::string settingsFile() const { return root + "/config/Pammaro/registry.ini"; }

  std::string root;
};

}  // namespace launcher_test
