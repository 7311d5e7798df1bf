// Feeds arbitrary bytes to the registry file's reader as registry.ini, reads the values the programs ask for,
// sets one and checks that the rewrite kept every other value; every fault must end in an answer, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "port/registry/Registry.h"

namespace {
const FuzzFolder s_folder("registry");

struct Request {
  const char* key;
  const char* name;
};
// The values the game and the launcher read, and ones the demo seeds name.
constexpr Request REQUESTS[] = {
    {SHELL_FOLDERS_KEY, "My Pictures"},          {SHELL_FOLDERS_KEY, "Common AppData"},
    {"Software\\Pammaro (demo)", "installLang"}, {"Software\\Pammaro (demo)", "Path"},
    {"SOFTWARE\\PAMMARO (DEMO)", "INSTALLLANG"}, {"a", "b"},
    {"", ""},
};

std::vector<std::pair<bool, std::string>> readAll() {
  std::vector<std::pair<bool, std::string>> values;
  for (const Request& r : REQUESTS) {
    std::string value;
    const bool found = portRegistryRead(r.key, r.name, &value);
    values.emplace_back(found, found ? value : std::string());
  }
  return values;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("XDG_CONFIG_HOME", (s_folder / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (s_folder / "data").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write("config/Pammaro/registry.ini", data, size);
  const std::vector<std::pair<bool, std::string>> before = readAll();
  constexpr Request WRITTEN = {"Software\\Pammaro (demo)", "fuzzWritten"};
  if (!portRegistryWrite(WRITTEN.key, WRITTEN.name, " written \"value\" ")) return 0;
  std::string value;
  if (!portRegistryRead(WRITTEN.key, WRITTEN.name, &value) || value != " written \"value\" ") abort();
  if (readAll() != before) abort();
  return 0;
}
