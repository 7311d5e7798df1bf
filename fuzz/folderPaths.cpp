// The registry's folder paths as the game expands them: %NAME% becomes the environment variable's value, unknown
// names and a lone '%' stay. The target sets variables (one empty, one holding a name of its own) for the inputs
// to name; a text without '%' must come back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "port/registry/Registry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PAMMARO_FUZZ_FOLDER", "/home/player/Pictures", 1);
  setenv("PAMMARO_FUZZ_EMPTY", "", 1);
  setenv("PAMMARO_FUZZ_PERCENT", "%PAMMARO_FUZZ_FOLDER%", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string expanded = portExpandEnvironmentStrings(text);
  if (text.find('%') == std::string::npos && expanded != text) abort();
  return 0;
}
