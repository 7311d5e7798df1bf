// Feeds arbitrary bytes to the option-file reader as the configuration file: comments, "#include", "@file",
// "-cp=", "-rcp=" and "-l=", then the real arguments behind them; every fault must end in a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/Startup.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("options");
std::string s_logFileName;

// Option files the input can name, one of them including the input again.
constexpr const char* INCLUDED_FILES[][2] = {
    {"lang.ini", "-lang=de\n"},
    {"user.ini", "// video\n-w=800 -h=600\n#include \"lang.ini\"\n-center\n"},
    {"again.ini", "@fuzz.ini\n"},
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const auto& file : INCLUDED_FILES) s_folder.write(file[0], file[1]);
  s_logFileName = eLogf_GetFileName();
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write("fuzz.ini", data, size);
  setGameDirectory(s_folder.path().c_str());
  setRemoteCommonPath(s_folder.path().c_str());
  char program[] = "VimboDwenn", width[] = "-w=640", include[] = "@user.ini";
  char* arguments[] = {program, width, include, nullptr};
  int argc = 3;
  char** argv = arguments;
  try {
    parseConfigFile(argc, argv, "fuzz.ini");
    size_t length = 0;
    for (int i = 0; i < argc; ++i) length += strlen(argv[i]);
    if (length > size_t(argc) * OPTS_SIZE) abort();
  } catch (const eException&) {
  }
  eLogf_SetFileName(s_logFileName.c_str());
  return 0;
}
