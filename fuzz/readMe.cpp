// Feeds arbitrary bytes to the launcher's read-me reader as data/READ_ME_<language>.RTF; the text it makes must
// be well-formed UTF-8. Links only the launcher's code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzFolder.h"
#include "Launcher.h"
#include "ReadMe.h"

using namespace launcher;

namespace {
const FuzzFolder s_folder("readme");

// Lead bytes and continuation bytes in order; code points and surrogates are not judged.
bool isWellFormedUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80                ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("XDG_CONFIG_HOME", (s_folder / "config").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write("data/READ_ME_en.RTF", data, size);
  Launcher launcher(s_folder.path());
  launcher.messageSink = [](const std::string&) {};
  const std::optional<std::string> text = readMeText(launcher);
  if (text && !isWellFormedUtf8(*text)) abort();
  return 0;
}
