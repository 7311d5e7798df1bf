// observer.ar, the free camera's archive in the writable root, read back by the debug key that loads it and then
// used as the frame uses the observer: moved, aimed and written again. Every fault must end in an engine
// exception, never crash. The corpus starts from the archive the game writes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/scene/Observer.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("observerArchive");
constexpr const char* OBSERVER_FILE = "observer.ar";
constexpr float STEP = 1;
// Made once: an application opens the sound device.
eApplication* s_app = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setGameDirectory(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  s_app = new eApplication;
  s_app->createObserver();
  s_app->saveObserver();
  s_folder.seedCorpus(*argc, *argv, OBSERVER_FILE, "saved.ar");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write(OBSERVER_FILE, data, size);
  s_app->createObserver();
  try {
    s_app->loadObserver();
    eObserver* o = s_app->getObserver();
    o->update(nullptr, STEP, STEP, nullptr, true);
    o->setLookDirection(o->look());
    o->getHeadingRotation();
    o->buildFrustum();
    o->classifySphere(ePoint3{0, 0, 0}, 1);
    s_app->saveObserver();
  } catch (const eException&) {
  }
  return 0;
}
