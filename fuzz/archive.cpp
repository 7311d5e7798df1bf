// Loads arbitrary bytes as an archive from a memory block; every fault must end in a fatal error.
#include <cstddef>
#include <cstdint>

#include "core/io/Archive.h"
#include "core/lang/Object.h"
#include "core/platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (eLogf_SetNoMessageBox(), true);
  (void)quiet;
  try {
    eObject* root = loadArchive(Archive::Source::memory(data, int32_t(size)), 0, 1000);
    if (root && root->isKindOf(eRefCounter::staticTypeInfo())) {
      eRefPtr<eRefCounter> keep(static_cast<eRefCounter*>(root));
    }
  } catch (const eException&) {
  }
  return 0;
}
