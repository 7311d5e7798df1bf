// A quick save (the camera and the hero of a level, <level>.qs in the build folder) read back by the debug key
// that loads it, then used as the game goes on from it: the hero placed, restarted and launched, told of the load,
// and the camera cut back. The hero is the demo's Orvalind in a scene of its own. Every fault must end in an
// engine exception, never crash. The corpus starts from the quick save the game writes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/scene/Scene.h"
#include "game/GameApplication.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("quickSave");
constexpr const char* HERO = "characters/quib/scripts/Orvalind";
constexpr float STEP = 1;

// The game application with a scene of its own for the hero.
class HeroApplication : public eGameApplication {
 public:
  HeroApplication() {
    m_quickSaveRoot = eString(s_folder.path().c_str());
    m_scene = new eScene;
    eScene::setCurrent(m_scene.get());
    loadHero(eString(HERO), true);
  }
};
HeroApplication* s_app = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setGameDirectory(s_folder.path().c_str());
  setRemoteCommonPath(PAMMARO_MEDIA_DIR);
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  std::filesystem::create_directories(s_folder / "build");
  s_app = new HeroApplication;
  if (!s_app->getHero() || !s_app->getObserver()) abort();
  s_app->saveObserver();
  s_folder.seedCorpus(*argc, *argv, s_app->quickSavePath().c_str(), "saved.qs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write(s_app->quickSavePath().c_str(), data, size);
  try {
    s_app->loadObserver();
    s_app->getScene()->update(STEP, STEP);
    s_app->saveObserver();
  } catch (const eException&) {
  }
  return 0;
}
