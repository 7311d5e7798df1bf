// key.ini as a player's folder may hold it, read back for its music and multiplayer sections; every fault must
// end in an engine exception, and what is read must be writable again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/input/ActionBinding.h"

namespace {
std::string s_gameDirectory;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/pammaro-fuzz-keyini-XXXXXX";
  if (!mkdtemp(folder)) abort();
  s_gameDirectory = std::string(folder) + "/";
  setGameDirectory(s_gameDirectory.c_str());
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen((s_gameDirectory + "key.ini").c_str(), "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
  try {
    const eKeyIniSettings s = loadKeyIni();
    if (s.nick.length() > MAX_NICKNAME_CHARS) abort();
    if (!saveKeyIni(s)) abort();
    const eKeyIniSettings again = loadKeyIni();
    if (!again.nick.equals(s.nick.c_str()) || again.model != s.model || again.autoSwitch != s.autoSwitch) abort();
  } catch (const eException&) {
  }
  return 0;
}
