#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/Startup.h"
#include "engine/app/precompileScripts.h"
#include "engine/app/runGame.h"
#include "engine/gadgets/PropertyDocs.h"
#include "port/files/Files.h"

namespace {
constexpr const char* DOCUMENTATION_OPTION = "-gd";
constexpr const char* DOCUMENTATION_FILE = "c:\\cipa.htm";

bool hasOption(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], option) == 0) return true;
  return false;
}

// The property documentation, written whole into the writable root; a link there is replaced, never followed.
int writePropertyDocumentation(const char* programPath) {
  printStartBanner();
  configureFinalWin32Directories(programPath);
  try {
    initEngineOnce();
    std::ostringstream page;
    generateHtmlDocumentation(page);
    const std::string text = page.str();
    const eString path = getGameDirectory() + writablePathFor(DOCUMENTATION_FILE);
    portFileReplacer file;
    if (!file.open(path.c_str()) || !file.write(text.data(), int64_t(text.size())) || !file.commit())
      eFatal("%s: the property documentation cannot be written.", path.c_str());
  } catch (const eException& e) {
    reportStartupException(e);
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Console lines reach a file or a pipe as they are printed, as they reach a terminal.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (hasOption(argc, argv, DOCUMENTATION_OPTION)) return writePropertyDocumentation(argc > 0 ? argv[0] : nullptr);
  if (hasScriptCheckRequest(argc, argv)) return runScriptCheck(argc, argv, &createGameApplication);
  return runGame(argc, argv);
}
