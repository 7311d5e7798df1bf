// Feeds arbitrary bytes to the geoproxy degradation list and matches its wildcards; every fault must end in an
// engine exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io/Paths.h"
#include "core/lang/wildcardMatch.h"
#include "core/platform/Log.h"
#include "engine/scene/Proxy.h"

namespace {
std::string s_gameDirectory;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/pammaro-fuzz-degradation-XXXXXX";
  if (!mkdtemp(folder)) abort();
  s_gameDirectory = std::string(folder) + "/";
  // Opening a file with "wb" creates the file but no directories, so the folder has to be there
  // before the first input is written.
  if (system(("mkdir -p " + s_gameDirectory + "objects").c_str()) != 0) abort();
  setGameDirectory(s_gameDirectory.c_str());
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen((s_gameDirectory + GEOPROXY_DEGRADATION_FILE).c_str(), "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
  try {
    loadGeoproxyDegradationList();
    // The input has no terminator, so it is copied with its size. The matcher gets c_str() and so
    // sees the text up to the first zero byte: "ab\0cd" is matched as "ab".
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const eDegradationEntry& entry : geoproxyDegradationList()) wildcardMatch(text.c_str(), entry.wildcard.c_str());
  } catch (const eException&) {
  }
  // Stands after the try block so that it also runs when loading or matching throws, and entries
  // of one input do not reach the next.
  clearGeoproxyDegradationList();
  return 0;
}
