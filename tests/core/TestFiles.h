#pragma once
// A fresh temporary folder for one test: while the object lives, the game directory and the
// remote common path point at its "game/" and "remote/" sub-folders.
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "core/io/Paths.h"
#include "core/platform/Log.h"

class TestFiles {
 public:
  TestFiles() : m_oldGameDirectory(getGameDirectory()), m_oldRemoteCommonPath(getRemoteCommonPath()) {
    namespace fs = std::filesystem;
    std::random_device random;
    do m_root = fs::temp_directory_path() / ("pammaro-test-" + std::to_string(random()));
    while (!fs::create_directory(m_root));
    fs::create_directory(gameDirectory());
    fs::create_directory(remoteDirectory());
    setGameDirectory(gameDirectory().c_str());
    setRemoteCommonPath(remoteDirectory().c_str());
  }
  ~TestFiles() {
    setGameDirectory(m_oldGameDirectory);
    setRemoteCommonPath(m_oldRemoteCommonPath);
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  TestFiles(const TestFiles&) = delete;
  TestFiles& operator=(const TestFiles&) = delete;

  const std::filesystem::path& root() const { return m_root; }
  std::filesystem::path gameDirectory() const { return m_root / "game"; }
  std::filesystem::path remoteDirectory() const { return m_root / "remote"; }

  // Writes bytes under the game directory (the writable root), making folders; answers the path.
  std::filesystem::path write(const std::string& relative, std::string_view bytes) const {
    return writeAt(gameDirectory() / relative, bytes);
  }
  std::filesystem::path writeRemote(const std::string& relative, std::string_view bytes) const {
    return writeAt(remoteDirectory() / relative, bytes);
  }
  static std::filesystem::path writeAt(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
  }

 private:
  eString m_oldGameDirectory;
  eString m_oldRemoteCommonPath;
  std::filesystem::path m_root;
};

// The message of the engine exception that f throws, or "<no error>".
inline std::string engineErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const eException& e) {
    return e.getMessage().c_str();
  }
  return "<no error>";
}
