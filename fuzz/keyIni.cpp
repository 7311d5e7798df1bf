// key.ini as a player's folder may hold it, read back as the game reads it at start: a torn or malformed file is
// named and replaced by the defaults, never an error; what is read must be writable and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/input/ActionBinding.h"

namespace {
const FuzzFolder s_folder("keyini");
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setGameDirectory(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write("key.ini", data, size);
  const eKeyIniSettings s = loadKeyIni();
  if (s.nick.length() > MAX_NICKNAME_CHARS) abort();
  if (!saveKeyIni(s)) abort();
  const eKeyIniSettings again = loadKeyIni();
  if (again.replaced || !again.nick.equals(s.nick.c_str()) || again.model != s.model ||
      again.autoSwitch != s.autoSwitch)
    abort();
  return 0;
}
