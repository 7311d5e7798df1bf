#pragma once
// A game directory of its own for a benchmark's scripts, holding the root class, for the object's life.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/io/Paths.h"
#include "core/platform/Log.h"

class BenchFiles {
 public:
  explicit BenchFiles(const std::string& name)
      : m_root(std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_root / "scripts");
    write("scripts/Actor.def", "actor Actor {\n}\n");
    setGameDirectory((m_root.string() + "/").c_str());
    setRemoteCommonPath((m_root.string() + "/").c_str());
    eLogf_SetNoMessageBox();
  }
  ~BenchFiles() { std::filesystem::remove_all(m_root); }
  void write(const std::string& relative, const std::string& text) const {
    std::ofstream(m_root / relative, std::ios::binary) << text;
  }

 private:
  std::filesystem::path m_root;
};
