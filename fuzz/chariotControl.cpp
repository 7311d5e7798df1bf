// The chariot's replicated control record as a peer could send it: read, dumped and written back, where a whole
// record must come back byte for byte. Its seed is the record a new chariot writes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/app/Application.h"
#include "rides/OdeTest.h"

// The game libraries are linked whole; the target starts no application.
eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr int MAX_RECORD_BYTES = 1024;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if ((*argv)[i][0] == '-') continue;
    eRefPtr<eOdeTest> chariot = new eOdeTest;
    uint8_t record[eOdeTest::CONTROL_BYTES];
    const int n = chariot->write(record);
    std::ofstream(std::filesystem::path((*argv)[i]) / "written", std::ios::binary)
        .write(reinterpret_cast<const char*>(record), n);
    break;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int count = size > MAX_RECORD_BYTES ? MAX_RECORD_BYTES : int(size);
  eRefPtr<eOdeTest> chariot = new eOdeTest;
  chariot->read(data, count);
  uint8_t out[eOdeTest::CONTROL_BYTES];
  if (chariot->write(out) != eOdeTest::CONTROL_BYTES) abort();
  if (count >= eOdeTest::CONTROL_BYTES && memcmp(out, data, eOdeTest::CONTROL_BYTES) != 0) abort();
  if (FILE* sink = fopen("/dev/null", "w")) {
    chariot->dump(sink, data, count);
    chariot->dump(sink, nullptr, 0);
    fclose(sink);
  }
  return 0;
}
