/*
 * Copies each .def and .inc file found at any depth below SCRIPT_SOURCE_FOLDER to the same
 * relative path under scripts/, byte for byte, through writeMediaFile.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "MediaFiles.h"
#include "core/platform/Log.h"

void writeScripts() {
  namespace fs = std::filesystem;
  const fs::path sources = SCRIPT_SOURCE_FOLDER;
  std::error_code error;
  // A root that can't be opened sets error and yields the end iterator, so the loop body never
  // runs and the check after it reports the failure.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sources, error)) {
    const fs::path extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".def" && extension != ".inc")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (!in.good() && !in.eof()) eFatal("cannot read '%s'.", entry.path().c_str());
    const std::string target = "scripts/" + fs::relative(entry.path(), sources).generic_string();
    writeMediaFile(target.c_str(), text.data(), int32_t(text.size()));
  }
  if (error) eFatal("cannot list '%s'.", sources.c_str());
}
