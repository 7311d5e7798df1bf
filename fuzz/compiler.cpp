// Feeds arbitrary bytes to the whole script compiler as a class file: preprocessor, parser, checks, code
// generator and link passes; every fault must end in an engine exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "engine/material/ResourceStorage.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/vm/Script.h"

namespace {
std::string s_gameDirectory;

// The root class every class without an extends clause builds on.
constexpr const char* ROOT_CLASS = "actor Actor {\n}\n";

void writeInput(const std::string& relative, const void* data, size_t size) {
  FILE* f = fopen((s_gameDirectory + relative).c_str(), "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/pammaro-fuzz-compiler-XXXXXX";
  if (!mkdtemp(folder)) abort();
  s_gameDirectory = std::string(folder) + "/";
  if (system(("mkdir -p " + s_gameDirectory + "scripts").c_str()) != 0) abort();
  writeInput("scripts/Actor.def", ROOT_CLASS, std::string(ROOT_CLASS).size());
  setGameDirectory(s_gameDirectory.c_str());
  setRemoteCommonPath(s_gameDirectory.c_str());
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeInput("scripts/fuzz.def", data, size);
  try {
    findScriptClass("scripts/fuzz.def");
  } catch (const eException&) {
  }
  discardDiagnostics();
  eResourceStorage::instance().clearAll();
  releaseScriptClasses();
  return 0;
}
