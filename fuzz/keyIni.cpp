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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setGameDirectory(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  // The corpus starts from the key.ini the game writes: its defaults, and settings of every kind.
  eKeyIniSettings s;
  if (!saveKeyIni(s)) abort();
  s_folder.seedCorpus(*argc, *argv, "key.ini", "defaults.ini");
  s.hasMusic = true;
  s.musicVolume = 0.25f;
  s.sfxVolume = 1;
  s.nick = "Zoe";
  s.model = 3;
  s.autoSwitch = false;
  if (!saveKeyIni(s)) abort();
  s_folder.seedCorpus(*argc, *argv, "key.ini", "settings.ini");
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
