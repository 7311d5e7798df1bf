// The scene of a full-screen mesh effect, loaded as the effect gadget loads it when it begins, then used as the
// frame uses it: given a placeholder image, drawn and updated a few times, restarted and ended. Every fault must
// end in an engine exception, never crash. The effect draws through GL: without a display nothing is run.
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "effects/FSMeshFX.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("meshEffect");
constexpr const char* SCENE_NAME = "fx/fuzz";
constexpr int FRAMES = 3;
bool s_drawing = false;

void openWindow() {
  char program[] = "fuzz_meshEffect", width[] = "-w=64", height[] = "-h=48", x[] = "-x=0", y[] = "-y=0";
  char* arguments[] = {program, width, height, x, y, nullptr};
  int argc = 5;
  __lsan::ScopedDisabler driverAllocations;
  glutAppInit(argc, arguments);
  s_drawing = true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setGameDirectory(s_folder.path().c_str());
  setRemoteCommonPath(PAMMARO_MEDIA_DIR);
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  if (getenv("DISPLAY")) openWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!s_drawing) return 0;
  s_folder.write(std::string(SCENE_NAME) + ".ar", data, size);
  eResourceStorage::instance().clearAll();
  {
    eRefPtr<eScene> world(new eScene);
    eScene::setCurrent(world.get());
    Actor* owner = new Actor("fuzz", world.get());
    eRefPtr<eFSMeshFX> effect(new eFSMeshFX);
    effect->sceneName = SCENE_NAME;
    try {
      effect->begin(owner, nullptr);
      eRefPtr<eDrawContext> ctx(new eDrawContext);
      for (int i = 0; i < FRAMES; ++i) effect->drawScene(*ctx);
      effect->restart();
      effect->drawScene(*ctx);
    } catch (const eException&) {
    }
    if (effect->isBegun()) effect->end();
    eScene::setCurrent(nullptr);
  }
  eResourceStorage::instance().clearAll();
  return 0;
}
