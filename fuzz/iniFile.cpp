// Feeds arbitrary bytes to the ini readers and the line reader; every fault must end in an
// engine exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "core/text/IniFile.h"
#include "core/text/MiscIni.h"
#include "core/text/TextFileReader.h"

namespace {
std::string s_gameDirectory;

void writeInput(const std::string& relative, const uint8_t* data, size_t size) {
  FILE* f = fopen((s_gameDirectory + relative).c_str(), "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
}

// Runs one step and swallows engine exceptions only; anything else still ends the run. Guards
// nest: an exception caught by an inner one lets the loop around it go on with the next entry.
template <typename F>
void guarded(F f) {
  try {
    f();
  } catch (const eException&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/pammaro-fuzz-ini-XXXXXX";
  if (!mkdtemp(folder)) abort();
  s_gameDirectory = std::string(folder) + "/";
  if (system(("mkdir -p " + s_gameDirectory + "levels/fuzz").c_str()) != 0) abort();
  setGameDirectory(s_gameDirectory.c_str());
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The same bytes go under both names, so the general reader and the level's reader each parse
  // the whole input.
  writeInput("fuzz.ini", data, size);
  writeInput("levels/fuzz/misc.ini", data, size);

  // The three readers are guarded separately, so a file that one of them rejects still reaches the
  // others.
  guarded([] {
    const eIniFile ini("fuzz.ini");
    for (const eRefPtr<eIniSection>& section : ini.sections()) {
      for (const eIniEntry& entry : section->entries()) {
        // Every value is asked for as an integer and as a float, whatever its text, and each
        // request has its own guard. The lookup goes by name, so a key that is listed twice is
        // also looked up twice.
        guarded([&] { ini.getInt(section->name().c_str(), entry.key.c_str(), 0); });
        guarded([&] { ini.getFloat(section->name().c_str(), entry.key.c_str(), 0.0f); });
      }
    }
  });
  guarded([] {
    // The entries are static state filled by load, so it comes first. If it throws, the guard
    // skips the lookups and the warning pass.
    eMiscIni::load("fuzz");
    for (const eMiscIni::Entry& entry : eMiscIni::entries()) guarded([&] { eMiscIni::getBool(entry.key.c_str(), false); });
    eMiscIni::warnUnreferencedKeys();
  });
  guarded([] {
    eArray<eString> lines;
    readLinesFromFile(lines, "fuzz.ini");
  });
  return 0;
}
