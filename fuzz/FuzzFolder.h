#pragma once
// A private temporary folder for the readers that take their input from files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class FuzzFolder {
 public:
  explicit FuzzFolder(const char* name) {
    const std::string leaf = std::string("pammaro-fuzz-") + name + "-XXXXXX";
    std::string pattern = (std::filesystem::temp_directory_path() / leaf).string();
    if (!mkdtemp(pattern.data())) abort();
    m_path = pattern + "/";
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;
  // The folder, with a trailing '/'.
  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& relative) const { return m_path + relative; }

  // Writes the bytes to the relative path, making its folders.
  void write(const std::string& relative, const void* data, size_t size) const {
    const std::filesystem::path file = m_path + relative;
    std::filesystem::create_directories(file.parent_path());
    FILE* f = fopen(file.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
  }
  void write(const std::string& relative, const std::string& text) const { write(relative, text.data(), text.size()); }

  // Copies a file of the folder into the first corpus folder of the command line, for targets whose seed is what
  // the game itself writes; nothing without a corpus folder.
  void seedCorpus(int argc, char** argv, const std::string& relative, const char* seedName) const {
    for (int i = 1; i < argc; ++i) {
      if (argv[i][0] == '-') continue;
      std::error_code ignored;
      std::filesystem::copy_file(m_path + relative, std::filesystem::path(argv[i]) / seedName,
                                 std::filesystem::copy_options::overwrite_existing, ignored);
      return;
    }
  }

 private:
  std::string m_path;
};
