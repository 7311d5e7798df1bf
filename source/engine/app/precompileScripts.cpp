/*
 * Compiles script files on request from the command line, without running the game, and turns the
 * outcome into an exit code. runScriptCheck prepares directories and engine, then
 * precompileScripts walks the options left to right; a mode switch therefore affects only the
 * requests after it. Each request resolves its path and a possible redirection, compiles the
 * class, and drops the compiled classes again before the next one. A failed request is reported
 * and the remaining ones still run.
 */
#include "engine/app/precompileScripts.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "core/scanner/Preprocessor.h"
#include "core/scanner/SymbolTable.h"
#include "engine/app/Application.h"
#include "engine/app/Startup.h"
#include "engine/material/ResourceStorage.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"

namespace {

// The drive template of the one-letter "-rcp" form.
constexpr const char* DRIVE_TEMPLATE = "X:/game/";

struct CheckOptions {
  bool msdev = false;
  bool dumpTokens = false;
  bool started = false;
  // Made once, as a game run makes it, and not used further.
  std::unique_ptr<eApplication> application;
};

bool isScriptCheckRequest(const char* option) { return strncasecmp(option, "-ps=", 4) == 0; }

// "-rcpd" selects "d:/game/"; "-rcp=" must be tested first because it is five characters long too.
// Options of other kinds are ignored, so the caller can pass everything between two requests.
void setRemotePathOption(const char* option) {
  if (strncmp(option, "-rcp=", 5) == 0) {
    setRemoteCommonPath(option + 5);
  } else if (strncmp(option, "-rcp", 4) == 0 && strlen(option) == 5) {
    char path[16];
    snprintf(path, sizeof path, "%s", DRIVE_TEMPLATE);
    path[0] = option[4];
    setRemoteCommonPath(path);
  }
}

// The path relative to the game directory, or the path itself with the game directory emptied.
eString pathInGameDirectory(const char* file) {
  const eString path = normalizePath(file, PATH_KEEP);
  const eString directory = normalizePath(getGameDirectory(), PATH_KEEP);
  // With directory "d:/game/", the path "D:/game/a/b.c" becomes "a/b.c"; letter case is ignored in
  // the comparison. An empty directory takes the warning branch.
  if (directory.length() > 0 && strncasecmp(path.c_str(), directory.c_str(), size_t(directory.length())) == 0)
    return path.mid(directory.length(), path.length() - directory.length());
  printf("WARNING: [-ps]: Script '%s' located outside of gameDirectory '%s'\n", file, getGameDirectory().c_str());
  printf("         Some actors/classes may be compiled multple times and some 'cast' may fail.\n");
  // Nothing here restores the directory, so later requests run with it emptied too.
  setGameDirectory("");
  return path;
}

// The local script and actor references end with this function, before the caller releases the
// compiled classes.
void dumpStates(const eString& key) {
  eRefPtr<Script> script = findScriptClass(key);
  eRefPtr<Actor> actor(new Actor);
  actor->setName("test");
  actor->setScript(script.get());
  std::ostringstream text;
  script->dump(actor.get(), text);
  const std::string bytes = text.str();
  const eString logName = changeExtension(key, "log");
  writeFileOrWarn(logName.c_str(), bytes.data(), int32_t(bytes.size()));
}

void releaseCompiledClasses() {
  eResourceStorage::instance().clearAll();
  releaseScriptClasses();
}

// True when the file compiled.
bool precompileScript(const char* file, bool stateDump, CheckOptions& options,
                      eApplicationFactory createApplication) {
  if (!options.started) {
    options.started = true;
    initEngineOnce();
    if (createApplication) options.application.reset(createApplication());
  }
  printf("compiling %s\n", file);
  // Fatal errors must arrive as eException, so that the catch below can clean up and let the next
  // request run.
  eLogf_SetThrowExceptions(true);
  try {
    const eString path = pathInGameDirectory(file);
    setErrorColumnOffset(options.msdev ? 0 : 1);
    linkStaticPoolNodes();
    const eString key = followRedirection(path);
    if (options.dumpTokens) {
      ScriptSymbols symbols;
      dumpPreprocessed(symbols, key.c_str());
    }
    findScriptClass(key);
    if (stateDump) dumpStates(key);
    releaseCompiledClasses();
    printf("\n --------------------\n         OKAY        \n --------------------\n");
    eLogf_SetThrowExceptions(false);
    return true;
  } catch (const eException& e) {
    discardDiagnostics();
    releaseCompiledClasses();
    printf("%s\n", e.getMessage().c_str());
    std::clog << e.getMessage().c_str() << "\n";
    return false;
  }
}

}  // namespace

bool hasScriptCheckRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (isScriptCheckRequest(argv[i])) return true;
  return false;
}

int precompileScripts(int argc, char** argv, eApplicationFactory createApplication) {
  CheckOptions options;
  setErrorExitMode(true);
  int requests = 0;
  bool failed = false;
  int lastRequest = 0;
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    if (strcasecmp(option, "-lps") == 0) {
      scriptLenientMode = true;
    } else if (strcasecmp(option, "-msdev") == 0) {
      options.msdev = true;
    } else if (strcasecmp(option, "-pp") == 0) {
      options.dumpTokens = true;
    } else if (isScriptCheckRequest(option)) {
      // Applies the remote paths given since the previous request, so a request sees the latest
      // one before it; those after the last request have no effect.
      for (int j = lastRequest + 1; j < i; ++j) setRemotePathOption(argv[j]);
      lastRequest = i;
      ++requests;
      // "-ps=a" only compiles, "-pS=a" also writes the state dump; the test for the prefix ignores
      // case, this one does not.
      if (!precompileScript(option + 4, option[2] == 'S', options, createApplication)) failed = true;
    }
  }
  fflush(stdout);
  if (requests == 0) return -1;
  return failed ? 1 : 0;
}

int runScriptCheck(int argc, char** argv, eApplicationFactory createApplication) {
  printStartBanner();
  configureFinalWin32Directories(argc > 0 ? argv[0] : nullptr);
  int code = 0;
  try {
    initEngineOnce();
    code = precompileScripts(argc, argv, createApplication);
  } catch (const eException& e) {
    reportStartupException(e);
  }
  // No request at all counts as success: -1 becomes 0.
  return code < 0 ? 0 : code;
}

eString joinToFileFolder(const eString& path, const eString& name) {
  int cut = path.length() - 1;
  while (cut >= 0 && path[cut] != '/' && path[cut] != '\\') --cut;
  // "a/b.c" with "d.c" gives "a/d.c"; a path without a separator, or an empty one, gives the name
  // alone.
  return cut >= 0 ? path.left(cut) + "/" + name : name;
}

eString followRedirection(const eString& path) {
  int32_t size = 0;
  uint8_t* text = eFS::loadFile(path.c_str(), &size, true);
  eString target = path;
  const char* p = reinterpret_cast<const char*>(text);
  if (size >= 3 && strncmp(p, "//!", 3) == 0) {
    // The name starts directly after "//!" and ends at the first white space. The target's own
    // first line is not looked at, so a redirection is followed once.
    const char* end = p + 3;
    while (*end && !isspace(static_cast<unsigned char>(*end))) ++end;
    const eString name(p + 3, size_t(end - p - 3));
    printf("using redirection to %s\n", name.c_str());
    target = joinToFileFolder(path, name);
  }
  eFS::freeBuffer(text);
  return target;
}
