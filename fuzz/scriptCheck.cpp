// Feeds arbitrary bytes to the script check as the class file it was asked for: a leading "//!" line sends it
// to another file of the folder, which is then compiled; every fault must end in an engine exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "engine/app/Application.h"
#include "engine/app/Startup.h"
#include "engine/app/precompileScripts.h"
#include "engine/material/ResourceStorage.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/vm/Script.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("script-check");
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::copy(PAMMARO_MEDIA_DIR "/scripts", s_folder / "scripts",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  setGameDirectory(s_folder.path().c_str());
  setRemoteCommonPath(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  initEngineOnce();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write("scripts/demo/check.def", data, size);
  try {
    findScriptClass(followRedirection("scripts/demo/check.def"));
  } catch (const eException&) {
  }
  discardDiagnostics();
  eResourceStorage::instance().clearAll();
  releaseScriptClasses();
  return 0;
}
