// Feeds arbitrary bytes to the BMP and TGA readers, and what they accept to the writers; every fault
// must end in an engine exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/material/ImageFiles.h"

namespace {
using Reader = eRefPtr<eBitmap> (*)(eImageInputStream&);

void readAndWrite(const uint8_t* data, size_t size, const char* name, Reader read) {
  try {
    eImageInputStream stream;
    stream.openMemory(data, int32_t(size), name);
    eRefPtr<eBitmap> bitmap = read(stream);
    bmpSave("fuzz-out.bmp", *bitmap);
    tgaWrite("fuzz-out.tga", *bitmap);
  } catch (const eException&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/pammaro-fuzz-images-XXXXXX";
  if (!mkdtemp(folder)) abort();
  setGameDirectory((std::string(folder) + "/").c_str());
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  readAndWrite(data, size, "fuzz.bmp", &bmpLoad);
  readAndWrite(data, size, "fuzz.tga", &tgaLoad);
  return 0;
}
