// The rain's splash archive (particle/fx/deszcz_krople.ar in the build folder) as the rain loads it when it
// begins, then used as the rain uses it: its clones placed where drops land, their emitters restarted, updated
// and drawn, aged and handed back. Every fault must end in an engine exception, never crash. With a display the
// splashes are drawn in a small GLUT window.
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "effects/particles/Rain.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("rainSplash");
constexpr float STEP = 1;
bool s_drawing = false;

void openWindow() {
  char program[] = "fuzz_rainSplash", width[] = "-w=64", height[] = "-h=48", x[] = "-x=0", y[] = "-y=0";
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
  s_folder.write((getBuildDirectory() + eRain::SPLASH_ARCHIVE).c_str(), data, size);
  eResourceStorage::instance().clearAll();
  {
    eRefPtr<eScene> scene(new eScene);
    eScene::setCurrent(scene.get());
    eRefPtr<eRain> rain(new eRain);
    scene->attachChild(rain.get());
    try {
      rain->begin();
      rain->setCurrentAlpha(1);
      for (int i = 0; i <= eRain::SPLASH_COUNT; ++i) rain->spawnAt(ePoint3{float(i), 0, 0}, ePoint3{0, 0, 1});
      eRefPtr<eDrawContext> ctx(new eDrawContext);
      const int splashes = rain->freeSplashCount() + rain->activeSplashCount();
      for (float t = STEP; t <= eRain::SPLASH_LIFE + STEP; t += STEP) {
        for (int i = 0; i < splashes; ++i) {
          rain->splash(i)->update(&scene->anim(), STEP, t, nullptr, true);
          if (s_drawing) rain->splash(i)->outerDraw(*ctx);
        }
        rain->ageDrops(STEP);
        rain->ageSplashes(STEP);
      }
      rain->end();
    } catch (const eException&) {
    }
    scene->detachChild(rain.get());
    eScene::setCurrent(nullptr);
  }
  eResourceStorage::instance().clearAll();
  return 0;
}
