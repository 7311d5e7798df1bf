// Feeds arbitrary bytes to the TGA reader, and what it accepts to the writers; every fault must
// end in an engine exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/material/ImageFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/pammaro-fuzz-tga-XXXXXX";
  if (!mkdtemp(folder)) abort();
  setGameDirectory((std::string(folder) + "/").c_str());
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  try {
    eImageInputStream stream;
    stream.openMemory(data, int32_t(size), "fuzz.tga");
    eRefPtr<eBitmap> bitmap = tgaLoad(stream);
    bmpSave("fuzz-out.bmp", *bitmap);
    tgaWrite("fuzz-out.tga", *bitmap);
  } catch (const eException&) {
  }
  return 0;
}
