// The chariot's replicated control record as a peer could send it: read, dumped and written back.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/app/Application.h"
#include "rides/OdeTest.h"

// The game libraries are linked whole; the target starts no application.
eApplication* createGameApplication() { return nullptr; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int count = size > 1024 ? 1024 : int(size);
  eRefPtr<eOdeTest> chariot = new eOdeTest;
  chariot->read(data, count);
  uint8_t out[eOdeTest::CONTROL_BYTES];
  chariot->write(out);
  if (FILE* sink = fopen("/dev/null", "w")) {
    chariot->dump(sink, data, count);
    chariot->dump(sink, nullptr, 0);
    fclose(sink);
  }
  return 0;
}
