// The title a second game reads from the lock file of the game that holds the display: the file's first bytes, up
// to the first control character. The title must be a plain line of at most 256 bytes that begins the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/display/InstanceLock.h"

namespace {
constexpr size_t MAX_TITLE_BYTES = 256;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string title = portClaimTitleOf(reinterpret_cast<const char*>(data), size);
  if (title.size() > MAX_TITLE_BYTES || title.size() > size || memcmp(title.data(), data, title.size()) != 0) abort();
  for (unsigned char c : title)
    if (c < ' ' || c == 0x7F) abort();
  return 0;
}
