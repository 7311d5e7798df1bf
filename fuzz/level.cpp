// Loads arbitrary bytes as a level archive and takes it through the whole level start beside the demo data:
// external references, proxies and their targets, the load-time passes, scene preparation, then one update and,
// with a display, one draw in a small GLUT window, and the scene's dump. Every fault must end in a fatal error.
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "DemoLevel.h"
#include "FuzzFolder.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"
#include "engine/levelcompile/SceneDumper.h"
#include "engine/navi/NaviWorld.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/vm/Script.h"
#include "framework/LevelStart.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("level");
constexpr const char* LEVEL_NAME = "fuzz";

class LevelApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};

void runLevel(const void* data, size_t size) {
  s_folder.write(eString(getBuildDirectory() + eQuib2Level::scenePath(LEVEL_NAME)).c_str(), data, size);
  LevelApplication app;
  try {
    eQuib2Level::start(app, LEVEL_NAME, "en");
    app.createObserver();
    app.step(eApplication::FIRST_STEP_TIME, 0);
    app.draw();
    std::ostringstream dump;
    dumpSceneToStream(app.getScene(), dump);
  } catch (const eException&) {
  }
  if (eFS::isStreamOpen()) eFS::endGroup();
  clearGeoproxyDegradationList();
  eQuib2Level::end(app.sceneReference());
  releaseScriptClasses();
}

// A small GLUT window, and a first frame of the demo level in it: what the GL driver keeps from then until the
// process ends is none of the level's.
void openWindow() {
  char program[] = "fuzz_level", width[] = "-w=64", height[] = "-h=48", x[] = "-x=0", y[] = "-y=0";
  char* arguments[] = {program, width, height, x, y, nullptr};
  int argc = 5;
  __lsan::ScopedDisabler driverAllocations;
  glutAppInit(argc, arguments);
  std::ifstream demo(std::string(PAMMARO_MEDIA_DIR) + "/" + DEMO_LEVEL_PATH, std::ios::binary);
  const std::string level((std::istreambuf_iterator<char>(demo)), std::istreambuf_iterator<char>());
  runLevel(level.data(), level.size());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path misc = s_folder / (std::string("levels/") + LEVEL_NAME + "/misc.ini");
  std::filesystem::create_directories(misc.parent_path());
  std::filesystem::copy_file(std::string(PAMMARO_MEDIA_DIR) + "/" + DEMO_MISC_INI, misc);
  // Every level start loads the level's navigation file: the demo level's serves.
  const std::filesystem::path navi = s_folder / eNaviWorld::naviFilePath(LEVEL_NAME).c_str();
  std::filesystem::create_directories(navi.parent_path());
  std::filesystem::copy_file(std::string(PAMMARO_MEDIA_DIR) + "/build/naviMeshes/" + DEMO_LEVEL_NAME + ".enw", navi);
  setGameDirectory(s_folder.path().c_str());
  setRemoteCommonPath(PAMMARO_MEDIA_DIR);
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  if (getenv("DISPLAY")) openWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runLevel(data, size);
  return 0;
}
