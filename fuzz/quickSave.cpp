// A quick save (the camera and the hero of a level, <level>.qs in the build folder) read back by the debug key
// that loads it, then used as the game goes on from it: the hero placed, restarted and launched, told of the load,
// the camera cut back, and a frame run. The level is the demo garden with its heroes and overlay, started by the
// framework's application as the game starts it. Every fault must end in an engine exception, never crash. The corpus starts from the quick save the game
// writes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/theLang.h"
#include "framework/quib2main.h"
#include "main/ModuleLink.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("quickSave");
constexpr const char* LEVEL = "demo_garden";
constexpr float STEP = 1.0f / 30;

eQuib2Gamelet* s_app = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setGameDirectory(s_folder.path().c_str());
  setRemoteCommonPath(PAMMARO_MEDIA_DIR);
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  // The level's talking head plays its voice: a sound device there must be, if a silent one.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  linkGameplayModule();
  linkGameModule();
  linkTitleModule();
  linkUIModule();
  linkEffectsModule();
  s_app = new eQuib2Gamelet;
  theLang.load();
  s_app->parseOption(LEVEL);
  s_app->startLevel(eQuib2Gamelet::USER_LEVEL);
  if (!s_app->getHero() || !s_app->getObserver()) abort();
  s_folder.write(s_app->quickSavePath().c_str(), "", 0);  // makes its folder
  s_app->saveObserver();
  s_folder.seedCorpus(*argc, *argv, s_app->quickSavePath().c_str(), "saved.qs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write(s_app->quickSavePath().c_str(), data, size);
  try {
    s_app->loadObserver();
    s_app->step(STEP, STEP);
    s_app->saveObserver();
  } catch (const eException&) {
  }
  return 0;
}
