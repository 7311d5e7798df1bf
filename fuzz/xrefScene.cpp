// A scene that a level references from another archive, loaded as the level's external-reference manager loads it
// for a proxy, then used as the level uses it: prepared for drawing, begun, updated, restarted and ended. Every
// fault must end in an engine exception, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "engine/script/compiler/compileScriptClass.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("xrefScene");
constexpr const char* REFERENCED_FILE = "objects/referenced.ar";
constexpr float STEP = 1;
constexpr int STEPS = 3;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setGameDirectory(s_folder.path().c_str());
  setRemoteCommonPath(PAMMARO_MEDIA_DIR);
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write(REFERENCED_FILE, data, size);
  eResourceStorage::instance().clearAll();
  {
    eRefPtr<eScene> level(new eScene);
    eScene::setCurrent(level.get());
    try {
      eRefPtr<eXRefProxy> proxy = createXRefProxy(REFERENCED_FILE);
      level->attachChild(proxy.get());
      if (eXRefTarget* target = proxy->target()) {
        target->prepare();
        target->beginTarget();
        for (int i = 0; i < STEPS; ++i) target->root()->update(STEP, STEP * float(i + 1));
        target->restartTarget();
        target->endTarget();
      }
    } catch (const eException&) {
    }
    eScene::setCurrent(nullptr);
  }
  eResourceStorage::instance().clearAll();
  releaseScriptClasses();
  return 0;
}
